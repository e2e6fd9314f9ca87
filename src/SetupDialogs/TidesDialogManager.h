#pragma once
// What the tides dialog needs of the tidal-stream manager of the chart window it
// was opened for: the date and time the streams are computed for, and a place to
// register, so that a date or time the manager sets itself (with its refresh
// option, e.g. when the streams follow the clock) reaches the dialog. The
// kernel implements it over the manager of the active chart window's
// presentation library; the dialog never owns it.

// The open tides dialog as the manager sees it.
class TidesDateTimeDisplay {
public:
    virtual ~TidesDateTimeDisplay() = default;
    // Shows the date and time (minutes and hours outside their range carry into
    // the next field); with recompute the shown values are then applied to the
    // manager. The manager calls it without recompute.
    virtual void setDateTime(int year, int month, int day, int hour, int minute, int second, bool recompute) = 0;
};

class TidesDialogManager {
public:
    virtual ~TidesDialogManager() = default;

    // Remembers or forgets the open tides dialog; the manager never deletes it.
    virtual void attachTidesDialog(TidesDateTimeDisplay* dialog) = 0;
    virtual void detachTidesDialog() = 0;

    virtual void getDate(int& day, int& month, int& year) const = 0;
    virtual void getTime(int& hour, int& minute, int& second) const = 0;
    // Set the moment of every tidal-stream area. With refresh the attached dialog
    // is shown the manager's whole new date and time (setDateTime without recompute).
    virtual void setDate(int day, int month, int year, bool refresh) = 0;
    virtual void setTime(int hour, int minute, int second, bool refresh) = 0;
};
