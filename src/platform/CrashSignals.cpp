#include "platform/CrashSignals.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <memory>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

namespace zelvo::platform {
namespace {
constexpr std::array<int, 5> kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 128;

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

// The frames the unwinder finds from its caller outwards, with a mark on the frame
// that a signal interrupted (its program counter is the instruction itself, not a
// return address).
struct UnwoundFrame {
    StackFrame frame;
    bool interrupted = false;
};

struct UnwindCollector {
    std::vector<UnwoundFrame>* frames;
};

_Unwind_Reason_Code collectFrame(struct _Unwind_Context* context, void* argument) {
    auto* collector = static_cast<UnwindCollector*>(argument);
    int beforeInstruction = 0;
    const std::uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (ip == 0) return _URC_END_OF_STACK;
    collector->frames->push_back({{ip, static_cast<std::uintptr_t>(_Unwind_GetCFA(context))}, beforeInstruction != 0});
    return collector->frames->size() >= static_cast<std::size_t>(kMaxFrames) ? _URC_END_OF_STACK : _URC_NO_REASON;
}

__attribute__((noinline)) std::vector<UnwoundFrame> unwindFromHere() {
    std::vector<UnwoundFrame> frames;
    frames.reserve(kMaxFrames);
    UnwindCollector collector{&frames};
    _Unwind_Backtrace(collectFrame, &collector);
    // The first frame is this function's own.
    if (!frames.empty()) frames.erase(frames.begin());
    return frames;
}

ProcessorRegisters registersOf(const void* userContext) {
    ProcessorRegisters r;
#if defined(__x86_64__)
    if (userContext == nullptr) return r;
    const auto* uc = static_cast<const ucontext_t*>(userContext);
    const greg_t* g = uc->uc_mcontext.gregs;
    const auto value = [g](int index) { return static_cast<std::uint64_t>(g[index]); };
    r.rax = value(REG_RAX);
    r.rbx = value(REG_RBX);
    r.rcx = value(REG_RCX);
    r.rdx = value(REG_RDX);
    r.rsi = value(REG_RSI);
    r.rdi = value(REG_RDI);
    r.r8 = value(REG_R8);
    r.r9 = value(REG_R9);
    r.r10 = value(REG_R10);
    r.r11 = value(REG_R11);
    r.r12 = value(REG_R12);
    r.r13 = value(REG_R13);
    r.r14 = value(REG_R14);
    r.r15 = value(REG_R15);
    r.rip = value(REG_RIP);
    r.rsp = value(REG_RSP);
    r.rbp = value(REG_RBP);
    r.flags = value(REG_EFL);
    // cs, gs, fs and (where the kernel says so) ss, 16 bits each from the low end.
    const std::uint64_t segments = value(REG_CSGSFS);
    r.cs = static_cast<std::uint16_t>(segments & 0xFFFF);
    r.gs = static_cast<std::uint16_t>((segments >> 16) & 0xFFFF);
    r.fs = static_cast<std::uint16_t>((segments >> 32) & 0xFFFF);
    constexpr unsigned long kStackSegmentReported = 0x2; // the kernel's UC_SIGCONTEXT_SS
    r.ssKnown = (uc->uc_flags & kStackSegmentReported) != 0;
    if (r.ssKnown) r.ss = static_cast<std::uint16_t>((segments >> 48) & 0xFFFF);
    r.available = true;
#else
    (void)userContext;
#endif
    return r;
}

CrashContext contextOf(int sig, const void* userContext) {
    CrashContext context;
    context.signal = sig;
    context.registers = registersOf(userContext);
    const std::vector<UnwoundFrame> unwound = unwindFromHere();
    // The report starts with the function that faulted: the frame the signal
    // interrupted, found by its program counter, else by the unwinder's mark.
    std::size_t first = unwound.size();
    if (context.registers.available)
        for (std::size_t i = 0; i < unwound.size() && first == unwound.size(); ++i)
            if (unwound[i].frame.programCounter == context.registers.rip) first = i;
    for (std::size_t i = 0; i < unwound.size() && first == unwound.size(); ++i)
        if (unwound[i].interrupted) first = i;
    for (std::size_t i = first; i < unwound.size(); ++i) context.frames.push_back(unwound[i].frame);
    if (!context.frames.empty()) {
        context.stackSource = StackSource::Unwinder;
    } else if (context.registers.available) {
        context.frames = walkFrameChain(context.registers.rip, context.registers.rbp);
        context.stackSource = context.frames.empty() ? StackSource::None : StackSource::FrameChain;
    }
    context.faultAddress = context.registers.available ? context.registers.rip
                           : context.frames.empty()    ? 0
                                                       : context.frames.front().programCounter;
    return context;
}

void onFatalSignal(int sig, siginfo_t* /*info*/, void* userContext) {
    // Whatever happens from here on, the next fatal signal takes its default road.
    for (int s : kFatalSignals) restoreDefault(s);
    if (!g_reporting.exchange(true) && g_callback != nullptr && *g_callback) {
        // Not async-signal-safe, but the process is going down anyway and a report
        // is worth the risk; a crash inside the callback ends it by default action.
        try {
            (*g_callback)(contextOf(sig, userContext));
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

// Copies memory of this process without touching it directly: false, instead of a
// fault, when the range is not readable.
bool readOwnMemory(std::uintptr_t address, void* buffer, std::size_t size) {
    iovec local{buffer, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

struct SegmentSearch {
    std::uintptr_t address;
    ModuleLocation* location;
    bool found = false;
};

int searchSegments(struct dl_phdr_info* info, std::size_t, void* argument) {
    auto* search = static_cast<SegmentSearch*>(argument);
    unsigned number = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        ++number;
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        const std::uintptr_t size = header.p_memsz > header.p_filesz ? header.p_memsz : header.p_filesz;
        if (search->address < start || search->address > start + size) continue;
        search->location->module = info->dlpi_name != nullptr ? info->dlpi_name : "";
        search->location->segment = number;
        search->location->offset = search->address - start;
        search->found = true;
        return 1;
    }
    return 0;
}

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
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
    unwindFromHere();
    for (int sig : kFatalSignals) {
        struct sigaction action{};
        action.sa_sigaction = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK | SA_SIGINFO;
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

std::vector<StackFrame> currentStackFrames() {
    std::vector<StackFrame> frames;
    for (const UnwoundFrame& f : unwindFromHere()) frames.push_back(f.frame);
    // unwindFromHere() left out its own frame; this one goes too.
    if (!frames.empty()) frames.erase(frames.begin());
    return frames;
}

std::vector<StackFrame> walkFrameChain(std::uintptr_t programCounter, std::uintptr_t frame) {
    constexpr std::size_t kWord = sizeof(std::uintptr_t);
    std::vector<StackFrame> frames;
    while (frames.size() < static_cast<std::size_t>(kMaxFrames)) {
        frames.push_back({programCounter, frame});
        // The frame holds the caller's frame, and the return address one word above.
        std::uintptr_t words[2] = {0, 0};
        if (!readOwnMemory(frame, words, sizeof words)) break;
        const std::uintptr_t next = words[0];
        std::uintptr_t probe[2];
        if (next == 0 || next % kWord != 0 || next <= frame || !readOwnMemory(next, probe, sizeof probe)) break;
        programCounter = words[1];
        frame = next;
    }
    return frames;
}

bool findModuleLocation(std::uintptr_t address, ModuleLocation& location) {
    ModuleLocation found;
    SegmentSearch search{address, &found};
    ::dl_iterate_phdr(searchSegments, &search);
    if (!search.found) return false;
    if (found.module.empty()) {
        // The program itself is listed without a name.
        char path[4096];
        const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
        if (length > 0) found.module.assign(path, static_cast<std::size_t>(length));
    }
    location = found;
    return true;
}

bool findSymbol(std::uintptr_t address, std::string& name, std::uintptr_t& displacement) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr ||
        info.dli_saddr == nullptr)
        return false;
    name = demangled(info.dli_sname);
    displacement = address - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
    return true;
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
