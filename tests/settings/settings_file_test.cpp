/*
 * Checks SettingsFile's reading and writing of INI-style files and the ParseSettingsInteger rules
 * it reads numbers with. On the read side it covers case-insensitive sections and keys, trimming
 * and quote stripping, the 2047-byte value limit, duplicate and malformed content, and files
 * edited between reads. Each write starts from the file as it is on disk. It changes only its own
 * line, puts new keys at the end of their section and new sections at the end of the file, and
 * keeps the file's line ends and encoding. The whole file is replaced through a temporary file
 * beside it under a lock on .kvora.ini.lock, and the file is rewritten in place where replacing it
 * is not possible. A WriteGroup holds writes back until Commit. Forked writers, killed or running
 * at once, check that no key is lost, leftover temporaries are cleared and failures throw
 * SettingsWriteError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Keys.h"
#include "LockHolder.h"
#include "SettingsFile.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t pos = text.find(from);
    // A missing pattern fails the test but still returns the text, so the byte comparison that
    // follows also shows the difference.
    EXPECT_NE(pos, std::string::npos) << from;
    if (pos != std::string::npos) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

// Every % in a template becomes the line end.
std::string WithLineEnds(std::string text, const std::string& eol) {
    std::string out;
    for (char c : text) {
        if (c == '%') {
            out += eol;
        } else {
            out += c;
        }
    }
    return out;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.Path().empty());
        dir_ = temp_.Path();
        path_ = (dir_ / "kvora.ini").string();
    }

    void Put(const std::string& bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Bytes() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Names in the directory besides the settings file and its lock file.
    std::vector<std::string> StrayEntries() const {
        std::vector<std::string> names;
        // Directory order is unspecified; the names are sorted below so ElementsAre can compare
        // them in a fixed order.
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (name != "kvora.ini" && name != ".kvora.ini.lock") {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir temp_{"settings_test"};
    fs::path dir_;
    std::string path_;
};

// As a Windows editor leaves it: code page 936, CRLF, keys in the case someone typed them.
const std::string kWindowsFile =
    "[SYSTEM]\r\n"
    "TopTitle=\xB1\xE7\xC2\xDB\xC8\xFC\r\n"  // 辩论赛
    "Name_True=\xD5\xFD\xB7\xBD\r\n"         // 正方
    "name_false = \xB7\xB4\xB7\xBD \r\n"     // 反方, blanks around the equals sign
    "BKColor=$FF\r\n"
    "\r\n"
    "[timelabel]\r\n"
    "top=300\r\n"
    "Bold=2\r\n"
    "\r\n"
    "[Group]\r\n"
    "Name1=\xB5\xDA\x31\xBD\xD7\xB6\xCE\r\n"  // 第1阶段
    "time1=  :  \r\n";

// Blanks around the equals sign and around the value are trimmed, and $FF reads as the hex number
// 255. Keys or sections that are missing give back the caller's default.
TEST_F(SettingsFileTest, ReadsWindowsFileWhateverTheCase) {
    Put(kWindowsFile);
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadText(keys::system::kSection, keys::system::kTopTitle, "x"), "辩论赛");
    EXPECT_EQ(s.ReadText("system", "NAME_TRUE", "x"), "正方");
    EXPECT_EQ(s.ReadText(keys::system::kSection, keys::system::kNameFalse, "x"), "反方");
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kBkColor, 0), 255);
    EXPECT_EQ(s.ReadNumber(keys::timelabel::kSection, keys::timelabel::kTop, 0), 300);
    // Bold=2 reads as true: any nonzero number counts as set.
    EXPECT_TRUE(s.ReadFlag("TimeLabel", "BOLD", false));
    EXPECT_EQ(s.ReadText(keys::group::kSection, keys::group::StageKey(keys::group::kName, 1), ""),
              "第1阶段");
    // "  :  " is trimmed to ":".
    EXPECT_EQ(s.ReadText(keys::group::kSection, keys::group::StageKey(keys::group::kTime, 1), "x"),
              ":");
    EXPECT_EQ(
        s.ReadText(keys::group::kSection, keys::group::StageKey(keys::group::kName, 2), "第2阶段"),
        "第2阶段");
    EXPECT_EQ(s.ReadText(keys::sound::kSection, keys::sound::kStart, "none"), "none");
    EXPECT_FALSE(
        s.ReadFlag(keys::group::kSection, keys::group::StageKey(keys::group::kLimit, 1), false));
}

// Each write stores the value in the file's code page and CRLF, and every other byte stays as it
// was.
TEST_F(SettingsFileTest, WriteChangesOnlyItsOwnLine) {
    Put(kWindowsFile);
    SettingsFile s(path_);

    s.WriteText("system", "NAME_TRUE", "甲方");
    std::string expected =
        Replaced(kWindowsFile, "Name_True=\xD5\xFD\xB7\xBD\r\n", "Name_True=\xBC\xD7\xB7\xBD\r\n");
    EXPECT_EQ(Bytes(), expected);

    s.WriteNumber(keys::timelabel::kSection, keys::timelabel::kTop, -12);
    expected = Replaced(expected, "top=300\r\n", "top=-12\r\n");
    EXPECT_EQ(Bytes(), expected);

    // Blanks around the equals sign go; the key keeps its spelling.
    s.WriteText("System", "Name_False", " 乙方");
    // The key keeps its spelling from the file. The leading blank of " 乙方" is written as given and
    // then trimmed by the read below.
    expected = Replaced(expected, "name_false = \xB7\xB4\xB7\xBD \r\n",
                        "name_false= \xD2\xD2\xB7\xBD\r\n");
    EXPECT_EQ(Bytes(), expected);
    EXPECT_EQ(s.ReadText("SYSTEM", "name_false", ""), "乙方");
}

TEST_F(SettingsFileTest, NewKeyEndsItsSectionAndNewSectionEndsTheFile) {
    Put(kWindowsFile);
    SettingsFile s(path_);

    // The new key goes after Bold=2, ahead of the blank line that closes the section, and true is
    // stored as 1.
    s.WriteFlag(keys::timelabel::kSection, keys::timelabel::kAddZero, true);
    std::string expected = Replaced(kWindowsFile, "Bold=2\r\n", "Bold=2\r\nAddZero=1\r\n");
    EXPECT_EQ(Bytes(), expected);

    s.WriteText(keys::sound::kSection, keys::sound::kStart, "bell.wav");
    // A section that is not yet in the file is appended at the end, spelled as the keys constants
    // give it.
    expected += "[SOUND]\r\nSound_Start=bell.wav\r\n";
    EXPECT_EQ(Bytes(), expected);

    s.WriteText(keys::group::kSection, keys::group::StageKey(keys::group::kTime, 2), "04:00");
    expected = Replaced(expected, "time1=  :  \r\n", "time1=  :  \r\nTime2=04:00\r\n");
    EXPECT_EQ(Bytes(), expected);
    EXPECT_TRUE(s.ReadFlag("timelabel", "addzero", false));
    EXPECT_EQ(s.ReadText("sound", "SOUND_START", ""), "bell.wav");
}

class LineEndTest : public SettingsFileTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LineEndTest, KeepsTheFilesOwnLineEnds) {
    const std::string eol = GetParam();
    // "%%" leaves a blank line between the two sections.
    Put(WithLineEnds("[SYSTEM]%TOP1=5%%[Group]%Name1=a%", eol));
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, 0), 5);
    EXPECT_EQ(s.ReadText(keys::group::kSection, keys::group::StageKey(keys::group::kName, 1), ""),
              "a");

    s.WriteNumber(keys::system::kSection, keys::system::kTop1, 77);
    s.WriteNumber(keys::system::kSection, keys::system::kLeft1, 8);
    s.WriteText(keys::sound::kSection, keys::sound::kOver, "end.wav");
    EXPECT_EQ(
        Bytes(),
        WithLineEnds("[SYSTEM]%TOP1=77%Left1=8%%[Group]%Name1=a%[SOUND]%Sound_Over=end.wav%", eol));
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kLeft1, 0), 8);
    EXPECT_EQ(s.ReadText(keys::group::kSection, keys::group::StageKey(keys::group::kName, 1), ""),
              "a");
}

INSTANTIATE_TEST_SUITE_P(Styles, LineEndTest, ::testing::Values("\r\n", "\n", "\r"),
                         [](const auto& p) {
                             return p.param == "\r\n" ? "CRLF" : p.param == "\n" ? "LF" : "CR";
                         });

// The unterminated last line gets a line end before the new key, in the style of the file's other
// lines: LF here, CRLF below.
TEST_F(SettingsFileTest, LastLineWithoutLineEndGetsOneBeforeNewLines) {
    Put("[SYSTEM]\nTOP1=5");
    SettingsFile s(path_);
    s.WriteNumber(keys::system::kSection, keys::system::kLeft1, 3);
    EXPECT_EQ(Bytes(), "[SYSTEM]\nTOP1=5\nLeft1=3\n");

    // Put replaces the file under the same object; the next write uses the new file's CRLF.
    Put("[SYSTEM]\r\nTOP1=5");
    s.WriteNumber(keys::timelabel::kSection, keys::timelabel::kTop, 9);
    EXPECT_EQ(Bytes(), "[SYSTEM]\r\nTOP1=5\r\n[TIMELABEL]\r\nTop=9\r\n");
}

// Reads of a missing file give defaults without creating it. The first write creates it with CRLF
// and code page 936 text.
TEST_F(SettingsFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadText(keys::system::kSection, keys::system::kTopTitle, "Brenwick"), "Brenwick");
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kBkColor, 16762052), 16762052);
    EXPECT_TRUE(s.ReadFlag(keys::system::kSection, keys::system::kShowButtons, true));
    EXPECT_FALSE(fs::exists(path_));

    s.WriteText(keys::system::kSection, keys::system::kTopTitle, "辩论赛");
    s.WriteNumber(keys::system::kSection, keys::system::kTop1, 50);
    EXPECT_EQ(Bytes(), "[SYSTEM]\r\ntoptitle=\xB1\xE7\xC2\xDB\xC8\xFC\r\nTOP1=50\r\n");
    EXPECT_TRUE(fs::exists(path_));
    EXPECT_THAT(StrayEntries(), IsEmpty());  // no temporary file left behind
}

TEST_F(SettingsFileTest, HandEditBetweenTwoReadsIsSeen) {
    Put("[SYSTEM]\r\nTOP1=100\r\n");
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, 0), 100);
    // Same size, within the same clock tick: nothing but the bytes differ.
    Put("[SYSTEM]\r\nTOP1=101\r\n");
    // Only the bytes differ, yet the new value is seen, so each read looks at the current
    // contents.
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, 0), 101);

    s.WriteNumber(keys::system::kSection, keys::system::kLeft1, 4);
    Put("[SYSTEM]\r\nTOP1=102\r\nLeft1=4\r\n");
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, 0), 102);
    // A write starts from the file as it is now, not from what was read before.
    s.WriteNumber(keys::system::kSection, keys::system::kLeft1, 5);
    EXPECT_EQ(Bytes(), "[SYSTEM]\r\nTOP1=102\r\nLeft1=5\r\n");

    // With the file gone, reads fall back to the default; no earlier value is kept.
    fs::remove(path_);
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, -1), -1);
}

// Schools keep rare characters of names in the user-defined areas; the dialog writes back
// what it read, and that must leave the bytes as they were.
TEST_F(SettingsFileTest, UserDefinedCharactersSurviveReadAndWriteBack) {
    // Bytes from the code page's user-defined areas read as private-use characters, as the
    // expected strings below show.
    const std::string file =
        "[SYSTEM]\r\nName_True=\xAA\xA1\xD5\xFD\r\nName_False=\xA1\x40\xFE\xFE\xB7\xB4\r\n";
    Put(file);
    SettingsFile s(path_);
    const std::string sideA = s.ReadText("SYSTEM", "Name_True", "");
    const std::string sideB = s.ReadText("SYSTEM", "Name_False", "");
    EXPECT_EQ(sideA, "\uE000正");
    EXPECT_EQ(sideB, "\uE4C6\uE4C5反");
    s.WriteText("SYSTEM", "Name_True", sideA);
    s.WriteText("SYSTEM", "Name_False", sideB);
    // Writing back the very strings that were read must give the original bytes unchanged.
    EXPECT_EQ(Bytes(), file);
}

TEST_F(SettingsFileTest, WrittenValuesReadBack) {
    SettingsFile s(path_);
    // Large negative numbers are stored in decimal and read back exactly.
    s.WriteNumber(keys::system::kSection, keys::system::kBkColor, -2147483643);  // a system colour
    s.WriteNumber("SYSTEM", "Min", INT32_MIN);
    s.WriteFlag(keys::system::kSection, keys::system::kShowButtons, false);
    s.WriteText(keys::system::kSection, keys::system::kNameTrue, "  正方 ");
    // CR and LF each become one blank, so "[Group]" ends up inside the value and is never taken as
    // a header.
    s.WriteText(keys::system::kSection, keys::system::kTopTitle,
                "a\r\nb\n[Group]");         // must not break the file apart
    s.WriteText("SYSTEM", "Emoji", "x😀y");  // not in the code page

    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kBkColor, 0), -2147483643);
    EXPECT_EQ(s.ReadNumber("SYSTEM", "Min", 0), INT32_MIN);
    EXPECT_FALSE(s.ReadFlag(keys::system::kSection, keys::system::kShowButtons, true));
    EXPECT_EQ(s.ReadText(keys::system::kSection, keys::system::kNameTrue, ""), "正方");
    EXPECT_EQ(s.ReadText(keys::system::kSection, keys::system::kTopTitle, ""), "a  b [Group]");
    // A character the code page lacks is stored as '?'.
    EXPECT_EQ(s.ReadText("SYSTEM", "Emoji", ""), "x?y");
    EXPECT_EQ(s.ReadText("Group", "x", "none"), "none");
    std::string bytes = Bytes();
    EXPECT_NE(bytes.find("BKColor=-2147483643\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("ShowButtons=0\r\n"), std::string::npos);
}

// Hand-edited files and files from other tools quote values; Windows reads them without.
TEST_F(SettingsFileTest, MatchingQuotesAreNotPartOfTheValue) {
    // One matching outer pair of single or double quotes is dropped after trimming. A lone quote,
    // a mixed pair, an unclosed quote or quotes inside the value stay.
    const std::string file =
        "[SYSTEM]\r\n"
        "toptitle=\"\xB1\xE7\xC2\xDB\xC8\xFC\"\r\n"  // "辩论赛"
        "BKColor=\"255\"\r\n"
        "BKStyle='2'\r\n"
        "Bold=  \"1\"  \r\n"
        "Name_True=\" \xD5\xFD\xB7\xBD \"\r\n"  // blanks inside the quotes stay
        "Name_False='\"x\"'\r\n"                // only the outer pair goes
        "Empty=\"\"\r\n"
        "One=\"\r\n"
        "Mixed=\"a'\r\n"
        "Open=\"abc\r\n"
        "Inner=a\"b\"\r\n"
        "[SOUND]\r\n"
        "Sound_Start=\"/tmp/start.wav\"\r\n";
    Put(file);
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadText("SYSTEM", "toptitle", ""), "辩论赛");
    EXPECT_EQ(s.ReadNumber("SYSTEM", "BKColor", 0), 255);
    EXPECT_EQ(s.ReadNumber("SYSTEM", "BKStyle", 0), 2);
    EXPECT_TRUE(s.ReadFlag("SYSTEM", "Bold", false));
    EXPECT_EQ(s.ReadText("SYSTEM", "Name_True", ""), " 正方 ");
    EXPECT_EQ(s.ReadText("SYSTEM", "Name_False", ""), "\"x\"");
    EXPECT_EQ(s.ReadText("SYSTEM", "Empty", "d"), "");
    EXPECT_EQ(s.ReadText("SYSTEM", "One", ""), "\"");
    EXPECT_EQ(s.ReadText("SYSTEM", "Mixed", ""), "\"a'");
    EXPECT_EQ(s.ReadText("SYSTEM", "Open", ""), "\"abc");
    EXPECT_EQ(s.ReadText("SYSTEM", "Inner", ""), "a\"b\"");
    EXPECT_EQ(s.ReadText("SOUND", "Sound_Start", ""), "/tmp/start.wav");

    // Writes store the value as given and leave the other quoted lines alone.
    s.WriteText("SYSTEM", "Open", "\"q\"");
    EXPECT_EQ(Bytes(), Replaced(file, "Open=\"abc\r\n", "Open=\"q\"\r\n"));
    EXPECT_EQ(s.ReadText("SYSTEM", "Open", ""), "q");
}

// value is checked only when valid is true.
struct IntegerCase {
    const char* text;
    bool valid;
    int32_t value;
};

class IntegerFormTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerFormTest, ParsesOrRefuses) {
    const IntegerCase& c = GetParam();
    // 12345 is a sentinel: a refused text must leave the output untouched.
    int32_t value = 12345;
    EXPECT_EQ(ParseSettingsInteger(c.text, value), c.valid);
    EXPECT_EQ(value, c.valid ? c.value : 12345);
}

// Decimal must fit int32 whatever the number of leading zeros. Hexadecimal (0x, 0X or $, any case)
// is a 32-bit pattern, so $FFFFFFFF is -1 and $100000000 needs 33 bits. A sign may come before $
// but not after the prefix, and blanks are allowed only around the number.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerFormTest,
    ::testing::Values(
        IntegerCase{"0xFF", true, 255}, IntegerCase{"$FF", true, 255},
        IntegerCase{"0XfF", true, 255}, IntegerCase{"$ff", true, 255}, IntegerCase{"2", true, 2},
        IntegerCase{"-5", true, -5}, IntegerCase{"+7", true, 7}, IntegerCase{" 42 ", true, 42},
        IntegerCase{"0008", true, 8}, IntegerCase{"000000000000000000001", true, 1},
        IntegerCase{"2147483647", true, INT32_MAX}, IntegerCase{"-2147483648", true, INT32_MIN},
        IntegerCase{"2147483648", false, 0}, IntegerCase{"-2147483649", false, 0},
        IntegerCase{"99999999999999999999", false, 0},
        // hexadecimal is a 32-bit pattern
        IntegerCase{"$FFFFFFFF", true, -1}, IntegerCase{"0x80000005", true, INT32_MIN + 5},
        IntegerCase{"$100000000", false, 0}, IntegerCase{"-$10", true, -16},
        IntegerCase{"red", false, 0}, IntegerCase{"yes", false, 0}, IntegerCase{"", false, 0},
        IntegerCase{"-", false, 0}, IntegerCase{"$", false, 0}, IntegerCase{"0x", false, 0},
        IntegerCase{"1 2", false, 0}, IntegerCase{"4.5", false, 0}, IntegerCase{"12abc", false, 0},
        IntegerCase{"$FG", false, 0}, IntegerCase{"--1", false, 0}, IntegerCase{"0x-1", false, 0}));

// Numbers that don't parse, including 4294967296 which is out of range, give the default. A flag
// is true for any nonzero number (-1 too), false for 0, and anything else gives the default.
TEST_F(SettingsFileTest, NumbersAndFlagsFallBackToTheReadersDefault) {
    Put("[SYSTEM]\r\nBKColor=red\r\nBold=2\r\nUnderLine=yes\r\nAddZero=0\r\nBig=4294967296\r\n"
        "Neg=-1\r\nEmpty=\r\n");
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kBkColor, 16762052), 16762052);
    EXPECT_EQ(s.ReadNumber("SYSTEM", "Big", 7), 7);
    EXPECT_EQ(s.ReadNumber("SYSTEM", "Empty", 7), 7);
    EXPECT_TRUE(s.ReadFlag("SYSTEM", "Bold", false));
    EXPECT_TRUE(s.ReadFlag("SYSTEM", "Neg", false));
    EXPECT_FALSE(s.ReadFlag("SYSTEM", "UnderLine", false));
    EXPECT_TRUE(s.ReadFlag("SYSTEM", "UnderLine", true));
    EXPECT_FALSE(s.ReadFlag("SYSTEM", "AddZero", true));
}

// The limit is 2047 bytes as stored, here in code page 936. "Odd" is 1 + 1023 × 2 = 2047 bytes
// exactly. "Even" would cut into the 1024th 中, so that half character is dropped. Leading blanks
// are trimmed before the cut, and a blank left at the cut is trimmed after it.
TEST_F(SettingsFileTest, LongTextIsCutAt2047StoredBytesOnACharacterBoundary) {
    std::string zhong = "\xD6\xD0";  // 中
    std::string wide;
    for (int i = 0; i < 1500; ++i) {
        wide += zhong;
    }
    std::string expected1023;
    for (int i = 0; i < 1023; ++i) {
        expected1023 += "中";
    }
    Put("[S]\r\nAscii=  " + std::string(3000, 'a') + "\r\nOdd=a" + wide + "\r\nEven=" + wide +
        "\r\nBlankAtCut=" + std::string(2046, 'b') + "  c\r\n");
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadText("S", "Ascii", ""), std::string(2047, 'a'));
    EXPECT_EQ(s.ReadText("S", "Odd", ""), "a" + expected1023);  // 2047 bytes exactly
    EXPECT_EQ(s.ReadText("S", "Even", ""), expected1023);       // half a character dropped
    EXPECT_EQ(s.ReadText("S", "BlankAtCut", ""), std::string(2046, 'b'));  // still trimmed
}

// The first matching key in the first matching section wins (TOP1=1), but a repeated section is
// still searched for keys the first one lacks (Left1=4).
TEST_F(SettingsFileTest, FirstOfDuplicateSectionsAndKeysWins) {
    Put("[SYSTEM]\r\nTOP1=1\r\ntop1=2\r\n[Group]\r\nName1=a\r\n[system]\r\nTOP1=3\r\nLeft1=4\r\n");
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, 0), 1);
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kLeft1, 0),
              4);  // found in the repeated section

    // Each write updates the line a read would find. Left1 changes inside the repeated section,
    // and TOP2, which exists nowhere, goes at the end of the first [SYSTEM].
    s.WriteNumber(keys::system::kSection, keys::system::kTop1, 10);
    s.WriteNumber(keys::system::kSection, keys::system::kLeft1, 40);
    s.WriteNumber(keys::system::kSection, keys::system::kTop2, 20);
    EXPECT_EQ(
        Bytes(),
        "[SYSTEM]\r\nTOP1=10\r\ntop1=2\r\nTOP2=20\r\n[Group]\r\nName1=a\r\n[system]\r\nTOP1=3\r\n"
        "Left1=40\r\n");
}

// A key before any header belongs to no section and ';' starts a comment. Blanks around headers,
// inside brackets and before keys are ignored, and the new TOP1 goes after the comment line, at
// the end of [SYSTEM].
TEST_F(SettingsFileTest, CommentsAndKeysOutsideSectionsAreNotKeys) {
    Put("TOP1=9\r\n[SYSTEM]\r\n;TOP1=8\r\n  [ Group ]  \r\n  Name1 =x\r\n");
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, -1), -1);
    EXPECT_EQ(s.ReadText(keys::group::kSection, keys::group::StageKey(keys::group::kName, 1), ""),
              "x");
    s.WriteNumber(keys::system::kSection, keys::system::kTop1, 1);
    EXPECT_EQ(Bytes(),
              "TOP1=9\r\n[SYSTEM]\r\n;TOP1=8\r\nTOP1=1\r\n  [ Group ]  \r\n  Name1 =x\r\n");
}

TEST_F(SettingsFileTest, BadContentReadsDefaultsWhereNoValueCanBeFound) {
    const char withNul[] = "[SYSTEM]\r\nA=1\0\0\r\n\0\0garbage\xFF\xFE\x81\r\nTOP1=5\r\n";
    std::string nul(withNul, sizeof withNul - 1);
    // "[Broken" and "[Group" lack the closing bracket, so neither opens a section and what follows
    // them is not found there.
    Put(nul + "Bad=\x81\x20X\xFF\r\n[Broken\r\nLeft1=7\r\n[Group\r\n");
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, 0), 5);
    EXPECT_EQ(s.ReadNumber("SYSTEM", "A", -1), 1);  // NUL bytes trimmed as control characters
    // A lead byte before a blank is no character; a lone FF is U+F8F5 in the Windows table.
    EXPECT_EQ(s.ReadText("SYSTEM", "Bad", ""), "\xEF\xBF\xBD X\xEF\xA3\xB5");
    EXPECT_EQ(s.ReadNumber("Broken", "Left1", -1), -1);
    EXPECT_EQ(s.ReadText(keys::group::kSection, keys::group::StageKey(keys::group::kName, 1), "d"),
              "d");
    s.WriteNumber(keys::system::kSection, keys::system::kTop1, 6);
    // A write into such a file still lands where the next read finds it.
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, 0), 6);

    // Lines of megabytes, and half a million lines that each only open a bracket.
    Put("[SYSTEM]\r\nBig=" + std::string(5 << 20, 'x') + "\r\n" + std::string(3 << 20, '[') +
        "\r\nTOP1=5\r\n");
    EXPECT_EQ(s.ReadText("SYSTEM", "Big", "").size(), 2047u);
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, 0), 5);
    std::string brackets;
    for (int i = 0; i < 500000; ++i) {
        brackets += "[\n";
    }
    // 500000 lines that each only open a bracket, then "[SYSTEM" without its closing bracket, so
    // no [SYSTEM] section exists and TOP1 gives the default.
    Put(brackets + "=\n[SYSTEM\n");
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, -1), -1);
    s.WriteNumber(keys::system::kSection, keys::system::kTop1, 1);
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kTop1, -1), 1);
}

TEST_F(SettingsFileTest, UnwritableFileRaisesErrorWithFullName) {
    // The parent directory does not exist, and the error names the full path.
    std::string inMissingDir = (dir_ / "gone" / "kvora.ini").string();
    SettingsFile missingDir(inMissingDir);
    try {
        missingDir.WriteNumber(keys::system::kSection, keys::system::kTop1, 1);
        FAIL() << "no error";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + inMissingDir);
    }

    // A directory at the file's path reads as a missing file but cannot be written.
    fs::create_directory(path_);  // a directory where the file should be
    SettingsFile isDir(path_);
    EXPECT_EQ(isDir.ReadNumber(keys::system::kSection, keys::system::kTop1, 3), 3);
    EXPECT_THROW(isDir.WriteNumber(keys::system::kSection, keys::system::kTop1, 1),
                 SettingsWriteError);
}

TEST_F(SettingsFileTest, ReadOnlyFileStaysUnwritten) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not stop root";
    }
    Put("[SYSTEM]\r\nTOP1=1\r\n");
    // Read permission only, for the owner.
    fs::permissions(path_, fs::perms::owner_read);
    SettingsFile s(path_);
    EXPECT_THROW(s.WriteNumber(keys::system::kSection, keys::system::kTop1, 2), SettingsWriteError);
    // The refused write leaves the bytes exactly as they were.
    EXPECT_EQ(Bytes(), "[SYSTEM]\r\nTOP1=1\r\n");
}

TEST_F(SettingsFileTest, OldFileIntactWhenTheNewOneCannotBeWritten) {
    const std::string old = kWindowsFile;
    Put(old);
    SettingsFile s(path_);

    // A file-size limit makes the temporary file's write fail, even for root.
    struct sigaction ignore {
    }, previous{};
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it makes
    // the write fail with an error instead.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The new content is about 500 bytes longer than the old, so a limit of old size + 100 lets
    // the temporary file start but not finish.
    small.rlim_cur = old.size() + 100;
    setrlimit(RLIMIT_FSIZE, &small);
    bool threw = false;
    try {
        s.WriteText(keys::system::kSection, keys::system::kTopTitle, std::string(500, 'x'));
    } catch (const SettingsWriteError& e) {
        threw = true;
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_);
    }
    // The limit and the handler are restored before the checks, so the rest of the test runs
    // without them.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_TRUE(threw);
    EXPECT_EQ(Bytes(), old);
    EXPECT_THAT(StrayEntries(), IsEmpty());  // the partial temporary file is gone
    // After the failure the object reads what is on disk, not the value it failed to store.
    EXPECT_EQ(s.ReadText(keys::system::kSection, keys::system::kTopTitle, ""), "辩论赛");
}

TEST_F(SettingsFileTest, ReplacementKeepsModeAndSymbolicLink) {
    fs::create_directory(dir_ / "real");
    std::string real = (dir_ / "real" / "kvora.ini").string();
    {
        std::ofstream out(real, std::ios::binary);
        out << "[SYSTEM]\nTOP1=1\n";
    }
    chmod(real.c_str(), 0640);
    // The settings path is a symbolic link to the real file, whose mode is 0640.
    fs::create_symlink(real, path_);

    SettingsFile s(path_);
    s.WriteNumber(keys::system::kSection, keys::system::kTop1, 2);
    // The replacement goes to the link's target, and the link itself stays a link.
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(Bytes(), "[SYSTEM]\nTOP1=2\n");
    struct stat st {};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits, which must match the mode from
    // before the write.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SettingsFileTest, ValueChangesKeepLaterKeysInPlace) {
    Put(kWindowsFile);
    SettingsFile s(path_);
    // Each value grows or shrinks the file; every later key must still be found whole.
    s.WriteText("SYSTEM", "TopTitle", "");
    s.WriteText(keys::system::kSection, keys::system::kNameTrue, "一个很长很长的名字");
    s.WriteNumber(keys::timelabel::kSection, keys::timelabel::kTop, 5);
    s.WriteText("SYSTEM", "name_false", "  b  ");
    EXPECT_EQ(s.ReadText(keys::system::kSection, keys::system::kTopTitle, "d"), "");
    EXPECT_EQ(s.ReadText(keys::system::kSection, keys::system::kNameTrue, ""),
              "一个很长很长的名字");
    EXPECT_EQ(s.ReadText(keys::system::kSection, keys::system::kNameFalse, ""), "b");
    EXPECT_EQ(s.ReadNumber(keys::system::kSection, keys::system::kBkColor, 0), 255);
    EXPECT_EQ(s.ReadNumber(keys::timelabel::kSection, keys::timelabel::kTop, 0), 5);
    EXPECT_EQ(s.ReadText(keys::group::kSection, keys::group::StageKey(keys::group::kName, 1), ""),
              "第1阶段");
    s.WriteText(keys::group::kSection, keys::group::StageKey(keys::group::kTime, 2), "04:00");
    EXPECT_EQ(s.ReadText("Group", "time2", ""), "04:00");
    // A new object reading the file from disk must agree with the one that did the writes.
    SettingsFile fresh(path_);
    for (const char* key : {keys::system::kTopTitle, keys::system::kNameTrue,
                            keys::system::kNameFalse, keys::system::kBkColor}) {
        EXPECT_EQ(fresh.ReadText(keys::system::kSection, key, "?"),
                  s.ReadText(keys::system::kSection, key, "!"))
            << key;
    }
}

TEST_F(SettingsFileTest, WriteGroupReplacesTheFileOnceOnCommit) {
    Put(kWindowsFile);
    SettingsFile s(path_);
    {
        SettingsFile::WriteGroup group(s);
        s.WriteNumber(keys::timelabel::kSection, keys::timelabel::kTop, 1);
        s.WriteNumber(keys::system::kSection, keys::system::kTop1, 2);
        // Inside the group, reads see the pending value while the file is unchanged.
        EXPECT_EQ(s.ReadNumber(keys::timelabel::kSection, keys::timelabel::kTop, 0), 1);
        EXPECT_EQ(Bytes(), kWindowsFile);  // nothing on disk yet
        group.Commit();
    }
    std::string expected = Replaced(kWindowsFile, "top=300", "top=1");
    expected = Replaced(expected, "BKColor=$FF\r\n", "BKColor=$FF\r\nTOP1=2\r\n");
    EXPECT_EQ(Bytes(), expected);

    {
        // A group destroyed without Commit drops its writes, both on disk and in later reads.
        SettingsFile::WriteGroup dropped(s);
        s.WriteNumber(keys::timelabel::kSection, keys::timelabel::kTop, 99);
    }
    EXPECT_EQ(Bytes(), expected);
    EXPECT_EQ(s.ReadNumber(keys::timelabel::kSection, keys::timelabel::kTop, 0), 1);

    // The path is turned into a directory after the group starts, so Commit cannot replace it and
    // throws.
    SettingsFile::WriteGroup failing(s);
    fs::remove(path_);
    fs::create_directory(path_);
    s.WriteNumber(keys::system::kSection, keys::system::kTop1, 3);
    EXPECT_THROW(failing.Commit(), SettingsWriteError);
}

// Several processes write their own keys at once, each a read, a change and a replacement
// of the whole file; without a lock between them a replacement drops the others' keys.
TEST_F(SettingsFileTest, ProcessesWritingAtOnceLoseNoKey) {
    Put(kWindowsFile);
    constexpr int kProcesses = 3;
    constexpr int kWrites = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // Each child writes 30 single keys and, for i = 3, 7, …, 39, ten groups of two keys. It
        // leaves through _exit, so the state copied from the test process is not torn down twice;
        // any exception gives status 1.
        if (pid == 0) {
            int failures = 0;
            try {
                SettingsFile s(path_);
                const std::string section = "P" + std::to_string(p);
                for (int i = 0; i < kWrites; ++i) {
                    if (i % 4 == 3) {
                        // Groups commit into the file as it is then, not as it was at their start.
                        SettingsFile::WriteGroup group(s);
                        s.WriteNumber(section, "G" + std::to_string(i), i);
                        s.WriteNumber("SYSTEM", "Last" + std::to_string(p), i);
                        group.Commit();
                    } else {
                        s.WriteNumber(section, "K" + std::to_string(i), i);
                    }
                }
            } catch (...) {
                failures = 1;
            }
            _exit(failures);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SettingsFile s(path_);
    int lost = 0;
    for (int p = 0; p < kProcesses; ++p) {
        const std::string section = "P" + std::to_string(p);
        for (int i = 0; i < kWrites; ++i) {
            // The key names follow the child's pattern: G for keys written in a group, K
            // otherwise.
            const std::string key = (i % 4 == 3 ? "G" : "K") + std::to_string(i);
            lost += s.ReadNumber(section, key, -1) == i ? 0 : 1;
        }
        // The last group runs at i = 39, so Last<p> must end as kWrites - 1.
        EXPECT_EQ(s.ReadNumber("SYSTEM", "Last" + std::to_string(p), -1), kWrites - 1);
    }
    EXPECT_EQ(lost, 0);
    // A key from the original file survives every replacement.
    EXPECT_EQ(s.ReadText("SYSTEM", "toptitle", ""), "辩论赛");
    EXPECT_THAT(StrayEntries(), IsEmpty());
}

TEST_F(SettingsFileTest, WriteGroupKeepsWhatAnotherWriterStoredMeanwhile) {
    Put(kWindowsFile);
    SettingsFile dragging(path_);
    SettingsFile dialog(path_);
    // The group starts before the dialog's writes, but Commit applies only its own change to the
    // file as it is then, so all three values remain.
    SettingsFile::WriteGroup group(dragging);
    dragging.WriteNumber("SYSTEM", "TOP1", 7);
    dialog.WriteText("SYSTEM", "Name_True", "甲方");
    dialog.WriteNumber("TIMELABEL", "Top", 8);
    group.Commit();
    SettingsFile fresh(path_);
    EXPECT_EQ(fresh.ReadNumber("SYSTEM", "TOP1", 0), 7);
    EXPECT_EQ(fresh.ReadText("SYSTEM", "Name_True", ""), "甲方");
    EXPECT_EQ(fresh.ReadNumber("TIMELABEL", "Top", 0), 8);
}

// A write killed between creating its temporary file and the rename leaves the file behind,
// up to the size of the whole settings file; the next write removes them, and only them.
TEST_F(SettingsFileTest, NextWriteRemovesTemporaryFilesOfKilledWrites) {
    Put(kWindowsFile);
    auto create = [&](const std::string& name, size_t size) {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << std::string(size, 'x');
    };
    for (int i = 0; i < 18; ++i) {
        // Only names of the form .kvora.ini.tmp<digits>_<digits> with nothing after them are
        // removed. The six names below each break that form in one place and must survive.
        create(".kvora.ini.tmp" + std::to_string(4000 + i) + "_" + std::to_string(i * 7919), 10);
    }
    // 3 << 20 bytes is 3 MiB.
    create(".kvora.ini.tmp31337_42", 3 << 20);  // a partial multi-megabyte save
    // Not ours, or not this file's.
    create("kvora.ini.tmp1_2", 1);
    create(".kvora.ini.tmp", 1);
    create(".kvora.ini.tmpx_1", 1);
    create(".kvora.ini.tmp1_2.bak", 1);
    create(".other.ini.tmp1_2", 1);
    create("notes.txt", 1);

    SettingsFile s(path_);
    s.WriteNumber("SYSTEM", "TOP1", 1);
    // The expected names are in sorted order because StrayEntries sorts them.
    EXPECT_THAT(StrayEntries(),
                ElementsAre(".kvora.ini.tmp", ".kvora.ini.tmp1_2.bak", ".kvora.ini.tmpx_1",
                            ".other.ini.tmp1_2", "kvora.ini.tmp1_2", "notes.txt"));
    EXPECT_EQ(s.ReadNumber("SYSTEM", "TOP1", 0), 1);
}

// Kills at random moments of a stream of writes: the file is always whole, and once a
// write has finished no temporary file is left.
TEST_F(SettingsFileTest, KilledWritersLeaveAWholeFileAndNoTemporaryAfterTheNextWrite) {
    // The padding makes each replacement write over 200000 bytes, which widens the time in which a
    // kill lands during a write.
    Put(kWindowsFile + "[Big]\r\nPadding=" + std::string(200000, 'p') + "\r\n");
    for (int round = 0; round < 12; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SettingsFile s(path_);
            for (int i = 0;; ++i) {
                s.WriteNumber("SYSTEM", "TOP1", i);
            }
        }
        // The wait grows from 2 ms by 1.5 ms each round, so the kills fall at different points of
        // a write.
        usleep(static_cast<useconds_t>(2000 + round * 1500));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        SettingsFile check(path_);
        EXPECT_EQ(check.ReadText("SYSTEM", "toptitle", ""), "辩论赛");
        // Padding still reads as its full 2047-byte cut, so the tail of the file survived the
        // kill.
        EXPECT_EQ(check.ReadText("Big", "Padding", "").size(), 2047u);
    }
    SettingsFile s(path_);
    // This write clears any temporary files the killed writers left.
    s.WriteNumber("SYSTEM", "Left1", 3);
    EXPECT_THAT(StrayEntries(), IsEmpty());
    EXPECT_EQ(s.ReadNumber("SYSTEM", "Left1", 0), 3);
}

// Another program holding the lock gets a bounded wait: the write then fails as any other
// write that cannot be made, says why, and leaves the file as it was.
TEST_F(SettingsFileTest, WriteGivesUpOnALockHeldByAnotherProgram) {
    Put(kWindowsFile);
    SettingsFile s(path_);
    {
        // While the other holder keeps the lock, the error names both the settings file and the
        // lock file.
        LockHolder other((dir_ / ".kvora.ini.lock").string());
        ASSERT_TRUE(other.Holding());
        try {
            s.WriteNumber("SYSTEM", "TOP1", 7);
            FAIL() << "no error";
        } catch (const SettingsWriteError& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith("Unable to write to " + path_));
            EXPECT_THAT(e.what(), ::testing::HasSubstr(".kvora.ini.lock"));
        }
        SettingsFile::WriteGroup group(s);
        s.WriteNumber("SYSTEM", "TOP1", 8);
        // A group commit gives up the same way and leaves no temporary file.
        EXPECT_THROW(group.Commit(), SettingsWriteError);
        EXPECT_EQ(Bytes(), kWindowsFile);
        EXPECT_THAT(StrayEntries(), IsEmpty());
    }
    s.WriteNumber("SYSTEM", "TOP1", 9);  // released: writes go through again
    EXPECT_EQ(SettingsFile(path_).ReadNumber("SYSTEM", "TOP1", 0), 9);
}

// A writable file in a directory where no temporary file can be made beside it, or where the
// file cannot be renamed over (sticky, the file another user's), is rewritten in place. Root
// passes every permission check, so the writer runs as an unprivileged user there.
TEST_F(SettingsFileTest, FileThatCannotBeReplacedIsRewrittenInPlace) {
    struct Case {
        const char* name;
        // With root the directory gets this mode and the writer runs as another user; without root
        // the writer is the file's owner.
        mode_t dirModeForRoot;  // the writer is then another user
        mode_t dirModeForUser;  // 0: the case needs root
    };
    for (const Case& c :
         {Case{"unwritable directory", 0755, 0555}, Case{"sticky directory", 01777, 0}}) {
        SCOPED_TRACE(c.name);
        const bool root = geteuid() == 0;
        if (!root && c.dirModeForUser == 0) {
            continue;  // only root can give the file to another user
        }
        const std::string old = kWindowsFile + "[Tail]\r\nKeep=1\r\n";
        Put(old);
        // The lock file is made beforehand and made writable for all, so the other user can open
        // it in a directory where it could not be created.
        const std::string lockPath = (dir_ / ".kvora.ini.lock").string();
        { std::ofstream lock(lockPath); }
        chmod(lockPath.c_str(), 0666);
        chmod(path_.c_str(), 0666);
        // 0555 forbids creating entries in the directory; 01777 lets anyone create entries, but
        // the sticky bit stops a rename over a file owned by someone else.
        chmod(dir_.c_str(), root ? c.dirModeForRoot : c.dirModeForUser);
        struct stat before {};
        ASSERT_EQ(stat(path_.c_str(), &before), 0);

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The group is dropped before the user, since after setuid the process could no longer
            // change its group; exit status 2 marks a failed switch.
            if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
            try {
                SettingsFile s(path_);
                s.WriteText("SYSTEM", "toptitle", "新的标题，比原来的长得多");
                s.WriteText("SYSTEM", "toptitle", "短");  // shorter: the rest is cut off
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The directory is made writable again before the checks, so the file can be read and the
        // temporary directory removed.
        chmod(dir_.c_str(), 0700);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        struct stat after {};
        ASSERT_EQ(stat(path_.c_str(), &after), 0);
        // The same inode and mode show the file was rewritten in place rather than replaced by a
        // rename.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // Only the title's bytes change, to the stored form of the last value written, and the
        // longer value written before it leaves no tail behind.
        EXPECT_EQ(Bytes(), Replaced(old, "\xB1\xE7\xC2\xDB\xC8\xFC", "\xB6\xCC"));
        EXPECT_THAT(StrayEntries(), IsEmpty());
        fs::remove(lockPath);
    }
}

}  // namespace
