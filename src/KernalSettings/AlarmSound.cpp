#include "KernalSettings/AlarmSound.h"

#include "platform/ProgramFolder.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

class SystemAlarmSoundPlayer final : public AlarmSoundPlayer {
public:
    ~SystemAlarmSoundPlayer() override { delete effect.data(); }

    void play() override {
        // Qt's sound needs the application's event loop and an output device;
        // without either the alarm stays silent rather than failing.
        QCoreApplication* const application = QCoreApplication::instance();
        if (application == nullptr) return;
        if (effect.isNull()) {
            if (QMediaDevices::audioOutputs().isEmpty()) return;
            const auto file = zelvo::platform::programFolder() / AlarmSoundFileName;
            // A child of the application: it goes with the application even when
            // the settings store (and this player) outlive it.
            effect = new QSoundEffect(application);
            effect->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        }
        effect->stop();
        effect->play();
    }

private:
    QPointer<QSoundEffect> effect;
};

} // namespace

std::unique_ptr<AlarmSoundPlayer> createSystemAlarmSoundPlayer() { return std::make_unique<SystemAlarmSoundPlayer>(); }
