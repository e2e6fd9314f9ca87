#pragma once
// The instrument that gives the program its position fix and its course and
// speed over ground. It reads one position sentence chosen by its "pos type"
// (GLL, GGA or RMC) and always VTG, converts each fix from the receiver's datum to
// WGS 84 and tells its observers; with "pos type" 4 it moves its position itself
// from course and speed (dead reckoning). The last position is kept in the
// registry so that a restart begins where the vessel was.
//
// A fix the receiver marks as invalid (GLL or RMC status V, mode indicator N,
// GGA quality 0) is not taken: it must not move the own ship. Course and speed
// are taken only as far as they are there: empty fields or a VTG of mode N bring
// nothing, and a speed without a true course is a speed only.
//
// A fix carries the UTC time its sentence gives (GLL, GGA and RMC all do) to
// the observers: the own vessel refuses a fix older than the last it took.
//
// A course is current only while a sentence carries it: when the kind of
// sentence that brought the course (RMC or VTG) comes with a speed and no course,
// the receiver has no course any more. A sentence of the other kind without a
// course (a VTG with only a magnetic course beside RMC) leaves it, and a course
// typed in by hand stands until another course is given. Course and speed keep
// their own ages.
#include "Instrument/GPSObserver.h"
#include "Instrument/InputStatus.h"
#include "Instrument/Instrument.h"
#include "Instrument/ObserverList.h"
#include "Utility/ZelvoTimer.h"
#include "Vector2D/Datum.h"
#include "Vector2D/GeoPos.h"

#include <optional>
#include <string>

class GPS : public Instrument {
public:
    enum PosType { PosTypeGLL = 1, PosTypeGGA = 2, PosTypeRMC = 3, PosTypeDeadReckoning = 4 };

    // Seconds without input after which a value is old or missing.
    static constexpr double OldAge = 7.0;
    static constexpr double NoneAge = 15.0;
    // The least time between two writes of the position to the registry.
    static constexpr double SaveIntervalSeconds = 10.0;

    // 0 primary ("Primary GPS"), 1 secondary ("Secondary GPS").
    explicit GPS(const int& gpsNo);
    // Writes the position to the registry.
    ~GPS() override;

    static std::string createGpsRegId(const int& gpsNo);
    std::string getGpsRegId() const { return regID; }
    // The key name after the last backslash ("Primary GPS"), for alarm texts.
    std::string keyName() const;
    int getGpsNo() const { return gpsNo; }

    int getPosType() const { return posType; }
    // Stored as given; a value outside 1-4 makes the GPS take no position sentence.
    void setPosType(int type);

    const Datum& getDatum() const { return datum; }
    // Rebuilds the conversion to WGS 84 and stores the datum's description.
    void setDatum(const Datum& newDatum);

    GeoPos getPosition() const { return position; }
    double getSpeed() const { return speed; }
    // The last course; meaningful only while hasCourse.
    double getCourse() const { return course; }
    // A course was given and no sentence has since said there is none.
    bool hasCourse() const { return courseSource != CourseSource::None; }
    // "pos type" 4 with a course: the position moves on that course and speed,
    // however long ago they were given (typed in by hand, say).
    bool isDeadReckoning() const { return posType == PosTypeDeadReckoning && hasCourse(); }
    // "pos type" 4 with a position set in this run: the navigator's own
    // reckoning, with or without a course, stands for as long as it is chosen.
    bool reckonsByHand() const { return posType == PosTypeDeadReckoning && positionSet; }

    // A fix (or a position set by hand) in the GPS's datum: converted, stamped,
    // told to the observers, and written to the registry at most every 10 s.
    void setPosition(const GeoPos& positionInGpsDatum);
    // The same for a fix the receiver stamped (seconds after midnight UTC).
    void setFix(const GeoPos& positionInGpsDatum, const std::optional<double>& utcSecondsOfDay);
    void setPositionLatLon(const double& lat, const double& lon);
    // Knots and degrees true, entered by hand; stamped and told to the observers.
    void setSpeedAndCourse(const double& speed, const double& course);

    // With "pos type" 4: moves the position along the course by speed x elapsed
    // time once at least 1 s has passed since the last move; true when it moved.
    // Without a course it does not move: there is no direction to move in.
    bool deadReckoningStep();
    // The kernel's name for deadReckoningStep.
    bool advanceManualPosition() { return deadReckoningStep(); }

    // Rate the age of the receiver's last fix / course and speed. Whether the
    // ship's position is current is the vessel's to say, which also takes the
    // position alarm; the course and speed one raises or clears the GPS's
    // missing-input alarm for them. Course and speed are ok while both are;
    // none (the alarm) while neither comes; old otherwise, also while a speed
    // comes without a course.
    int getPositionStatus();
    int getCourseSpeedStatus();

    // The time of day (seconds after midnight UTC) in a position sentence's
    // time field "hhmmss.ss"; none for an empty or malformed field.
    static std::optional<double> readUtcTimeOfDay(const std::string& field);

    // Called at once with the position, then with speed and course.
    void attachObserver(GPSObserver* observer);
    void detachObserver(GPSObserver* observer);

    void handleSentence(const std::vector<std::string>& fields) override;

private:
    enum class CourseSource { None, Hand, RMC, VTG };

    void takeSpeedAndCourse(double speed, double course, CourseSource source);
    // A speed that came without a course in a sentence of the kind `from`.
    void takeSpeed(double speed, CourseSource from);
    // Ignores a sentence of fewer fields than its type needs.
    void parsePosition(const std::vector<std::string>& fields, std::size_t latIndex, std::size_t fieldsNeeded,
                       std::size_t timeIndex);
    void parseVTG(const std::vector<std::string>& fields);
    void savePosition();

    int gpsNo;
    int posType = PosTypeGLL;
    int positionStatus = InputStatusNone;
    int courseSpeedStatus = InputStatusNone;
    long positionTick = -15000;
    bool positionSet = false;
    long courseTick = -15000;
    long speedTick = -15000;
    CourseSource courseSource = CourseSource::None;
    ZelvoTimer saveTimer;
    GeoPos position;
    double course = 0.0;
    double speed = 0.0;
    long deadReckoningTick = 0;
    Datum datum;
    DatumTransform toWGS84;
    // The datum is WGS 84 itself: positions pass unchanged.
    bool datumIsWGS84 = true;
    ObserverList<GPSObserver> observers;
};
