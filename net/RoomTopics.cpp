#include "RoomTopics.h"

#include <charconv>

bool ValidRoomName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f || c == '/' || c == '+' || c == '#') return false;
            ++i;
            continue;
        }
        // A lead byte and its continuation bytes; overlong forms and surrogates are refused.
        size_t len = 0;
        unsigned cp = 0;
        if (c >= 0xc2 && c <= 0xdf) {
            len = 2;
            cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            len = 3;
            cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > name.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto t = static_cast<unsigned char>(name[i + k]);
            if ((t & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3f);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff) || (cp >= 0x80 && cp < 0xa0))
            return false;
        i += len;
    }
    return true;
}

std::string RoomTopic(std::string_view room, std::string_view leaf) {
    std::string t = kRoomTopicPrefix;
    t += room;
    t += '/';
    t += leaf;
    return t;
}

bool ParseBrokerAddress(const std::string& text, std::string* host, int* port) {
    std::string h = text;
    std::string p;
    if (!h.empty() && h.front() == '[') {
        const size_t close = h.find(']');
        if (close == std::string::npos) return false;
        const std::string rest = h.substr(close + 1);
        h = h.substr(1, close - 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            p = rest.substr(1);
            if (p.empty()) return false;
        }
    } else if (const size_t colon = h.find(':');
               colon != std::string::npos && h.find(':', colon + 1) == std::string::npos) {
        p = h.substr(colon + 1);
        h.resize(colon);
        if (p.empty()) return false;
    }
    if (h.empty()) return false;
    for (const char c : h)
        if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '[' || c == ']') return false;
    int number = 1883;
    if (!p.empty()) {
        const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), number);
        if (ec != std::errc() || end != p.data() + p.size() || number < 1 || number > 65535)
            return false;
    }
    *host = h;
    *port = number;
    return true;
}
