/*
 * Loads broker credentials from a small key = value file and works out where that file lives by
 * default. ReadMqttCredentials checks that the file exists, then its permission bits, then opens
 * and parses it line by line. It clears `out` first and again on an unknown key, so every status
 * except Read leaves `out` empty.
 */
#include "MqttCredentials.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The path is built from the UTF-8 bytes through std::u8string, so non-ASCII names are not read in
// the narrow locale encoding.
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Strips spaces, tabs and carriage returns from both ends, so "\tbob \r" becomes "bob"; an
// all-blank string gives "".
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Windows keeps who may read a file in its ACL, which the profile folder already limits to the
// user; the mode bits it reports say nothing about that.
bool OthersMayRead(const fs::path& path, std::error_code& ec) {
#ifdef _WIN32
    (void)path;
    ec.clear();
    return false;
#else
    // If status fails, ec stays set and false is returned; the caller's ec check after opening
    // then reports Unreadable.
    const fs::perms p = fs::status(path, ec).permissions();
    if (ec) return false;
    using fs::perms;
    // Any group or other read or write bit refuses the file: mode 0640 is refused, 0600 passes.
    return (p & (perms::group_read | perms::others_read | perms::group_write |
                 perms::others_write)) != perms::none;
#endif
}

}  // namespace

CredentialsStatus ReadMqttCredentials(const std::string& path, MqttCredentials* out,
                                      std::string* why) {
    *out = {};
    const fs::path file = PathOf(path);
    std::error_code ec;
    if (!fs::exists(file, ec)) return CredentialsStatus::Missing;
    if (OthersMayRead(file, ec)) {
        if (why) *why = path + " may be read by others: allow only its owner (chmod 600)";
        return CredentialsStatus::Refused;
    }
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        if (why) *why = path + " cannot be read";
        return CredentialsStatus::Unreadable;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // On the first line only, these three leading bytes are removed before trimming, so they
        // never become part of the first key.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        const std::string t = Trim(line);
        if (t.empty() || t.front() == '#') continue;
        const size_t eq = t.find('=');
        // A line without '=' is taken whole as the key with an empty value, so a lone "password"
        // line sets an empty password; a repeated key keeps its last value.
        const std::string key = eq == std::string::npos ? t : Trim(t.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : Trim(t.substr(eq + 1));
        if (key == "username") {
            out->username = value;
        } else if (key == "password") {
            out->password = value;
        } else if (key == "cafile") {
            out->caFile = value;
        } else {
            *out = {};
            if (why) *why = path + ", line " + std::to_string(number) + ": unknown key";
            return CredentialsStatus::Unreadable;
        }
    }
    return CredentialsStatus::Read;
}

std::string DefaultMqttCredentialsPath() {
#ifdef _WIN32
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (!appData || !*appData) return {};
    const std::u8string s = (fs::path(appData) / L"zandrel" / L"mqtt.conf").u8string();
    return std::string(s.begin(), s.end());
#else
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored in favour of $HOME/.config; with neither usable, the
    // result is an empty path.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return {};
        base = std::string(home) + "/.config";
    }
    return base + "/zandrel/mqtt.conf";
#endif
}
