/*
 * Maps a request path to a file name inside the web folder, or refuses it, and picks a
 * Content-Type from a file's ending. StaticFileName decodes percent escapes first, and only then
 * checks every segment, so an escape cannot slip past the checks.
 */
#include "StaticPath.h"

#include <algorithm>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool PlainSegment(std::string_view s) {
    // A leading dot refuses ".", ".." and hidden files. An empty segment refuses "//" and a
    // trailing slash.
    if (s.empty() || s.front() == '.' || s.size() > 100) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
    });
}

}  // namespace

std::optional<std::string> StaticFileName(std::string_view path) {
    if (path == "/" || path == "/index.html") return "index.html";
    if (path == "/remote" || path == "/remote/") return "remote.html";
    if (path.empty() || path.front() != '/' || path.size() > 1024) return std::nullopt;
    std::string decoded;
    for (size_t i = 1; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%') {
            // A '%' needs two hex digits after it, so "%4" at the end or "%zz" refuses the whole
            // path.
            if (i + 2 >= path.size()) return std::nullopt;
            const int hi = HexDigit(path[i + 1]);
            const int lo = HexDigit(path[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        decoded.push_back(c);
    }
    size_t begin = 0;
    for (int segments = 0;; ++segments) {
        const size_t end = decoded.find('/', begin);
        const std::string_view segment =
            std::string_view(decoded).substr(begin, end == std::string::npos ? end : end - begin);
        // A decoded "%2F" counts as a separator here. The counter starts at 0, so up to five
        // segments pass: "/a/b/c/d/e" is accepted and a sixth segment is refused.
        if (!PlainSegment(segment) || segments > 4) return std::nullopt;
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return decoded;
}

const char* ContentTypeFor(std::string_view name) {
    // Matched by suffix only, and the first match wins. Any ending not listed is sent as
    // application/octet-stream.
    auto ends = [&](std::string_view ext) {
        return name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext;
    };
    if (ends(".html")) return "text/html; charset=utf-8";
    if (ends(".js")) return "text/javascript; charset=utf-8";
    if (ends(".css")) return "text/css; charset=utf-8";
    if (ends(".json")) return "application/json";
    if (ends(".svg")) return "image/svg+xml";
    if (ends(".png")) return "image/png";
    if (ends(".ico")) return "image/x-icon";
    if (ends(".woff2")) return "font/woff2";
    if (ends(".webmanifest")) return "application/manifest+json";
    return "application/octet-stream";
}
