#pragma once
// Shared helpers of the user-map store tests: a plain linear chart view, a fresh
// store in a temporary base folder, raw file access and the log.
#include "Exceptions/LogFileTestSupport.h"
#include "FastPlot/FastPlotDB.h"
#include "FreshStore.h"
#include "TestPlotView.h"
#include "support/ProcessLimits.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace fastplot_test {

// Starts the store again on the same base folder (as a program restart does).
void reopenStore();

std::vector<std::uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::int32_t int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset);
double doubleAt(const std::vector<std::uint8_t>& bytes, std::size_t offset);

using zelvo::test::ScopedFileSizeLimit;

// Runs body in a child process that is killed with SIGKILL at the moment one of
// its writes would make a file longer than limit bytes (that write gets as far as
// the limit, as an append cut short does); the child logs nothing. True when the
// child ended that way.
bool killedWhenAFileReaches(std::uint64_t limit, const std::function<void()>& body);

// The user-plot display settings started again from an empty registry.
void freshUserPlotSettings();

using zelvo::test::readLogFile;
using zelvo::test::startLogCapture;

// An 800 x 600 premultiplied picture filled with the colour, then painted on
// (nothing painted without paint).
QImage paintedPicture(const QColor& background, const std::function<void(QPainter&)>& paint = {});

FastPoint makePoint(double lat, double lon);
FastLine makeLine(const std::vector<std::pair<double, double>>& latLon);

} // namespace fastplot_test
