/*
 * Builds a TrueType font in memory from the drawn user-point symbols and registers it with Qt.
 * Each symbol path is flattened into contours by glyphOf, which also settles their direction, and
 * glyphData encodes them as a glyf entry. buildSymbolFontFile gathers the glyphs, derives offsets,
 * bounds and maxima from them, writes the other tables to match, and then lays out the directory
 * and the checksums. The glyph order is shared by glyf, loca, hmtx and the character map, so a
 * change to it has to reach them all. installSymbolFont tries the font file first and builds the
 * font only when that fails to load.
 */
#include "FastPlot/SymbolFont.h"

#include "FastPlot/UserPlotSymbols.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Units per em, and also the height from which y is flipped: drawings have y down from the top,
// the font has y up from the baseline.
constexpr int kEm = 1024;
constexpr int kGlyphCount = kSymbolCount + 1;  // .notdef first
constexpr std::uint16_t kFirstCode = 0xF000;

// Big-endian writer of font tables.
class Bytes {
public:
    void u8(std::uint8_t v) { data.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v >> 8));
        u8(static_cast<std::uint8_t>(v));
    }
    // Negative values go out in two's complement: -100 becomes FF 9C.
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v >> 16));
        u16(static_cast<std::uint16_t>(v));
    }
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(t[i]));
    }
    void zeros(std::size_t n) { data.insert(data.end(), n, 0); }
    void padTo4() {
        while (data.size() % 4 != 0) u8(0);
    }
    void append(const std::vector<std::uint8_t>& other) { data.insert(data.end(), other.begin(), other.end()); }
    std::vector<std::uint8_t> data;
};

// Sum of the big-endian 32-bit words, wrapping on overflow. A short last word counts as if padded
// with zeros, so the result is the same before and after padTo4: 01 02 03 04 05 gives 0x01020304 +
// 0x05000000 = 0x06020304.
std::uint32_t checksum(const std::vector<std::uint8_t>& table) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < table.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < table.size() ? table[i + k] : 0);
        sum += word;
    }
    return sum;
}

struct Contour {
    std::vector<std::array<int, 2>> points;
};

struct Glyph {
    std::vector<Contour> contours;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int pointCount() const {
        int n = 0;
        for (const Contour& c : contours) n += static_cast<int>(c.points.size());
        return n;
    }
};

// Shoelace sum with y up: negative for clockwise, positive for anticlockwise. The square (0,0),
// (0,10), (10,10), (10,0) runs clockwise and gives -100.
double signedArea(const std::vector<std::array<int, 2>>& points) {
    double area = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % points.size()];
        area += static_cast<double>(a[0]) * b[1] - static_cast<double>(b[0]) * a[1];
    }
    return area / 2.0;
}

// Whether the filled side of a contour lies on the right of its direction (y up),
// tested just beside its longest edge; nullopt when the test cannot tell.
std::optional<bool> filledOnTheRight(const std::vector<std::array<int, 2>>& points, const QPainterPath& fine) {
    std::size_t longest = 0;
    double best = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % points.size()];
        const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
        if (length > best) {
            best = length;
            longest = i;
        }
    }
    // Every edge is shorter than two units, so after rounding to whole units a probe 0.75 beside
    // it says little about the real outline.
    if (best < 2.0) return std::nullopt;
    const auto& a = points[longest];
    const auto& b = points[(longest + 1) % points.size()];
    const double dx = (b[0] - a[0]) / best;
    const double dy = (b[1] - a[1]) / best;
    const double mx = (a[0] + b[0]) / 2.0;
    const double my = (a[1] + b[1]) / 2.0;
    // The right-hand normal of the direction in y-up coordinates is (dy, -dx).
    const QPointF right(mx + 0.75 * dy, kEm - (my - 0.75 * dx));
    // Both probes turn y back with kEm - y, because fine still has y down. For an edge from (0,0)
    // up to (0,10) the right probe is at x 0.75 and the left one at x -0.75, both at height 5.
    const QPointF left(mx - 0.75 * dy, kEm - (my + 0.75 * dx));
    const bool rightInside = fine.contains(right);
    // Both probes filled or both empty, as beside a very thin part: the caller has to decide by
    // nesting.
    if (rightInside == fine.contains(left)) return std::nullopt;
    return rightInside;
}

// The symbol's outline in font units: y up from the baseline, the filled area on
// the right of every contour (outer contours clockwise, holes anticlockwise, as
// the non-zero rule of TrueType wants).
Glyph glyphOf(int code) {
    // Scaled to font units before it is flattened, so that curves are split finely enough for the
    // em; simplified merges overlapping parts, which leaves plain outlines to orient.
    const QPainterPath fine = QTransform::fromScale(kEm, kEm).map(userPlotSymbolPath(code)).simplified();
    const QList<QPolygonF> polygons = fine.toSubpathPolygons();
    Glyph glyph;
    bool first = true;
    for (qsizetype i = 0; i < polygons.size(); ++i) {
        Contour contour;
        for (const QPointF& p : polygons[i]) {
            const std::array<int, 2> unit{static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(kEm - p.y()))};
            // Rounding can put neighbouring points on the same unit; repeats would only add edges
            // of no length.
            if (!contour.points.empty() && contour.points.back() == unit) continue;
            contour.points.push_back(unit);
        }
        while (contour.points.size() > 1 && contour.points.front() == contour.points.back()) contour.points.pop_back();
        // Fewer than three points enclose no area, so the contour is left out and does not count
        // for the bounds.
        if (contour.points.size() < 3) continue;
        std::optional<bool> onTheRight = filledOnTheRight(contour.points, fine);
        if (!onTheRight) {
            // Nesting decides: a contour inside an even number of others is outer.
            int depth = 0;
            // For a ring with a dot in its hole the depths are 0 for the outer edge, 1 for the
            // hole and 2 for the dot, so the dot is outer again.
            for (qsizetype j = 0; j < polygons.size(); ++j)
                if (j != i && polygons[j].containsPoint(polygons[i].first(), Qt::OddEvenFill)) ++depth;
            const bool outer = depth % 2 == 0;
            // An outer contour is right when clockwise (negative area), a hole when anticlockwise.
            // Equal truth values mean the direction already fits; otherwise the points are
            // reversed below.
            onTheRight = outer == (signedArea(contour.points) < 0);
        }
        if (!*onTheRight) std::reverse(contour.points.begin(), contour.points.end());
        for (const auto& p : contour.points) {
            // The bounds start at the first kept point, not at the zeros of Glyph, which would
            // stretch a symbol that lies away from the origin.
            if (first) {
                glyph.xMin = glyph.xMax = p[0];
                glyph.yMin = glyph.yMax = p[1];
                first = false;
            }
            glyph.xMin = std::min(glyph.xMin, p[0]);
            glyph.xMax = std::max(glyph.xMax, p[0]);
            glyph.yMin = std::min(glyph.yMin, p[1]);
            glyph.yMax = std::max(glyph.yMax, p[1]);
        }
        glyph.contours.push_back(std::move(contour));
    }
    return glyph;
}

// One glyf entry: contour count, bounds, contour ends, instruction length, a flag for each point,
// all x deltas, then all y deltas.
std::vector<std::uint8_t> glyphData(const Glyph& glyph) {
    Bytes b;
    // No bytes at all: two equal offsets in loca are how TrueType marks a glyph without an
    // outline.
    if (glyph.contours.empty()) return b.data;
    b.i16(static_cast<std::int16_t>(glyph.contours.size()));
    b.i16(static_cast<std::int16_t>(glyph.xMin));
    b.i16(static_cast<std::int16_t>(glyph.yMin));
    b.i16(static_cast<std::int16_t>(glyph.xMax));
    b.i16(static_cast<std::int16_t>(glyph.yMax));
    int end = -1;
    for (const Contour& c : glyph.contours) {
        // Index of the contour's last point, counted through the whole glyph: contours of 4 and 3
        // points give 3 and 6.
        end += static_cast<int>(c.points.size());
        b.u16(static_cast<std::uint16_t>(end));
    }
    b.u16(0);  // no instructions
    const int count = glyph.pointCount();
    for (int i = 0; i < count; ++i) b.u8(0x01);  // on-curve, coordinates as 16-bit deltas
    int previous = 0;
    for (const Contour& c : glyph.contours)
        for (const auto& p : c.points) {
            // Deltas run on from one contour to the next; just the first point of the glyph is
            // measured from 0.
            b.i16(static_cast<std::int16_t>(p[0] - previous));
            previous = p[0];
        }
    // The y deltas start from 0 again, independent of the x run.
    previous = 0;
    for (const Contour& c : glyph.contours)
        for (const auto& p : c.points) {
            b.i16(static_cast<std::int16_t>(p[1] - previous));
            previous = p[1];
        }
    b.padTo4();
    return b.data;
}

std::vector<std::uint8_t> nameTable() {
    // Ascending ids, since name records have to be sorted and the other keys are the same in each
    // record.
    const std::pair<std::uint16_t, std::string> names[] = {
        {0, "Drawn for this program; free to use with it."},
        {1, kSymbolFontFamily},
        {2, "Regular"},
        {3, std::string(kSymbolFontFamily) + " Regular"},
        {4, kSymbolFontFamily},
        {5, "Version 1.0"},
        {6, "ZelvoSymbols-Regular"},
    };
    Bytes strings;
    Bytes records;
    for (const auto& [id, text] : names) {
        const std::size_t offset = strings.data.size();
        for (char c : text) strings.u16(static_cast<std::uint8_t>(c));  // ASCII as UTF-16BE
        records.u16(3);
        records.u16(1);
        records.u16(0x0409);
        records.u16(id);
        // Length in bytes, two for each character; the offset counts from the start of the string
        // storage, not of the table.
        records.u16(static_cast<std::uint16_t>(text.size() * 2));
        records.u16(static_cast<std::uint16_t>(offset));
    }
    Bytes b;
    b.u16(0);
    b.u16(static_cast<std::uint16_t>(std::size(names)));
    // Where the strings start: 6 header bytes and 7 records of 12 give 90.
    b.u16(static_cast<std::uint16_t>(6 + records.data.size()));
    b.append(records.data);
    b.append(strings.data);
    return b.data;
}

std::vector<std::uint8_t> cmapTable() {
    Bytes sub;
    const std::uint16_t segments = 2;
    sub.u16(4);
    // Length of the subtable: 16 + 8 * 2 = 32 bytes. It and the search fields below follow the
    // number of segments.
    sub.u16(16 + 8 * segments);
    sub.u16(0);
    sub.u16(segments * 2);
    sub.u16(4);  // searchRange
    sub.u16(1);  // entrySelector
    sub.u16(0);  // rangeShift
    sub.u16(kFirstCode + kSymbolCount - 1);
    // Format 4 requires a last segment that ends at 0xFFFF. Its delta of 1 wraps that code to
    // glyph 0, .notdef.
    sub.u16(0xFFFF);
    sub.u16(0);
    sub.u16(kFirstCode);
    sub.u16(0xFFFF);
    // The sum is taken modulo 65536: 1 - 0xF000 is stored as 0x1001, and 0xF000 + 0x1001 gives 1.
    sub.u16(static_cast<std::uint16_t>(1 - kFirstCode));  // U+F000 + n -> glyph n + 1
    sub.u16(1);
    sub.u16(0);
    sub.u16(0);
    Bytes b;
    b.u16(0);
    b.u16(1);
    b.u16(3);
    b.u16(1);
    // The subtable follows 4 header bytes and one record of 8.
    b.u32(12);
    b.append(sub.data);
    return b.data;
}

} // namespace

std::vector<std::uint8_t> buildSymbolFontFile() {
    std::vector<Glyph> glyphs(kGlyphCount);
    // Glyph 0 stays empty as .notdef, so code n is drawn by glyph n + 1, as the character map
    // expects.
    for (int code = 0; code < kSymbolCount; ++code) glyphs[static_cast<std::size_t>(code + 1)] = glyphOf(code);

    Bytes glyf;
    Bytes loca;
    // The bounds start as the em box and can only grow, so the font box covers the whole symbol
    // square even if no symbol fills it.
    int xMin = 0, yMin = 0, xMax = kEm, yMax = kEm, maxPoints = 0, maxContours = 0;
    for (const Glyph& g : glyphs) {
        // The offset is noted before the glyph is appended; glyphData pads its entries, so each
        // glyph starts on a multiple of 4.
        loca.u32(static_cast<std::uint32_t>(glyf.data.size()));
        glyf.append(glyphData(g));
        if (!g.contours.empty()) {
            xMin = std::min(xMin, g.xMin);
            yMin = std::min(yMin, g.yMin);
            xMax = std::max(xMax, g.xMax);
            yMax = std::max(yMax, g.yMax);
        }
        maxPoints = std::max(maxPoints, g.pointCount());
        maxContours = std::max(maxContours, static_cast<int>(g.contours.size()));
    }
    // One entry more than there are glyphs: a glyph's length is the difference between its offset
    // and the next, and the last one needs an end too.
    loca.u32(static_cast<std::uint32_t>(glyf.data.size()));

    Bytes head;
    head.u32(0x00010000);
    head.u32(0x00010000);
    head.u32(0);  // checksum adjustment, filled in below
    head.u32(0x5F0F3CF5);
    head.u16(0x000B);
    head.u16(kEm);
    head.zeros(16);  // created, modified: fixed so that the file is reproducible
    head.i16(static_cast<std::int16_t>(xMin));
    head.i16(static_cast<std::int16_t>(yMin));
    head.i16(static_cast<std::int16_t>(xMax));
    head.i16(static_cast<std::int16_t>(yMax));
    head.u16(0);
    head.u16(8);
    head.i16(2);
    head.i16(1);  // long offsets in loca
    head.i16(0);

    Bytes hhea;
    hhea.u32(0x00010000);
    hhea.i16(kEm);
    hhea.i16(0);
    hhea.i16(0);
    hhea.u16(kEm);
    hhea.i16(static_cast<std::int16_t>(xMin));
    // Smallest right bearing: with every advance at 1024 it belongs to the glyph that reaches
    // furthest right.
    hhea.i16(static_cast<std::int16_t>(kEm - xMax));
    hhea.i16(static_cast<std::int16_t>(xMax));
    hhea.i16(1);
    hhea.i16(0);
    hhea.i16(0);
    hhea.zeros(8);
    hhea.i16(0);
    // Number of full metric pairs in hmtx; it has to equal what the loop below writes.
    hhea.u16(kGlyphCount);

    Bytes hmtx;
    for (const Glyph& g : glyphs) {
        hmtx.u16(kEm);
        hmtx.i16(static_cast<std::int16_t>(g.contours.empty() ? 0 : g.xMin));
    }

    Bytes maxp;
    maxp.u32(0x00010000);
    maxp.u16(kGlyphCount);
    maxp.u16(static_cast<std::uint16_t>(maxPoints));
    maxp.u16(static_cast<std::uint16_t>(maxContours));
    maxp.u16(0);
    maxp.u16(0);
    maxp.u16(2);
    maxp.zeros(2 * 8);

    Bytes os2;
    os2.u16(4);
    os2.i16(kEm);
    os2.u16(400);
    os2.u16(5);
    os2.u16(0);
    for (int i = 0; i < 4; ++i) os2.i16(kEm / 2);  // subscript size and offset
    for (int i = 0; i < 4; ++i) os2.i16(kEm / 2);  // superscript size and offset
    os2.i16(50);
    os2.i16(kEm / 2);
    os2.i16(0);
    os2.zeros(10);  // panose
    os2.u32(0);
    os2.u32(1u << 28);  // private use area
    os2.u32(0);
    os2.u32(0);
    os2.tag("ZLVO");
    os2.u16(0x0040);
    os2.u16(kFirstCode);
    os2.u16(kFirstCode + kSymbolCount - 1);
    // Ascent 1024 and descent 0 are repeated from hhea, here and in the two fields after the line
    // gap, so text systems that read different fields get the same line height.
    os2.i16(kEm);
    os2.i16(0);
    os2.i16(0);
    os2.u16(kEm);
    os2.u16(0);
    os2.u32(1);
    os2.u32(0);
    os2.i16(kEm / 2);
    os2.i16(kEm);
    os2.u16(0);
    os2.u16(0);
    os2.u16(1);

    Bytes post;
    // Version 3 of the table carries no glyph names, so none have to be kept in step with the
    // symbols.
    post.u32(0x00030000);
    post.u32(0);
    post.i16(-100);
    post.i16(50);
    post.zeros(4 * 5);

    // The directory has to be sorted by tag in byte order, which puts the capitals of OS/2 before
    // cmap.
    const std::pair<const char*, std::vector<std::uint8_t>> tables[] = {
        {"OS/2", os2.data}, {"cmap", cmapTable()}, {"glyf", glyf.data}, {"head", head.data}, {"hhea", hhea.data},
        {"hmtx", hmtx.data}, {"loca", loca.data},   {"maxp", maxp.data}, {"name", nameTable()}, {"post", post.data},
    };
    const std::uint16_t count = static_cast<std::uint16_t>(std::size(tables));
    Bytes font;
    font.u32(0x00010000);
    font.u16(count);
    // Search fields for 10 tables: the largest power of two is 8, so 8 * 16 = 128, exponent 3 and
    // a rest of 160 - 128 = 32. The two constants hold for 8 to 15 tables.
    font.u16(128);
    font.u16(3);
    font.u16(static_cast<std::uint16_t>(count * 16 - 128));
    // The first table follows the 12 header bytes and the directory: 12 + 16 * 10 = 172.
    std::uint32_t offset = 12 + 16u * count;
    std::size_t headOffset = 0;
    for (const auto& [tag, data] : tables) {
        font.tag(tag);
        font.u32(checksum(data));
        font.u32(offset);
        font.u32(static_cast<std::uint32_t>(data.size()));
        if (std::string(tag) == "head") headOffset = offset;
        // The directory holds the true length, while the next offset is rounded up to 4: a table
        // of 5 bytes takes 8.
        offset += static_cast<std::uint32_t>((data.size() + 3) / 4 * 4);
    }
    // Same order and same padding as in the offsets above, or the directory would point to the
    // wrong places.
    for (const auto& [tag, data] : tables) {
        font.append(data);
        font.padTo4();
    }
    // Taken over the whole file while the field in head is still 0. Filling in the difference
    // makes the file sum to the constant, modulo 2^32. The checksum of head in the directory stays
    // the one for a zero field, as the format wants.
    const std::uint32_t adjustment = 0xB1B0AFBAu - checksum(font.data);
    for (int i = 0; i < 4; ++i) font.data[headOffset + 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(adjustment >> (24 - 8 * i));
    return font.data;
}

std::string installSymbolFont() {
    static std::string family;
    // Only success is remembered; after a failure, or a call made before the GUI application
    // exists, the next call tries again.
    if (!family.empty()) return family;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    std::string folder;
    getSystemPath(folder);
    int id = QFontDatabase::addApplicationFont(QString::fromStdString(toNativePath(folder + kSymbolFontFileName).string()));
    if (id < 0) {
        const std::vector<std::uint8_t> bytes = buildSymbolFontFile();
        id = QFontDatabase::addApplicationFontFromData(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    if (id < 0) return {};
    // The name comes from the font that was loaded, so the substitution below matches what the
    // database knows.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return family;
    family = families.first().toStdString();
    // No installed font is called so: the face resolves to this one.
    QFont::insertSubstitution(QString::fromLatin1(kStoredSymbolFontFace), families.first());
    return family;
}
