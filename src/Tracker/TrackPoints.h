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
// emptied. A block is one allocation, its values after its positions: each
// allocation costs the heap about 48 bytes beside what it holds (its owners'
// count and the heap's own head), three quarters of a byte a point in a block
// of 64.
#include <QtCore/qfloat16.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // A block's storage: a position in each of its first words, then the
    // values of a coloured track, four to a word. They are copied in and out
    // byte for byte: a word holds a position or four values, not a number.
    using Word = std::uint64_t;
    static_assert(sizeof(Position) == sizeof(Word) && sizeof(qfloat16) * 4 == sizeof(Word));

    // The points there were when it was taken.
    class View {
    public:
        View() = default;
        std::size_t size() const { return count; }
        TrackPoint operator[](std::size_t i) const { return pointAt(blocks, withValues, i); }

    private:
        friend class TrackPoints;
        std::vector<std::shared_ptr<const Word[]>> blocks;
        bool withValues = false;
        std::size_t count = 0;
    };

    // No points; withValues: the points to come carry their values (else 0),
    // held to the precision above.
    void clear(bool withValues);
    void append(double latitude, double longitude, float value);
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    TrackPoint operator[](std::size_t i) const { return pointAt(blocks, withValues, i); }
    TrackPoint back() const { return (*this)[count - 1]; }
    View view() const;
    // The memory the points take, their blocks whole with the heap's own
    // share of each.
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

    // The words of a block of that many points.
    static std::size_t wordsOf(std::size_t capacity, bool coloured) {
        return coloured ? capacity + capacity / 4 : capacity;
    }

    template <class Blocks>
    static TrackPoint pointAt(const Blocks& of, bool coloured, std::size_t i) {
        const Place at = placeOf(i);
        const auto* words = of[at.block].get();
        Position position;
        std::memcpy(&position, words + at.offset, sizeof position);
        float value = 0.0f;
        if (coloured) {
            qfloat16 half;
            std::memcpy(&half, reinterpret_cast<const std::byte*>(words + capacityOf(at.block)) + at.offset * sizeof half,
                        sizeof half);
            value = static_cast<float>(half);
        }
        return TrackPoint{position.lat, position.lon, value};
    }

    std::vector<std::shared_ptr<Word[]>> blocks;
    bool withValues = false;
    std::size_t count = 0;
};
