/*
 * Tests conversion between GBK bytes as Windows code page 936 reads them and UTF-8. Every
 * double-byte pair must round-trip as one character, the user-defined areas must map to known
 * private-use code points, and single bytes must read as Windows reads them. Broken input in
 * either direction may spoil only its own bytes. Characters the code page cannot hold become '?',
 * and invisible characters are never dropped. SingleCodePoint, UserDefinedCodePoint and Utf8Of
 * compute their results independently, so the checks do not depend on the converter under test.
 */
#include "Codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

namespace {

// The one code point that a UTF-8 string of a single character holds, or -1.
int32_t SingleCodePoint(const std::string& utf8) {
    if (utf8.empty()) {
        return -1;
    }
    auto b = [&](size_t i) { return static_cast<int32_t>(static_cast<unsigned char>(utf8[i])); };
    // Only the lead-byte pattern and the total length are checked, not the continuation bytes. Any
    // other length, e.g. two characters, gives -1.
    if (utf8.size() == 1 && b(0) < 0x80) {
        return b(0);
    }
    if (utf8.size() == 2 && (b(0) & 0xE0) == 0xC0) {
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    }
    if (utf8.size() == 3 && (b(0) & 0xF0) == 0xE0) {
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    }
    if (utf8.size() == 4 && (b(0) & 0xF8) == 0xF0) {
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
    return -1;
}

// The private-use character that Windows gives a pair of the user-defined areas, or -1.
int32_t UserDefinedCodePoint(int lead, int trail) {
    // Six leads of 94 trails fill E000 onward. For example, lead AB with trail A1 gives 0xE000 +
    // 94 = 0xE05E.
    if (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1 && trail <= 0xFE) {
        return 0xE000 + (lead - 0xAA) * 94 + (trail - 0xA1);
    }
    if (lead >= 0xF8 && lead <= 0xFE && trail >= 0xA1 && trail <= 0xFE) {
        // This block starts at 0xE000 + 564 = 0xE234, right after the first one. Its seven leads
        // take 658 code points.
        return 0xE234 + (lead - 0xF8) * 94 + (trail - 0xA1);
    }
    if (lead >= 0xA1 && lead <= 0xA7 && trail >= 0x40 && trail <= 0xA0 && trail != 0x7F) {
        // The block starts at 0xE234 + 658 = 0xE4C6. Trails 40..A0 without 7F give 96 per lead,
        // and the -1 closes the 7F gap, so trail 80 follows 7E directly.
        return 0xE4C6 + (lead - 0xA1) * 96 + (trail - 0x40) - (trail > 0x7F ? 1 : 0);
    }
    return -1;
}

// Code page 936 as Windows has it maps every lead byte 81..FE with every trail byte
// 40..7E, 80..FE; each pair must read as one character and write back as the same two bytes.
TEST(CodepageTest, EveryDoubleBytePairReadsAsOneCharacterAndWritesBackTheSame) {
    int userDefined = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = codepage::GbkToUtf8(pair);
            const int32_t cp = SingleCodePoint(utf8);
            // A result of at least 0x80 shows the pair did not read as ASCII, and the next check
            // shows it did not read as the replacement character.
            ASSERT_GE(cp, 0x80) << std::hex << lead << ' ' << trail;
            ASSERT_NE(cp, 0xFFFD) << std::hex << lead << ' ' << trail;
            ASSERT_EQ(codepage::Utf8ToGbk(utf8), pair) << std::hex << lead << ' ' << trail;
            // The length function must agree with the decoder that every pair is one two-byte
            // character.
            ASSERT_EQ(codepage::GbkCharLength(pair, 0), 2u);
            if (int32_t expected = UserDefinedCodePoint(lead, trail); expected >= 0) {
                ASSERT_EQ(cp, expected) << std::hex << lead << ' ' << trail;
                ++userDefined;
            }
        }
    }
    // 6×94 + 7×94 + 7×96 = 1894 pairs fall in the three user-defined blocks, each checked against
    // its computed code point.
    EXPECT_EQ(userDefined, 564 + 658 + 672);
}

TEST(CodepageTest, SingleBytesReadAsWindowsReadsThem) {
    // Bytes 00..7F, NUL included, pass through unchanged both ways.
    for (int c = 0; c < 0x80; ++c) {
        const std::string one(1, static_cast<char>(c));
        EXPECT_EQ(codepage::GbkToUtf8(one), one);
        EXPECT_EQ(codepage::Utf8ToGbk(one), one);
    }
    EXPECT_EQ(codepage::GbkToUtf8("\x80"), "€");
    EXPECT_EQ(codepage::Utf8ToGbk("€"), "\x80");
    EXPECT_EQ(codepage::GbkToUtf8("\xFF"), "\xEF\xA3\xB5");  // U+F8F5
    EXPECT_EQ(codepage::Utf8ToGbk("\xEF\xA3\xB5"), "\xFF");
}

struct DecodeCase {
    const char* name;
    std::string gbk;
    std::string utf8;
};

// Lets gtest print a case by its name and not by its raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class CodepageDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// A byte that cannot start or finish a character costs only itself: what follows reads on.
TEST_P(CodepageDecodeTest, DecodesWithoutLosingTheNextCharacter) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(codepage::GbkToUtf8(c.gbk), c.utf8);
}

const std::string kZheng = "\xD5\xFD";  // 正

INSTANTIATE_TEST_SUITE_P(
    Cases, CodepageDecodeTest,
    ::testing::Values(DecodeCase{"UserDefinedThenZheng", "\xAA\xA1" + kZheng, "\xEE\x80\x80正"},
                      DecodeCase{"UserDefinedLastThenZheng", "\xFE\xFE" + kZheng, "\xEE\x93\x85正"},
                      DecodeCase{"LowUserDefinedThenZheng", "\xA1\x40" + kZheng, "\xEE\x93\x86正"},
                      DecodeCase{"LeadBeforeBlank", "\x81 " + kZheng, "\xEF\xBF\xBD 正"},
                      DecodeCase{"LeadBeforeDelete", "\x81\x7F" + kZheng, "\xEF\xBF\xBD\x7F正"},
                      DecodeCase{"LeadBeforeFF", "\xD5\xFF" + kZheng, "\xEF\xBF\xBD\xEF\xA3\xB5正"},
                      DecodeCase{"LeadBeforeLineEnd", "\xB0\r\n" + kZheng, "\xEF\xBF\xBD\r\n正"},
                      DecodeCase{"LeadAtEnd", kZheng + "\x81", "正\xEF\xBF\xBD"},
                      DecodeCase{"EuroThenZheng", "\x80" + kZheng, "€正"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CodepageTest, EncodingReplacesOnlyWhatTheCodePageCannotHold) {
    EXPECT_EQ(codepage::Utf8ToGbk("正方"), kZheng + "\xB7\xBD");
    // A character outside the code page becomes exactly one '?'.
    EXPECT_EQ(codepage::Utf8ToGbk("x😀y"), "x?y");
    // Broken UTF-8 costs its own bytes and no more.
    EXPECT_EQ(codepage::Utf8ToGbk("\xE6\xAD"
                                  "a"),
              "?a");
    // Each broken UTF-8 sequence becomes one '?', and the ASCII or 正 after it survives.
    EXPECT_EQ(codepage::Utf8ToGbk("\xC3(正"), "?(" + kZheng);
    EXPECT_EQ(codepage::Utf8ToGbk("\xFF正"), "?" + kZheng);
    EXPECT_EQ(codepage::Utf8ToGbk("正\xE6"), kZheng + "?");
}

std::string Utf8Of(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Unicode's Default_Ignorable_Code_Point: a soft hyphen, zero-width characters, the byte-order
// mark, variation selectors and the like, invisible on screen and easily pasted from a web
// page. A converter may drop them unasked; here each must still stand for itself or for '?'.
TEST(CodepageTest, InvisibleCharactersAreKeptOrBecomeQuestionMarks) {
    const std::pair<char32_t, char32_t> ignorable[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
        {0x17B4, 0x17B5},   {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x206F},   {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
        {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF},
    };
    // Each ignorable code point is placed between a and b, so a dropped character leaves fewer
    // than three bytes.
    for (const auto& [first, last] : ignorable) {
        for (char32_t cp = first; cp <= last; ++cp) {
            const std::string gbk = codepage::Utf8ToGbk("a" + Utf8Of(cp) + "b");
            ASSERT_GE(gbk.size(), 3u) << std::hex << static_cast<uint32_t>(cp) << " dropped";
            const std::string middle = gbk.substr(1, gbk.size() - 2);
            // The middle must be a single '?' or bytes that decode back to the same code point.
            if (middle != "?") {
                ASSERT_EQ(codepage::GbkToUtf8(middle), Utf8Of(cp))
                    << std::hex << static_cast<uint32_t>(cp);
            }
        }
    }
    // The soft hyphen, the zero-width space and the byte-order mark each become one '?', while 正
    // and 方 keep their two bytes.
    EXPECT_EQ(codepage::Utf8ToGbk("正\u00AD方\u200B\uFEFF"), kZheng + "?\xB7\xBD??");
}

}  // namespace
