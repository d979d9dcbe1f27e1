#include "Utf.h"

namespace utf {
namespace {

unsigned char At(std::string_view text, std::size_t pos) {
    return static_cast<unsigned char>(text[pos]);
}

}  // namespace

char32_t NextUtf8(std::string_view text, std::size_t& pos) {
    const unsigned char lead = At(text, pos++);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t c = 0;
    // The first trail byte's range is narrower after some leads: it rules out overlong forms,
    // surrogates and code points past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < more; ++i) {
        if (pos >= text.size()) return kReplacement;
        const unsigned char trail = At(text, pos);
        if (trail < low || trail > high) return kReplacement;
        low = 0x80;
        high = 0xBF;
        c = (c << 6) | (trail & 0x3F);
        ++pos;
    }
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

char16_t UnitAt(std::string_view bytes, std::size_t pos, bool bigEndian) {
    const unsigned a = At(bytes, pos), b = At(bytes, pos + 1);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
}

}  // namespace

char32_t NextUtf16(std::string_view bytes, std::size_t& pos, bool bigEndian) {
    if (pos + 1 >= bytes.size()) {
        pos = bytes.size();
        return kReplacement;
    }
    const char16_t unit = UnitAt(bytes, pos, bigEndian);
    pos += 2;
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    if (unit >= 0xDC00 || pos + 1 >= bytes.size()) return kReplacement;
    const char16_t low = UnitAt(bytes, pos, bigEndian);
    if (low < 0xDC00 || low > 0xDFFF) return kReplacement;
    pos += 2;
    return 0x10000 + ((static_cast<char32_t>(unit - 0xD800) << 10) | (low - 0xDC00));
}

void AppendUtf16(std::string& out, char32_t c, bool bigEndian) {
    const auto unit = [&](char32_t u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    if (c < 0x10000) {
        unit(c);
    } else {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

}  // namespace utf
