#pragma once
// Everything that moves on the chart: the own vessel and every radar or AIS
// target. A moving object keeps its latest position, speed and course over
// ground, heading and winds with the moments they arrived, filters implausible
// fixes, keeps its past-history trail and its track settings, and is drawn
// through its symbol.
#include "Vessel/TrackLineSettings.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/Polygon2D.h"
#include "Vessel/StampedValue.h"

#include <QImage>
#include <QPoint>
#include <QPointF>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ChartView;
class MovingObjectSettings;
class MovingObjectSymbol;
class QPainter;
class QRectF;
class TargetLabel;

// What drawing needs of a radar or AIS target. The target class, which lies in a
// higher layer, fills it in its override of MovingObject::getTargetPresentation.
struct TargetPresentation {
    std::int32_t id = -1;
    std::string name;
    // 0 radar (ARPA) target, 1 AIS target.
    int targetType = 0;
    // 0 unknown, 1 class A, 2 class B, 3 base station, 4 aid to navigation.
    int aisStationType = 0;
    // 0 acquiring, 1 tracking, 2 lost.
    int status = 0;
    bool collisionAlarm = false;
    // The target's information window is open.
    bool informationWindow = false;
    // From the AIS static data, metres: length and beam when both are known ...
    bool hasLengthAndWidth = false;
    double length = 0.0;
    double width = 0.0;
    // ... and the reference point ahead of midships and to port of the centre line.
    bool hasReferenceOffsets = false;
    double referenceOffsetAhead = 0.0;
    double referenceOffsetToPort = 0.0;
};

// How an object moves: course over ground (degrees true) and speed (knots), when
// known.
struct Motion {
    bool known = false;
    double course = 0.0;
    double speed = 0.0;
};

class MovingObject {
public:
    enum Kind { KindOwnVessel = 0, KindTarget = 1 };
    // Trail points are kept while painting shows them; heading and course count as
    // fresh for this long.
    static constexpr double FreshDirectionSeconds = 20.0;

    // Every stamp is now and every value valid; winds start at 0.
    MovingObject(int kind, const GeoPos& position, double speedOverGround, double courseOverGround, double heading);
    // Deletes the symbol.
    virtual ~MovingObject();
    MovingObject(const MovingObject&) = delete;
    MovingObject& operator=(const MovingObject&) = delete;

    // The outline of the fixed-size symbol in unit coordinates, bow towards +x.
    virtual Polygon2D getSymbolOutline() const = 0;
    // The hull in any unit, bow towards +x; the scalable symbol stretches it to
    // the object's length and width.
    virtual Polygon2D getHullOutline() const = 0;
    // Stores the heading with the current clock.
    virtual void setHeading(const double& heading);

    int getKind() const { return kind; }
    // The object stands somewhere on the chart: the own vessel always (where it
    // starts until a fix comes); a target not before it was placed. What has no
    // place is not drawn, and its position means nothing.
    virtual bool hasPlace() const { return true; }
    const GeoPos& getPosition() const { return position.value; }
    const StampedValue<GeoPos>& getStampedPosition() const { return position; }
    // Knots.
    const double& getSpeedMadeGood() const { return speedOverGround; }
    const StampedValue<double>& getCourseOverGround() const { return courseOverGround; }
    const StampedValue<double>& getHeading() const { return heading; }
    const StampedValue<double>& getTrueWindDirection() const { return trueWindDirection; }
    const StampedValue<double>& getTrueWindSpeed() const { return trueWindSpeed; }
    const StampedValue<double>& getRelativeWindAngle() const { return relativeWindAngle; }
    const StampedValue<double>& getRelativeWindSpeed() const { return relativeWindSpeed; }
    // The last value of every trawl-sensor measurement number.
    const std::map<int, StampedValue<double>>& getMeasurements() const { return measurements; }

    // Degrees true, knots; both of a pair are stamped now.
    void setTrueWind(const double& direction, const double& speed);
    // Degrees from the bow, knots.
    void setRelativeWind(const double& angle, const double& speed);
    // Number -1 is ignored.
    void setMeasurement(int number, const double& value);

    // The direction to draw with: the heading while fresh, else the course while
    // fresh, else the younger of the two (the heading on a tie).
    virtual double getHeadingOrCourse() const;
    // The same with the course first.
    virtual double getCourseOrHeading() const;
    // How the object moves now: its course over ground and speed while the course
    // is known. Vectors and approaches take an object whose motion is not known
    // as one at rest, never one moving on a course it no longer reports.
    virtual Motion getMotion() const;

    // Whether a fix lies close enough to the mean of the recent fixes. A rejected
    // fix stays in the buffer, so a real jump is accepted once enough fixes at the
    // new place have pulled the mean over.
    bool filterPosition(const GeoPos& fix);
    // What filterPosition would answer, the buffer left as it is.
    bool filterWouldAccept(const GeoPos& fix) const;
    // Forgets the recent fixes (before a position set by hand).
    virtual void clearPositionFilter();
    std::size_t getPositionFilterSize() const { return filterBuffer.size(); }

    // Adds the current position to the front of the trail, first trimming it to
    // "past history interval count" points when that is positive; nothing while
    // the object has no place.
    void addPastHistoryPoint();
    // Newest first.
    const std::deque<GeoPos>& getPastHistory() const { return pastHistory; }

    TrackLineSettings& getTrackLineSettings() { return trackLineSettings; }
    void setTrackLineSettings(const TrackLineSettings& settings);

    // Builds the symbol the settings ask for, replacing the current one.
    void createSymbol(const MovingObjectSettings& settings);
    MovingObjectSymbol* getSymbol() const { return symbol.get(); }

    // Draws trail, symbol, heading line, vector, label and wind arrows into the
    // chart window; nothing while the object has no place.
    void paint(QPainter& painter, const ChartView& view);
    // Draws symbol and trail into the 3D view (needs a current OpenGL context);
    // nothing while the object has no place.
    void paintGL(const ChartView& view);

    // Fills the target's presentation; false for everything that is not a target.
    virtual bool getTargetPresentation(TargetPresentation& info) const;
    // The ECDIS target symbol of size s at p for direction and up direction
    // (degrees), in window pixels; empty when the target has none (aids to navigation).
    virtual std::vector<QPointF> getTargetSymbolPolygon(int size, const QPoint& p, double direction,
                                                        double upDirection) const;
    // A picture for the symbol (aids to navigation); null image when none.
    virtual QImage getTargetSymbolBitmap() const;

protected:
    // A value stored at most 20 s ago; never one not stored at all.
    static bool isFresh(const StampedValue<double>& value);

    int kind;
    StampedValue<GeoPos> position;
    double speedOverGround = 0.0;
    StampedValue<double> courseOverGround;
    StampedValue<double> heading;
    StampedValue<double> trueWindDirection;
    StampedValue<double> trueWindSpeed;
    StampedValue<double> relativeWindAngle;
    StampedValue<double> relativeWindSpeed;
    std::map<int, StampedValue<double>> measurements;
    std::unique_ptr<MovingObjectSymbol> symbol;
    std::deque<GeoPos> pastHistory;
    TrackLineSettings trackLineSettings;
    int filterCapacity = 10;
    std::deque<GeoPos> filterBuffer;

private:
    // What painting needs of a target, found once per paint; null for what is
    // not a target.
    using Presentation = const TargetPresentation*;

    void refreshTargetSymbol(const TargetPresentation& info);
    // reach: the window pixels the painter can change; what lies wholly
    // outside is not drawn.
    void paintPastHistory(QPainter& painter, const ChartView& view, Presentation info, const QRectF& reach) const;
    void paintHeadingLine(QPainter& painter, const ChartView& view) const;
    void paintVector(QPainter& painter, const ChartView& view, Presentation info, const QRectF& reach) const;
    void paintLabel(QPainter& painter, const ChartView& view, const TargetPresentation& info, const QRectF& reach) const;
    void paintWindArrows(QPainter& painter, const ChartView& view) const;
    void paintPastHistoryGL(const ChartView& view) const;
    bool showsPastHistory(Presentation info) const;

    // The label's layout, kept from paint to paint; made at the first label.
    mutable std::unique_ptr<TargetLabel> label;
};

// The largest rhumb-line distance (nautical miles) from the position to the four
// corners of the window: a line that long reaches the window edge.
double distanceToFarthestWindowCorner(const GeoPos& from, const ChartView& view);
