#pragma once
// The alarm sound: a short WAVE file of the program folder played without
// waiting. When it cannot be heard (no sound server, no output, a refused
// play, an unreadable file) the player says why, and says nothing once it can
// be heard again.
#include <memory>
#include <string>

class AlarmSoundPlayer {
public:
    virtual ~AlarmSoundPlayer() = default;
    // Starts the sound from its beginning.
    virtual void play() = 0;
    // Why the sound cannot be heard now; empty while it can, or before
    // anything is known. Safe from any thread.
    virtual std::string trouble() const { return {}; }
};

// The file of the alarm sound in the program folder.
inline constexpr char AlarmSoundFileName[] = "AlarmSound.wav";

// Plays AlarmSoundFileName through the session's sound server, which it
// follows: one that goes away and comes back, or comes later, is used again.
std::unique_ptr<AlarmSoundPlayer> createSystemAlarmSoundPlayer();
