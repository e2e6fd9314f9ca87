#pragma once
// The serial devices of this machine a COM number can be mapped to: built-in
// UARTs (ttyS), USB serial adapters (ttyUSB, ttyACM) and the names that stay the
// same whichever USB socket an adapter is plugged into (serial/by-id).
#include <filesystem>
#include <string>
#include <vector>

// The device paths below devRoot (normally /dev): ttyS*, then ttyUSB*, then
// ttyACM*, each in the order of their numbers, then serial/by-id/* by name. A
// ttyS whose driver reports no UART behind it (its "type" under sysTtyRoot reads
// 0) is left out: every machine has a few of those.
std::vector<std::string> listSerialDevices(const std::filesystem::path& devRoot = "/dev",
                                           const std::filesystem::path& sysTtyRoot = "/sys/class/tty");
