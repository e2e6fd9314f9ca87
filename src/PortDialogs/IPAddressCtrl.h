#pragma once
// The IPv4 address control of the dialogs: four fields of 0-255 separated by
// dots. A field may be blank; a blank control holds no address. Typing a dot or
// the third digit of a field moves on to the next field, a value above 255 becomes
// 255 when the field is left.
//
// Its window text is the four fields' texts joined by dots ("10.0.0.1", "..." when
// blank); setting a text of four dotted numbers fills the fields.
#include "platform/dialogs/Controls.h"

#include <QWidget>
#include <array>
#include <cstdint>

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

    std::array<QLineEdit*, 4> m_fields {};
};
