#pragma once
// The alarm sound: a short WAVE file of the program folder played without
// waiting. When it cannot be heard (no sound server, a server that does not
// answer, no output device, a muted output or sound, a refused play, an
// unreadable file) the player says why, and says nothing once it is heard
// again.
#include <memory>
#include <string>

// Why the alarm sound cannot be heard: what the navigator is told, and the
// details for the log.
struct AlarmSoundTrouble {
    enum class Cause {
        None,         // heard, or nothing known yet
        NoServer,     // no sound server, or the connection to it was lost
        NoAnswer,     // the server does not answer or does not play in time
        Refused,      // the server does not take or play the sound
        NoDevice,     // the sound goes to an output that reaches no device
        OutputMuted,  // the output the sound goes to is muted or at 0 %
        SoundMuted,   // the sound's own volume is muted or at 0 %
        BadFile,      // the sound file cannot be played
    };
    Cause cause = Cause::None;
    std::string reason;  // for the log: what was found, in the server's words where it gave any

    bool heard() const { return cause == Cause::None; }
    bool operator==(const AlarmSoundTrouble&) const = default;
};

class AlarmSoundPlayer {
public:
    virtual ~AlarmSoundPlayer() = default;
    // Starts the sound from its beginning.
    virtual void play() = 0;
    // Why the sound cannot be heard now; none while it can, or before
    // anything is known. Safe from any thread.
    virtual AlarmSoundTrouble trouble() const { return {}; }
};

// The file of the alarm sound in the program folder.
inline constexpr char AlarmSoundFileName[] = "AlarmSound.wav";

// Plays AlarmSoundFileName through the session's sound server, which it
// follows: one that goes away and comes back, or comes later, is used again.
std::unique_ptr<AlarmSoundPlayer> createSystemAlarmSoundPlayer();
