// The symbol font: the shipped file is the one the drawings give, and every glyph
// shows the symbol's drawing.
#include "FastPlot/SymbolFont.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSymbols.h"
#include "FastPlotTestSupport.h"
#include "support/TestEnv.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>

using namespace fastplot_test;

namespace {

QImage render(const std::function<void(QPainter&)>& draw, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    draw(painter);
    painter.end();
    return image;
}

bool dark(QColor c) { return c.red() < 128; }

// Inked pixels of one picture with no inked pixel at or next to them in the other:
// font hinting may move an edge by a pixel, a missing hole or fill shows.
int unmatched(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!dark(a.pixelColor(x, y))) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = b.valid(x + dx, y + dy) && dark(b.pixelColor(x + dx, y + dy));
            count += !near;
        }
    return count;
}

} // namespace

TEST(SymbolFont, TheShippedFileIsTheFontOfTheDrawings) {
    const std::vector<std::uint8_t> built = buildSymbolFontFile();
    // Set ZELVO_WRITE_SYMBOL_FONT to data/ZelvoSymbols.ttf after changing a drawing.
    if (const char* target = std::getenv("ZELVO_WRITE_SYMBOL_FONT")) writeFile(target, built);
    // The program folder of the tests holds a copy of data/.
    const std::vector<std::uint8_t> shipped = readFile((zelvo::test::programDir() / kSymbolFontFileName).string());
    EXPECT_EQ(shipped.size(), built.size());
    EXPECT_TRUE(shipped == built);
}

TEST(SymbolFont, EveryGlyphShowsItsSymbol) {
    const std::string family = installSymbolFont();
    ASSERT_EQ(family, kSymbolFontFamily);
    QFont font(QString::fromStdString(family));
    constexpr int size = 64;
    font.setPixelSize(size);
    const QFontMetrics metrics(font);
    for (int code = 0; code < kSymbolCount; ++code) {
        const QChar glyph(static_cast<char16_t>(0xF000 + code));
        ASSERT_TRUE(metrics.inFont(glyph)) << code;
        const QImage fromFont = render([&](QPainter& p) {
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRect(0, 0, size, size), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, QString(glyph));
        }, size);
        const QImage fromPath = render([&](QPainter& p) {
            p.scale(size, size);
            p.fillPath(userPlotSymbolPath(code), Qt::black);
        }, size);
        int inked = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) inked += dark(fromPath.pixelColor(x, y));
        EXPECT_GT(inked, 40) << code;
        EXPECT_LE(unmatched(fromFont, fromPath), 4) << "symbol " << code;
        EXPECT_LE(unmatched(fromPath, fromFont), 4) << "symbol " << code;
    }
}

TEST(SymbolFont, OutlinedSymbolsAreHollow) {
    // 0 a filled circle, 32 its outline, 21 a ring.
    for (const auto& [code, centreInked] : {std::pair{0, true}, std::pair{32, false}, std::pair{21, false}}) {
        const QImage image = render([&](QPainter& p) {
            p.scale(64, 64);
            p.fillPath(userPlotSymbolPath(code), Qt::black);
        }, 64);
        EXPECT_EQ(dark(image.pixelColor(32, 32)), centreInked) << code;
    }
}

// Settings hold the symbol font by the face name the program gave it; that name
// draws every symbol with the shipped font, not the empty boxes of a font
// without the glyphs.
TEST(SymbolFont, TheStoredFaceNameDrawsTheShippedSymbols) {
    ASSERT_EQ(installSymbolFont(), kSymbolFontFamily);
    UserPlotSettings::getInstance();
    LogFont stored = UserPlotSettings::getSymbolFont();
    std::memset(stored.lfFaceName, 0, sizeof stored.lfFaceName);
    std::strncpy(stored.lfFaceName, kStoredSymbolFontFace, sizeof stored.lfFaceName - 1);
    stored.lfHeight = -64;
    UserPlotSettings::setSymbolFont(stored);
    const QFont font = UserPlotSettings::getSymbolGdiFont();
    EXPECT_EQ(QFontInfo(font).family().toStdString(), kSymbolFontFamily);
    EXPECT_STREQ(UserPlotSettings::getSymbolFont().lfFaceName, kStoredSymbolFontFace) << "the stored name stays";
    constexpr int size = 64;
    for (const int code : {0, 21, 35, 50}) {
        const QImage fromFont = render([&](QPainter& p) {
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRect(0, 0, size, size), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                       QString(QChar(static_cast<char16_t>(0xF000 + code))));
        }, size);
        const QImage fromPath = render([&](QPainter& p) {
            p.scale(size, size);
            p.fillPath(userPlotSymbolPath(code), Qt::black);
        }, size);
        EXPECT_LE(unmatched(fromFont, fromPath), 4) << "symbol " << code;
        EXPECT_LE(unmatched(fromPath, fromFont), 4) << "symbol " << code;
    }
    UserPlotSettings::releaseAll();
}
