#pragma once
// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) become crash reports:
// the installed callback is called once with what the fault left behind (the
// signal, the faulting instruction, the processor registers and the call stack),
// then the signal's default action ends the process (core dump and exit status
// as without the handler).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelvo::platform {

// One frame of a call stack: where it runs and the address of its frame.
struct StackFrame {
    std::uintptr_t programCounter = 0;
    std::uintptr_t frame = 0;
};

// How a call stack was found.
enum class StackSource {
    None,       // no frames at all
    Unwinder,   // the run-time's unwinder, from the tables the compiler wrote
    FrameChain, // the chain of saved frame pointers (when the unwinder found nothing)
};

// The processor state at a fault, as far as this processor gives it (x86-64).
struct ProcessorRegisters {
    bool available = false;
    std::uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    std::uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    std::uint64_t rip = 0, rsp = 0, rbp = 0, flags = 0;
    std::uint16_t cs = 0, fs = 0, gs = 0, ss = 0;
    // The kernel reports the stack segment only on some versions.
    bool ssKnown = false;
};

// What a fatal signal left behind.
struct CrashContext {
    int signal = 0;
    // The faulting instruction: the program counter at the fault (0 when unknown).
    std::uintptr_t faultAddress = 0;
    ProcessorRegisters registers;
    // Innermost first, starting with the function that faulted.
    std::vector<StackFrame> frames;
    StackSource stackSource = StackSource::None;
};

using CrashCallback = std::function<void(const CrashContext& context)>;

// Installs (or replaces) the callback and hooks the fatal signals. The handler
// runs on its own stack, so a stack overflow is reported too. A second fatal
// signal while the callback runs is not reported again.
void installCrashHandler(CrashCallback callback);
// Restores the default actions and drops the callback.
void uninstallCrashHandler();

// The call stack of the caller, innermost first (this function's own frame is
// left out), found by the unwinder.
std::vector<StackFrame> currentStackFrames();

// The current call stack, one frame per line ("#<n> <module>(<function>+<offset>) [<address>]",
// C++ names demangled), without the innermost `skip` frames (this function's own
// frame is always left out).
std::string currentStackText(int skip = 0);

// Follows a chain of saved frame pointers (each frame holds the caller's frame and,
// one word above it, the return address) from the given program counter and frame.
// It stops after a frame whose successor is 0, misaligned, not above it, or not
// readable memory.
std::vector<StackFrame> walkFrameChain(std::uintptr_t programCounter, std::uintptr_t frame);

// The loaded module that holds an address: its file, the 1-based number of its
// loaded segment that holds the address, and the offset from that segment's start.
struct ModuleLocation {
    std::string module;
    unsigned segment = 0;
    std::uintptr_t offset = 0;
};
bool findModuleLocation(std::uintptr_t address, ModuleLocation& location);

// The function an address lies in (its demangled name) and the distance from its
// start; false when no symbol covers the address.
bool findSymbol(std::uintptr_t address, std::string& name, std::uintptr_t& displacement);

// The name of a signal ("SIGSEGV", ...), or "signal <n>".
std::string signalName(int signal);

} // namespace zelvo::platform
