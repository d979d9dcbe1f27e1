// Writes how this build reads and writes code page 936, for the Windows build's test to compare
// with its own converter:
//   D <bytes> <UTF-8>   every byte 80-FF alone and every pair of a lead byte 80-FF and any byte
//   E <UTF-8> <bytes>   every character U+0080-U+FFFF (surrogates aside), and past U+FFFF the
//                       characters that draw nothing and a few others
#include <cstdio>
#include <string>

#include "Codepage.h"
#include "Utf.h"

namespace {

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

void Line(char kind, const std::string& from, const std::string& to) {
    std::printf("%c %s %s\n", kind, Hex(from).c_str(), Hex(to).c_str());
}

}  // namespace

int main() {
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        const std::string single(1, static_cast<char>(lead));
        Line('D', single, codepage::GbkToUtf8(single));
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const std::string pair = single + static_cast<char>(trail);
            Line('D', pair, codepage::GbkToUtf8(pair));
        }
    }
    const auto encode = [](char32_t c) {
        std::string utf8;
        utf::AppendUtf8(utf8, c);
        Line('E', utf8, codepage::Utf8ToGbk(utf8));
    };
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF) encode(c);
    }
    for (char32_t c : {0x10000, 0x1F600, 0x10FFFF}) encode(c);
    for (char32_t c = 0x1BC9F; c <= 0x1BCA4; ++c) encode(c);
    for (char32_t c = 0x1D172; c <= 0x1D17B; ++c) encode(c);
    for (char32_t c = 0xDFFFF; c <= 0xE1000; ++c) encode(c);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
