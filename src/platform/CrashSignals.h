#pragma once
// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) become crash reports:
// the installed callback is called once with the signal number and the call
// stack as text, then the signal's default action ends the process (core dump
// and exit status as without the handler).
#include <functional>
#include <string>

namespace zelvo::platform {

using CrashCallback = std::function<void(int signal, const std::string& stackText)>;

// Installs (or replaces) the callback and hooks the fatal signals. The handler
// runs on its own stack, so a stack overflow is reported too. A second fatal
// signal while the callback runs is not reported again.
void installCrashHandler(CrashCallback callback);
// Restores the default actions and drops the callback.
void uninstallCrashHandler();

// The current call stack, one frame per line ("#<n> <module>(<function>+<offset>) [<address>]",
// C++ names demangled), without the innermost `skip` frames (this function's own
// frame is always left out).
std::string currentStackText(int skip = 0);

// The name of a signal ("SIGSEGV", ...), or "signal <n>".
std::string signalName(int signal);

} // namespace zelvo::platform
