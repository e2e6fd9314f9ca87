/*
 * Reads a binary MaxSea plot file through a MaxSeaPlotReader and stores its content as a user map.
 * readMaxSeaMap sorts the records into lines, point items, text items and others;
 * createFastPlotMap then converts the first three lists, and importPlotFile runs the two in that
 * order. Records stay raw bytes whose getters pick values at fixed offsets, while tables and
 * helpers translate symbol codes, colour numbers and file times into the program's own. What was
 * read before an error is still stored, and importPlotFile reports the error afterwards.
 */
#include "MaxSeaImporter/MaxSeaMaps.h"

#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/FastPlotDB.h"
#include "Utility/Windows1252.h"
#include "Utility/ByteValues.h"
#include "Utility/FileUtility.h"
#include "Utility/TimeStamp.h"
#include "Utility/ZelvoTimer.h"
#include "Vector2D/UserLineAttributes.h"
#include "ZelvoDialog/CProgressWnd.h"

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// ---- the symbol table ----

constexpr int kFirstSymbolCode = 100;
// Both ends belong to the range, so the table has 702 - 100 + 1 = 603 entries.
constexpr int kLastSymbolCode = 702;
constexpr std::uint8_t kGeneralSymbol = 108;

// A run of consecutive codes: the first symbol belongs to firstCode and each further one to the
// next code. In the row that starts at 160, code 164 has the fifth symbol, 81.
struct SymbolRow {
    int firstCode;
    std::initializer_list<std::uint8_t> symbols;
};

// The MaxSea symbols that have a counterpart of their own in the symbol font.
// Every other code of 100..702 is shown as the general symbol 108: the symbol
// font is this program's own and has no figure of those MaxSea symbols.
const SymbolRow kSymbolRows[] = {
    {100, {61, 62, 63, 1, 1, 105, 149, 133, 134, 7, 6, 51, 148, 121, 187, 53, 147, 153, 54, 54}},
    {120, {151, 136, 125, 43, 48, 47, 47, 58, 50, 50, 50, 153, 152, 154, 155}},
    {160, {196, 67, 67, 72, 81, 72, 67, 81, 67, 82, 73, 73, 73, 83, 83, 67, 73, 72, 64, 65}},
    {600, {153, 165, 135, 249, 249, 249, 249, 249, 249, 249, 249, 249, 36}},
    {700, {32, 195, 218}},
};

std::array<std::uint8_t, kLastSymbolCode - kFirstSymbolCode + 1> makeSymbolTable() {
    std::array<std::uint8_t, kLastSymbolCode - kFirstSymbolCode + 1> table{};
    // The general symbol is filled in first, and the rows then overwrite the codes they cover.
    table.fill(kGeneralSymbol);
    for (const SymbolRow& row : kSymbolRows) {
        int code = row.firstCode;
        // The index is not checked, so a row must stay within 100..702. The row at 700 has three
        // symbols and ends exactly at the last index, 602; a longer one would write past the
        // array.
        for (const std::uint8_t symbol : row.symbols) table[static_cast<std::size_t>(code++ - kFirstSymbolCode)] = symbol;
    }
    return table;
}

// ---- the palette ----

constexpr std::uint32_t rgb(int r, int g, int b) {
    // Red is the lowest byte, as in a COLORREF: rgb(255, 206, 0) gives 0x00CEFF. Each part must be
    // 0..255, as a larger one would spill into its neighbour.
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

std::array<std::uint32_t, 256> makePalette() {
    constexpr int redBlueLevels[6] = {255, 206, 156, 99, 49, 0};
    constexpr int greenLevels[6] = {255, 207, 154, 101, 48, 0};
    constexpr int ramp[10] = {239, 220, 189, 173, 140, 115, 82, 66, 33, 16};
    constexpr int greenRamp[10] = {239, 223, 186, 170, 138, 117, 85, 69, 32, 16};
    constexpr int blueRamp[10] = {239, 222, 189, 173, 140, 115, 82, 66, 33, 16};
    constexpr int greys[10][3] = {{239, 239, 239}, {222, 223, 222}, {189, 186, 189}, {173, 170, 173},
                                  {140, 138, 140}, {115, 117, 115}, {82, 85, 82},    {66, 69, 66},
                                  {33, 32, 33},    {16, 16, 16}};
    std::array<std::uint32_t, 256> palette{};
    // These entries are a cube of six levels each of red, green and blue, with blue changing
    // fastest. Its 216th colour, black, is left out here and stands at 255. Entries 48 to 53 have
    // green 156 in place of the level 154: n = 50 gives r = 1, g = 2, b = 2 and so the colour
    // (206, 156, 156).
    for (int n = 0; n < 215; ++n) {
        const int r = n / 36, g = (n / 6) % 6, b = n % 6;
        const int green = (n >= 48 && n <= 53) ? 156 : greenLevels[g];
        palette[static_cast<std::size_t>(n)] = rgb(redBlueLevels[r], green, redBlueLevels[b]);
    }
    // Four ramps of ten, each from light to dark, fill 215 to 254: red, green, blue and grey. With
    // i = 3, entry 218 is (173, 0, 0) and entry 248 is (173, 170, 173).
    for (int i = 0; i < 10; ++i) {
        palette[static_cast<std::size_t>(215 + i)] = rgb(ramp[i], 0, 0);
        palette[static_cast<std::size_t>(225 + i)] = rgb(0, greenRamp[i], 0);
        palette[static_cast<std::size_t>(235 + i)] = rgb(0, 0, blueRamp[i]);
        palette[static_cast<std::size_t>(245 + i)] = rgb(greys[i][0], greys[i][1], greys[i][2]);
    }
    palette[255] = rgb(0, 0, 0);
    return palette;
}

// ---- calendar ----

// Year, month, day of a count of days since 1 January 1970 (proleptic Gregorian).
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Moves the start of the count to 1 March of the year 0, so that a leap day is the last day of
    // its counted year and needs no special case. Day 0 becomes 719468, which the steps below turn
    // into era 4, year 369 of the era and day 306 of that year: 1 January 1970.
    days += 719468;
    // An era is 400 years, or 146097 days. Division rounds towards zero, so a negative count is
    // lowered first; otherwise dayOfEra could become negative and wrap in its unsigned type.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March as 0. Five months starting with March have 153 days, and the
    // pattern of 31 and 30 days repeats from there, which lets one division find the month.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    // 0 to 9 are March to December, 10 and 11 are January and February. Those two belong to the
    // next calendar year, hence the 1 added to the year below.
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Updates the progress window at most once in half a second, so that a long import is not slowed
// by drawing; without a window it does nothing. The format has to take two strings and then two
// ints, in this order, as the arguments are passed on unchecked.
void progressStep(CProgressWnd* progress, ZelvoTimer& stopwatch, const char* format, const std::string& progressText,
                  const std::string& title, int index, int count, int position) {
    if (!progress || stopwatch.elapsedSeconds() <= 0.5) return;
    progress->peekAndPump();
    progress->setText(format, progressText.c_str(), title.c_str(), index, count);
    progress->setPos(position);
    stopwatch.restart();
}

// Lets a unique_ptr close the file on each return of readMaxSeaMap. The pointer does not call it
// for null, so a failed open needs no care.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

// ---- records ----

std::int32_t MaxSeaObjectRecord::getType() const { return valueAt<std::int32_t>(bytes.data(), 0); }

// The points of these three types are joined into lines; those of the other types are kept one by
// one.
bool MaxSeaObjectRecord::isLine() const {
    const std::int32_t type = getType();
    return type == Line10 || type == Line11 || type == Line20;
}

std::int32_t MaxSeaObjectRecord::getAlignment() const { return valueAt<std::int32_t>(bytes.data(), 44); }

std::int32_t MaxSeaObjectRecord::getColorNumber() const { return valueAt<std::int32_t>(bytes.data(), 48); }

std::string MaxSeaObjectRecord::getText() const {
    // The text is a field of fixed size, 64 bytes of Windows-1252 from offset 52.
    return windows1252FieldToUtf8(reinterpret_cast<const char*>(bytes.data() + 52), 64);
}

float MaxSeaPointRecord::getLat() const { return valueAt<float>(bytes.data(), 12); }

float MaxSeaPointRecord::getLon() const { return valueAt<float>(bytes.data(), 16); }

FileTime MaxSeaPointRecord::getTime() const {
    return FileTime{valueAt<std::uint32_t>(bytes.data(), 24), valueAt<std::uint32_t>(bytes.data(), 28)};
}

std::int32_t MaxSeaPointRecord::getSymbolCode() const { return valueAt<std::int32_t>(bytes.data(), 32); }

std::int32_t MaxSeaPointRecord::getColorNumber() const { return valueAt<std::int32_t>(bytes.data(), 36); }

std::int32_t MaxSeaPointRecord::getLineType() const { return valueAt<std::int32_t>(bytes.data(), 40); }

std::int32_t MaxSeaPointRecord::getFlags() const { return valueAt<std::int32_t>(bytes.data(), 44); }

std::string MaxSeaPointRecord::getName() const {
    // The field takes 256 bytes from offset 52 and so ends at 308, where the short text of getText
    // begins.
    return windows1252FieldToUtf8(reinterpret_cast<const char*>(bytes.data() + 52), 256);
}

std::string MaxSeaPointRecord::getText() const {
    return windows1252FieldToUtf8(reinterpret_cast<const char*>(bytes.data() + 308), 8);
}

// The offset counts bytes from the start of the record, not floats, and the four bytes from there
// must lie inside the record.
float MaxSeaPointRecord::getFloatAt(std::size_t offset) const { return valueAt<float>(bytes.data(), offset); }

// ---- tables ----

std::uint8_t MaxSeaMaps::convertSymbolCode(std::int32_t code) {
    static const auto table = makeSymbolTable();
    // A code outside the range gives 0, while one inside without a symbol of its own gives 108:
    // 135 gives 108, 702 gives 218 and 703 gives 0.
    if (code < kFirstSymbolCode || code > kLastSymbolCode) return 0;
    return table[static_cast<std::size_t>(code - kFirstSymbolCode)];
}

std::uint32_t MaxSeaMaps::getPaletteColorRef(std::int32_t colorNumber) {
    static const auto palette = makePalette();
    // A number outside 0..255 takes the nearest end of the palette: -1 gives entry 0, white, and
    // 300 gives entry 255, black.
    return palette[static_cast<std::size_t>(std::clamp(colorNumber, 0, 255))];
}

ColorRGBA MaxSeaMaps::getPaletteColor(std::int32_t colorNumber, std::uint8_t alpha) {
    ColorRGBA colour;
    colour.setColorRef(getPaletteColorRef(colorNumber));
    // The colour reference carries no alpha, so it is set separately, after the colour.
    colour.alpha = alpha;
    return colour;
}

void MaxSeaMaps::lineTypeToPen(const MaxSeaPointRecord& record, UserLineAttributes& attributes) {
    // Only 11, 14 and 15 are told apart; any other line type is drawn solid and of medium width.
    // The colour comes from the same point record, so a line can change its look from point to
    // point.
    switch (record.getLineType()) {
    case 11:
        attributes.setLineStyle(UserLineAttributes::Solid);
        attributes.setWidthCode(UserLineAttributes::Thin);
        break;
    case 14:
        attributes.setLineStyle(UserLineAttributes::Solid);
        attributes.setWidthCode(UserLineAttributes::Thick);
        break;
    case 15:
        attributes.setLineStyle(UserLineAttributes::Dot);
        attributes.setWidthCode(UserLineAttributes::Medium);
        break;
    default:
        attributes.setLineStyle(UserLineAttributes::Solid);
        attributes.setWidthCode(UserLineAttributes::Medium);
        break;
    }
    attributes.setColour(getPaletteColor(record.getColorNumber()));
}

bool MaxSeaMaps::convertFileTime(const FileTime& fileTime, TimeStamp& stamp) {
    const std::uint64_t ticks = fileTime.value();
    // Windows refuses file times with the top bit set.
    if (ticks & 0x8000000000000000ull) return false;
    constexpr std::int64_t kDaysFrom1601To1970 = 134774;
    // A file time counts steps of 100 nanoseconds from 1 January 1601, so ten million make a
    // second; the rest is dropped. 116444736000000000 gives 11644473600 seconds or 134774 days,
    // which is day 0 of civilFromDays.
    const std::uint64_t seconds = ticks / 10000000ull;
    const auto days = static_cast<std::int64_t>(seconds / 86400) - kDaysFrom1601To1970;
    const auto secondOfDay = static_cast<unsigned>(seconds % 86400);
    std::int64_t year = 0;
    unsigned month = 1, day = 1;
    civilFromDays(days, year, month, day);
    const unsigned hour = secondOfDay / 3600;
    const unsigned minute = (secondOfDay / 60) % 60;
    const unsigned second = secondOfDay % 60;

    // The stamp keeps the year in one byte counted from 1900, so 2024 is stored as 124 and the
    // last year that fits is 2155.
    stamp.year = static_cast<std::uint8_t>(year - 1900);
    stamp.month = static_cast<std::uint8_t>(month == 0 ? 1 : std::min(month, 12u));
    stamp.day = static_cast<std::uint8_t>(day == 0 ? 1 : std::min(day, 31u));
    stamp.hour = static_cast<std::uint8_t>(std::min(hour, 23u));
    stamp.minute = static_cast<std::uint8_t>(std::min(minute, 59u));
    stamp.second = static_cast<std::uint8_t>(std::min(second, 59u));
    return true;
}

// ---- reading ----

MaxSeaMaps::MaxSeaMaps() : reader(getMaxSeaPlotReader()) {}

MaxSeaMaps::MaxSeaMaps(MaxSeaPlotReader& r) : reader(r) {}

bool MaxSeaMaps::readMaxSeaMap(const std::string& path) {
    // Kept before the file is opened, because createFastPlotMap takes the map's title from it even
    // after a failed read.
    filePath = path;
    // The file is closed when the function returns, so the reader is always unloaded while its
    // file is still open. Each return after the call of PTFP_Load has to unload the reader first,
    // also when loading failed.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(toNativePath(path).c_str(), "rb"));
    if (!file) {
        errorText = "cannot open specified file\n";
        return false;
    }
    if (!reader.PTFP_Load(file.get())) {
        errorText = "cannot load file";
        reader.PTFP_Unload();
        return false;
    }
    // The header's content is not used further, but a file whose header cannot be read is refused.
    std::vector<std::uint8_t> header(kPtfHeaderSize);
    if (!reader.PTFP_GetHeader(header.data())) {
        errorText = "error reading header";
        reader.PTFP_Unload();
        return false;
    }

    MaxSeaObjectRecord object;
    while (reader.PTFP_GetNextObject(object.bytes.data()) == 1) {
        const std::int32_t type = object.getType();
        MaxSeaLine line;
        if (object.isLine()) {
            line.object = object;
        } else if (type != MaxSeaObjectRecord::Point && type != MaxSeaObjectRecord::Ignored &&
                   type != MaxSeaObjectRecord::Text) {
            // An unknown type is logged and is no error. Its points go to otherItems, which
            // createFastPlotMap does not store.
            ZELVO_LOG("MaxSeaMaps::readMaxSeaMap",
                      "unknown MaxSea object: myptfobject.objtype = " + std::to_string(type));
            ZELVO_LOG("MaxSeaMaps::readMaxSeaMap", "found in file: " + path);
        }

        MaxSeaPointRecord point;
        // The points of an ignored object are read too and dropped, because the check after the
        // loop expects the end-of-points code for each object.
        while (reader.PTFP_GetNextPoint(point.bytes.data()) == 1) {
            if (object.isLine())
                line.points.push_back(point);
            else if (type == MaxSeaObjectRecord::Point)
                pointItems.push_back({object, point});
            else if (type == MaxSeaObjectRecord::Text)
                textItems.push_back({object, point});
            else if (type != MaxSeaObjectRecord::Ignored)
                otherItems.push_back({object, point});
        }
        // Comes before the error check, so that the points read so far are kept as a line even
        // when the next one could not be read.
        if (object.isLine()) lines.push_back(std::move(line));

        // The loop ends in the same way at the last point and at a read error; the reader's last
        // error tells them apart.
        if (reader.PTFP_GetLastError() != kPtfEndOfPoints) {
            errorText = "error reading point";
            reader.PTFP_Unload();
            return false;
        }
    }

    bool result = true;
    // Here too the loop's end does not say why it ended. The error is only noted, so that the
    // unload below runs in both cases.
    if (reader.PTFP_GetLastError() == kPtfObjectReadError) {
        errorText = "error reading object";
        result = false;
    }
    reader.PTFP_Unload();
    return result;
}

// ---- storing ----

void MaxSeaMaps::convertObject(const MaxSeaPointRecord& record, FastPoint& point, std::string& noteText) const {
    point.setPosition(GeoPos(record.getLat(), record.getLon(), true, 0.0));
    point.attributes.symbolActive = true;
    point.attributes.symbol = convertSymbolCode(record.getSymbolCode());
    point.attributes.symbolColor = getPaletteColor(record.getColorNumber());
    // noteText is left alone when the record has no name. A caller that passes the same string for
    // several records therefore ends up with the last name found.
    if (record.hasFlag(MaxSeaPointRecord::NamePresent)) noteText = record.getName();
    if (record.hasFlag(MaxSeaPointRecord::TextPresent)) {
        point.attributes.textActive = true;
        point.setText(record.getText());
    }
    TimeStamp stamp;
    // The result is not needed: a refused time leaves stamp untouched, and the point then gets the
    // default one.
    convertFileTime(record.getTime(), stamp);
    point.setTimeStamp(stamp);
}

std::string MaxSeaMaps::createFastPlotMap(std::int32_t folderIndex, CProgressWnd* progress, int,
                                          const std::string& progressText) {
    const std::string title = fileTitleOf(filePath);
    const std::string mapName = FastPlotDB::createNewMap(title, folderIndex);
    FastPlotDB::setMapDescription(mapName, "Importeret kort: '" + title + "'");
    ZelvoTimer stopwatch;
    // otherItems are not counted, since they are not stored.
    const int total = static_cast<int>(lines.size() + pointItems.size() + textItems.size());
    // Keeps the divisor of the progress positions at 1 or more when the file gave nothing.
    const int totalForBar = std::max(total, 1);

    // User points go in batches, each with one open of the points file. A point's
    // note is stored first, so that the point is written once, note id included.
    constexpr std::size_t kPointBatch = 4096;
    std::vector<FastPoint> pending;
    auto storePoints = [&] {
        FastPlotDB::addFastPoints(mapName, pending);
        pending.clear();
    };
    auto queuePoint = [&](FastPoint& point, const std::string& noteText) {
        if (!noteText.empty()) {
            FastNote note(-1, noteText);
            // The note's id is taken only after it was stored. If that fails, the point is still
            // stored, just without a note.
            if (FastPlotDB::addFastNote(mapName, note)) point.attributes.noteId = note.getId();
        }
        pending.push_back(point);
        if (pending.size() >= kPointBatch) storePoints();
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int index = static_cast<int>(i);
        progressStep(progress, stopwatch, "%s\n%s: importerer linie %d af ialt %d", progressText, title, index,
                     static_cast<int>(lines.size()), 50 * index / totalForBar);
        const std::vector<MaxSeaPointRecord>& records = lines[i].points;
        if (records.size() < 2) {
            // No line, but a point with a text is still a user point.
            for (const MaxSeaPointRecord& record : records) {
                if (!record.hasFlag(MaxSeaPointRecord::TextPresent)) continue;
                FastPoint point;
                std::string noteText;
                convertObject(record, point, noteText);
                queuePoint(point, std::string());
            }
            continue;
        }

        // Starts a line with the pen of one record. Colour and line type hold for the whole line,
        // which is why a change of either needs a new one.
        auto newLine = [](const MaxSeaPointRecord& record) {
            FastLine line;
            line.setLineType(LINE_TYPE_LINE);
            UserLineAttributes attributes;
            lineTypeToPen(record, attributes);
            line.setLineAttributes(attributes);
            return line;
        };
        FastLine line = newLine(records.front());
        std::string noteText;
        for (std::size_t k = 0; k < records.size(); ++k) {
            const MaxSeaPointRecord& record = records[k];
            FastLinePointData linePoint(GeoPos(record.getLat(), record.getLon(), true, 0.0));
            FastPoint point;
            convertObject(record, point, noteText);
            // The point is queued without a note, because a name found on the way becomes the note
            // of the line below.
            if (record.hasFlag(MaxSeaPointRecord::TextPresent)) queuePoint(point, std::string());
            if (record.hasFlag(MaxSeaPointRecord::Speed324Present)) linePoint.setSpeed(record.getFloatAt(324));
            // Comes after the value at 324 and so replaces it when both flags are set.
            if (record.hasFlag(MaxSeaPointRecord::Speed332Present)) linePoint.setSpeed(record.getFloatAt(332));
            if (record.hasFlag(MaxSeaPointRecord::DepthPresent)) linePoint.setDepth(record.getFloatAt(344));
            if (!convertFileTime(record.getTime(), linePoint.time)) linePoint.time = TimeStamp();
            line.appendPointData(linePoint);

            // A change of colour or line type ends the line at this point and starts the next one
            // at the same point, so that the pieces join without a gap. The colours 5, 5, 9, 9
            // give a line of points 1 to 3 and one of points 3 and 4. The first record has no
            // predecessor, and the line was already started with its pen.
            if (k > 0) {
                const MaxSeaPointRecord& previous = records[k - 1];
                if (record.getColorNumber() != previous.getColorNumber() ||
                    record.getLineType() != previous.getLineType()) {
                    FastPlotDB::addFastLine(mapName, line);
                    line = newLine(record);
                    line.appendPointData(linePoint);
                }
            }
        }
        // The note can follow only after the line is stored, because the update finds the line by
        // its id. When the records were split into several lines, the last of them gets the note.
        if (FastPlotDB::addFastLine(mapName, line) && !noteText.empty()) {
            FastLineAttributeUpdate update;
            update.noteText = noteText;
            FastPlotDB::updateFastLineAttributes(mapName, line.getId(), update);
        }
    }

    for (std::size_t i = 0; i < pointItems.size(); ++i) {
        const int index = static_cast<int>(i);
        progressStep(progress, stopwatch, "%s\n%s: importerer punkt %d af ialt %d", progressText, title, index,
                     static_cast<int>(pointItems.size()), 50 * index / totalForBar + 50);
        FastPoint point;
        std::string noteText;
        convertObject(pointItems[i].point, point, noteText);
        queuePoint(point, noteText);
    }

    for (std::size_t i = 0; i < textItems.size(); ++i) {
        const int index = static_cast<int>(i);
        progressStep(progress, stopwatch, "%s\n%s: importerer tekst %d af ialt %d", progressText, title, index,
                     static_cast<int>(textItems.size()), 50 * index / totalForBar + 50);
        const MaxSeaItem& item = textItems[i];
        FastPoint point;
        std::string noteText;
        convertObject(item.point, point, noteText);
        const std::string objectText = item.object.getText();
        if (!objectText.empty()) {
            // The object's text follows the point's own: "A1" and "Harbour" become "A1 - Harbour".
            // Its colour is that of the object, not that of the point.
            point.setText(point.getText() + " - " + objectText);
            point.attributes.textActive = true;
            point.attributes.textColor = getPaletteColor(item.object.getColorNumber());
            const std::int32_t alignment = item.object.getAlignment();
            // 0 and 1 are taken over as they are, and any other value becomes 2.
            point.attributes.horizontalAlignment = alignment == 0 ? 0 : alignment == 1 ? 1 : 2;
        }
        queuePoint(point, noteText);
    }
    // Stores the last batch; without this call up to 4095 queued points would be lost.
    storePoints();
    return mapName;
}

std::string MaxSeaMaps::importPlotFile(const std::string& filePath, std::int32_t folderIndex, CProgressWnd* progress,
                                       int progressShare, const std::string& progressText,
                                       MaxSeaPlotReader& reader) {
    MaxSeaMaps importer(reader);
    const bool read = importer.readMaxSeaMap(filePath);
    // Runs even when reading failed, so that what was read is not lost. A caller that catches the
    // exception below therefore finds a new map in the folder, an empty one if the file could not
    // be opened.
    const std::string mapName = importer.createFastPlotMap(folderIndex, progress, progressShare, progressText);
    if (!read) {
        // One of the error texts ends with a line break, which would split the message put
        // together below.
        std::string reason = importer.getErrorText();
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        throw ZelvoCException(__FILE__, "MaxSeaMaps::importPlotFile", __LINE__,
                              "the MaxSea plot file could not be read completely: " + reason + "\nfile: " +
                                  filePath + "\nwhat could be read was imported into the user map: " + mapName);
    }
    return mapName;
}
