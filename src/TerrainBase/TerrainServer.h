#pragma once
// The server of the elevation tiles and water bodies, over libcurl: folder
// listings and file fetches below one base address. The address is the setting
// "server" under "Terrain Base": "ftp://host[:port][/path]", "http://..." or
// "https://...", or a bare "host[:port]", which means FTP. FTP logs in
// anonymously with an empty password. No other scheme is accepted.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TerrainServer {
public:
    enum class Result { Ok, FileFailed, ConnectionFailed };

    // Empty for an empty or unusable address.
    static std::optional<TerrainServer> fromAddress(const std::string& address);
    // Whether fromAddress takes the address (no connection is made).
    static bool isUsableAddress(const std::string& address);
    // The configured server; empty when none is set. No server is set until
    // the navigator enters one: the program names no host of its own.
    static std::optional<TerrainServer> fromSettings();
    static constexpr char SettingName[] = "server";
    // The setting as stored (empty when missing).
    static std::string storedAddress();
    // Stores the address without blanks at its ends; an empty one sets no
    // server. False, and nothing stored, for an address fromAddress refuses.
    static bool storeAddress(const std::string& address);

    TerrainServer(TerrainServer&&) noexcept;
    TerrainServer& operator=(TerrainServer&&) noexcept;
    ~TerrainServer();

    // The largest folder listing read. The largest folder of the tile server
    // (Eurasia) holds some 5,900 files: its name list is about 100 KB, its web
    // page at some 200 bytes a file about 1.2 MB. A longer listing comes from
    // no tile server and ends the transfer.
    static constexpr std::uint64_t MaxListingBytes = 8u * 1024 * 1024;

    // The server paths of the ".zip" files of a folder ("/srtm/..."): the FTP
    // name list, or the ".zip" links of an HTTP folder page. FileFailed for a
    // listing longer than MaxListingBytes.
    Result listFolder(const std::string& folder, std::vector<std::string>& paths);
    // Fetches a server path into the local file (replaced); a failure removes
    // it. A file announced or arriving larger than maxBytes fails as it comes
    // past the bound.
    Result fetch(const std::string& serverPath, const std::string& localFile, std::uint64_t maxBytes);

    // The host as it appears in the address ("host" or "host:port").
    const std::string& host() const { return m_host; }
    const std::string& userName() const { return m_userName; }
    bool isFtp() const { return m_scheme == "ftp"; }
    // The text of the last failure.
    const std::string& lastError() const { return m_lastError; }

    // The server path a listing entry names, relative to the base address: a
    // full address of this host gives what follows the host (and the base path),
    // a path from the root stays, a plain name joins the folder. Empty for an
    // entry that is no ".zip" file or that climbs out with "..".
    std::string serverPathOfEntry(const std::string& folder, const std::string& entry) const;

private:
    TerrainServer(std::string scheme, std::string host, std::string basePath);
    Result perform(const std::string& url, bool nameList, std::uint64_t maxBytes, std::string* body,
                   const std::string* localFile);
    std::string urlOf(const std::string& serverPath) const;

    std::string m_scheme;
    std::string m_host;
    std::string m_basePath;
    std::string m_userName;
    std::string m_lastError;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// The links (href values) of an HTML page, in page order.
std::vector<std::string> pageLinks(const std::string& html);
