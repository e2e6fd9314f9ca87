#pragma once

// Keys of the settings store that the program tests fill before they start the
// plotter, written out as the store names them.
namespace zelvo::test::storekeys {

inline constexpr char PrimaryGpsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Primary GPS";
inline constexpr char GyroKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Gyro";
inline constexpr char EchoSounderKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\EchoSounder";
inline constexpr char KernalSettingsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Kernal Settings";
inline constexpr char MapViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
// The ARPA/AIS instrument, and the target list's window and columns.
inline constexpr char ArpaKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA";
inline constexpr char TargetListKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA View";

} // namespace zelvo::test::storekeys
