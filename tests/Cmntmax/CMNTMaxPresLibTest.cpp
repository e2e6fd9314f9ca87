#include "Cmntmax/CMNTMaxPresLib.h"

#include "CMapTestWorld.h"
#include "Cmntmax/CMNTMaxMCW.h"
#include "Cmntmax/CMNTMaxViewer.h"
#include "DepthDB/DepthRecord.h"
#include "Exceptions/LogFileTestSupport.h"
#include "PresLib/FrozenCopyChecks.h"
#include "PresLib/PresLibTestSupport.h"
#include "Registry/SettingsPaths.h"
#include "platform/Clock.h"
#include "platform/Cm93Engine.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/CheckListBox.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/HostileFiles.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace cmap;
using namespace cmaptest;
using namespace zelvo::platform;
using preslibtest::RecordingHost;
using preslibtest::TestShip;

namespace {

constexpr char kViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";

// The path is shared by the tests that make a library, so what one leaves here would be applied by
// the next library made.
std::string stateFile() {
    std::string root;
    getSystemPath(root);
    return root + "MAXProSuppStates.dat";
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Id (little-endian) and state byte.
std::string record(std::int32_t id, bool enabled) {
    std::string bytes;
    // The lowest byte goes first: 0x01020304 becomes 04 03 02 01, and -2 becomes FE FF FF FF. With
    // the state byte a record is five bytes long.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((id >> shift) & 0xFF));
    bytes.push_back(enabled ? 1 : 0);
    return bytes;
}

// The odd size of 4 x 3 lets the hover test recognise this picture after it has been written to a
// file and decoded again.
std::vector<std::uint8_t> pngBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

bool hasAlarm(int kind, int id) {
    for (const AlarmEntry& alarm : KernalSettings::getInstance()->getAlarms())
        if (alarm.kind == kind && alarm.id == id) return true;
    return false;
}

// The components with a library over them on a 400 x 300 client area.
struct LibraryWorld : CMapWorld {
    ScopedClockOverride clock{5000};
    RecordingHost host;
    // Declared after the host and the clock, so it is destroyed before them; the library is given
    // the host's address and must not outlive it.
    std::unique_ptr<CMNTMaxPresLib> library;
    LibraryWorld() {
        // The constructor below reads this file, so it has to be gone before the library is made.
        std::filesystem::remove(stateFile());
        library = std::make_unique<CMNTMaxPresLib>(kViewKey, &host, 300, 300);
        library->setClientRect(RECT{0, 0, 400, 300});
    }
};

} // namespace

TEST(CMNTMaxPresLibTest, PalettesMapToTheComponentsKinds) {
    LibraryWorld world;
    // The kinds skip 2, so indexes 2 and 3 become 3 and 4. An index outside the range, such as 7
    // or -1, falls back to kind 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {7, 0}, {-1, 0}};
    for (const auto& [index, kind] : cases) {
        world.library->setPalette(index);
        EXPECT_EQ(world.components.paletteKinds.back(), kind) << index;
    }
}

TEST(CMNTMaxPresLibTest, HeadUpTurnsTheViewerAndScaleAndCentreReachIt) {
    LibraryWorld world;
    EXPECT_TRUE(world.library->setPresentationMode(1));
    // A refused mode must leave the mode set before it in force, which the next line checks.
    EXPECT_FALSE(world.library->setPresentationMode(2));
    EXPECT_EQ(world.library->getPresentationMode(), 1);
    world.library->setUpDir(30.0);
    EXPECT_DOUBLE_EQ(world.library->getUpDir(), 30.0);
    EXPECT_DOUBLE_EQ(world.components.rotationAngle, 30.0);

    world.library->setMapScale(25000);
    EXPECT_EQ(world.components.viewState.scale, 25000u);
    world.clock.advance(1000);
    ASSERT_TRUE(world.library->setMapCentre(GeoPos(54.5, 10.25)));
    // The components take x from the longitude and y from the latitude, the reverse of the order
    // in GeoPos.
    EXPECT_EQ(world.components.viewState.centre, (NrmPoint{cm93::deg2nrm(10.25), cm93::deg2nrm(54.5)}));
    // The centre position falls on the middle of the 400 x 300 client area.
    EXPECT_EQ(world.library->latLon2Client(54.5, 10.25), QPoint(200, 150));
    // The view is still turned by 30 degrees here, so the way to a position and back has to apply
    // and undo the same turn and land on the very same pixel, corners included.
    for (const QPoint point : {QPoint(200, 150), QPoint(0, 0), QPoint(399, 17), QPoint(31, 280)}) {
        const GeoPos position = world.library->client2Geo(point);
        EXPECT_EQ(world.library->latLon2Client(position.getLat(), position.getLon()), point);
    }
    EXPECT_GT(world.library->client2Geo(QPoint(200, 0)).getLat(), 54.5) << "up is north on the screen";

    const MapObjectInfoNode info = world.library->getMapObjectInfo(GeoPos(54.5, 10.25));
    EXPECT_EQ(info.getName(), "Presentation Library");
    EXPECT_EQ(info.getValue(), "Basic CMNTMaxPresLib projection");
    EXPECT_EQ(info.getChildren().size(), 1u);
}

TEST(CMNTMaxPresLibTest, AttachedFileNamesAreCutAtTheFirstSeparatorKindFound) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // The comma is looked for before the semicolon, so "a;b,c" is cut at the comma and keeps "a;b"
    // as one name. The colon and the bar count as one kind: "a:b|c" is cut at both. Without a
    // separator the whole text is one name, and an empty text gives none.
    const Case cases[] = {
        {"photo.png", {"photo.png"}},
        {"a.png;b.png", {"a.png", "b.png"}},
        {"a;b,c", {"a;b", "c"}},
        {"a:b|c", {"a", "b", "c"}},
        {"x|y", {"x", "y"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fake::FakeChartObject object;
        object.attributeList = {{CMNTMaxPresLib::AttachedFilesAttribute, std::string(c.text)}};
        EXPECT_EQ(CMNTMaxPresLib::getObjectFileList(object), c.names);
    }
    fake::FakeChartObject otherKind;
    // One changed bit makes the object another kind, whose attribute must be ignored even though
    // it holds a valid name.
    otherKind.kind[3] ^= 1;
    otherKind.attributeList = {{CMNTMaxPresLib::AttachedFilesAttribute, std::string("a.png")}};
    EXPECT_TRUE(CMNTMaxPresLib::getObjectFileList(otherKind).empty());
    // The attribute is present here but holds a number, which must yield no names rather than be
    // turned into text.
    fake::FakeChartObject number;
    number.attributeList = {{CMNTMaxPresLib::AttachedFilesAttribute, std::int32_t{5}}};
    EXPECT_TRUE(CMNTMaxPresLib::getObjectFileList(number).empty());
}

TEST(CMNTMaxPresLibTest, AttachmentsAreWrittenAsPlainNamesIntoAPrivateFolderOnly) {
    LibraryWorld world;
    zelvo::test::startLogCapture();
    fake::FakeChartObject object;
    // The names mix plain ones with relative and absolute paths, a bare "..", an empty entry and
    // one without a stream. Paths are reduced to their last part, whether cut by a slash or a
    // backslash. "missing.png" stands before "c.png" to show that reading stops there although the
    // last stream exists.
    object.attributeList = {{CMNTMaxPresLib::AttachedFilesAttribute,
                             std::string("a.png,../../escape.txt,..,,sub/b.png,C:\\pics\\d.png,missing.png,c.png")}};
    object.attachments = {{"a.png", {1, 2, 3}},
                          {"../../escape.txt", {4}},
                          {"..", {5}},
                          {"sub/b.png", {6, 7}},
                          {"C:\\pics\\d.png", {9}},
                          {"c.png", {8}}};
    const std::vector<std::string> written = world.library->extractObjectFiles(object);
    // The four are a.png, escape.txt, b.png and d.png. The rest of the test indexes this list,
    // hence the assertion that stops it when the count is wrong.
    ASSERT_EQ(written.size(), 4u) << "the missing stream ends the list";
    const std::filesystem::path folder = std::filesystem::path(written[0]).parent_path();
    EXPECT_EQ(std::filesystem::path(written[0]).filename(), "a.png");
    EXPECT_EQ(std::filesystem::path(written[1]).filename(), "escape.txt");
    EXPECT_EQ(std::filesystem::path(written[2]).filename(), "b.png");
    EXPECT_EQ(std::filesystem::path(written[3]).filename(), "d.png");
    for (const std::string& path : written) EXPECT_EQ(std::filesystem::path(path).parent_path(), folder);
    EXPECT_NE(folder, std::filesystem::path(stateFile()).parent_path());
    EXPECT_EQ(fileBytes(written[2]), std::string("\x06\x07"));
    // This is where "../../escape.txt" would land if it were joined to the folder as it stands.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path().parent_path() / "escape.txt"));
    // Streams are asked for by the full name in the attribute, since that is their key; the
    // shortened name serves only for the file on disk.
    EXPECT_EQ(object.openedAttachments,
              (std::vector<std::string>{"a.png", "../../escape.txt", "sub/b.png", "C:\\pics\\d.png", "missing.png"}))
        << "refused names are never opened";
    EXPECT_NE(zelvo::test::readLogFile().find("refused the attached file name: .."), std::string::npos);
}

TEST(CMNTMaxPresLibTest, AHoveredObjectsPictureIsShownAndItsFilesRemoved) {
    LibraryWorld world;
    auto object = world.addChartObject(5, 159);
    object->attributeList = {{CMNTMaxPresLib::AttachedFilesAttribute, std::string("wreck.png")}};
    object->attachments = {{"wreck.png", pngBytes()}};
    HoverImage picture;
    // The point is the middle of the client area. The picture must remain usable after the call,
    // although the file it came from is deleted.
    world.library->getHoverInfo(QPoint(200, 150), RECT{0, 0, 400, 300}, picture);
    ASSERT_TRUE(picture.hasPicture());
    EXPECT_EQ(picture.getPicture().size(), QSize(4, 3));
    const std::vector<std::string> again = world.library->extractObjectFiles(*object);
    // The folder count below should be this one file; a second entry would be something the hover
    // left behind.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(again[0]).parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "the hover's own copy was removed";

    HoverImage nothing;
    world.components.chartObjects.clear();
    world.library->getHoverInfo(QPoint(200, 150), RECT{0, 0, 400, 300}, nothing);
    EXPECT_FALSE(nothing.hasPicture());
}

TEST(CMNTMaxPresLibTest, TheDangerAlarmFollowsTheCheckAndSurvivesAFailedOne) {
    LibraryWorld world;
    KernalSettings* settings = KernalSettings::getInstance();
    // Both settings are set outright, so that the outcome depends on the vessel and the check
    // alone.
    settings->setIgnoreAlarms(false);
    settings->setSafetyDepthShowDangerObjects(true);
    SafetyNavInfo withoutVessel;
    // The host has no vessel yet, so the call must return before it sends a guard polygon to the
    // components.
    world.library->checkAntiGrounding(withoutVessel);
    EXPECT_TRUE(world.components.guardPolygons.empty()) << "no vessel, no check";

    TestShip ship(GeoPos(54.0, 8.0));
    world.host.vessel = &ship;
    GuardResult danger;
    danger.objectId = fake::objectGuid(3);
    world.components.chartDangers = {danger};
    struct Step {
        const char* name;
        bool danger;
        HRESULT guard;
        bool alarm;
    };
    // The steps build on each other, each starting from the alarm the one before left. The failed
    // check comes once with the alarm raised and once with it cleared, which shows that a failure
    // changes neither state.
    const Step steps[] = {{"a danger raises the alarm", true, S_OK, true},
                          {"a failed check leaves it", false, E_FAIL, true},
                          {"a clear check removes it", false, S_OK, false},
                          {"a failed check adds none", true, E_FAIL, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        world.components.chartDangers = step.danger ? std::vector<GuardResult>{danger} : std::vector<GuardResult>{};
        world.components.guardResult = step.guard;
        SafetyNavInfo info;
        world.library->checkAntiGrounding(info);
        EXPECT_EQ(hasAlarm(AlarmKindDangerousObject, 0), step.alarm);
    }
    // The last step left no alarm, so this check has to raise it anew, and exactly one entry may
    // result.
    world.components.chartDangers = {danger};
    world.components.guardResult = S_OK;
    SafetyNavInfo info;
    world.library->checkAntiGrounding(info);
    const std::vector<AlarmEntry> alarms = settings->getAlarms();
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].text, "Dangerous Object");
    EXPECT_DOUBLE_EQ(world.library->getViewer()->getDepthFilterValue(), 10.0);
}

TEST(CMNTMaxPresLibTest, DepthPointsComeFromCoastContoursLandAndSoundings) {
    LibraryWorld world;
    // Each object gets a two-point outline with x equal to its number, so an accepted object adds
    // two depth points and its number can be recognised in the position.
    const auto add = [&](int n, int code, int kind, std::vector<std::pair<int, Variant>> attributes) {
        auto object = world.addChartObject(n, code);
        object->shape.kind = kind;
        object->shape.parts = {{ScreenPoint{n, 0}, ScreenPoint{n, 1}}};
        object->attributeList = std::move(attributes);
        return object;
    };
    add(1, 30, Outline::Line, {});                       // coast line: 0
    add(2, 43, Outline::Line, {{174, 10.0}});            // depth contour
    add(3, 72, Outline::Point, {{90, 25.0f}});           // land elevation, negated
    add(4, 71, Outline::Area, {});                       // land area: 0
    add(5, 43, Outline::Line, {});                       // contour without its value
    add(6, 43, Outline::Area, {{174, 5.0}});             // areas only of land
    add(7, 99, Outline::Line, {});                       // another class
    add(8, 71, Outline::Line, {});                       // land as a line
    auto soundings = add(9, 129, Outline::Sounding, {});
    // Soundings carry one depth for each point, so the two points get different values instead of
    // sharing an attribute.
    soundings->shape.depths = {3.5, 4.5};
    std::vector<DepthRecord> points;
    world.library->collectDepthPoints(points);
    std::vector<double> depths;
    for (const DepthRecord& point : points) depths.push_back(point.depth);
    // Objects 1 to 4 give a pair each: 0 for the coast, 10 for the contour, -25 for land 25 high
    // and 0 for the land area. Objects 5 to 8 give nothing, and the soundings add 3.5 and 4.5, ten
    // points in the order the objects were added.
    EXPECT_EQ(depths, (std::vector<double>{0.0, 0.0, 10.0, 10.0, -25.0, -25.0, 0.0, 0.0, 3.5, 4.5}));
    // The first point belongs to object 1 at x = 1, which comes out 1000 chart units east of the
    // centre.
    EXPECT_NEAR(points[0].longitude, cm93::nrm2deg(world.components.viewState.centre.x + 1000), 1e-9);
    EXPECT_EQ(points[0].type, 0);
}

TEST(CMNTMaxPresLibTest, SectionStatesRoundTripAndAShortFileKeepsWhatWasWhole) {
    CMapWorld world;
    const std::string path = zelvo::test::freshDir("states").string() + "/states.dat";
    // The ids include a negative one and one with four different bytes, so a lost sign or a wrong
    // byte order would show.
    const std::vector<SupplementarySection> sections{{"A", 11, true}, {"B", -2, false}, {"C", 0x01020304, true}};
    ASSERT_TRUE(CMNTMaxPresLib::writeSupplementaryDataSectionStates(path, sections));
    EXPECT_EQ(fileBytes(path), record(11, true) + record(-2, false) + record(0x01020304, true));
    const std::vector<SupplementarySection> read = CMNTMaxPresLib::readSupplementaryDataSectionStates(path);
    ASSERT_EQ(read.size(), 3u);
    // Names are not stored in the file, so a section read back carries "n/a" until the components
    // supply its name.
    EXPECT_EQ(read[1], (SupplementarySection{"n/a", -2, false}));

    zelvo::test::startLogCapture();
    // One whole record and two bytes of a second. The length is given explicitly because the zero
    // byte would otherwise end the string. Counting starts at 0, so the log names element 1 as the
    // broken one.
    writeBytes(path, record(11, true) + std::string("\x05\x00", 2));
    const std::vector<SupplementarySection> shortFile = CMNTMaxPresLib::readSupplementaryDataSectionStates(path);
    ASSERT_EQ(shortFile.size(), 1u);
    EXPECT_EQ(shortFile[0], (SupplementarySection{"n/a", 11, true}));
    EXPECT_NE(zelvo::test::readLogFile().find("error, an error occured when reading the i'th element: 1"),
              std::string::npos);

    // The state byte is 2, a value the writer does not produce.
    writeBytes(path, std::string("\x07\x00\x00\x00\x02", 5));
    EXPECT_TRUE(CMNTMaxPresLib::readSupplementaryDataSectionStates(path).front().enabled) << "any non-zero";
    EXPECT_TRUE(CMNTMaxPresLib::readSupplementaryDataSectionStates(path + ".missing").empty());
    EXPECT_NE(zelvo::test::readLogFile().find("error, could not open file: " + path + ".missing"), std::string::npos);
    // An empty list is a success and must empty the file, or the old records would come back with
    // the next library.
    EXPECT_TRUE(CMNTMaxPresLib::writeSupplementaryDataSectionStates(path, {}));
    EXPECT_EQ(fileBytes(path), "");
}

TEST(CMNTMaxPresLibTest, AStateFileLargerThanAnyChartSetIsNotRead) {
    const std::filesystem::path folder = zelvo::test::freshDir("hostile");
    // Created before the files are built, so the growth it measures includes the largest accepted
    // file as well as the refused ones.
    const zelvo::test::PeakMemoryGrowth memory;
    // The largest file taken: every one of its records is read.
    std::string largest;
    for (std::uint32_t i = 0; i < CMNTMaxPresLib::MaxStateFileSize / 5; ++i)
        largest += record(static_cast<std::int32_t>(i), i % 2 == 0);
    writeBytes((folder / "largest.dat").string(), largest);
    const auto sections = CMNTMaxPresLib::readSupplementaryDataSectionStates((folder / "largest.dat").string());
    ASSERT_EQ(sections.size(), CMNTMaxPresLib::MaxStateFileSize / 5);
    // Ids were written as running numbers, so the last one shows that no record was dropped or
    // read out of step.
    EXPECT_EQ(sections.back().id, static_cast<std::int32_t>(sections.size() - 1));

    // One more whole record takes the file past the limit. It is well formed, so its size is the
    // sole reason to refuse it.
    writeBytes((folder / "larger.dat").string(), largest + std::string(5, '\1'));
    std::vector<std::string> paths = {(folder / "larger.dat").string()};
    for (const zelvo::test::HostileKind kind : zelvo::test::allHostileKinds())
        paths.push_back(zelvo::test::placeHostileFile(kind, folder / (zelvo::test::hostileStem(kind) + ".dat"))
                            .string());
    for (const std::string& path : paths) {
        // The capture starts afresh for each path, so a message about an earlier file cannot
        // satisfy the checks.
        zelvo::test::startLogCapture();
        EXPECT_TRUE(CMNTMaxPresLib::readSupplementaryDataSectionStates(path).empty()) << path;
        const std::string log = zelvo::test::readLogFile();
        EXPECT_NE(log.find("error, the state file is "), std::string::npos) << log;
        EXPECT_NE(log.find(", it is not read: " + path), std::string::npos) << log;
    }
    EXPECT_LT(memory.bytes(), zelvo::test::RefusalMemoryBound);
}

TEST(CMNTMaxPresLibTest, TheStoredStatesAreGivenToTheComponentsWhenALibraryIsMade) {
    CMapWorld world;
    // Ids 0 and 33 have no entry in the table of names below. The stored states are the opposite
    // of those the components start with, so an unapplied file would be noticed.
    world.components.sectionIds = {0, 11, 22, 33};
    world.components.sections = {{11, {L"Harbour", true}}, {22, {L"Fishing", false}}};
    // Written before the library is made, since the constructor applies it.
    writeBytes(stateFile(), record(11, false) + record(22, true) + record(99, true));
    const std::string before = fileBytes(stateFile());
    CMNTMaxPresLib library(kViewKey, nullptr, 300, 300);
    // The changes arrive in the order of the file. Section 99 is passed on too, although the
    // components do not list it.
    EXPECT_EQ(world.components.sectionChanges,
              (std::vector<std::pair<std::int32_t, int>>{{11, 0}, {22, 1}, {99, 1}}));
    EXPECT_EQ(fileBytes(stateFile()), before) << "applied without saving";
    const std::vector<SupplementarySection> listed = library.getSupplementarySections();
    EXPECT_EQ(listed, (std::vector<SupplementarySection>{{"Harbour", 11, false}, {"Fishing", 22, true}}))
        << "id 0 and sections without a name are left out";
}

TEST(CMNTMaxPresLibTest, TheSectionsCommandSavesOnlyOnOkAndOnlyTheCurrentSections) {
    CMapWorld world;
    world.components.sectionIds = {11, 22};
    world.components.sections = {{11, {L"Harbour", true}}, {22, {L"Fishing", false}}};
    writeBytes(stateFile(), record(99, true));
    CMNTMaxMCW window(kViewKey);
    window.createPresLib(nullptr, 300, 300);
    // Making the library has already applied the stored state of section 99; without this the
    // checks below would count that change as the dialog's.
    world.components.sectionChanges.clear();

    ScriptedDialogs dialogs;
    // The answer is queued before the command, because the command does not return until its
    // dialog has closed.
    dialogs.push(NTMaxSupplementarySectionsDlg::IDD, [](Dialog& dialog) {
        auto* list = dialog.itemAs<CheckListBox>(NTMaxSupplementarySectionsDlg::IDC_SECTIONS);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(lists::itemText(list, 0), "Harbour");
        list->setCheck(0, false);
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_FALSE(CMNTMaxPresLib::runSupplementarySectionsDialog(&window));
    EXPECT_TRUE(world.components.sectionChanges.empty());
    EXPECT_EQ(fileBytes(stateFile()), record(99, true));

    dialogs.push(NTMaxSupplementarySectionsDlg::IDD, [](Dialog& dialog) {
        auto* list = dialog.itemAs<CheckListBox>(NTMaxSupplementarySectionsDlg::IDC_SECTIONS);
        // Harbour is left alone here. The tick removed in the cancelled dialog must not have
        // survived, so it is still on when OK is sent.
        list->setCheck(1, true);
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_TRUE(CMNTMaxPresLib::runSupplementarySectionsDialog(&window));
    // OK passes on each listed section with its state, including Harbour, which did not change.
    EXPECT_EQ(world.components.sectionChanges, (std::vector<std::pair<std::int32_t, int>>{{11, 1}, {22, 1}}));
    EXPECT_EQ(fileBytes(stateFile()), record(11, true) + record(22, true)) << "the vanished section 99 is gone";

    // Without a window, or with a window that holds another kind of library, the command returns
    // false. No answer is queued for these calls.
    EXPECT_FALSE(CMNTMaxPresLib::runSupplementarySectionsDialog(nullptr));
    MCW mercator(kViewKey);
    mercator.setPresLib(std::make_unique<Mercator>(kViewKey, nullptr, 300, 300));
    EXPECT_FALSE(CMNTMaxPresLib::runSupplementarySectionsDialog(&mercator));
}

TEST(CMNTMaxPresLibTest, WithoutTheVendorsSetUpTheNavigatorIsToldAndSeesAnEmptyChart) {
    CMapWorld world(false);
    // With the key path deleted and the empty components installed, there is neither a set-up to
    // find nor an engine to draw with.
    SettingsStore::instance().deleteValue(kEnumKey, "KeyPath");
    cmap::NoComponents none;
    cmap::ScopedComponents standIn(none);
    ScriptedMessageBoxes boxes;
    CMNTMaxMCW window(kViewKey);
    window.createPresLib(nullptr, 300, 300);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The C-Map NT/MAX chart components are not installed; the chart cannot be shown.");
    // The window still gets a library of the usual type, so its callers need no separate path for
    // the missing components.
    auto* library = dynamic_cast<CMNTMaxPresLib*>(window.getPresLib());
    ASSERT_NE(library, nullptr);
    library->setClientRect(RECT{0, 0, 400, 300});
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Copied before drawing, so the comparison detects even a single changed pixel.
    const QImage blank = image;
    {
        QPainter painter(&image);
        library->draw(painter);
    }
    EXPECT_EQ(image, blank);
    // A point off the centre is used, since the middle could match even with a wrong scale.
    const GeoPos corner = library->client2Geo(QPoint(300, 100));
    EXPECT_EQ(library->latLon2Client(corner.getLat(), corner.getLon()), QPoint(300, 100))
        << "user plots still line up on the empty chart";
    std::vector<LightSector> sectors;
    library->getLightSectors(sectors);
    EXPECT_TRUE(sectors.empty());
    std::vector<DepthRecord> points;
    library->collectDepthPoints(points);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(library->getSupplementarySections().empty());
}

TEST(CMNTMaxPresLibTest, WithoutTheComponentsAFrozenCopyPlacesPositionsAsTheViewDidWhenItWasMade) {
    const std::vector<preslibtest::FrozenCopyCase> rows = preslibtest::frozenCopyCases(40000000, 1000);
    // Two of the views head up.
    const double upDirections[] = {0.0, 30.0, 0.0, 271.5};
    CMapWorld world(false);
    cmap::NoComponents none;
    cmap::ScopedComponents standIn(none);
    ScriptedMessageBoxes boxes;
    RecordingHost host;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const preslibtest::FrozenCopyCase& row = rows[i];
        const double upDirection = upDirections[i];
        const std::string what = std::string(row.what) + (upDirection != 0.0 ? ", head up" : "");
        CMNTMaxPresLib library(kViewKey, &host, 250, 200);
        // Confirms that the library has no component view, so positions must come from its own
        // projection.
        ASSERT_EQ(library.getViewer()->getView(), nullptr) << what;
        library.setClientRect(row.client);
        library.setMapScaleAndCentre(row.scale, GeoPos(row.latitude, row.longitude));
        if (upDirection != 0.0) {
            ASSERT_TRUE(library.setPresentationMode(1)) << what;
            library.setUpDir(upDirection);
        }
        preslibtest::expectFrozenCopyHolds(
            library,
            [&] {
                // Scale, centre, client area and turn are changed on the library after the copy is
                // made. With a direction of 30 the view goes to 75 degrees, so a copy that still
                // looked at the live library would place positions elsewhere.
                library.setMapScaleAndCentre(row.scale * 1.5, GeoPos(row.latitude - 0.01, row.longitude + 0.02));
                library.setClientRect(RECT{0, 0, 500, 700});
                library.setUpDir(upDirection + 45.0);
            },
            what);
    }
}
