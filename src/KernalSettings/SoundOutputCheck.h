#pragma once
// Whether a play of the alarm sound reaches the navigator's ears, judged from
// what the sound server says of the stream the play made and of the output it
// went to: a muted or silenced stream or output, or an output that leads to no
// device, means the sound is not heard although the server played it.
#include "KernalSettings/AlarmSound.h"

#include <optional>
#include <string>
#include <string_view>

// The stream of one play as the server shows it.
struct PlayedStream {
    bool muted = false;
    bool silent = false;  // its volume is at 0 %
};

// The output (sink) a play went to as the server shows it.
struct SoundOutput {
    std::string name;
    std::string description;
    bool muted = false;
    bool silent = false;    // its volume is at 0 %
    bool nullSink = false;  // a sink that plays into nothing but its monitor
    int monitorReaders = 0; // streams that take its monitor on elsewhere
};

// A sink made by the servers' null-sink module, from the driver the server
// names (PulseAudio) or the factory that made its node (PipeWire).
bool isNullSink(std::string_view driver, std::string_view factoryName);

// The trouble of one play; none when the sound is heard. The output is left
// out when the server could not say where the play went. An output named as
// the device under test (a null sink that a test records on purpose) counts
// as a device.
AlarmSoundTrouble judgePlay(const PlayedStream& stream, const std::optional<SoundOutput>& output,
                            const std::string& deviceUnderTest);
