/*
 * Creates Qt's date and time editors for a dialog and moves their value in and out as plain
 * numbers. The accessors take a bare widget and cast it to the common base QDateTimeEdit, so one
 * set of functions serves both kinds, and a null or unrelated widget gives nullopt or false.
 */
#include "platform/dialogs/DateTimePicker.h"

#include "platform/dialogs/DialogResource.h"

#include <QDateEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace zelvo::platform {

namespace {

QDateTimeEdit* asPicker(const QWidget* widget) {
    return qobject_cast<QDateTimeEdit*>(const_cast<QWidget*>(widget));
}

} // namespace

QWidget* createDateTimePicker(QWidget* parent, bool datePicker, unsigned style) {
    QDateTimeEdit* picker = nullptr;
    if (datePicker) {
        auto* date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        // The date follows the default locale's short format, while the time picker below is fixed
        // to 24 hours.
        date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        picker = date;
    } else {
        auto* time = new QTimeEdit(parent);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        picker = time;
    }
    if (style & ControlStyle::Right) picker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return picker;
}

std::optional<PickerDateTime> pickerDateTime(const QWidget* widget) {
    const QDateTimeEdit* picker = asPicker(widget);
    if (!picker) return std::nullopt;
    const QDateTime value = picker->dateTime();
    PickerDateTime out;
    out.year = value.date().year();
    out.month = value.date().month();
    out.day = value.date().day();
    out.hour = value.time().hour();
    out.minute = value.time().minute();
    out.second = value.time().second();
    return out;
}

bool setPickerDateTime(QWidget* widget, const PickerDateTime& value) {
    QDateTimeEdit* picker = asPicker(widget);
    if (!picker) return false;
    const QDate date(value.year, value.month, value.day);
    const QTime time(value.hour, value.minute, value.second);
    // Checked before the control is touched, so a bad value leaves it as it was: 31 April fails as
    // a date, 24:00:00 as a time.
    if (!date.isValid() || !time.isValid()) return false;
    // Connected dateTimeChanged handlers would otherwise take this for a change the user made.
    const QSignalBlocker blocker(picker);
    picker->setDateTime(QDateTime(date, time));
    return true;
}

bool setPickerFormat(QWidget* widget, const std::string& format) {
    QDateTimeEdit* picker = asPicker(widget);
    if (!picker) return false;
    picker->setDisplayFormat(QString::fromStdString(format));
    return true;
}

} // namespace zelvo::platform
