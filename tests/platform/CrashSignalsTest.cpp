#include "platform/CrashSignals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

using namespace zelvo::platform;

namespace {
std::string symbolAt(std::uintptr_t address) {
    std::string name;
    std::uintptr_t displacement = 0;
    return findSymbol(address, name, displacement) ? name : std::string("?");
}

// The signal, the function that faulted, whether the fault address is that
// frame's and the registers', then every frame's function.
void printReport(const CrashContext& c) {
    const bool faultIsFirst = !c.frames.empty() && c.faultAddress == c.frames.front().programCounter &&
                              c.registers.available && c.faultAddress == c.registers.rip;
    std::fprintf(stderr, "REPORT %s first=%s unwound=%d fault-is-first=%d\n", signalName(c.signal).c_str(),
                 c.frames.empty() ? "" : symbolAt(c.frames.front().programCounter).c_str(),
                 c.stackSource == StackSource::Unwinder ? 1 : 0, faultIsFirst ? 1 : 0);
    for (const StackFrame& f : c.frames) std::fprintf(stderr, "%s\n", symbolAt(f.programCounter).c_str());
    std::fflush(stderr);
}

} // namespace

// Outside the anonymous namespace: a crash report names exported functions only.
// Each signal comes from the fault that raises it in real life.
__attribute__((noinline)) void zelvoCrashHere(int sig);
volatile int g_afterCrash = 0;
// The faults themselves, which the undefined-behaviour checks would otherwise
// stop before the processor meets them.
__attribute__((noinline, no_sanitize("null", "integer-divide-by-zero"))) void zelvoCrashHere(int sig) {
    switch (sig) {
    case SIGSEGV: {
        volatile int* volatile p = nullptr;
        *p = 1;
        break;
    }
    case SIGFPE: {
        volatile int zero = 0;
        volatile int seven = 7;
        g_afterCrash = seven / zero;
        break;
    }
    // Not __builtin_trap or abort: the compiler moves calls that never return
    // to a separate cold part of the function, which has no exported name.
    case SIGILL: asm volatile("ud2"); break;
    case SIGBUS: {
        // A mapping past the end of an empty file.
        FILE* f = std::tmpfile();
        auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, ::fileno(f), 0));
        g_afterCrash = page[0];
        break;
    }
    default: std::raise(SIGABRT); break;
    }
    g_afterCrash = 2;  // keeps this frame on the stack (no tail call)
}

namespace {
// Recurses until the stack runs out; the limit is never reached in practice.
volatile int g_recursionLimit = 1 << 30;
__attribute__((noinline)) int zelvoRecurse(int depth) {
    volatile char buffer[512];
    buffer[0] = static_cast<char>(depth);
    if (depth >= g_recursionLimit) return buffer[0];
    return zelvoRecurse(depth + 1) + buffer[0];
}

class CrashSignalsTest : public testing::Test {
protected:
    // Forked children share this process's temporary world instead of making their own.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};
} // namespace

TEST_F(CrashSignalsTest, EachFatalSignalIsReportedWithStackThenEndsTheProcessAsBefore) {
    // A fault is reported from the instruction that faulted; an abort from inside
    // the library that raised it.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        const std::string expected =
            sig == SIGABRT ? "REPORT SIGABRT first=[^\n]* unwound=1 fault-is-first=1\n(.|\n)*zelvoCrashHere"
                           : "REPORT " + signalName(sig) + " first=zelvoCrashHere\\(int\\) unwound=1 fault-is-first=1\n";
        EXPECT_EXIT(
            {
                installCrashHandler(printReport);
                zelvoCrashHere(sig);
            },
            testing::KilledBySignal(sig), expected)
            << signalName(sig);
    }
}

TEST_F(CrashSignalsTest, StackOverflowIsReported) {
    EXPECT_EXIT(
        {
            installCrashHandler([](const CrashContext& c) {
                std::fprintf(stderr, "REPORT %s\n", signalName(c.signal).c_str());
            });
            zelvoRecurse(0);
        },
        testing::KilledBySignal(SIGSEGV), "REPORT SIGSEGV");
}

TEST_F(CrashSignalsTest, CrashInsideTheCallbackIsNotReportedTwice) {
    EXPECT_EXIT(
        {
            installCrashHandler([](const CrashContext& c) {
                std::fprintf(stderr, "REPORT %s\n", signalName(c.signal).c_str());
                std::fflush(stderr);
                zelvoCrashHere(SIGSEGV);
            });
            std::abort();
        },
        testing::KilledBySignal(SIGSEGV), "^REPORT SIGABRT\n$");
}

TEST_F(CrashSignalsTest, UninstalledHandlerReportsNothing) {
    EXPECT_EXIT(
        {
            installCrashHandler(printReport);
            uninstallCrashHandler();
            std::raise(SIGFPE);
        },
        testing::KilledBySignal(SIGFPE), "^$");
}

TEST_F(CrashSignalsTest, StackTextNamesTheCallersDemangled) {
    const std::string text = currentStackText();
    EXPECT_EQ(text.rfind("#0 ", 0), 0u) << text;
    // The test body is a member function of a generated class: its demangled name.
    EXPECT_NE(text.find("CrashSignalsTest_StackTextNamesTheCallersDemangled_Test::TestBody()"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("currentStackText"), std::string::npos) << text;
}

TEST_F(CrashSignalsTest, StackFramesStartWithTheCaller) {
    const std::vector<StackFrame> frames = currentStackFrames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(symbolAt(frames[0].programCounter), "CrashSignalsTest_StackFramesStartWithTheCaller_Test::TestBody()");
    // Frames lie further out the further out the caller.
    EXPECT_LT(frames[0].frame, frames[1].frame);
}

TEST_F(CrashSignalsTest, SymbolsAndModulesOfAddresses) {
    const auto crashHere = reinterpret_cast<std::uintptr_t>(&zelvoCrashHere);
    std::string name;
    std::uintptr_t displacement = 0;
    ASSERT_TRUE(findSymbol(crashHere + 3, name, displacement));
    EXPECT_EQ(name, "zelvoCrashHere(int)");
    EXPECT_EQ(displacement, 3u);
    EXPECT_FALSE(findSymbol(0x10, name, displacement));

    ModuleLocation program;
    ASSERT_TRUE(findModuleLocation(crashHere, program));
    EXPECT_EQ(program.module, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_GE(program.segment, 1u);
    // Two addresses of one segment keep their distance.
    ModuleLocation further;
    ASSERT_TRUE(findModuleLocation(crashHere + 16, further));
    EXPECT_EQ(further.segment, program.segment);
    EXPECT_EQ(further.offset, program.offset + 16);

    ModuleLocation library;
    ASSERT_TRUE(findModuleLocation(reinterpret_cast<std::uintptr_t>(&::getpid), library));
    EXPECT_NE(library.module.find("libc"), std::string::npos) << library.module;
    EXPECT_FALSE(findModuleLocation(0x10, library));
}

// A chain of saved frame pointers laid out by hand: each frame holds the next
// frame and the return address above it.
TEST_F(CrashSignalsTest, FrameChainEndsAfterTheFrameThatPointsNowhereSound) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    void* guard = ::mmap(nullptr, static_cast<std::size_t>(pageSize), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(guard, MAP_FAILED);
    alignas(16) std::uintptr_t stack[16] = {};
    const auto at = [&stack](int word) { return reinterpret_cast<std::uintptr_t>(&stack[word]); };
    struct Case {
        const char* name;
        std::uintptr_t last;
    };
    const Case cases[] = {
        {"zero", 0},
        {"misaligned", at(12) + 1},
        {"descending", at(2)},
        {"unreadable", reinterpret_cast<std::uintptr_t>(guard)},
    };
    for (const Case& c : cases) {
        stack[0] = at(4), stack[1] = 0x1111;
        stack[4] = at(8), stack[5] = 0x2222;
        stack[8] = c.last, stack[9] = 0x3333;
        const std::vector<StackFrame> frames = walkFrameChain(0x1000, at(0));
        ASSERT_EQ(frames.size(), 3u) << c.name;
        EXPECT_EQ(frames[0].programCounter, 0x1000u);
        EXPECT_EQ(frames[0].frame, at(0));
        EXPECT_EQ(frames[1].programCounter, 0x1111u);
        EXPECT_EQ(frames[1].frame, at(4));
        EXPECT_EQ(frames[2].programCounter, 0x2222u);
        EXPECT_EQ(frames[2].frame, at(8));
    }
    // A first frame that cannot be read is the only one.
    EXPECT_EQ(walkFrameChain(0x1000, reinterpret_cast<std::uintptr_t>(guard)).size(), 1u);
    ::munmap(guard, static_cast<std::size_t>(pageSize));
}
