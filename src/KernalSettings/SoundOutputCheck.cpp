#include "KernalSettings/SoundOutputCheck.h"

namespace {

// The output the servers fall back to when no device is there
// (module-always-sink, and its PipeWire counterparts) goes by these.
constexpr std::string_view DummyOutputName = "auto_null";
constexpr std::string_view DummyOutputDescription = "Dummy Output";

std::string named(const SoundOutput& output) {
    return "\"" + (output.description.empty() ? output.name : output.description) + "\" (" + output.name + ")";
}

} // namespace

bool isNullSink(std::string_view driver, std::string_view factoryName) {
    return driver == "module-null-sink.c" || factoryName == "support.null-audio-sink";
}

AlarmSoundTrouble judgePlay(const PlayedStream& stream, const std::optional<SoundOutput>& output,
                            const std::string& deviceUnderTest) {
    using Cause = AlarmSoundTrouble::Cause;
    if (output) {
        const bool underTest = !deviceUnderTest.empty() && output->name == deviceUnderTest;
        if (!underTest && (output->name == DummyOutputName || output->description == DummyOutputDescription))
            return {Cause::NoDevice, "the sound goes to the dummy output " + named(*output) +
                                         " that the sound server makes when there is no output device"};
        // A null sink whose monitor something takes on (to a device, through
        // an effects program) is a step on the way, not the end of it.
        if (!underTest && output->nullSink && output->monitorReaders == 0)
            return {Cause::NoDevice, "the sound goes to the null output " + named(*output) +
                                         ", which reaches no device"};
        if (output->muted) return {Cause::OutputMuted, "the output " + named(*output) + " is muted"};
        if (output->silent) return {Cause::OutputMuted, "the output " + named(*output) + " is at 0 %"};
    }
    if (stream.muted) return {Cause::SoundMuted, "the alarm sound's own volume is muted in the sound settings"};
    if (stream.silent) return {Cause::SoundMuted, "the alarm sound's own volume is at 0 % in the sound settings"};
    return {};
}
