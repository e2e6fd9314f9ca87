/*
 * Helpers for tests that check stored bytes, interrupted writes and painted output. Some reset
 * shared singletons so that a test starts from reloaded or default state, others move raw bytes
 * between files and vectors, and the rest build small points, lines and images.
 */
#include "FastPlotTestSupport.h"

#include "FastPlot/UserPlotSettings.h"
#include "platform/SettingsStore.h"

#include <QPainter>

#include "Exceptions/Logger.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fastplot_test {

void reopenStore() {
    FastPlotDB::release();
    FastPlotDB::getInstance();
}

// A file that can't be opened gives an empty vector, just as an empty file does.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies with memcpy because the offset may be unaligned; the caller must ensure offset + 4 <=
// bytes.size(). The value is read in host byte order.
std::int32_t int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

double doubleAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    double v = 0;
    std::memcpy(&v, bytes.data() + offset, 8);
    return v;
}

// Runs body in a forked child, so its memory changes and death don't touch the parent. False means
// that body finished under the limit, or that fork or waitpid failed.
bool killedWhenAFileReaches(std::uint64_t limit, const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        Logger::enableLogging(false);
        // SIGKILL ends the child at once, with no destructors or buffer flushes, and gives the
        // parent a distinct signal to test for.
        std::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
        rlimit size{};
        getrlimit(RLIMIT_FSIZE, &size);
        // With a limit of 100, a 20-byte write at offset 90 stores 10 bytes; the next write raises
        // SIGXFSZ.
        size.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &size);
        body();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void freshUserPlotSettings() {
    // Release comes before the keys are deleted, so the getInstance call below starts with both
    // keys gone.
    UserPlotSettings::releaseAll();
    zelvo::platform::SettingsStore::instance().deleteKey(UserPlotSettings::registryKey);
    zelvo::platform::SettingsStore::instance().deleteKey(UserPlotSettings::symbolRegistryKey);
    UserPlotSettings::getInstance();
}

FastPoint makePoint(double lat, double lon) {
    FastPoint p;
    p.setPosition(GeoPos(lat, lon));
    return p;
}

FastLine makeLine(const std::vector<std::pair<double, double>>& latLon) {
    FastLine line;
    for (const auto& [lat, lon] : latLon) line.appendPoint(GeoPos(lat, lon));
    return line;
}

} // namespace fastplot_test

namespace fastplot_test {

QImage paintedPicture(const QColor& background, const std::function<void(QPainter&)>& paint) {
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    if (paint) {
        // The inner scope ends painting before the image is returned.
        QPainter painter(&image);
        paint(painter);
    }
    return image;
}

} // namespace fastplot_test
