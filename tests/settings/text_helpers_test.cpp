/*
 * Checks PadText, RightText, ResolveFileName, TrimText and TrimmedView against expected strings.
 * Each parameterised fixture takes one case struct and compares a single call's result with its
 * expected field. The case tables carry the edge cases: trimming before counting, widths and
 * counts past the text, multi-byte characters, and Windows-style paths. One ResolveFileName test
 * changes the process's working directory and must restore it before it deletes its temporary
 * directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TextHelpers.h"

namespace {

// One padding row: text is trimmed, then one copy of fill is added per missing code point, so "5"
// with fill "ab" and width 3 lacks two and becomes "abab5".
struct PadCase {
    const char* text;
    const char* fill;
    // A width of zero or below, or one the trimmed text already reaches, leaves the trimmed text
    // unchanged.
    int width;
    bool padRight;
    const char* expected;
};

class PadTextTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadTextTest, PadsTrimmedText) {
    const PadCase& c = GetParam();
    EXPECT_EQ(PadText(c.text, c.fill, c.width, c.padRight), c.expected);
}

// "中" is several bytes but one code point, so it gets two fills; "  " trims to nothing and gets
// two.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadTextTest,
    ::testing::Values(PadCase{"5", "0", 2, false, "05"},        //
                      PadCase{"12", "0", 2, false, "12"},       //
                      PadCase{" 7 ", "0", 3, false, "007"},     // trimmed before counting
                      PadCase{"5", "0", 0, false, "5"},         // width 0: no padding
                      PadCase{"5", "ab", 3, false, "abab5"},    // fill repeated whole
                      PadCase{"5", " ", 2, true, "5 "},         //
                      PadCase{"\t5\r\n", "0", 2, false, "05"},  // control characters trimmed
                      PadCase{"123", "0", 2, false, "123"},     // longer than width
                      PadCase{"5", "0", -3, false, "5"},        //
                      PadCase{"中", "0", 3, false, "00中"},     // code points, not bytes
                      PadCase{"  ", "0", 2, false, "00"}));

// The count is in code points: a count past the length yields the whole text, and zero yields an
// empty string.
struct RightCase {
    const char* text;
    int count;
    const char* expected;
};

class RightTextTest : public ::testing::TestWithParam<RightCase> {};

TEST_P(RightTextTest, TakesLastCodePoints) {
    const RightCase& c = GetParam();
    EXPECT_EQ(RightText(c.text, c.count), c.expected);
}

// "ab正" with count 1 must give the whole last character, not its final byte.
INSTANTIATE_TEST_SUITE_P(Cases, RightTextTest,
                         ::testing::Values(RightCase{"abc", 5, "abc"}, RightCase{"abc", 1, "c"},
                                           RightCase{"abc", 0, ""}, RightCase{"", 1, ""},
                                           RightCase{"正方队", 2, "方队"},
                                           RightCase{"ab正", 1, "正"}));

// A relative name is joined to the directory with one slash; a POSIX absolute name is kept;
// backslashes become slashes; drive, UNC and root-relative Windows paths keep only their last
// component.
struct ResolveCase {
    const char* name;
    const char* directory;
    const char* expected;
};

class ResolveFileNameTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveFileNameTest, JoinsBareNamesOnly) {
    const ResolveCase& c = GetParam();
    EXPECT_EQ(ResolveFileName(c.name, c.directory), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveFileNameTest,
    ::testing::Values(ResolveCase{"a.wav", "/show", "/show/a.wav"},
                      ResolveCase{"a.wav", "/", "/a.wav"},
                      ResolveCase{"a.wav", "/show/", "/show/a.wav"},
                      ResolveCase{"/snd/a.wav", "/show", "/snd/a.wav"},
                      ResolveCase{"sounds/bell.wav", "/show", "/show/sounds/bell.wav"},
                      ResolveCase{"sounds\\bell.wav", "/show", "/show/sounds/bell.wav"},
                      ResolveCase{"..\\shared\\bell.wav", "/show", "/show/../shared/bell.wav"},
                      ResolveCase{"E:\\snd\\a.wav", "/show", "/show/a.wav"},
                      ResolveCase{"D:\\辩论\\开始.wav", "/show", "/show/开始.wav"},
                      ResolveCase{"\\\\server\\share\\x.wav", "/show", "/show/x.wav"},
                      ResolveCase{"\\x.wav", "/show", "/show/x.wav"},
                      ResolveCase{"D:\\", "/show", "/show/"},  // no file name: names no file
                      ResolveCase{"", "/show", "/show/"},      // names no file
                      ResolveCase{"铃.wav", "/演示", "/演示/铃.wav"}));

// A file that really carries a Windows-looking name here is used under that name.
TEST(ResolveFileName, ExistingWindowsLookingNameIsKept) {
    // The process id in the name keeps concurrent runs from sharing the directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zandrel-resolve-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // On POSIX the colon and backslash are ordinary characters, so this creates one file literally
    // named "C:\odd.wav".
    std::ofstream(dir / "C:\\odd.wav") << "x";
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The lookup of the Windows-looking name is relative, so the file is found only from inside
    // dir.
    std::filesystem::current_path(dir);
    EXPECT_EQ(ResolveFileName("C:\\odd.wav", "/elsewhere"), "C:\\odd.wav");
    EXPECT_EQ(ResolveFileName("C:\\gone.wav", "/elsewhere"), "/elsewhere/gone.wav");
    // Restored before removal so later tests do not run in a deleted directory.
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

TEST(TrimText, RemovesBlanksAndControlsAtBothEndsOnly) {
    // Only the ends are trimmed: the inner space survives, and 0x01 counts as a control.
    EXPECT_EQ(TrimText(" \t正 方\r\n\x01"), "正 方");
    EXPECT_EQ(TrimText("\x7f"), "");
    EXPECT_EQ(TrimText(""), "");
}

// The view form stays within the text it was given; bytes of a multi-byte character (all 0x80
// and above) are never taken for blanks.
TEST(TrimText, ViewFormPointsIntoTheText) {
    const std::string text = "\t 正 方\r\n";
    const std::string_view trimmed = TrimmedView(text);
    EXPECT_EQ(trimmed, "正 方");
    // Equal pointers prove the view is into text, past its two leading bytes, not a copy.
    EXPECT_EQ(trimmed.data(), text.data() + 2);
    // The explicit length of 3 keeps the embedded NULs, which are then trimmed as controls.
    EXPECT_EQ(TrimmedView(std::string_view("\0x\0", 3)), "x");
    EXPECT_EQ(TrimmedView("\xA0\xA0"), "\xA0\xA0");
    EXPECT_EQ(TrimmedView(" \xE3\x80\x80 "), "\xE3\x80\x80");  // an ideographic space stays
    EXPECT_EQ(TrimmedView(" \x01\x7f"), "");
}

}  // namespace
