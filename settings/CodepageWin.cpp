#include <windows.h>

#include <array>
#include <vector>

#include "Codepage.h"
#include "Utf.h"

// Code page 936 through Windows' own tables. Which bytes make one character, and what a broken
// one costs, is decided here (GbkCharLength), not by MultiByteToWideChar, so that a file reads
// the same as on Linux; only the mapping of a whole character comes from Windows.
namespace codepage {
namespace {

constexpr UINT kCp936 = 936;

struct Tables {
    // Decoding: a single byte, and a lead byte 0x80-0xFF with any trail byte; 0 where Windows
    // has no character.
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pairs = std::vector<char16_t>(128 * 256);
    // Encoding: the bytes of each UTF-16 unit (high byte first for a pair), 0 where none.
    std::vector<std::uint16_t> encoded = std::vector<std::uint16_t>(0x10000);

    Tables() {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char bytes[] = {static_cast<char>(b)};
            single[b] = Decode(bytes, 1);
        }
        // Windows reads a lone FF as U+F8F5 (and writes it back as FF); Wine's table lacks it.
        if (single[0xFF] == 0) single[0xFF] = 0xF8F5;
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (int trail = 0; trail <= 0xFF; ++trail) {
                const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs[(lead - 0x80) * 256 + trail] = Decode(bytes, 2);
            }
        }
        for (unsigned u = 0x80; u <= 0xFFFF; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            const wchar_t wide = static_cast<wchar_t>(u);
            char bytes[4];
            BOOL usedDefault = FALSE;
            // No best fit: a character the code page lacks becomes '?', never a look-alike.
            const int n = WideCharToMultiByte(kCp936, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes,
                                              sizeof bytes, nullptr, &usedDefault);
            if (usedDefault || n < 1 || n > 2) continue;
            const auto first = static_cast<unsigned char>(bytes[0]);
            encoded[u] = n == 1 ? first
                                : static_cast<std::uint16_t>((first << 8) |
                                                             static_cast<unsigned char>(bytes[1]));
        }
    }

    static char16_t Decode(const char* bytes, int size) {
        wchar_t out[2];
        const int n = MultiByteToWideChar(kCp936, MB_ERR_INVALID_CHARS, bytes, size, out, 2);
        return n == 1 ? static_cast<char16_t>(out[0]) : 0;
    }
};

const Tables& Get() {
    static const Tables tables;
    return tables;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    const Tables& t = Get();
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    for (std::size_t pos = 0; pos < gbk.size();) {
        const auto lead = static_cast<unsigned char>(gbk[pos]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++pos;
            continue;
        }
        char16_t c = 0;
        if (GbkCharLength(gbk, pos) == 2) {
            c = t.pairs[(lead - 0x80) * 256 + static_cast<unsigned char>(gbk[pos + 1])];
            pos += 2;
        } else {
            c = t.single[lead];
            ++pos;
        }
        utf::AppendUtf8(out, c != 0 ? c : utf::kReplacement);
    }
    return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    const Tables& t = Get();
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = utf::NextUtf8(utf8, pos);
        const std::uint16_t bytes = c < 0x80      ? static_cast<std::uint16_t>(c)
                                    : c < 0x10000 ? t.encoded[c]
                                                  : 0;
        if (c >= 0x80 && bytes == 0) {
            out += '?';
        } else if (bytes > 0xFF) {
            out += static_cast<char>(bytes >> 8);
            out += static_cast<char>(bytes & 0xFF);
        } else {
            out += static_cast<char>(bytes);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view utf16, bool bigEndian) {
    std::string out;
    out.reserve(utf16.size() * 3 / 2);
    for (std::size_t pos = 0; pos < utf16.size();) {
        utf::AppendUtf8(out, utf::NextUtf16(utf16, pos, bigEndian));
    }
    return out;
}

std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian) {
    std::string out;
    out.reserve(utf8.size() * 2);
    for (std::size_t pos = 0; pos < utf8.size();) {
        utf::AppendUtf16(out, utf::NextUtf8(utf8, pos), bigEndian);
    }
    return out;
}

std::string ValidUtf8(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) utf::AppendUtf8(out, utf::NextUtf8(text, pos));
    return out;
}

}  // namespace codepage
