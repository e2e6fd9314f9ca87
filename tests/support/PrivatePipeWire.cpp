#include "support/PrivatePipeWire.h"

#include "support/SoundServerClient.h"

#include <fstream>
#include <initializer_list>
#include <string>

namespace fs = std::filesystem;

namespace zelvo::test {
namespace {

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The plug-ins every process of it loads: format conversion and the basics.
const std::string SpaLibraries = "context.spa-libs = {\n"
                                 "    audio.convert.* = audioconvert/libspa-audioconvert\n"
                                 "    support.* = support/libspa-support\n"
                                 "}\n";

std::string modules(std::initializer_list<const char*> names) {
    std::string text = "context.modules = [\n";
    for (const char* name : names) text += std::string("    { name = libpipewire-module-") + name + " }\n";
    return text + "]\n";
}

} // namespace

void writePipeWireConfiguration(const fs::path& folder, const fs::path& sockets, bool withSink) {
    const std::string rate = std::to_string(SoundRate);
    writeFile(folder / "pipewire.conf",
              "context.properties = {\n"
              "    core.daemon = true\n"
              "    core.name = pipewire-0\n"
              "    default.clock.rate = " + rate + "\n"
              "    default.clock.allowed-rates = [ " + rate + " ]\n"
              // The longest cycles the graph runs unless told otherwise (93 ms
              // here): a play of the sample cache loses more of its end in
              // longer ones.
              "    default.clock.quantum = 2048\n"
              "    default.clock.min-quantum = 2048\n"
              "}\n" +
                  SpaLibraries +
                  // Each of the three carries the sound at real-time priority
                  // where the machine grants it, as a desktop runs them: a
                  // busy machine does not starve a play into pieces then.
                  modules({"rt", "protocol-native", "metadata", "spa-node-factory", "client-node", "client-device", "access",
                           "adapter", "link-factory", "session-manager"}) +
                  "context.objects = [\n"
                  "    { factory = spa-node-factory args = { factory.name = support.node.driver\n"
                  "      node.name = Dummy-Driver node.group = pipewire.dummy priority.driver = 20000 } }\n"
                  "]\n");
    writeFile(folder / "pipewire-pulse.conf",
              SpaLibraries + modules({"rt", "protocol-native", "client-node", "adapter", "metadata", "protocol-pulse"}) +
                  (withSink ? "pulse.cmd = [ { cmd = \"load-module\" args = \"module-always-sink\" flags = [ ] } ]\n" : "") +
                  "pulse.properties = { server.address = [ \"unix:" + (sockets / "native").string() + "\" ] }\n");
    writeFile(folder / "config/wireplumber/wireplumber.conf",
              "context.properties = {\n"
              "    log.level = 2\n"
              "    wireplumber.script-engine = lua-scripting\n"
              "}\n" +
                  SpaLibraries +
                  modules({"rt", "protocol-native", "client-node", "client-device", "adapter", "metadata", "session-manager"}) +
                  "wireplumber.components = [\n"
                  "    { name = libwireplumber-module-lua-scripting, type = module }\n"
                  "    { name = main.lua, type = config/lua }\n"
                  "    { name = policy.lua, type = config/lua }\n"
                  "]\n");
    // In the place of the packaged file of the same name.
    writeFile(folder / "config/wireplumber/main.lua.d/90-enable-all.lua",
              "default_access.properties[\"enable-flatpak-portal\"] = false\n"
              "load_module(\"metadata\")\n"
              "default_access.enable()\n"
              "device_defaults.enable()\n"
              "stream_defaults.enable()\n"
              "load_script(\"suspend-node.lua\")\n" +
                  std::string(withSink ? "load_script(\"test-sink.lua\")\n" : ""));
    // The test sink as the session manager makes a device: unplugged and
    // plugged in again through a key of its "default" metadata. Kept in a
    // global: a node the script drops is destroyed.
    writeFile(folder / "config/wireplumber/scripts/test-sink.lua",
              std::string("function makeTestSink()\n"
                          "  test_sink = LocalNode(\"adapter\", {\n"
                          "    [\"factory.name\"] = \"support.null-audio-sink\",\n"
                          "    [\"node.name\"] = \"") + TestSinkName + "\",\n"
              "    [\"node.description\"] = \"Null Output\",\n"
              "    [\"media.class\"] = \"Audio/Sink\",\n"
              "    [\"audio.rate\"] = " + std::to_string(SoundRate) + ",\n"
              "    [\"audio.channels\"] = 1,\n"
              "    [\"audio.position\"] = \"MONO\",\n"
              "    [\"audio.format\"] = \"S16\",\n"
              "    [\"monitor.channel-volumes\"] = \"true\",\n"
              "  })\n"
              "  test_sink:activate(Feature.Proxy.BOUND)\n"
              "end\n"
              "makeTestSink()\n"
              "test_metadata = ObjectManager { Interest { type = \"metadata\",\n"
              "  Constraint { \"metadata.name\", \"=\", \"default\" } } }\n"
              "test_metadata:connect(\"object-added\", function (om, metadata)\n"
              "  metadata:connect(\"changed\", function (m, subject, key, type, value)\n"
              "    if key ~= \"" + TestSinkKey + "\" then return end\n"
              "    if value == \"unplugged\" then\n"
              "      test_sink = nil\n"
              "      collectgarbage()\n"
              "    elseif test_sink == nil then\n"
              "      makeTestSink()\n"
              "    end\n"
              "  end)\n"
              "end)\n"
              "test_metadata:activate()\n");
}


} // namespace zelvo::test
