#include "platform/CrashSignals.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <unistd.h>

namespace zelvo::platform {
namespace {
constexpr std::array<int, 5> kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 128;
// Frames of the handler machinery itself (handler, kernel trampoline) that a
// report leaves out.
constexpr int kHandlerFrames = 2;

CrashCallback* g_callback = nullptr;
std::atomic<bool> g_reporting{false};
bool g_altStackInstalled = false;

// "module(mangled+0x1f) [0x4005]" -> the same with the name demangled.
std::string demangleFrame(const char* symbol) {
    std::string text(symbol);
    const auto open = text.find('(');
    const auto plus = text.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                std::free);
    if (status != 0 || !name) return text;
    return text.substr(0, open + 1) + name.get() + text.substr(plus);
}

void restoreDefault(int sig) {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

void onFatalSignal(int sig) {
    // Whatever happens from here on, the next fatal signal takes its default road.
    for (int s : kFatalSignals) restoreDefault(s);
    if (!g_reporting.exchange(true) && g_callback != nullptr && *g_callback) {
        // Not async-signal-safe, but the process is going down anyway and a report
        // is worth the risk; a crash inside the callback ends it by default action.
        try {
            (*g_callback)(sig, currentStackText(kHandlerFrames));
        } catch (...) {
        }
    }
    // Unblock and re-raise so the process ends as the signal would have ended it.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    // A fault signal re-raised here is pending until return; returning re-runs the
    // faulting instruction, which now ends the process.
}

void installAltStack() {
    if (g_altStackInstalled) return;
    static std::unique_ptr<char[]> stackMemory;
    const std::size_t size = 256 * 1024;
    stackMemory = std::make_unique<char[]>(size);
    stack_t ss{};
    ss.ss_sp = stackMemory.get();
    ss.ss_size = size;
    ss.ss_flags = 0;
    g_altStackInstalled = ::sigaltstack(&ss, nullptr) == 0;
}
} // namespace

void installCrashHandler(CrashCallback callback) {
    delete g_callback;
    g_callback = new CrashCallback(std::move(callback));
    g_reporting = false;
    installAltStack();
    // Load the unwinder now: its first use allocates, which is best not done
    // for the first time inside a crash.
    void* frames[2];
    ::backtrace(frames, 2);
    for (int sig : kFatalSignals) {
        struct sigaction action{};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        ::sigaction(sig, &action, nullptr);
    }
}

void uninstallCrashHandler() {
    for (int sig : kFatalSignals) restoreDefault(sig);
    delete g_callback;
    g_callback = nullptr;
    g_reporting = false;
}

__attribute__((noinline)) std::string currentStackText(int skip) {
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    char** symbols = ::backtrace_symbols(frames, count);
    std::string text;
    // Our caller's frame is the one we return to; anything before it (this
    // function, an interposed backtrace) is left out.
    int own = 1;
    const void* returnAddress = __builtin_return_address(0);
    for (int i = 0; i < count; ++i)
        if (frames[i] == returnAddress) {
            own = i;
            break;
        }
    const int first = own + (skip > 0 ? skip : 0);
    for (int i = first; i < count; ++i) {
        text += '#';
        text += std::to_string(i - first);
        text += ' ';
        if (symbols != nullptr) text += demangleFrame(symbols[i]);
        else {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "[%p]", frames[i]);
            text += buffer;
        }
        text += '\n';
    }
    std::free(symbols);
    return text;
}

std::string signalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "signal " + std::to_string(signal);
    }
}

} // namespace zelvo::platform
