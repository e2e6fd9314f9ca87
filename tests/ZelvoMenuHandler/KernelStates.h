#pragma once
// Two whole states of the kernel and the settings stores behind the double, so
// that a table can give every command's flags in both: "bare" (nothing open,
// nothing held, every setting at its first choice) and "rich" (everything open
// and held, settings at other choices).
#include "RecordingKernel.h"

namespace zelvo::test {

void setUpBareState(RecordingKernel& kernel);
void setUpRichState(RecordingKernel& kernel);

// A GPS of the kind (0 primary, 1 secondary) on the position sentence, a gyro on
// the heading sentence and an echo sounder on the depth sentence.
void holdInstruments(KernelState& state, int gpsKind, int posType, int headingType, int depthType);
// Destination markers 1 to 4, none following the vessel.
void holdDestinationMarkers(KernelState& state);

// A route in the route map, made the active route.
void makeActiveRoute();
// A user map made the active map.
void makeActiveUserMap();

// Logging off and every logging switch off again.
void resetLogging();

} // namespace zelvo::test
