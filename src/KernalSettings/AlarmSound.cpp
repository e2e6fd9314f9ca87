#include "KernalSettings/AlarmSound.h"

#include "platform/ProgramFolder.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

class SystemAlarmSoundPlayer final : public AlarmSoundPlayer {
public:
    void play() override {
        // Qt's sound needs the application's event loop and an output device;
        // without either the alarm stays silent rather than failing.
        if (QCoreApplication::instance() == nullptr) return;
        if (!effect) {
            if (QMediaDevices::audioOutputs().isEmpty()) return;
            const auto file = zelvo::platform::programFolder() / AlarmSoundFileName;
            effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        }
        effect->stop();
        effect->play();
    }

private:
    std::unique_ptr<QSoundEffect> effect;
};

} // namespace

std::unique_ptr<AlarmSoundPlayer> createSystemAlarmSoundPlayer() { return std::make_unique<SystemAlarmSoundPlayer>(); }
