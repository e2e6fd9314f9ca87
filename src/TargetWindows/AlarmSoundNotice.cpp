#include "TargetWindows/AlarmSoundNotice.h"

#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "platform/dialogs/Controls.h"

#include <QPalette>
#include <QWidget>

void showAlarmSoundNotice(QWidget* line) {
    auto* control = dynamic_cast<zelvo::platform::ControlAccess*>(line);
    if (!control) return;
    const bool unheard = !KernalSettings::getInstance()->alarmSoundTrouble().empty();
    const std::string text = unheard ? LanguageManager::getStr("str_ALARM_SOUND_UNHEARD") : std::string();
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
