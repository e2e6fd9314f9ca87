#pragma once
// The alarm sound: a short WAVE file of the program folder played without
// waiting. A machine without an audio device stays silent; nothing is reported.
#include <memory>
#include <string>

class AlarmSoundPlayer {
public:
    virtual ~AlarmSoundPlayer() = default;
    // Starts the sound from its beginning; a sound still playing is cut off.
    virtual void play() = 0;
};

// The file of the alarm sound in the program folder.
inline constexpr char AlarmSoundFileName[] = "AlarmSound.wav";

// Plays AlarmSoundFileName through Qt Multimedia once an application object
// exists and the system has an audio output; silent otherwise.
std::unique_ptr<AlarmSoundPlayer> createSystemAlarmSoundPlayer();
