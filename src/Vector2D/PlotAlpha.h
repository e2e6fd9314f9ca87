#pragma once
// The common opacity byte of the user plots. The user-plot settings own it; they
// register a source here so that pens made at this lower layer follow it. Without a
// source the plots are fully opaque (255).
#include <cstdint>
#include <functional>

using PlotAlphaSource = std::function<std::uint8_t()>;

// Registers (or, with an empty function, removes) the source of the plot alpha.
void setPlotAlphaSource(PlotAlphaSource source);
// The current plot alpha: the source's value, or 255 without one.
std::uint8_t currentPlotAlpha();
