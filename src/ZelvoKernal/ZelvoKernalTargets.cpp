// What the kernel does with radar and AIS targets besides their tracks:
// renaming, the details windows and their places, AIS text messages, and the
// watch-list alarm of the half-second step.
#include "ZelvoKernal/ZelvoKernal.h"

#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "Exceptions/Logger.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "TargetWindows/TargetInfoDlg.h"
#include "Utility/StringUtility.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "ZelvoDialog/SimpleInputDialog.h"

#include <QDialog>

#include <algorithm>

namespace {

constexpr double AisAlarmSoundSeconds = 2.0;

// The watch list's entries, each without the blanks around it, so that a list
// written "219000001, 219000002" watches both ships.
std::vector<std::string> watchListEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::string::size_type start = 0;
    while (true) {
        const auto comma = list.find(',', start);
        std::string entry = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto first = entry.find_first_not_of(" \t");
        const auto last = entry.find_last_not_of(" \t");
        entries.push_back(first == std::string::npos ? std::string() : entry.substr(first, last - first + 1));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return entries;
}

} // namespace

// --- renaming ------------------------------------------------------------------------------------

void ZelvoKernal::cmModifyArpaTargetName(int id) {
    if (!arpa) return;
    ArpaTarget* target = arpa->findTarget(id);
    if (!target) {
        ZELVO_LOG("ZelvoKernal::cmModifyArpaTargetName", "error, arpa target not found, targetNo = " + std::to_string(id));
        return;
    }
    if (target->targetType == ArpaTarget::AISTarget) {
        showErrorBox(nullptr, "str_AISTARGETNAME_ERROR");
        return;
    }
    SimpleInputDialog dialog(nullptr);
    dialog.setTitle(LanguageManager::getStr("str_ARPATARGETNAMEDLG_TITLE"));
    dialog.setPrompt(LanguageManager::getStr("str_ARPATARGETNAMEDLG_STATIC"));
    dialog.setValue(target->getName());
    if (dialog.doModal() != IDOK) return;
    // The target may have been lost while the dialog was open.
    target = arpa->findTarget(id);
    if (!target) {
        ZELVO_LOG("ZelvoKernal::cmModifyArpaTargetName",
                  "error, arpa target not found, must have been lost, targetNo = " + std::to_string(id));
        return;
    }
    target->nameFixedByUser = false;
    target->setName(dialog.getValue());
    // An empty name lets the radar's names through again.
    target->nameFixedByUser = !dialog.getValue().empty();
}

// --- AIS text messages --------------------------------------------------------------------------------

bool ZelvoKernal::sendAISMessage(const std::string& text, int destinationMmsi, std::string& errorText) {
    if (!arpa) {
        errorText = "no ARPA / AIS transceiver available";
        return false;
    }
    return arpa->sendAISMessage(text, destinationMmsi, errorText);
}

// --- details windows --------------------------------------------------------------------------------------

TargetInfoDlg* ZelvoKernal::findTargetInfoDialog(int targetId) const {
    for (TargetInfoDlg* dialog : targetInfoDialogs)
        if (dialog && dialog->getTargetId() == targetId) return dialog;
    return nullptr;
}

void ZelvoKernal::cmOpenArpaTargetDetails(std::int32_t targetId) {
    if (!arpa) return;
    if (TargetInfoDlg* open = findTargetInfoDialog(targetId)) {
        std::erase(targetInfoDialogs, open);
        arpa->detachObserver(open);
        delete open;
        return;
    }
    auto dialog = std::make_unique<TargetInfoDlg>(targetId, this, arpa, mainWindow());
    if (!dialog->create(mainWindow())) return;
    dialog->window()->show();
    arpa->attachObserver(dialog.get());
    const RECT created = APIUtility::windowRect(dialog->window());
    const RECT place = suggestTargetInfoDlgPlacement(created);
    // By the outer rectangle as it was measured, with the frame the window
    // manager reported: the widget's own idea of its frame, just after it is
    // shown, can be one the window system worked out before the frame was made.
    APIUtility::moveWindow(dialog->window(), RECT{place.left, place.top, place.left + (created.right - created.left),
                                                  place.top + (created.bottom - created.top)});
    targetInfoDialogs.push_back(dialog.release());
}

bool ZelvoKernal::isFreeTargetInfoPlace(const RECT& rect) const {
    return !doesScreenRectOverlapWindow(rect) && APIUtility::isRectOnOneMonitor(rect);
}

RECT ZelvoKernal::suggestTargetInfoDlgPlacement(const RECT& wanted) const {
    if (isFreeTargetInfoPlace(wanted)) return wanted;
    const int width = wanted.right - wanted.left;
    const int height = wanted.bottom - wanted.top;
    const int shifts[4][2] = {{width, 0}, {0, height}, {-width, 0}, {0, -height}};
    for (const TargetInfoDlg* other : targetInfoDialogs) {
        if (!other || !other->window()) continue;
        const RECT beside = APIUtility::windowRect(other->window());
        for (const auto& shift : shifts) {
            const RECT candidate{beside.left + shift[0], beside.top + shift[1], beside.right + shift[0],
                                 beside.bottom + shift[1]};
            if (isFreeTargetInfoPlace(candidate)) return candidate;
        }
    }
    return wanted;
}

// --- the AIS watch list --------------------------------------------------------------------------------------

void ZelvoKernal::updateAisMMSIAlarmState() {
    if (!arpa) return;
    const StaticMovingObjectSettings& settings = *StaticMovingObjectSettings::getInstance();
    if (!settings.getAisAlarmActive()) return;
    const std::vector<std::string> entries = watchListEntries(settings.getAisAlarmMmsi());
    const double distance = settings.getAisAlarmDist();
    std::vector<ArpaTarget*> targets;
    arpa->getTargets(targets);

    bool raised = false;
    bool pending = false;
    for (ArpaTarget* target : targets) {
        if (target->targetType != ArpaTarget::AISTarget) continue;
        const std::string mmsi = std::to_string(target->getAISPositionReport().mmsi);
        const bool listed = std::find(entries.begin(), entries.end(), mmsi) != entries.end();
        // A ship at no known distance is not known to be near.
        if (!listed || !target->hasBearingAndRange() || target->getRange() > distance) {
            target->aisWatchState = 0;
        } else if (target->aisWatchState != 2) {
            target->aisWatchState = 1;
            raised = true;
        }
        if (target->aisWatchState == 1) pending = true;
    }
    if (raised && !arpaDialog) cmOpenArpaDialog();
    if (pending && aisAlarmSoundTimer.elapsedSeconds() >= AisAlarmSoundSeconds) {
        (aisAlarmSound ? *aisAlarmSound : KernalSettings::getInstance()->alarmSound()).play();
        aisAlarmSoundTimer.restart();
    }
}
