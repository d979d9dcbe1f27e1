// The hand-made UTF-8 and UTF-16 code that the Windows converter stands on, against ICU's
// converters (this build's codepage functions): broken text must come out the same.
#include "Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Codepage.h"

namespace {

// NextUtf8 advances pos itself, so the loop ends only if every call moves it forward, even on a
// broken sequence.
std::string ByHandValidUtf8(std::string_view text) {
    std::string out;
    for (size_t pos = 0; pos < text.size();) utf::AppendUtf8(out, utf::NextUtf8(text, pos));
    return out;
}

// An odd trailing byte must still advance pos, or the loop would not end.
std::string ByHandUtf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    for (size_t pos = 0; pos < bytes.size();) {
        utf::AppendUtf8(out, utf::NextUtf16(bytes, pos, bigEndian));
    }
    return out;
}

std::string ByHandUtf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    for (size_t pos = 0; pos < text.size();) {
        utf::AppendUtf16(out, utf::NextUtf8(text, pos), bigEndian);
    }
    return out;
}

// Each byte becomes two lowercase hex digits and a space, so bytes 0xC3 0x28 print as "c3 28 ".
std::string Hex(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        static const char kDigits[] = "0123456789abcdef";
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
        out += ' ';
    }
    return out;
}

// Every byte before every byte, then leads before trail bytes at the edges of every range that
// decides a sequence (overlong forms, surrogates, past U+10FFFF, cut short), up to four bytes.
TEST(UtfTest, BrokenUtf8ReadsAsIcuReadsIt) {
    // Boundary bytes only: per lead byte the loops make 256 + 144 + 1728 = 2128 checks, 128 leads
    // giving 272,384 instead of every four-byte string.
    const std::vector<unsigned char> edges = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90,
                                              0x9F, 0xA0, 0xBF, 0xC0, 0xF4, 0xFF};
    int differ = 0;
    const auto check = [&](const std::string& s) {
        const std::string icu = codepage::ValidUtf8(s);
        // Every mismatch is counted, but only the first ten are reported; the final EXPECT_EQ
        // still fails on any.
        if (ByHandValidUtf8(s) != icu && ++differ <= 10) {
            ADD_FAILURE() << Hex(s) << "-> ICU " << Hex(icu) << ", by hand "
                          << Hex(ByHandValidUtf8(s));
        }
        for (const bool big : {false, true}) {
            if (ByHandUtf8ToUtf16(s, big) != codepage::Utf8ToUtf16(s, big) && ++differ <= 10) {
                ADD_FAILURE() << Hex(s) << "to UTF-16" << (big ? "BE" : "LE") << " differs";
            }
        }
    };
    // Only bytes 0x80 to 0xFF lead, since an ASCII first byte decodes alone.
    for (int a = 0x80; a <= 0xFF; ++a) {
        for (int b = 0; b <= 0xFF; ++b) check({static_cast<char>(a), static_cast<char>(b)});
        for (const unsigned char b : edges) {
            for (const unsigned char c : edges) {
                check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
                for (const unsigned char d : edges) {
                    check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                           static_cast<char>(d)});
                }
            }
        }
    }
    EXPECT_EQ(differ, 0);
}

// Lone and reversed surrogates, a pair cut by the end, half a unit at the end.
TEST(UtfTest, BrokenUtf16ReadsAsIcuReadsIt) {
    // Values on each side of the surrogate ranges' edges, plus ordinary and highest units.
    const std::vector<char16_t> units = {0x0041, 0x00E9, 0x4E2D, 0xD7FF, 0xD800, 0xDBFF,
                                         0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
    int differ = 0;
    for (const bool big : {false, true}) {
        // Writes one unit in the chosen byte order: 0xD800 becomes bytes 00 d8 little-endian, d8
        // 00 big-endian.
        const auto put = [&](std::string& s, char16_t u) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            s += big ? hi : lo;
            s += big ? lo : hi;
        };
        for (const char16_t a : units) {
            for (const char16_t b : units) {
                for (const char16_t c : units) {
                    std::string s;
                    put(s, a);
                    put(s, b);
                    put(s, c);
                    // Six bytes whole, cut to five so half a unit remains, and seven with an extra
                    // byte.
                    for (const std::string& t : {s, s.substr(0, 5), s + "\x41"}) {
                        const std::string icu = codepage::Utf16ToUtf8(t, big);
                        if (ByHandUtf16ToUtf8(t, big) != icu && ++differ <= 10) {
                            ADD_FAILURE() << Hex(t) << (big ? "BE" : "LE") << " -> ICU " << Hex(icu)
                                          << ", by hand " << Hex(ByHandUtf16ToUtf8(t, big));
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace
