/*
 * Links the map window's presentation library to the C-Map components through one viewer object.
 * Changes of centre, scale or rotation go to the base class first and are then passed to the
 * viewer, and position conversions ask the viewer first and fall back to a plain Mercator
 * projection when it cannot answer. Grounding checks, depth points, hover pictures and the object
 * dialog start from queries or hit tests of the viewer and then read the objects found.
 * Supplementary section states live in the components and are copied to a small binary file, which
 * the constructor reads back.
 */
#include "Cmntmax/CMNTMaxPresLib.h"

#include "Cmntmax/CMNTMaxViewer.h"
#include "Cmntmax/CMapEnvironment.h"
#include "DepthDB/DepthRecord.h"
#include "Exceptions/Logger.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/FrozenView.h"
#include "Registry/SettingsPaths.h"
#include "TidalStreams/POLHydroManager.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"
#include "Vector2D/LatLonText.h"
#include "Vessel/MovingObject.h"
#include "platform/Cm93Engine.h"
#include "platform/ScreenMetrics.h"
#include "platform/TempFile.h"
#include "platform/dialogs/BitmapResources.h"

#include <QImage>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace cmap;

namespace {

constexpr int kLogoBitmap = 339;
constexpr char kStateFileName[] = "MAXProSuppStates.dat";

// Depth-point classes and attributes (coast line, depth contour, land area,
// land elevation; contour value, elevation).
constexpr int kClassCoastline = 30;
constexpr int kClassDepthContour = 43;
constexpr int kClassLandArea = 71;
constexpr int kClassLandElevation = 72;
constexpr int kAttrContourValue = 174;
constexpr int kAttrElevation = 90;

// Accepts the double and float alternatives of the variant. For any other alternative, integers
// and text included, the result is false and number keeps its old value.
bool doubleOf(const Variant& value, double& number) {
    if (const auto* d = std::get_if<double>(&value)) {
        number = *d;
        return true;
    }
    if (const auto* f = std::get_if<float>(&value)) {
        number = *f;
        return true;
    }
    return false;
}

// QString::toStdString gives UTF-8, so names outside ASCII survive the conversion.
std::string wideToText(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

// The plain file name of one attachment name: no folder part, never "." or "..".
std::string plainFileName(const std::string& name) {
    // What fileNameOf returns is checked again for both kinds of slash, so a name that still holds
    // one is refused whole instead of being cut further. An empty result means refused.
    const std::string plain = fileNameOf(name);
    if (plain.empty() || plain == "." || plain == ".." || plain.find_first_of("/\\") != std::string::npos) return {};
    return plain;
}

} // namespace

CMNTMaxPresLib::CMNTMaxPresLib(std::string registryKey, PresLibHost* kernel, int screenWidthMm, int screenHeightMm,
                               std::unique_ptr<TidalStreamManager> tidalStreams)
    : PresLib(std::move(registryKey), kernel, screenWidthMm, screenHeightMm,
              tidalStreams ? std::move(tidalStreams) : std::make_unique<POLHydroManager>()) {
    // The environment has to run before the viewer is made, and the section states applied at the
    // end go through its system object.
    startCMapEnvironment();
    viewer = std::make_unique<CMNTMaxViewer>();
    viewer->initialize();
    std::string root;
    getSystemPath(root);
    stateFilePath = root + kStateFileName;
    // Passing false for save keeps the file just read from being written again at every start. A
    // missing or unreadable file gives an empty list, which leaves the components' own states as
    // they are.
    setSupplementarySectionStates(readSupplementaryDataSectionStates(stateFilePath), false);
}

// Defined here because the header only forward-declares CMNTMaxViewer, and unique_ptr needs the
// complete type to delete it. The explicit reset ends the viewer before the other members and the
// base class go.
CMNTMaxPresLib::~CMNTMaxPresLib() { viewer.reset(); }

// --- view -----------------------------------------------------------------------------------

void CMNTMaxPresLib::passScaleAndCentre() {
    // The cast drops the fraction, so a scale of 24999.7 reaches the viewer as 24999.
    const auto scale = static_cast<std::uint32_t>(getMapScale());
    const GeoPos centre = getMapCentre();
    // NrmPoint takes longitude as x and latitude as y, the reverse of GeoPos, which takes latitude
    // first. The conversions further down swap the pair in the same way.
    const NrmPoint point{cm93::deg2nrm(centre.getLon()), cm93::deg2nrm(centre.getLat())};
    viewer->setScaleAndCentre(&scale, &point);
}

void CMNTMaxPresLib::setMapScale(double scale) {
    // The base class must store the scale first, because passScaleAndCentre reads it back from
    // there.
    PresLib::setMapScale(scale);
    passScaleAndCentre();
}

bool CMNTMaxPresLib::setMapCentre(const GeoPos& centre) {
    const bool accepted = PresLib::setMapCentre(centre);
    // Runs whether or not the centre was accepted. The viewer receives the centre the base class
    // now holds, not the argument, so both stay in step.
    passScaleAndCentre();
    return accepted;
}

void CMNTMaxPresLib::setUpDir(double direction) {
    applyUpDir(direction);
    // Rotation is handed over separately, since passScaleAndCentre carries scale and centre alone.
    viewer->setRotation(direction);
}

CentredMercatorProjection CMNTMaxPresLib::fallbackProjection() const {
    const zelvo::platform::ScreenPixels pixels = zelvo::platform::primaryScreenPixels();
    const RECT rect = getClientRECT();
    CentredMercatorProjection plain;
    // The last two arguments are pixels per metre across and down: 1920 pixels over a usable width
    // of 480 mm give 4 per mm, so 4000.
    plain.projection.set(getMapCentre(), getMapScale(),
                         pixels.width / usableScreenMm(getScreenWidthMm(), pixels.width) * 1000.0,
                         pixels.height / usableScreenMm(getScreenHeightMm(), pixels.height) * 1000.0);
    // Left and top are added back because the client rectangle need not start at zero: left 10 and
    // right 111 give 10 + 101 / 2 = 60.
    plain.clientCentre = QPoint(rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2);
    return plain;
}

GeoPos CMNTMaxPresLib::client2Geo(const QPoint& clientPoint) const {
    NrmPoint point;
    // latLon2Client makes the same choice between viewer and plain projection. Change both
    // together, or a point converted there and back may pass through two different projections.
    if (viewer->clientToNrm(getClientRECT(), clientPoint, point))
        return GeoPos(cm93::nrm2deg(point.y), cm93::nrm2deg(point.x), true, 0.0);
    return fallbackProjection().toGeo(clientPoint);
}

QPoint CMNTMaxPresLib::latLon2Client(double latitude, double longitude) const {
    QPoint result;
    if (viewer->nrmToClient(getClientRECT(), NrmPoint{cm93::deg2nrm(longitude), cm93::deg2nrm(latitude)}, result))
        return result;
    return fallbackProjection().toClient(latitude, longitude);
}

std::unique_ptr<PlotView> CMNTMaxPresLib::frozenCopy() const {
    // Callers must be ready for a null result, which is the normal answer once the viewer has a
    // view.
    if (viewer->getView() != nullptr) return nullptr;
    return std::make_unique<FrozenView<CentredMercatorProjection>>(fallbackProjection(), getClientRect());
}

void CMNTMaxPresLib::setPalette(int paletteIndex) {
    static constexpr int kinds[] = {0, 1, 3, 4};
    // The range check also guards the array read. Index 2 gives kind 3, while -1 or 7 falls back
    // to kind 0, the day palette.
    CMapEnvironment::instance().setPalette(paletteIndex >= 0 && paletteIndex <= 3 ? kinds[paletteIndex] : 0);
}

// --- drawing and questions ------------------------------------------------------------------------

void CMNTMaxPresLib::draw(QPainter& painter) { viewer->draw(painter, getClientRECT()); }

QImage CMNTMaxPresLib::createLogoBitmap() { return zelvo::platform::loadBitmapResource(kLogoBitmap); }

MapObjectInfoNode CMNTMaxPresLib::getMapObjectInfo(const GeoPos& position) {
    MapObjectInfoNode root("Presentation Library", "Basic CMNTMaxPresLib projection");
    root.addChild(MapObjectInfoNode("Position", formatLatLon(position.getLat(), position.getLon(), " ", 8)));
    return root;
}

void CMNTMaxPresLib::getLightSectors(std::vector<LightSector>& sectors) {
    viewer->collectLightSectors(getClientRECT(), sectors);
}

void CMNTMaxPresLib::checkAntiGrounding(SafetyNavInfo& info) {
    const MovingObject* vessel = getKernelVessel();
    // Without a vessel nothing is checked, and an alarm raised earlier stays as it was.
    if (vessel == nullptr) return;
    // The parameters must be set before findDangers, so that the search uses the vessel's present
    // course and speed.
    viewer->setAntiGroundingParameters(10.0, vessel->getCourseOrHeading(), vessel->getSpeedMadeGood(), 10.0, 45.0);
    const GeoPos& position = vessel->getPosition();
    std::vector<Guid> chartIds;
    std::vector<Guid> marinerIds;
    const HRESULT result = viewer->findDangers(
        NrmPoint{cm93::deg2nrm(position.getLon()), cm93::deg2nrm(position.getLat())}, chartIds, marinerIds, info);
    // A failed search says nothing about dangers, so the alarm is neither raised nor removed.
    if (failed(result)) return;
    KernalSettings* settings = KernalSettings::getInstance();
    // The alarm follows what the search left in info, not the two id lists. Raising and removing
    // use the same kind and number 0, so a later clear result takes back this same alarm.
    if (info.dangerObjects.empty() && info.dangerSectors.getMergedSectors().empty())
        settings->removeAlarm(AlarmKindDangerousObject, 0);
    else
        settings->addAlarm(AlarmEntry(AlarmKindDangerousObject, 0, "Dangerous Object"));
}

void CMNTMaxPresLib::collectDepthPoints(std::vector<DepthRecord>& points) {
    cmap::View* view = viewer->getView();
    if (view == nullptr) return;
    const RECT rect = getClientRECT();
    // Half extents for a region around the screen origin. The added 1 rounds odd sizes up: a width
    // of 801 gives 401, so the region runs from -401 to 401 and does not cut off the last column.
    const int w = (rect.right - rect.left + 1) / 2;
    const int h = (rect.bottom - rect.top + 1) / 2;
    Region region;
    std::shared_ptr<Query> query;
    if (failed(viewer->regionOf(ScreenRect{-w, -h, w, h}, region)) || failed(viewer->createQuery(region, query)))
        return;
    query->restrict(region, static_cast<std::uint32_t>(getMapScale()));
    // Outlines come in screen coordinates of the view, so each point is converted back to a
    // position. Points the view cannot convert are dropped.
    const auto add = [&](const ScreenPoint& screen, double depth) {
        NrmPoint where;
        if (succeeded(view->screenToNrm(screen, where)))
            points.emplace_back(cm93::nrm2deg(where.y), cm93::nrm2deg(where.x), depth);
    };
    std::shared_ptr<ChartObject> object;
    // Comparing with S_OK instead of using succeeded ends the loop on other success codes too,
    // such as S_FALSE.
    while (query->next(object) == S_OK && object) {
        Outline outline;
        int code = 0;
        if (failed(object->outline(*view, outline)) || failed(object->classCode(code))) {
            object.reset();
            continue;
        }
        // Coast lines and land areas carry no value of their own here and keep this depth of 0.
        double depth = 0.0;
        bool take = false;
        Variant value;
        switch (outline.kind) {
        case Outline::Point:
        case Outline::Line:
            if (code == kClassCoastline) {
                take = true;
            } else if (code == kClassDepthContour) {
                // A contour whose value is absent or not a floating-point number adds no points,
                // so it is not mistaken for depth 0.
                take = succeeded(object->attribute(kAttrContourValue, value)) && doubleOf(value, depth);
            } else if (code == kClassLandElevation) {
                take = succeeded(object->attribute(kAttrElevation, value)) && doubleOf(value, depth);
                // Depths count downwards, so land height is negated: an elevation of 12 becomes a
                // depth of -12.
                depth = -depth;
            }
            break;
        case Outline::Area: take = code == kClassLandArea; break;
        case Outline::Sounding:
            // Each sounding has its own depth, paired by index with the points of the first part,
            // and the shorter list sets the end: five points with three depths give three records.
            // They are added right here and take stays false, so the common loop below does not
            // add them a second time.
            if (!outline.parts.empty())
                for (std::size_t i = 0; i < outline.parts.front().size() && i < outline.depths.size(); ++i)
                    add(outline.parts.front()[i], outline.depths[i]);
            break;
        default: break;
        }
        if (take)
            for (const auto& part : outline.parts)
                for (const ScreenPoint& screen : part) add(screen, depth);
        // Releases the object before the next fetch. A call to next that leaves the pointer alone
        // then ends the loop instead of yielding the same object twice.
        object.reset();
    }
}

void CMNTMaxPresLib::getHoverInfo(const QPoint& point, const RECT& clientRect, HoverImage& picture) {
    std::vector<Guid> chartIds;
    std::vector<Guid> marinerIds;
    if (failed(viewer->hitTest(clientRect, point, chartIds, marinerIds))) return;
    std::shared_ptr<SystemObject> system;
    if (failed(CMapEnvironment::instance().getSystem(system))) return;
    for (const Guid& id : chartIds) {
        std::shared_ptr<ChartObject> object;
        // An object that cannot be fetched ends the whole search, whereas one without files is
        // merely passed over.
        if (failed(system->objectById(id, object)) || !object) return;
        const std::vector<std::string> files = extractObjectFiles(*object);
        if (files.empty()) continue;
        // Loading must come before the removal below. Just the first file is shown, but all the
        // extracted ones are deleted.
        picture.loadFromFile(files.front());
        for (const std::string& file : files) {
            std::error_code error;
            // The result is also false, with no error set, when the file is already gone, for
            // instance because the object listed the same name twice. Failures are logged and do
            // not stop the loop.
            if (!std::filesystem::remove(file, error)) {
                ZELVO_LOG("CMNTMaxPresLib::getHoverInfo", "error, could not remove temporary file: " + file);
                ZELVO_LOG("CMNTMaxPresLib::getHoverInfo", "error details: " + error.message());
            }
        }
    }
}

std::vector<std::string> CMNTMaxPresLib::getObjectFileList(ChartObject& object) {
    std::vector<std::string> names;
    Guid kind{};
    // Objects from other databases give an empty list, so the attribute is read for chart objects
    // alone.
    if (failed(object.databaseKind(kind)) || kind != chartDatabaseKind()) return names;
    Variant value;
    if (failed(object.attribute(AttachedFilesAttribute, value))) return names;
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr || text->empty()) return names;
    // The pieces are returned as they stand in the attribute. extractObjectFiles reduces them to
    // plain names, but needs the listed form to open the attachment.
    std::string rest = *text;
    while (!rest.empty()) {
        std::size_t separator = std::string::npos;
        // The separators are tried in this order, and the first kind present in the remaining text
        // makes the cut. For "a.bmp;b.bmp" the comma is not found, the semicolon is found at index
        // 5, and the names are "a.bmp" and "b.bmp".
        for (char c : {',', ';', ':', '|'})
            if ((separator = rest.find(c)) != std::string::npos) break;
        names.push_back(rest.substr(0, separator));
        // A separator at the very end leaves nothing over and adds no empty name. Two in a row do
        // give an empty name, which extractObjectFiles refuses.
        rest = separator == std::string::npos ? std::string() : rest.substr(separator + 1);
    }
    return names;
}

std::vector<std::string> CMNTMaxPresLib::extractObjectFiles(ChartObject& object) {
    std::vector<std::string> written;
    for (const std::string& name : getObjectFileList(object)) {
        // The data name the files; only a plain name of our own private folder is written.
        const std::string plain = plainFileName(name);
        if (plain.empty()) {
            ZELVO_LOG("CMNTMaxPresLib::extractObjectFiles", "error, refused the attached file name: " + name);
            continue;
        }
        std::shared_ptr<Stream> stream;
        // The attachment is opened under its listed name, while the file is written under the
        // plain one. A failure here ends the extraction, and the paths written so far are still
        // returned.
        if (failed(object.openAttachment(name, stream)) || !stream) break;
        // Made at the first attachment and kept for the life of the library. QTemporaryDir deletes
        // the folder with its contents when it is destroyed.
        if (!attachmentFolder) attachmentFolder = std::make_unique<QTemporaryDir>();
        if (!attachmentFolder->isValid()) break;
        const std::string path = attachmentFolder->filePath(QString::fromStdString(plain)).toStdString();
        // Truncation means that two names with the same plain form share one file, and the later
        // one replaces the earlier.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) break;
        std::uint8_t buffer[1024];
        std::size_t read = 0;
        // Copies in pieces until a read fails or brings nothing. With full reads, 2500 bytes
        // arrive as 1024, 1024 and 452.
        while (succeeded(stream->read(buffer, sizeof buffer, read)) && read > 0)
            file.write(reinterpret_cast<const char*>(buffer), static_cast<std::streamsize>(read));
        // Closing flushes the data and releases the file, so the caller can load it and then
        // delete it.
        file.close();
        written.push_back(path);
    }
    return written;
}

// --- object information ----------------------------------------------------------------------------

void CMNTMaxPresLib::showObjectInfoDialog(const QPoint& clientPoint) {
    // The library passes itself as the holder, through which the dialog can reach
    // fillObjectInfoDialog with this rectangle and point.
    CMNTMaxObjectInfoDlg dialog(this, getClientRECT(), clientPoint, nullptr);
    dialog.doModal();
}

void CMNTMaxPresLib::fillObjectInfoDialog(const RECT& clientRect, const QPoint& point, CMNTMaxObjectInfoDlg& dialog) {
    if (viewer->getView() == nullptr) return;
    // Cleared before the hit test, so a click that meets nothing leaves an empty dialog instead of
    // the previous objects.
    dialog.clearContents();
    std::vector<Guid> chartIds;
    std::vector<Guid> marinerIds;
    viewer->hitTest(clientRect, point, chartIds, marinerIds, true);
    if (chartIds.empty() && marinerIds.empty()) return;
    dialog.addObjects(chartIds);
    dialog.addObjects(marinerIds);
}

// --- supplementary sections --------------------------------------------------------------------------

std::vector<SupplementarySection> CMNTMaxPresLib::getSupplementarySections() const {
    std::vector<SupplementarySection> sections;
    std::shared_ptr<SystemObject> system;
    std::shared_ptr<SupplementarySections> supplementary;
    // Any failure on the way to the components gives an empty list, which callers cannot tell from
    // a chart set without sections.
    if (failed(CMapEnvironment::instance().getSystem(system)) || failed(system->supplementarySections(supplementary)) ||
        !supplementary)
        return sections;
    std::vector<std::int32_t> ids;
    if (failed(supplementary->listIds(256, ids))) return sections;
    for (std::int32_t id : ids) {
        if (id == 0) continue;
        std::wstring name;
        std::uint32_t flags = 0;
        // A section whose name or flags cannot be read is left out, and the others are still
        // listed.
        if (failed(supplementary->name(id, name)) || failed(supplementary->flags(id, flags))) continue;
        // The lowest bit alone decides: flags of 5 mean enabled, flags of 4 do not.
        sections.push_back(SupplementarySection{wideToText(name), id, (flags & 1u) != 0});
    }
    return sections;
}

void CMNTMaxPresLib::setSupplementarySectionStates(const std::vector<SupplementarySection>& sections, bool save) {
    std::shared_ptr<SystemObject> system;
    std::shared_ptr<SupplementarySections> supplementary;
    if (succeeded(CMapEnvironment::instance().getSystem(system)) &&
        succeeded(system->supplementarySections(supplementary)) && supplementary)
        for (const SupplementarySection& section : sections)
            supplementary->setEnabled(section.id, section.enabled ? 1 : 0, 1);
    // The list is read back from the components rather than taken from the argument, so a call
    // with just a few sections still saves the state of all those listed.
    if (save) writeSupplementaryDataSectionStates(stateFilePath, getSupplementarySections());
}

bool CMNTMaxPresLib::writeSupplementaryDataSectionStates(const std::string& path,
                                                         const std::vector<SupplementarySection>& sections) {
    std::string contents;
    for (const SupplementarySection& section : sections) {
        // Unsigned, so that the shifts below are well defined for negative ids too.
        const auto id = static_cast<std::uint32_t>(section.id);
        // The id goes out lowest byte first on every machine: an enabled section 300 becomes the
        // bytes 2C 01 00 00 01. Names are not stored. readSupplementaryDataSectionStates must be
        // changed together with this layout.
        for (int shift = 0; shift < 32; shift += 8) contents.push_back(static_cast<char>((id >> shift) & 0xFFu));
        contents.push_back(section.enabled ? 1 : 0);
    }
    // The old states stay whole until the new file is complete.
    std::string error;
    if (!zelvo::platform::replaceFileAtomically(toNativePath(path), contents, &error)) {
        ZELVO_LOG("CMNTMaxPresLib::writeSupplementaryDataSectionStates", "error, could not open file: " + path);
        if (!error.empty()) ZELVO_LOG("CMNTMaxPresLib::writeSupplementaryDataSectionStates", "error details: " + error);
        return false;
    }
    return true;
}

std::vector<SupplementarySection> CMNTMaxPresLib::readSupplementaryDataSectionStates(const std::string& path) {
    std::vector<SupplementarySection> sections;
    // Read whole and taken apart in memory: a record is five bytes.
    std::string data;
    const FileReadStatus read = readFileWithin(toNativePath(path), MaxStateFileSize, data);
    if (read == FileReadStatus::Missing || read == FileReadStatus::Unreadable) {
        ZELVO_LOG("CMNTMaxPresLib::readSupplementaryDataSectionStates", "error, could not open file: " + path);
        return sections;
    }
    if (read != FileReadStatus::Read) {
        ZELVO_LOG("CMNTMaxPresLib::readSupplementaryDataSectionStates",
                  "error, the state file is " + fileReadProblem(read, MaxStateFileSize) + ", it is not read: " + path);
        return sections;
    }
    constexpr std::size_t RecordSize = 5;
    sections.reserve(data.size() / RecordSize);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // i counts records for the log and at counts bytes. A file of 12 bytes gives two sections,
    // then the two bytes left over are reported as element 2 and the sections already read are
    // kept.
    for (std::size_t i = 0, at = 0; at < data.size(); ++i, at += RecordSize) {
        if (data.size() - at < RecordSize) {
            ZELVO_LOG("CMNTMaxPresLib::readSupplementaryDataSectionStates",
                      "error, an error occured when reading the i'th element: " + std::to_string(i));
            break;
        }
        const unsigned char* id = bytes + at;
        // The top byte is widened to unsigned before the shift, because a byte of 80 hex or more
        // shifted by 24 would not fit a signed int.
        const std::uint32_t value = id[0] | (id[1] << 8) | (id[2] << 16) | (static_cast<std::uint32_t>(id[3]) << 24);
        // The file holds no names, so a placeholder is filled in. setSupplementarySectionStates
        // uses just the id and the state.
        sections.push_back(SupplementarySection{"n/a", static_cast<std::int32_t>(value), id[4] != 0});
    }
    return sections;
}

bool CMNTMaxPresLib::runSupplementarySectionsDialog(MCW* window) {
    if (window == nullptr) return false;
    // The cast gives null for a window with another kind of library, and also when there is no
    // library at all.
    auto* library = dynamic_cast<CMNTMaxPresLib*>(window->getPresLib());
    if (library == nullptr) return false;
    NTMaxSupplementarySectionsDlg dialog(library->getSupplementarySections(), window);
    if (dialog.doModal() != zelvo::platform::IDOK) return false;
    // The states must reach the components before the repaint below, or the chart would be drawn
    // with the old sections.
    library->setSupplementarySectionStates(dialog.getSections(), true);
    // The same centre again marks the chart picture stale.
    library->setMapCentre(library->getMapCentre());
    window->forceRepaintOfAllObjects();
    return true;
}
