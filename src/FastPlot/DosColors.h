#pragma once
// The 16 colours of the older plot formats, numbered 0 to 15, as Windows colour
// values (0x00BBGGRR), and the palette colour nearest to an RGB colour.
#include <cstdint>

// The palette colour of a number; only the low 8 bits count, 15..255 are white-grey.
std::uint32_t dosColorToRgb(int number);
// The number (0..15) whose colour has the least sum of absolute component
// differences; the lowest number wins a tie.
int nearestDosColor(int red, int green, int blue);
// nearestDosColor of three bytes in the order red, green, blue.
int dosColorOfRgbBytes(const std::uint8_t* rgb);
