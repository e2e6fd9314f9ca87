// ZelvoC: the plotter. "ZelvoC --feed TEXT" hands TEXT to the running plotter as
// if its simulated port had received it, and ends: 0 when it was delivered, 1
// when no plotter runs, 2 when the text was refused or the call was wrong.
#include "AutoUpdate/UpdateLayout.h"
#include "Exceptions/SEHException.h"
#include "LanguageManager/QtTextsTranslator.h"
#include "Exceptions/Logger.h"
#include "app/CZelvoCApp.h"
#include "app/DisplayPlatform.h"
#include "app/FeedChannel.h"
#include "app/GuardedApplication.h"
#include "platform/NamedMutex.h"
#include "platform/SettingsStore.h"
#include "platform/WindowPlacement.h"
#include "platform/X11OwnedAbove.h"

#include <QByteArray>
#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int feed(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s --feed TEXT\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    std::string error;
    switch (sendFeedText(feedSocketPath(), argv[2], error)) {
    case FeedResult::Delivered: return 0;
    case FeedResult::NoInstance:
        std::fprintf(stderr, "ZelvoC --feed: %s\n", error.c_str());
        return 1;
    case FeedResult::Refused: break;
    }
    std::fprintf(stderr, "ZelvoC --feed: %s\n", error.c_str());
    return 2;
}

// Chooses where the windows run before Qt takes its own choice; what the
// log is to say of it.
std::string chooseWhereTheWindowsRun(int argc, char** argv) {
    bool named = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) named = true;
    const DisplayPlatformChoice choice =
        chooseDisplayPlatform([](const char* name) { return std::getenv(name); }, named);
    if (!choice.platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(choice.platform));
    if (!choice.notice.empty()) std::fprintf(stderr, "ZelvoC: %s\n", choice.notice.c_str());
    return choice.notice;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--feed") == 0) return feed(argc, argv);

    // Taken before anything else, and held for the whole run: the updater waits
    // until it can take it.
    zelvo::platform::NamedMutex instanceMutex(MainProgramMutexName);
    installCrashReporting();
    const std::string platformNotice = chooseWhereTheWindowsRun(argc, argv);
    GuardedApplication qtApplication(argc, argv);
    // Qt's own texts, the message boxes' buttons among them, in the program's language.
    QtTextsTranslator qtTexts;
    qtApplication.installTranslator(&qtTexts);
    zelvo::platform::installOwnedWindowRules();
    zelvo::platform::keepOwnedWindowsAboveTheirOwners();
    // Qt adopts the user's locale; the program's number texts need "C".
    std::setlocale(LC_NUMERIC, "C");

    CZelvoCApp application(instanceMutex.alreadyExisted());
    if (!application.initInstance()) return application.exitCode();
    if (!platformNotice.empty()) ZELVO_LOG("main", platformNotice);
    const int result = application.exitInstance(qtApplication.exec());
    // Everything saved goes into the settings file itself, not its log.
    zelvo::platform::SettingsStore::instance().close();
    return result;
}
