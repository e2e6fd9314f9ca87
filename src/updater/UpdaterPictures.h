#pragma once
// The updater's own pictures: the program icon and the two lamps of the
// activity light, drawn once at start and registered as bitmap resources.
#include <QImage>

inline constexpr int IDR_MAINFRAME = 129;
inline constexpr int IDB_LIGHT_ON = 132;
inline constexpr int IDB_LIGHT_OFF = 133;
// The lamps' background, drawn transparent.
inline constexpr unsigned LampColorKey = 0x00FF0000;  // pure blue as 0x00BBGGRR

// 28 x 28 pixels: a bright green lamp (on) or a dark green one on pure blue.
QImage makeLampPicture(bool on);
// 32 x 32 pixels with an alpha channel.
QImage makeUpdaterIcon();
// Registers the icon and the lamps under their resource ids.
void registerUpdaterPictures();
