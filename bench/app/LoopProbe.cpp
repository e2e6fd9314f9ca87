// Loaded into the plotter by IdleLoad (LD_PRELOAD), never into the program
// itself. It notes two things of the plotter's GUI thread:
//
// - how long it works between two waits of its event loop: the thread's own
//   processor time from the return of one wait (a poll with a timeout) to the
//   start of the next; time the thread was kept off a processor by other
//   programs does not count, so the figure holds on a loaded machine;
// - the requests that hold it until the X server answers that the plotter
//   once sent several times a second: GetInputFocus and QueryPointer.
//
// Asked by SIGUSR2 (at its next wait, so that nothing of it runs while
// unasked) it writes $LOOP_PROBE_OUT anew:
//   counters <monotonic s> <stretches> <stretches over 20 ms> <GetInputFocus> <QueryPointer> <longest ms>
//   long <monotonic s at its end> <processor ms> <wall ms>     (each stretch over 10 ms)
#include <dlfcn.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int MaxLong = 20000;

double seconds(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool onGuiThread() { return syscall(SYS_gettid) == getpid(); }

double lastWakeCpu = -1.0, lastWakeWall = 0.0, longest = 0.0;
volatile sig_atomic_t figuresAsked = 0;
long stretches = 0, over20 = 0, inputFocus = 0, queryPointer = 0;
int longCount = 0;
double longEnd[MaxLong], longCpu[MaxLong], longWall[MaxLong];

void writeFigures(double now) {
    const char* path = getenv("LOOP_PROBE_OUT");
    if (!path) return;
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.new", path);
    FILE* out = fopen(temporary, "w");
    if (!out) return;
    fprintf(out, "counters %.6f %ld %ld %ld %ld %.3f\n", now, stretches, over20, inputFocus, queryPointer, longest);
    for (int i = 0; i < longCount; ++i) fprintf(out, "long %.6f %.3f %.3f\n", longEnd[i], longCpu[i], longWall[i]);
    fclose(out);
    rename(temporary, path);
}

// The thread goes to wait: the stretch since it last woke ends here.
void waitStarts() {
    const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID), wall = seconds(CLOCK_MONOTONIC);
    if (lastWakeCpu >= 0.0) {
        const double ms = (cpu - lastWakeCpu) * 1000.0;
        ++stretches;
        if (ms > 20.0) ++over20;
        if (ms > longest) longest = ms;
        if (ms > 10.0 && longCount < MaxLong) {
            longEnd[longCount] = wall;
            longCpu[longCount] = ms;
            longWall[longCount] = (wall - lastWakeWall) * 1000.0;
            ++longCount;
        }
    }
    if (figuresAsked) {
        figuresAsked = 0;
        writeFigures(wall);
    }
}

void askForFigures(int) { figuresAsked = 1; }

__attribute__((constructor)) void answerWhenAsked() {
    struct sigaction action = {};
    action.sa_handler = askForFigures;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, nullptr);
}

void waitEnds() {
    lastWakeCpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    lastWakeWall = seconds(CLOCK_MONOTONIC);
}

} // namespace

// A poll without a timeout inside the work (a reply awaited from the X
// server) is part of the stretch, not a wait of the event loop.
extern "C" int poll(struct pollfd* fds, nfds_t count, int timeout) {
    static int (*real)(struct pollfd*, nfds_t, int);
    if (!real) real = reinterpret_cast<int (*)(struct pollfd*, nfds_t, int)>(dlsym(RTLD_NEXT, "poll"));
    const bool loop = timeout >= 0 && onGuiThread();
    if (loop) waitStarts();
    const int result = real(fds, count, timeout);
    if (loop) waitEnds();
    return result;
}

extern "C" int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
    static int (*real)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*);
    if (!real)
        real = reinterpret_cast<int (*)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*)>(
            dlsym(RTLD_NEXT, "ppoll"));
    const bool loop = timeout != nullptr && onGuiThread();
    if (loop) waitStarts();
    const int result = real(fds, count, timeout, mask);
    if (loop) waitEnds();
    return result;
}

extern "C" xcb_get_input_focus_cookie_t xcb_get_input_focus(xcb_connection_t* c) {
    static xcb_get_input_focus_cookie_t (*real)(xcb_connection_t*);
    if (!real) real = reinterpret_cast<xcb_get_input_focus_cookie_t (*)(xcb_connection_t*)>(dlsym(RTLD_NEXT, "xcb_get_input_focus"));
    if (onGuiThread()) ++inputFocus;
    return real(c);
}

extern "C" xcb_get_input_focus_cookie_t xcb_get_input_focus_unchecked(xcb_connection_t* c) {
    static xcb_get_input_focus_cookie_t (*real)(xcb_connection_t*);
    if (!real)
        real = reinterpret_cast<xcb_get_input_focus_cookie_t (*)(xcb_connection_t*)>(dlsym(RTLD_NEXT, "xcb_get_input_focus_unchecked"));
    if (onGuiThread()) ++inputFocus;
    return real(c);
}

extern "C" xcb_query_pointer_cookie_t xcb_query_pointer(xcb_connection_t* c, xcb_window_t window) {
    static xcb_query_pointer_cookie_t (*real)(xcb_connection_t*, xcb_window_t);
    if (!real) real = reinterpret_cast<xcb_query_pointer_cookie_t (*)(xcb_connection_t*, xcb_window_t)>(dlsym(RTLD_NEXT, "xcb_query_pointer"));
    if (onGuiThread()) ++queryPointer;
    return real(c, window);
}

extern "C" xcb_query_pointer_cookie_t xcb_query_pointer_unchecked(xcb_connection_t* c, xcb_window_t window) {
    static xcb_query_pointer_cookie_t (*real)(xcb_connection_t*, xcb_window_t);
    if (!real)
        real = reinterpret_cast<xcb_query_pointer_cookie_t (*)(xcb_connection_t*, xcb_window_t)>(dlsym(RTLD_NEXT, "xcb_query_pointer_unchecked"));
    if (onGuiThread()) ++queryPointer;
    return real(c, window);
}
