#pragma once
// The points of a recorded track as the chart draws them, kept compactly: a
// position in ten-millionths of a degree (about a centimetre) in 8 bytes, and
// for a coloured track the value it shades by in 2 more, as a half-precision
// number: 11 significant bits (a speed to a hundredth of a knot below 16
// knots, a depth to an eighth of a metre below 256 m and to 4 m in the
// deepest trenches), finer than a colour scale's 256 shades between its
// ends; a value that is no number, an infinity and a negative depth are kept
// as such. The points are kept in blocks
// that never move once made, so adding one costs the same however long the
// track is, and a copy of the list (View) taken on the GUI thread stays valid
// and unchanged on a drawing thread while points are added or the list is
// emptied.
#include <QtCore/qfloat16.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct TrackPoint {
    static constexpr double kUnitsPerDegree = 1e7;
    // No position (a coordinate that is no number): the line is drawn past it.
    static constexpr std::int32_t kNowhere = INT32_MIN;

    std::int32_t lat;
    std::int32_t lon;
    float value;

    double latitude() const { return lat / kUnitsPerDegree; }
    double longitude() const { return lon / kUnitsPerDegree; }
    bool isSomewhere() const { return lat != kNowhere && lon != kNowhere; }
    static std::int32_t unitsOf(double degrees);
};

class TrackPoints {
public:
    static constexpr std::size_t kLargestBlock = 64;
    struct Position {
        std::int32_t lat;
        std::int32_t lon;
    };

    // The points there were when it was taken.
    class View {
    public:
        View() = default;
        std::size_t size() const { return count; }
        TrackPoint operator[](std::size_t i) const { return pointAt(positions, values, i); }

    private:
        friend class TrackPoints;
        std::vector<std::shared_ptr<const Position[]>> positions;
        std::vector<std::shared_ptr<const qfloat16[]>> values;
        std::size_t count = 0;
    };

    // No points; withValues: the points to come carry their values (else 0),
    // held to the precision above.
    void clear(bool withValues);
    void append(double latitude, double longitude, float value);
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    TrackPoint operator[](std::size_t i) const { return pointAt(positions, values, i); }
    TrackPoint back() const { return (*this)[count - 1]; }
    View view() const;
    // The memory the points take, their blocks whole.
    std::size_t heldBytes() const;

private:
    struct Place {
        std::size_t block;
        std::size_t offset;
    };
    static std::size_t capacityOf(std::size_t block) { return block < 2 ? 16u << block : kLargestBlock; }
    static Place placeOf(std::size_t i) {
        if (i < 16) return Place{0, i};
        if (i < 48) return Place{1, i - 16};
        return Place{2 + (i - 48) / kLargestBlock, (i - 48) % kLargestBlock};
    }

    template <class Positions, class Values>
    static TrackPoint pointAt(const Positions& positions, const Values& values, std::size_t i) {
        const Place at = placeOf(i);
        const auto& position = positions[at.block][at.offset];
        return TrackPoint{position.lat, position.lon,
                          values.empty() ? 0.0f : static_cast<float>(values[at.block][at.offset])};
    }

    std::vector<std::shared_ptr<Position[]>> positions;
    std::vector<std::shared_ptr<qfloat16[]>> values;
    bool withValues = false;
    std::size_t count = 0;
};
