/*
 * Checks room names, builds a room's MQTT topic strings, and splits a broker address into host and
 * port.
 */
#include "RoomTopics.h"

#include <charconv>

#include "Utf.h"

bool ValidRoomName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (size_t i = 0; i < name.size();) {
        // A broken sequence reads as U+FFFD, which no room needs in its name either.
        const char32_t c = utf::NextUtf8(name, i);
        // Refuses C0 controls, DEL, the C1 range up to 0x9f, the topic separator '/' and the
        // wildcards '+' and '#'.
        if (c == utf::kReplacement || c < 0x20 || (c >= 0x7f && c < 0xa0) || c == '/' || c == '+' ||
            c == '#')
            return false;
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

bool ParseBrokerAddress(const std::string& text, std::string* host, int* port, bool tls) {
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
    // An empty host, as in ":1884" or "[]", is refused.
    if (h.empty()) return false;
    for (const char c : h)
        if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '[' || c == ']') return false;
    int number = tls ? 8883 : 1883;
    if (!p.empty()) {
        const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), number);
        // The whole port text must parse to a number from 1 to 65535: "80x" and "0" are both
        // refused.
        if (ec != std::errc() || end != p.data() + p.size() || number < 1 || number > 65535)
            return false;
    }
    *host = h;
    *port = number;
    return true;
}
