#pragma once
// The IPv4 address control of the dialogs: four fields of 0-255 separated by
// dots. A field may be blank; a blank control holds no address. A field entered
// (by a click, Tab or moving on) has its text selected, so that what is typed
// replaces what it showed. Typing a dot or the third digit of a field moves on to
// the next field (a dot typed right after a third digit has done so is that same
// step, and does nothing more); a value above 255 becomes 255 when the field is
// left.
//
// Its window text is the four fields' texts joined by dots ("10.0.0.1", "..." when
// blank); setting a text of four dotted numbers fills the fields.
#include "platform/dialogs/Controls.h"

#include <QWidget>
#include <array>
#include <cstdint>

class QKeyEvent;
class QLineEdit;

class IPAddressCtrl : public QWidget, public zelvo::platform::ControlAccess {
public:
    explicit IPAddressCtrl(QWidget* parent = nullptr);
    ~IPAddressCtrl() override;

    void setAddress(std::uint8_t field0, std::uint8_t field1, std::uint8_t field2, std::uint8_t field3);
    // The four fields, a blank one read as 0; returns how many fields are not blank.
    int getAddress(std::uint8_t& field0, std::uint8_t& field1, std::uint8_t& field2, std::uint8_t& field3) const;
    bool isBlank() const;
    void clearAddress();

    // The edit field of one part (0..3), for keyboard handling and tests.
    QLineEdit* field(int index) const;

    std::optional<std::string> accessText() const override;
    bool accessSetText(const std::string& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indexOf(const QObject* field) const;
    void fieldEdited(int index);
    void clampField(int index);
    void moveOn(int index);
    bool keyPressed(int index, const QKeyEvent& key);
    bool mouseEvent(int index, const QEvent& event);

    std::array<QLineEdit*, 4> m_fields {};
    // The field that a click is entering: its press, moves and release select the
    // whole field instead of placing the caret.
    int m_enteringByClick = -1;
    bool m_clickSelects = false;
    // The field just moved to by a third digit.
    int m_movedOnByDigit = -1;
};
