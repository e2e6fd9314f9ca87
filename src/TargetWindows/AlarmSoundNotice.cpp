/*
 * Turns the present trouble with the alarm sound into one line of text. showAlarmSoundNotice asks
 * KernalSettings for the cause, reasonKey maps it to a language key, and the general sentence plus
 * the reason go into the control.
 */
#include "TargetWindows/AlarmSoundNotice.h"

#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "platform/dialogs/Controls.h"

#include <QPalette>
#include <QWidget>

namespace {

// The navigator's words for why the alarm is not heard; the details go to the log.
const char* reasonKey(AlarmSoundTrouble::Cause cause) {
    using Cause = AlarmSoundTrouble::Cause;
    switch (cause) {
    case Cause::NoServer: return "str_ALARM_SOUND_NO_SERVER";
    case Cause::NoAnswer: return "str_ALARM_SOUND_NO_ANSWER";
    case Cause::Refused: return "str_ALARM_SOUND_REFUSED";
    case Cause::NoDevice: return "str_ALARM_SOUND_NO_DEVICE";
    case Cause::OutputMuted: return "str_ALARM_SOUND_OUTPUT_MUTED";
    case Cause::SoundMuted: return "str_ALARM_SOUND_MUTED";
    case Cause::BadFile: return "str_ALARM_SOUND_BAD_FILE";
    case Cause::None: break;
    }
    // Null stands for nothing to report; the caller turns it into an empty text, which clears the
    // line.
    return nullptr;
}

} // namespace

void showAlarmSoundNotice(QWidget* line) {
    auto* control = dynamic_cast<zelvo::platform::ControlAccess*>(line);
    // A null line ends here too, since dynamic_cast of a null pointer gives null.
    if (!control) return;
    const AlarmSoundTrouble trouble = KernalSettings::getInstance()->alarmSoundTrouble();
    const char* reason = reasonKey(trouble.cause);
    const std::string text =
        reason ? LanguageManager::getStr("str_ALARM_SOUND_UNHEARD") + " " + LanguageManager::getStr(reason) : std::string();
    // The alarm window calls this on every refresh, so an unchanged text leaves palette, font and
    // control alone.
    if (control->accessText().value_or(std::string()) == text) return;
    // Red and bold on the window's face: it stands beside the alarms themselves.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    line->setPalette(palette);
    QFont font = line->font();
    font.setBold(true);
    line->setFont(font);
    control->accessSetText(text);
}
