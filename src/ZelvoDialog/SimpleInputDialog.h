#pragma once
// The one-value input dialog: a caption, a prompt, one edit field, OK and
// Cancel. With number entry switched on, OK is refused until the entry is a
// number of the asked kind within the bounds; getValue() gives the entered text.
#include "platform/dialogs/Dialog.h"

#include <string>
#include <vector>

class SimpleInputDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 198;
    static constexpr int IDC_PROMPT = 1074;
    static constexpr int IDC_VALUE = 1075;

    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit SimpleInputDialog(QWidget* parent = nullptr);

    void setTitle(const std::string& title) { m_title = title; }
    void setPrompt(const std::string& prompt) { m_prompt = prompt; }
    void setValue(const std::string& value) { m_value = value; }
    // real: decimals allowed; numeric: the number checks are on.
    void setNumericInput(bool real, bool numeric) {
        m_real = real;
        m_numeric = numeric;
    }
    void setRealRange(double minimum, double maximum) {
        m_realMin = minimum;
        m_realMax = maximum;
    }
    void setIntRange(int minimum, int maximum) {
        m_intMin = minimum;
        m_intMax = maximum;
    }
    void setMaxLength(int length) { m_maxLength = length; }
    void setPasswordMode(bool password) { m_password = password; }
    // The edit field's text; follows every change (after Cancel: what was typed).
    const std::string& getValue() const { return m_value; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    void onValueChanged();
    void onOkClicked();

    bool m_password = false;
    bool m_numeric = false;
    bool m_real = false;
    double m_realMin;
    double m_realMax;
    int m_intMin;
    int m_intMax;
    int m_maxLength = 0;
    std::string m_title;
    std::string m_prompt;
    std::string m_value;
};

// The language text used as a message with placeholders: each "%s" takes the
// next argument (missing ones give nothing), "%%" gives '%', anything else is
// shown as written. Texts from the string table never act as a printf format.
std::string fillTextPlaceholders(const std::string& text, const std::vector<std::string>& arguments);
