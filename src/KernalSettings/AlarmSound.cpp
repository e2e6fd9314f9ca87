/*
 * Builds the standard alarm player on the sound file in the program folder.
 */
#include "KernalSettings/AlarmSound.h"

#include "KernalSettings/PulseSoundPlayer.h"
#include "platform/ProgramFolder.h"

std::unique_ptr<AlarmSoundPlayer> createSystemAlarmSoundPlayer() {
    return std::make_unique<PulseSoundPlayer>(zelvo::platform::programFolder() / AlarmSoundFileName);
}
