// The record of a window of the program's as the X server's events move it,
// replayed from what real window managers told the program's X side
// (tests/fixtures/x11-managers, recorded with tests/app/ManagerRecorder): when
// a manager has taken the window up, and which moves are its answers to the
// program's asks and which are somebody else's. Each recording goes through
// the same steps with a panel of the program's; the table says what the record
// made of each step.
#include "platform/X11Desktop.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using zelvo::platform::DesktopFact;
using zelvo::platform::DesktopRecord;
using zelvo::platform::PlacedWindow;
using zelvo::platform::TakeUp;
using zelvo::platform::XId;

namespace {

// The fact again from its line of text (factText).
std::optional<DesktopFact> factFromText(const std::string& line) {
    using zelvo::platform::X11Atom;
    std::istringstream in(line);
    DesktopFact fact;
    std::string kind, window;
    if (!(in >> fact.sequence >> kind >> window)) return std::nullopt;
    int named = 0;
    while (named <= DesktopFact::Asked && kind != zelvo::platform::nameOf(static_cast<DesktopFact::Kind>(named))) ++named;
    if (named > DesktopFact::Asked) return std::nullopt;
    fact.kind = static_cast<DesktopFact::Kind>(named);
    fact.window = static_cast<XId>(std::stoul(window, nullptr, 16));
    for (std::string word; in >> word;) {
        const std::string key = word.substr(0, word.find('=')), value = word.substr(word.find('=') + 1);
        std::vector<std::string> items;
        for (std::istringstream list(value); std::getline(list, items.emplace_back(), ',');) {}
        items.pop_back();
        if (key == "other" || key == "frame") (key == "other" ? fact.other : fact.frame) = std::stoul(value, nullptr, 16);
        else if (key == "rect" && items.size() == 4)
            fact.rect = QRect(std::stoi(items[0]), std::stoi(items[1]), std::stoi(items[2]), std::stoi(items[3]));
        else if (key == "border") fact.border = std::stoi(value);
        else if (key == "flag") fact.flag = true;
        else if (key == "mapped") fact.mapped = true;
        else if (key == "text") fact.text = line.substr(line.find("text=") + 5);
        else if (key == "values")
            for (const std::string& item : items) {
                if (fact.kind != DesktopFact::Supported) {
                    fact.values.push_back(static_cast<std::uint32_t>(std::stoul(item)));
                    continue;
                }
                // An atom the program does not name is none of its hints.
                for (int hint = 0; hint < static_cast<int>(X11Atom::Count); ++hint)
                    if (item == zelvo::platform::X11Atoms::nameOf(static_cast<X11Atom>(hint)))
                        fact.values.push_back(static_cast<std::uint32_t>(hint));
            }
        if (key == "text") break;
    }
    return fact;
}

// What the record made of each step of a recording for the panel: the changes
// it told, a step's separated by " | " ("-": none).
std::string replayed(const std::string& desktop, DesktopRecord& record, XId& panel) {
    std::ifstream in(zelvo::test::fixture("x11-managers/" + desktop + ".facts"));
    std::vector<std::vector<std::string>> steps;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first, role, id;
        words >> first;
        if (first == "program" && words >> role >> id) {
            record.add(static_cast<XId>(std::stoul(id, nullptr, 16)), false);
            if (role == "panel") panel = static_cast<XId>(std::stoul(id, nullptr, 16));
        } else if (line.rfind("# step: ", 0) == 0) {
            // The main window's own step tells nothing of the panel.
            if (panel) steps.emplace_back();
        } else if (!line.empty() && line[0] != '#') {
            const std::optional<DesktopFact> fact = factFromText(line);
            EXPECT_TRUE(fact) << line;
            for (const DesktopRecord::Change& change : fact ? record.take(*fact) : std::vector<DesktopRecord::Change>()) {
                using What = DesktopRecord::Change::What;
                if (change.window == panel && !steps.empty() &&
                    (change.what == What::TakenUp || change.what == What::LetGo || change.what == What::Answered ||
                     change.what == What::SomebodyElses))
                    steps.back().push_back(DesktopRecord::nameOf(change.what));
            }
        }
    }
    std::string told;
    for (const std::vector<std::string>& step : steps) {
        told += told.empty() ? "" : " | ";
        for (std::size_t i = 0; i < step.size(); ++i) told += (i ? " " : "") + step[i];
        if (step.empty()) told += "-";
    }
    return told;
}

struct Recorded {
    const char* desktop;
    const char* shows;
    // Steps: 2 mapped and asked for its place, 3 the navigator moves it, 4 the
    // program asks it along with the chart, 5 a pager moves it, 6 the program
    // asks it along and the navigator moves it right after, 7 withdrawn, 8
    // mapped with an ask at once.
    std::string steps;
};

} // namespace

TEST(PlacedWindow, EachManagersMovesAreItsAnswersAndOthersMovesTheNavigators) {
    const std::string asked = "TakenUp Answered | SomebodyElses | Answered | SomebodyElses | Answered SomebodyElses | ";
    const Recorded recordings[] = {
        {"openbox", "frames the client where asked", asked + "LetGo | TakenUp Answered"},
        {"jwm", "a frame with a tray below", asked + "LetGo | TakenUp Answered"},
        {"kwin", "the frame's extents after WM_STATE, two reports for an answer", asked + "LetGo | TakenUp Answered"},
        {"xfwm", "", asked + "LetGo | TakenUp Answered"},
        {"icewm", "the client two windows deep in its frame", asked + "LetGo | TakenUp Answered"},
        {"fluxbox", "no manager selection; it makes the panel taller as a pager moves it",
         asked + "LetGo | TakenUp Answered"},
        // The ask made before the manager took the panel up is answered as it
        // does: its reports of the old place before it are its taking up.
        {"mutter", "reports the old place before it handles an ask", asked + "LetGo | TakenUp"},
        {"metacity", "", asked + "LetGo | TakenUp"},
        // The frame's corner put where the client's was is its taking up; the
        // panel then stands at the program's place, and nothing is asked.
        {"i3", "no frame extents; the frame at the client's old corner",
         "TakenUp | SomebodyElses | Answered | SomebodyElses | Answered SomebodyElses | LetGo | TakenUp Answered"},
        {"twm", "no hints at all; no pager moves",
         "TakenUp Answered | SomebodyElses | Answered | - | Answered SomebodyElses | LetGo | TakenUp Answered"},
        {"herbstluftwm", "no pager moves",
         "TakenUp Answered | SomebodyElses | Answered | - | Answered SomebodyElses | LetGo | TakenUp Answered"},
        // Of an ask and the navigator's move right after it, only one move is told.
        {"awesome", "places a dialog itself as it takes it up; no pager moves",
         "TakenUp Answered | SomebodyElses | Answered | - | Answered | LetGo | TakenUp"},
        // It grants no ask and tells nothing: a move while one is in flight is taken as its own.
        {"spectrwm", "centres a dialog and grants no ask", "TakenUp | - | - | Answered | Answered | LetGo | TakenUp"},
        // Its centring after a move it granted, and after taking the panel up, cannot be told from the navigator's.
        {"sway", "centres every window it takes up or moves",
         "TakenUp SomebodyElses | - | - | - | - | LetGo | TakenUp Answered SomebodyElses"},
        // The tests' own: it frames nothing, tells nothing as it takes a window
        // up, and turns down the ask after a pager's move: the navigator's move
        // that comes next is taken as its answer.
        {"declining", "turns an ask down", "TakenUp | SomebodyElses | Answered | SomebodyElses | Answered | - | Answered"},
    };
    for (const Recorded& recorded : recordings) {
        SCOPED_TRACE(std::string(recorded.desktop) + ": " + recorded.shows);
        DesktopRecord record;
        XId panel = 0;
        EXPECT_EQ(replayed(recorded.desktop, record, panel), recorded.steps);
        ASSERT_NE(panel, 0u);
        // Mapped again and taken up, it has no ask in flight (sway's answer was its last word).
        const PlacedWindow* window = record.window(panel);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->takeUp, TakeUp::TakenUp);
        EXPECT_EQ(window->ask.has_value(), std::string(recorded.desktop) == "spectrwm");
    }
}
