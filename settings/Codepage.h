#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The settings file's code page (936, GBK) and the UTF-8 of the rest of the program.
namespace codepage {

// As Windows reads code page 936 (user-defined areas in the private-use area, 80 is the euro
// sign). A byte that starts no character, or a lead byte without its trail byte, becomes
// U+FFFD and costs only itself; decoding never fails.
std::string GbkToUtf8(std::string_view gbk);
// Characters the code page cannot hold, and bytes that are not UTF-8, become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// For settings files that carry a byte-order mark. Text that is not well formed, and half a
// code unit at the end, become U+FFFD.
std::string Utf16ToUtf8(std::string_view utf16, bool bigEndian);
std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian);
// The text with every byte sequence that is not well-formed UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// Length of the character starting at text[pos]: 2 for a lead byte followed by a valid
// trail byte, else 1.
inline std::size_t GbkCharLength(std::string_view text, std::size_t pos) {
    auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x81 || lead == 0xFF || pos + 1 >= text.size()) {
        return 1;
    }
    auto trail = static_cast<unsigned char>(text[pos + 1]);
    return (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) ? 2 : 1;
}

inline bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace codepage
