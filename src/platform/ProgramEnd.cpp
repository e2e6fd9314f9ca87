#include "platform/ProgramEnd.h"

#include <atomic>

namespace zelvo::platform {
namespace {
// Read by worker threads too (a transfer that stops when the program ends).
std::atomic<bool> g_endRequested{false};
} // namespace

void requestProgramEnd() { g_endRequested.store(true); }

bool isProgramEndRequested() { return g_endRequested.load(); }

void forgetProgramEndRequest() { g_endRequested.store(false); }

} // namespace zelvo::platform
