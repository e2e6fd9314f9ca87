#pragma once
// Date and time pickers: a time of day with up-down arrows (ControlKind::TimePicker,
// a QTimeEdit) and a calendar date with a drop-down calendar (ControlKind::DatePicker,
// a QDateEdit). A change the user makes reports Notify::Change; values set here
// report nothing.
#include <optional>
#include <string>

class QWidget;

namespace zelvo::platform {

struct PickerDateTime {
    int year = 2000;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;
    int second = 0;

    bool operator==(const PickerDateTime&) const = default;
};

// Made by the dialog layer for the two control kinds; ControlStyle::Right aligns the text right.
QWidget* createDateTimePicker(QWidget* parent, bool datePicker, unsigned style);

// The picker's date and time (only the shown part counts: a time picker's date
// and a date picker's time are whatever the control keeps); nullopt for a
// control that is no picker.
std::optional<PickerDateTime> pickerDateTime(const QWidget* picker);
// False for an impossible date or time, which changes nothing.
bool setPickerDateTime(QWidget* picker, const PickerDateTime& value);
// The display format in Qt's notation ("HH:mm:ss", "dd-MM-yyyy").
bool setPickerFormat(QWidget* picker, const std::string& format);

} // namespace zelvo::platform
