#include "platform/CrashSignals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/mman.h>

using namespace zelvo::platform;

namespace {
void printReport(int sig, const std::string& stack) {
    std::fprintf(stderr, "REPORT %s\n%s", signalName(sig).c_str(), stack.c_str());
    std::fflush(stderr);
}

} // namespace

// Outside the anonymous namespace: a crash report names exported functions only.
// Each signal comes from the fault that raises it in real life.
__attribute__((noinline)) void zelvoCrashHere(int sig);
volatile int g_afterCrash = 0;
__attribute__((noinline)) void zelvoCrashHere(int sig) {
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
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        const std::string expected = "REPORT " + signalName(sig) + "\n(.|\n)*zelvoCrashHere";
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
            installCrashHandler([](int sig, const std::string&) {
                std::fprintf(stderr, "REPORT %s\n", signalName(sig).c_str());
            });
            zelvoRecurse(0);
        },
        testing::KilledBySignal(SIGSEGV), "REPORT SIGSEGV");
}

TEST_F(CrashSignalsTest, CrashInsideTheCallbackIsNotReportedTwice) {
    EXPECT_EXIT(
        {
            installCrashHandler([](int sig, const std::string&) {
                std::fprintf(stderr, "REPORT %s\n", signalName(sig).c_str());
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
