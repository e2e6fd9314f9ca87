// Reads objects of a user map in a process of its own, as the program does after
// a restart, and prints them one per line for the edit-road tests:
//   UserPlotStoreDump <base folder> <map> point:<id> | bitmap:<id> | line:<id> ...
// A missing object prints "<kind> <id> missing".
#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "Registry/SettingsPaths.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// The decimal separator follows LC_NUMERIC, which is why main sets that category back to "C"
// before anything is printed. The result is cut to 63 characters if it would be longer.
std::string number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// An id of -1 stands for no note and gives an empty text without asking the store. A note that has
// an id but fails to load prints as "<unreadable>", so the two cases stay apart in the output.
std::string noteOf(const std::string& map, std::int32_t noteId) {
    std::string text;
    if (noteId != -1 && !FastPlotDB::getNote(map, noteId, text)) return "<unreadable>";
    return text;
}

std::string anchorText(const BitmapAnchorPoint& anchor) {
    return std::to_string(anchor.x) + "," + std::to_string(anchor.y) + "," + number(anchor.position.getLat(), 6) + "," +
           number(anchor.position.getLon(), 6);
}

// Takes one request such as "point:7", which becomes kind "point" and id 7. The kind and id are
// printed before the lookup, so each branch only has to finish the line it finds begun, be it with
// values, "missing" or "unknown".
void dump(const std::string& map, const std::string& request) {
    const std::size_t colon = request.find(':');
    const std::string kind = request.substr(0, colon);
    // A text that does not begin with a number gives id 0. Without a colon, find returns npos and
    // npos + 1 wraps to 0, so the whole request is parsed.
    const std::int32_t id = std::atoi(request.substr(colon + 1).c_str());
    std::cout << kind << " " << id;
    if (kind == "point") {
        const auto point = FastPlotDB::getFastPoint(map, id);
        if (!point) {
            std::cout << " missing\n";
            return;
        }
        const FastPointAttributes& a = point->attributes;
        std::cout << " symbol=" << a.symbolActive << "/" << static_cast<int>(a.symbol) << " text=" << a.textActive << "/"
                  << a.getText() << " depth=" << a.depthActive << "/" << number(a.depth, 2)
                  << " note=" << noteOf(map, a.noteId) << " pos=" << number(point->getPosition().getLat(), 6) << ","
                  << number(point->getPosition().getLon(), 6) << "\n";
    } else if (kind == "bitmap") {
        const auto bitmap = FastPlotDB::getFastBitmap(map, id);
        if (!bitmap) {
            std::cout << " missing\n";
            return;
        }
        std::cout << " scale=" << number(bitmap->getMinScale(), 0) << "/" << number(bitmap->getMaxScale(), 0)
                  << " anchor1=" << anchorText(bitmap->getAnchorPoint1())
                  << " anchor2=" << anchorText(bitmap->getAnchorPoint2()) << " note=" << noteOf(map, bitmap->getNoteId())
                  << "\n";
    } else if (kind == "line") {
        const auto line = FastPlotDB::getFastLine(map, id);
        if (!line) {
            std::cout << " missing\n";
            return;
        }
        std::cout << " points=" << line->getNumberOfPoints();
        for (int i = 0; i < line->getNumberOfPoints(); ++i)
            std::cout << " " << number(line->getPointPos(i).getLat(), 6) << "," << number(line->getPointPos(i).getLon(), 6);
        std::cout << "\n";
    } else {
        std::cout << " unknown\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    // Only the folder and the map are required; without requests the loop below prints nothing and
    // the exit code is 0.
    if (argc < 3) {
        std::cerr << "usage: UserPlotStoreDump <base folder> <map> kind:id ...\n";
        return 2;
    }
    // Has to precede the QApplication, which picks its platform plugin on construction; with
    // "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Qt took the user's locale; the numbers are printed as the program keeps them.
    std::setlocale(LC_NUMERIC, "C");
    // The folder is set before the first use of FastPlotDB. Exit code 3 tells a refused folder
    // from a wrong call, which gives 2; a missing object changes only the printed line.
    if (!setFastPlotPath(argv[1])) return 3;
    FastPlotDB::getInstance();
    for (int i = 3; i < argc; ++i) dump(argv[2], argv[i]);
    FastPlotDB::release();
    return 0;
}
