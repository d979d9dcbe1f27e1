/*
 * Decodes and encodes UTF-8 and UTF-16 one code point at a time. Each decoder reads at a byte
 * position that it moves past what it used, and returns kReplacement for broken input. Each
 * encoder appends the bytes of one code point to a string.
 */
#include "Utf.h"

namespace utf {
namespace {

unsigned char At(std::string_view text, std::size_t pos) {
    return static_cast<unsigned char>(text[pos]);
}

}  // namespace

char32_t NextUtf8(std::string_view text, std::size_t& pos) {
    // pos must be below text.size(). It moves past the lead byte before any check, so a bad lead
    // costs exactly one byte.
    const unsigned char lead = At(text, pos++);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t c = 0;
    // The first trail byte's range is narrower after some leads: it rules out overlong forms,
    // surrogates and code points past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // The leads 0xC0 and 0xC1, stray trail bytes 0x80 to 0xBF and leads 0xF5 and above all reach
    // the else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
        // E0 80 80 would be an overlong U+0000, ED A0 80 the surrogate U+D800, and F4 90 would
        // start a code point past U+10FFFF.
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
        // A sequence cut short by the end of text keeps pos after the trail bytes already
        // accepted.
        if (pos >= text.size()) return kReplacement;
        const unsigned char trail = At(text, pos);
        // The offending byte is left unread, so it starts the next call: "E2 82 41" gives U+FFFD,
        // then 'A'.
        if (trail < low || trail > high) return kReplacement;
        low = 0x80;
        high = 0xBF;
        // C3 A9 gives c = 0x03, then (0x03 << 6) | 0x29 = U+00E9.
        c = (c << 6) | (trail & 0x3F);
        ++pos;
    }
    return c;
}

// The byte count follows from the size of c: U+00E9 is written as C3 A9.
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
    // With fewer than two bytes left, a lone last byte is one U+FFFD, and pos jumps to the end so
    // that a loop stops.
    if (pos + 1 >= bytes.size()) {
        pos = bytes.size();
        return kReplacement;
    }
    const char16_t unit = UnitAt(bytes, pos, bigEndian);
    pos += 2;
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    // A trail surrogate with no lead before it is one U+FFFD and costs its two bytes.
    if (unit >= 0xDC00) return kReplacement;
    if (pos + 1 >= bytes.size()) {
        pos = bytes.size();  // a lead surrogate and half a unit are one cut-short character
        return kReplacement;
    }
    const char16_t low = UnitAt(bytes, pos, bigEndian);
    // A lead surrogate followed by anything else costs only its own unit, and the next call reads
    // that unit again.
    if (low < 0xDC00 || low > 0xDFFF) return kReplacement;
    pos += 2;
    // D83D DE00 gives (0x3D << 10) | 0x200 = 0xF600, plus 0x10000 = U+1F600.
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
        // U+1F600 less 0x10000 is 0xF600: shifted right by 10 it gives D83D, and its low ten bits
        // give DE00.
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

bool IsDefaultIgnorable(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
           (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

}  // namespace utf
