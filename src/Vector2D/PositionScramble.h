#pragma once
// The fixed tables of the scrambled stream form of a position. Files written with
// them can only be read with them: never change a value, never reorder.
#include <cstdint>

inline constexpr int kScrambleTableLength = 64;

// The next running index after index (an index outside the table is first taken
// modulo its length).
std::int32_t nextScrambleIndex(std::int32_t index);
// The offset added to a coordinate at that index.
float scrambleOffset(std::int32_t index);
