#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace zelvo::test {

// The bytes the test web server's made-up paths send.
inline std::string serverPattern(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The environment in which transfers to 127.0.0.1 never go through a proxy that
// the machine may name: each variable with its value, empty for one removed.
inline const std::map<std::string, std::string>& proxyBypass() {
    static const std::map<std::string, std::string> variables = {
        {"http_proxy", ""}, {"HTTP_PROXY", ""}, {"https_proxy", ""}, {"HTTPS_PROXY", ""}, {"ftp_proxy", ""},
        {"FTP_PROXY", ""},  {"all_proxy", ""},  {"ALL_PROXY", ""},   {"no_proxy", "*"},   {"NO_PROXY", "*"}};
    return variables;
}

// Puts this process into that environment, for the rest of its run.
inline void bypassProxies() {
    for (const auto& [name, value] : proxyBypass()) {
        if (value.empty()) ::unsetenv(name.c_str());
        else ::setenv(name.c_str(), value.c_str(), 1);
    }
}

} // namespace zelvo::test
