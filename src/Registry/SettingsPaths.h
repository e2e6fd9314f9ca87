#pragma once
// The program's folders and the few product-level values, kept directly under
// the product key. Getters take an out text and return true on success;
// folder texts end with a separator and callers append plain file names.
#include <string>

// The key every setting of the program lives under (with its trailing backslash).
inline constexpr char ProductRegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\";
// The chart engine's folders.
inline constexpr char Cm93RegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\CM93e2 Library Settings";
// The settings of the periodic chart upload by FTP (the settings dialog writes
// them, the chart window's uploader reads them).
inline constexpr char FtpUploadRegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\FTP Upload";
// Where the owner and organisation of the installation are kept.
inline constexpr char WindowsVersionRegistryKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The program folder ("SystemPath"); missing: the program folder + "/", stored.
bool getSystemPath(std::string& path);
bool setSystemPath(const std::string& path);
// Base folder of the user-plot store ("FastPlotPath"); missing: current directory + "/Plot/", stored.
bool getFastPlotPath(std::string& path);
bool setFastPlotPath(const std::string& path);
// Folder of the older user maps ("UserMapPath"); missing: current directory + "/Kort/", stored.
bool getUserMapPath(std::string& path);
bool setUserMapPath(const std::string& path);
// Folder of the depth database ("DepthPath"); missing: SystemPath + "Depths/", stored;
// a stored text without a trailing separator gets a "/" and is stored back.
bool getDepthPath(std::string& path);
bool setDepthPath(const std::string& path);
// Folder of the user-plot backups ("Backup path"); missing: SystemPath + "Backup/", stored.
bool getBackupPath(std::string& path);
bool setBackupPath(const std::string& path);
// The folder last used for an import ("Latest ImportPath"); missing: SystemPath + "Kort/", not stored.
bool getLatestImportPath(std::string& path);
bool setLatestImportPath(const std::string& path);
// Terrain tile folders ("TopologyPath", "SRTM TopologyPath"); no default.
bool getTopologyPath(std::string& path);
bool setTopologyPath(const std::string& path);
bool getSrtmTopologyPath(std::string& path);
bool setSrtmTopologyPath(const std::string& path);

// The installed program's version text ("version").
bool readVersionFromRegistry(std::string& version);
// Writes this program's ProgramVersionText as "version".
bool writeVersionToRegistry();

// Whether the first-run layout of the panels was done ("dialogs autolayout performed").
bool isDialogsAutolayoutPerformed();
bool setDialogsAutolayoutPerformed(bool performed = true);

// The chart engine's folders under Cm93RegistryKey; no defaults.
bool getCm93SystemPath(std::string& path);
bool setCm93SystemPath(const std::string& path);
bool getCm93MapsPath(std::string& path);
bool setCm93MapsPath(const std::string& path);
bool getCm93AttrPath(std::string& path);
bool setCm93AttrPath(const std::string& path);

// The registered organisation and owner of the installation (read only).
bool getRegisteredOrganization(std::string& organization);
bool getRegisteredOwner(std::string& owner);
