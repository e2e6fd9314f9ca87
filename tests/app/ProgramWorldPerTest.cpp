// The program tests run the real plotter, which shares the process's settings
// store and keeps its files in the process's folders: the user maps, the depth
// database, the backups and the log in the program folder, its cache in the home
// folder, its instance lock in the runtime folder. Every test starts from an
// empty store and the folders of a fresh installation, so that nothing a plotter
// of an earlier test saved (the panels it had open, the ports it read, the places
// of its windows, the maps and marks it made) is the start of the next one (the
// test mains see to that). The map store that a test opens in this process to
// prepare or read the maps is closed with the test, also when the test ended
// before it closed it.
#include "FastPlot/FastPlotDB.h"
#include "support/FreshState.h"

namespace {

const bool mapStoreClosed = zelvo::test::resetBeforeEachTest([] { FastPlotDB::release(); });

} // namespace
