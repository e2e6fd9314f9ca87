/*
 * Turns palette numbers into colour values and finds the nearest number by comparing all sixteen
 * entries.
 */
#include "FastPlot/DosColors.h"

#include <cstdlib>

namespace {
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0xFC0000, 0x24FC24, 0xFCFC00, 0x1414FC, 0xFC00B0, 0x24FCFC, 0xC4C4C4,
    0x343434, 0x700000, 0x007000, 0x707000, 0x000070, 0x700070, 0x24FCFC, 0xFCFCFC,
};
} // namespace

std::uint32_t dosColorToRgb(int number) {
    // The mask also tames negative numbers: -1 becomes 255 and so the last entry.
    const int index = number & 0xFF;
    return index < 15 ? kPalette[index] : kPalette[15];
}

int nearestDosColor(int red, int green, int blue) {
    int best = 0;
    int bestDistance = 0;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t c = dosColorToRgb(i);
        const int distance = std::abs(red - static_cast<int>(c & 0xFF)) + std::abs(green - static_cast<int>((c >> 8) & 0xFF)) +
                             std::abs(blue - static_cast<int>((c >> 16) & 0xFF));
        // The strict comparison keeps the lower number on a tie: entries 6 and 14 are equal, so
        // their colour yields 6.
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int dosColorOfRgbBytes(const std::uint8_t* rgb) { return nearestDosColor(rgb[0], rgb[1], rgb[2]); }
