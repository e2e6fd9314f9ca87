#pragma once
// The program's version: build constants chosen once for this release line.
// ProgramVersionText is what the "version" settings value holds, what the update
// check parses ("Zelvo+ V%d-R%d-B%d", then the installation type after " - ")
// and what the log header shows.

inline constexpr char ProgramProductName[] = "Zelvo+";
inline constexpr int ProgramVersionNumber = 3;
inline constexpr int ProgramReleaseNumber = 4;
inline constexpr int ProgramBuildNumber = 1;
// The installation with both chart engines; the update server has one folder per type.
inline constexpr char ProgramInstallationType[] = "CM93e2 NT-MAX ";

// "Zelvo+ V3-R4-B1 - CM93e2 NT-MAX " (ends with a blank).
inline constexpr char ProgramVersionText[] = "Zelvo+ V3-R4-B1 - CM93e2 NT-MAX ";

// The day the program was built: year, month name and day joined by "-",
// e.g. "2003-Jul-2".
extern const char* const ProgramBuildDateText;
