/*
 * Lists folders and downloads files from one FTP or HTTP server through a single reusable libcurl
 * handle. An address is split and checked before an object is made from it. Listings and fetches
 * both run through perform, which sets up the handle afresh, bounds the size and sorts failures
 * into those of the file and those of the connection. Listing entries pass through
 * serverPathOfEntry, whose results are relative to the base path and can go straight to fetch,
 * since urlOf puts the base path back. The handle and the last error are shared by successive
 * requests, so lastError must be read before the next failure replaces it.
 */
#include "TerrainBase/TerrainServer.h"

#include "Internet/InternetSession.h"
#include "Internet/ReceiveBound.h"
#include "Registry/Registry.h"
#include "TerrainBase/TerrainDBManager.h"

#include <curl/curl.h>

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A text that is nothing but ".zip" is refused; the letters may be in either case.
bool endsWithZip(const std::string& path) { return path.size() > 4 && lowerCase(path.substr(path.size() - 4)) == ".zip"; }

// Compares whole segments between slashes: "a/../b" climbs out, "a..b/c" does not.
bool climbsOut(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further slash, find gives npos and min turns it into the end of the text;
        // start then passes the size and the loop ends.
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// Decodes in one pass: "a%20b" gives "a b" and "%2541" gives "%41", not "A". A "%" without two hex
// digits after it stays as it is.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A link as the page means it: each "&amp;" stands for one "&" (what it spells
// is not decoded again). One pass, so that a link costs its length.
std::string ampersandsDecoded(std::string_view link) {
    static constexpr std::string_view escaped = "&amp;";
    std::string out;
    out.reserve(link.size());
    for (std::size_t start = 0;;) {
        const std::size_t at = link.find(escaped, start);
        // When nothing more is found, at is npos and the count is huge; substr cuts it to the rest
        // of the link.
        out.append(link.substr(start, at - start));
        if (at == std::string_view::npos) return out;
        out += '&';
        start = at + escaped.size();
    }
}

// Colons and brackets admit a port and a bracketed IPv6 address. An "@" is refused, so an address
// cannot carry a user name.
bool isPlainHost(const std::string& host) {
    if (host.empty()) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

// Where a transfer's data goes: a text or a file, up to the transfer's bound.
struct TerrainReceiver {
    internet::ReceiveBound bound;
    std::string* text = nullptr;
    std::FILE* file = nullptr;
};

// libcurl takes a return value other than the number of bytes offered as a write error and ends
// the transfer. That is how both the bound and a failed disk write stop it.
std::size_t receiveTerrainData(char* data, std::size_t size, std::size_t count, void* target) {
    auto* receiver = static_cast<TerrainReceiver*>(target);
    const std::size_t bytes = size * count;
    if (!receiver->bound.admit(bytes)) return 0;
    if (receiver->file) return std::fwrite(data, 1, bytes, receiver->file);
    receiver->text->append(data, bytes);
    return bytes;
}

// Failures that say nothing about one file but about reaching the server at all.
bool isConnectionFailure(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return true;
    default:
        return false;
    }
}

} // namespace

// Owns the curl handle together with the error buffer, whose address libcurl keeps. Being on the
// heap, the buffer stays in place when the TerrainServer is moved.
struct TerrainServer::Handle {
    Handle() : easy(curl_easy_init()) {}
    ~Handle() {
        if (easy) curl_easy_cleanup(easy);
    }
    CURL* easy;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

TerrainServer::TerrainServer(std::string scheme, std::string host, std::string basePath)
    : m_scheme(std::move(scheme)), m_host(std::move(host)), m_basePath(std::move(basePath)),
      m_userName(m_scheme == "ftp" ? "anonymous" : "") {
    internet::ensureSession();
    m_handle = std::make_unique<Handle>();
}

// Defaulted here because the unique_ptr member needs the complete Handle type to delete it. A
// moved-from server has no Handle, so no transfer may be started on it.
TerrainServer::TerrainServer(TerrainServer&&) noexcept = default;
TerrainServer& TerrainServer::operator=(TerrainServer&&) noexcept = default;
TerrainServer::~TerrainServer() = default;

namespace {

struct AddressParts {
    std::string scheme;
    std::string host;
    std::string basePath;
};

std::string trimmed(const std::string& text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
    // The backward search stops at begin, so a text of blanks only gives an empty string.
    const auto end = std::find_if_not(text.rbegin(), std::make_reverse_iterator(begin), isSpace).base();
    return std::string(begin, end);
}

std::optional<AddressParts> parseAddress(const std::string& address) {
    std::string text = trimmed(address);
    if (text.empty() || internet::hasControlBreak(text)) return std::nullopt;
    std::string scheme = "ftp";
    const std::size_t mark = text.find("://");
    if (mark != std::string::npos) {
        scheme = lowerCase(text.substr(0, mark));
        text = text.substr(mark + 3);
    }
    if (scheme != "ftp" && scheme != "http" && scheme != "https") return std::nullopt;
    const std::size_t slash = text.find('/');
    std::string host = text.substr(0, slash);
    // The base path keeps its leading slash and loses its trailing ones, so server paths, which
    // start with a slash, can be appended directly.
    std::string basePath = slash == std::string::npos ? std::string() : text.substr(slash);
    while (!basePath.empty() && basePath.back() == '/') basePath.pop_back();
    if (!isPlainHost(host) || climbsOut(basePath)) return std::nullopt;
    return AddressParts{scheme, host, basePath};
}

} // namespace

std::optional<TerrainServer> TerrainServer::fromAddress(const std::string& address) {
    std::optional<AddressParts> parts = parseAddress(address);
    if (!parts) return std::nullopt;
    return TerrainServer(std::move(parts->scheme), std::move(parts->host), std::move(parts->basePath));
}

bool TerrainServer::isUsableAddress(const std::string& address) { return parseAddress(address).has_value(); }

std::optional<TerrainServer> TerrainServer::fromSettings() { return fromAddress(storedAddress()); }

std::string TerrainServer::storedAddress() {
    std::string address;
    if (!readRegistryString(TerrainBaseRegistryKey, SettingName, address)) return {};
    return address;
}

bool TerrainServer::storeAddress(const std::string& address) {
    const std::string text = trimmed(address);
    if (!text.empty() && !isUsableAddress(text)) return false;
    return writeRegistryString(TerrainBaseRegistryKey, SettingName, text);
}

std::string TerrainServer::urlOf(const std::string& serverPath) const {
    // serverPathOfEntry hands on HTTP paths decoded, so the escaping is done here, over the base
    // path and the server path together.
    return m_scheme + "://" + m_host + internet::escapePath(m_basePath + serverPath, true);
}

// Runs one transfer into either body or localFile; the callers pass exactly one of them and null
// for the other.
TerrainServer::Result TerrainServer::perform(const std::string& url, bool nameList, std::uint64_t maxBytes,
                                             std::string* body, const std::string* localFile) {
    CURL* easy = m_handle->easy;
    if (!easy) {
        m_lastError = "no transfer handle";
        return Result::ConnectionFailed;
    }
    // A reset keeps the open connection for the next request.
    curl_easy_reset(easy);
    // Emptied so that a failure without a text of its own falls back to curl_easy_strerror instead
    // of repeating an earlier message.
    m_handle->errorBuffer[0] = '\0';
    // libcurl copies string options, so the texts passed here need not outlive the calls. The
    // error buffer is not copied and must stay.
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, m_scheme.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, internet::userAgent().c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, internet::WaitSeconds);
    // Ends a transfer that stays below one byte per second for WaitSeconds. The total time is not
    // limited, so a slow but steady download can finish.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, internet::WaitSeconds);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Turns an HTTP status of 400 or above into a failure; otherwise the server's error page would
    // be saved as the file.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_handle->errorBuffer);
    // A size the server announces past the bound refuses the transfer before it starts.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    if (isFtp()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, "anonymous");
        curl_easy_setopt(easy, CURLOPT_PASSWORD, "");
        curl_easy_setopt(easy, CURLOPT_DIRLISTONLY, nameList ? 1L : 0L);
    } else {
        // Folder pages may answer with a redirect to their address with a final "/".
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        // Redirects keep to the scheme of the address, so https cannot drop to http, and a
        // redirect from http to https fails too.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, m_scheme.c_str());
    }

    TerrainReceiver receiver{internet::ReceiveBound(maxBytes), body, nullptr};
    if (localFile) {
        receiver.file = std::fopen(localFile->c_str(), "wb");
        if (!receiver.file) {
            m_lastError = "could not open local file: " + *localFile;
            return Result::FileFailed;
        }
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &receiveTerrainData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &receiver);
    const CURLcode code = curl_easy_perform(easy);
    bool written = true;
    // Buffered data may reach the disk only on closing, so a full disk can show up here after a
    // transfer that curl reports as good.
    if (receiver.file) written = std::fclose(receiver.file) == 0;
    if (code == CURLE_OK && written) return Result::Ok;

    // Asked first because an overrun reaches curl as a plain write error, whose text would hide
    // the real cause.
    if (receiver.bound.exceeded())
        m_lastError = receiver.bound.exceededText();
    else if (code == CURLE_FILESIZE_EXCEEDED)
        m_lastError = "announced with more than the " + std::to_string(maxBytes) + " bytes the file may have";
    else if (code != CURLE_OK)
        m_lastError = m_handle->errorBuffer[0] ? m_handle->errorBuffer : curl_easy_strerror(code);
    else
        m_lastError = "could not write local file: " + *localFile;
    if (localFile) {
        std::error_code ignored;
        std::filesystem::remove(*localFile, ignored);
    }
    // An overrun of the bound or a failed local write counts against the file, so a caller can
    // tell it from a server that cannot be reached.
    return code != CURLE_OK && isConnectionFailure(code) ? Result::ConnectionFailed : Result::FileFailed;
}

// Appends to paths without clearing it, and adds nothing when the transfer fails.
TerrainServer::Result TerrainServer::listFolder(const std::string& folder, std::vector<std::string>& paths) {
    std::string body;
    // The final slash marks the path as a folder, which libcurl needs to list it over FTP.
    const Result result = perform(urlOf(folder + "/"), true, MaxListingBytes, &body, nullptr);
    if (result != Result::Ok) return result;
    std::vector<std::string> entries;
    if (isFtp()) {
        std::size_t start = 0;
        while (start < body.size()) {
            std::size_t end = body.find('\n', start);
            // The last name may come without a line end: "a.zip\r\nb.zip" gives both names.
            if (end == std::string::npos) end = body.size();
            std::string line = body.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            entries.push_back(line);
            start = end + 1;
        }
    } else {
        entries = pageLinks(body);
    }
    for (const std::string& entry : entries) {
        const std::string path = serverPathOfEntry(folder, entry);
        if (!path.empty()) paths.push_back(path);
    }
    return Result::Ok;
}

TerrainServer::Result TerrainServer::fetch(const std::string& serverPath, const std::string& localFile,
                                           std::uint64_t maxBytes) {
    return perform(urlOf(serverPath), false, maxBytes, nullptr, &localFile);
}

std::string TerrainServer::serverPathOfEntry(const std::string& folder, const std::string& rawEntry) const {
    std::string entry = rawEntry;
    if (internet::hasControlBreak(entry) || entry.empty()) return {};
    if (!isFtp()) {
        // The query and fragment are cut off before decoding, so an encoded "?" or "#" stays part
        // of the file name.
        entry = entry.substr(0, entry.find_first_of("?#"));
        entry = percentDecoded(entry);
        // Checked again because decoding can bring in control characters that were still spelled
        // out as "%0A" before.
        if (internet::hasControlBreak(entry)) return {};
    }
    const std::size_t mark = entry.find("://");
    if (mark != std::string::npos) {
        const std::string rest = entry.substr(mark + 3);
        const std::size_t slash = rest.find('/');
        // The host is compared without regard to case and includes the port, so the same name with
        // another port is refused.
        if (slash == std::string::npos || lowerCase(rest.substr(0, slash)) != lowerCase(m_host)) return {};
        entry = rest.substr(slash);
    }
    std::string path;
    if (entry.front() == '/') {
        path = entry;
        // The slash after the base path keeps "/data2/x.zip" from being taken as lying below
        // "/data".
        if (!m_basePath.empty() && path.rfind(m_basePath + "/", 0) == 0) path = path.substr(m_basePath.size());
    } else {
        path = folder + "/" + entry;
    }
    // Tested on the decoded path, so "%2e%2e" in a link counts as "..".
    if (!endsWithZip(path) || climbsOut(path)) return {};
    return path;
}

std::vector<std::string> pageLinks(const std::string& html) {
    std::vector<std::string> links;
    // Lowering keeps the length, so positions found in this copy hold for html too, from which the
    // values are taken with their case intact.
    const std::string lower = lowerCase(html);
    std::size_t at = 0;
    while ((at = lower.find("href", at)) != std::string::npos) {
        std::size_t i = at + 4;
        // Moved past the word at once, so that an "href" without "=" is skipped and the search
        // goes on behind it.
        at = i;
        while (i < html.size() && std::isspace(static_cast<unsigned char>(html[i]))) ++i;
        if (i >= html.size() || html[i] != '=') continue;
        ++i;
        while (i < html.size() && std::isspace(static_cast<unsigned char>(html[i]))) ++i;
        if (i >= html.size()) break;
        std::size_t end;
        if (html[i] == '"' || html[i] == '\'') {
            // A quoted value ends at the same kind of quote it began with; when that is missing,
            // the scan ends with the links found so far.
            end = html.find(html[i], i + 1);
            if (end == std::string::npos) break;
            ++i;
        } else {
            end = html.find_first_of(" \t\r\n>", i);
            if (end == std::string::npos) end = html.size();
        }
        links.push_back(ampersandsDecoded(std::string_view(html).substr(i, end - i)));
        // Goes on behind the value, so an "href" inside a link is not taken for another one.
        at = end;
    }
    return links;
}
