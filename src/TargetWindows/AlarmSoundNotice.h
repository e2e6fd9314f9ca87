#pragma once
// The line of the alarm window that tells the navigator the alarm cannot be
// heard (no sound server, no output, a refused play); empty while it can.
class QWidget;

// Shows the notice in the text control, or clears it, as the alarm sound
// stands now.
void showAlarmSoundNotice(QWidget* line);
