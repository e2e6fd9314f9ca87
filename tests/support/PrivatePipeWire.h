#pragma once
// The configuration of a private PipeWire for the tests: the daemon at the
// test sink's rate with no device of the machine, its pulse server on the
// programs' socket, and wireplumber with the desktop's policy (default output,
// stream restore), no device monitors, no D-Bus and no portal, making the test
// sink as it makes a desktop's devices.
#include <filesystem>

namespace zelvo::test {

// The key of the session manager's "default" metadata that unplugs the test
// sink ("unplugged") and plugs it in again ("plugged").
inline constexpr char TestSinkKey[] = "zelvo.test-sink";

// Writes pipewire.conf, pipewire-pulse.conf (its socket in the folder of
// sockets) and wireplumber's configuration (below config/) into the folder.
void writePipeWireConfiguration(const std::filesystem::path& folder, const std::filesystem::path& sockets,
                                bool withSink);

} // namespace zelvo::test
