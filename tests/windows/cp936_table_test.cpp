// This build's code page 936 converter, on Windows' tables, against the table the Linux build
// (ICU's tables) writes with tests/tools/cp936_table: every byte pair and every character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Codepage.h"

namespace {

// Spells each byte as two lowercase hex digits, high nibble first: the byte 0xCF becomes "cf".
// This is the same form the table uses, so a mismatch prints comparably.
std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// Reads the hex back two digits at a time. An odd trailing digit is dropped, and an empty field
// gives an empty string.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

TEST(Cp936TableTest, ReadsAndWritesEveryPairAndCharacterAsTheLinuxBuild) {
    // The table is found only through this environment variable; without it the test is skipped
    // rather than failed.
    const char* table = std::getenv("ZANDREL_CP936_TABLE");
    if (table == nullptr) GTEST_SKIP() << "ZANDREL_CP936_TABLE names no table";
    std::ifstream in(table);
    ASSERT_TRUE(in) << table;
    std::string line;
    int lines = 0, decodeDiffers = 0, encodeDiffers = 0;
    std::ostringstream first;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        char kind = 0;
        std::string from, expected;
        // Each line holds a kind letter, the input in hex and the expected output in hex. 'D'
        // lines decode code page 936 bytes to UTF-8; any other letter encodes UTF-8 to code page
        // 936.
        fields >> kind >> from >> expected;
        const std::string input = FromHex(from);
        const std::string got =
            kind == 'D' ? codepage::GbkToUtf8(input) : codepage::Utf8ToGbk(input);
        ++lines;
        if (got == FromHex(expected)) continue;
        (kind == 'D' ? decodeDiffers : encodeDiffers)++;
        // Only the first 20 differences go into the failure message, while the counts still cover
        // every line.
        if (decodeDiffers + encodeDiffers <= 20) {
            first << "\n  " << kind << " " << from << ": Linux " << expected << ", here "
                  << ToHex(got);
        }
    }
    // 128 single bytes, 128 x 256 pairs, 63,360 characters of the first plane and 4,115 past it.
    EXPECT_EQ(lines, 128 + 128 * 256 + (0x10000 - 0x80 - 0x800) + 3 + 6 + 10 + 4098);
    EXPECT_EQ(decodeDiffers, 0) << first.str();
    EXPECT_EQ(encodeDiffers, 0) << first.str();
}

}  // namespace
