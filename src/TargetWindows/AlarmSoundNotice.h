#pragma once
// The line of the alarm window that tells the navigator the alarm cannot be
// heard, and why (no sound server, no answer, no output device, a muted
// output or sound, a refused play); empty while it can.
class QWidget;

// Shows the notice in the text control, or clears it, as the alarm sound
// stands now.
void showAlarmSoundNotice(QWidget* line);
