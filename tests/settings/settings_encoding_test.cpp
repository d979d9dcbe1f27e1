/*
 * Checks that SettingsFile detects a file's text encoding and keeps it across writes: UTF-16 with
 * either byte-order mark, UTF-8 with or without the mark, and code page 936 without a mark. Each
 * test writes raw bytes with Put, opens a SettingsFile on the path, checks that reads return UTF-8
 * text, then compares the exact bytes on disk after writes. Utf16 builds the expected UTF-16 bytes
 * from UTF-8 literals, and codepage::Utf8ToGbk supplies code page 936 inputs. The parameterised
 * suites cover both byte orders and byte sequences that are valid in more than one encoding, where
 * the reading shows which rule applied.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Codepage.h"
#include "SettingsFile.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// UTF-16 of a UTF-8 text, with a byte-order mark.
std::string Utf16(const std::string& utf8, bool bigEndian) {
    std::u16string units;
    // Decodes one code point per pass from its lead byte: below 0x80 it takes one byte, below 0xE0
    // two, below 0xF0 three, otherwise four. Each continuation byte adds its low six bits. The
    // input is taken to be well-formed UTF-8, as the literals here are.
    for (size_t i = 0; i < utf8.size();) {
        // Widening through unsigned char keeps bytes of 0x80 and above positive, so the range
        // tests below compare them as 0x80..0xFF.
        auto b = [&](size_t k) {
            return static_cast<char32_t>(static_cast<unsigned char>(utf8[k]));
        };
        char32_t cp;
        if (b(i) < 0x80) {
            cp = b(i);
            i += 1;
        } else if (b(i) < 0xE0) {
            // Example: · is C2 B7, which gives (0x02 << 6) | 0x37 = 0xB7.
            cp = ((b(i) & 0x1F) << 6) | (b(i + 1) & 0x3F);
            i += 2;
        } else if (b(i) < 0xF0) {
            // Example: 中 is E4 B8 AD, which gives (0x4 << 12) | (0x38 << 6) | 0x2D = 0x4E2D.
            cp = ((b(i) & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
            i += 3;
        } else {
            cp = ((b(i) & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) |
                 (b(i + 3) & 0x3F);
            i += 4;
        }
        // Code points beyond the BMP become a surrogate pair. For 😀 (U+1F600), 0xF600 >> 10 = 0x3D
        // gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
        if (cp >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    std::string out;
    // U+FEFF goes first, so the file starts FE FF when big-endian and FF FE when little-endian;
    // every unit is then split into its high and low byte in that order.
    for (char16_t u : std::u16string(1, u'\uFEFF') + units) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

class SettingsEncodingTest : public ::testing::Test {
protected:
    // The test stops here when TempDir reports an empty path, before any file name is built from
    // it.
    void SetUp() override {
        ASSERT_FALSE(temp_.Path().empty());
        dir_ = temp_.Path();
        path_ = (dir_ / "kvora.ini").string();
    }
    // Binary and truncating, so the bytes land exactly as given; tests also use it to swap the
    // file under an open SettingsFile.
    void Put(const std::string& bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Bytes() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir temp_{"settings_enc"};
    fs::path dir_;
    std::string path_;
};

// The same settings as a modern editor saves them, in UTF-8.
const std::string kText =
    "[SYSTEM]\r\n"
    "toptitle=辩论赛\r\n"
    "Name_True=正方\r\n"
    "BKColor=255\r\n"
    "[Group]\r\n"
    "Name1=开篇立论 · 正方一辩\r\n"
    "Time1=03:00\r\n";

// kText after ReadAndWrite: Name_True is changed in place, TOP1 goes at the end of [SYSTEM] ahead
// of [Group], and [SOUND] is added at the end of the file, all with the file's CRLF.
const std::string kWritten =
    "[SYSTEM]\r\n"
    "toptitle=辩论赛\r\n"
    "Name_True=甲方😀\r\n"
    "BKColor=255\r\n"
    "TOP1=-7\r\n"
    "[Group]\r\n"
    "Name1=开篇立论 · 正方一辩\r\n"
    "Time1=03:00\r\n"
    "[SOUND]\r\n"
    "Sound_Start=/声音/开始.wav\r\n";

// Shared by the Unicode-file tests. Sections and keys match whatever their case
// ("system"/"TOPTITLE"), and the last read shows a value is seen right after it is written.
void ReadAndWrite(SettingsFile& s) {
    EXPECT_EQ(s.ReadText("system", "TOPTITLE", ""), "辩论赛");
    EXPECT_EQ(s.ReadText("SYSTEM", "Name_True", ""), "正方");
    EXPECT_EQ(s.ReadNumber("SYSTEM", "BKColor", 0), 255);
    EXPECT_EQ(s.ReadText("Group", "Name1", ""), "开篇立论 · 正方一辩");
    EXPECT_EQ(s.ReadText("Group", "Time1", ""), "03:00");
    // Characters the code page lacks are kept in a Unicode file.
    s.WriteText("SYSTEM", "Name_True", "甲方😀");
    s.WriteNumber("SYSTEM", "TOP1", -7);
    s.WriteText("SOUND", "Sound_Start", "/声音/开始.wav");
    EXPECT_EQ(s.ReadText("SYSTEM", "Name_True", ""), "甲方😀");
}

// The parameter is true for big-endian files.
class Utf16Test : public SettingsEncodingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Utf16Test, FileWithUtf16MarkIsReadAndWrittenAsUtf16) {
    const bool bigEndian = GetParam();
    Put(Utf16(kText, bigEndian));
    SettingsFile s(path_);
    ReadAndWrite(s);
    EXPECT_EQ(Bytes(), Utf16(kWritten, bigEndian));

    // A write group, and a long value cut at 2047 characters of the file.
    {
        // Both writes reach the file only at Commit: TOP1 changes in place and Left1 is added
        // after it.
        SettingsFile::WriteGroup group(s);
        s.WriteNumber("SYSTEM", "TOP1", 8);
        s.WriteNumber("SYSTEM", "Left1", 9);
        group.Commit();
    }
    std::string expected = kWritten;
    // "TOP1=-7" is 7 characters; it becomes two lines.
    expected.replace(expected.find("TOP1=-7"), 7, "TOP1=8\r\nLeft1=9");
    EXPECT_EQ(Bytes(), Utf16(expected, bigEndian));
    std::string many;
    // 2100 copies of 中 are 2100 UTF-16 units. The stored value stops at 2047 of them, and reading
    // back gives 2047 × 3 = 6141 UTF-8 bytes.
    for (int i = 0; i < 2100; ++i) {
        many += "中";
    }
    s.WriteText("SYSTEM", "Long", many);
    EXPECT_EQ(s.ReadText("SYSTEM", "Long", "").size(), 2047u * 3);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, Utf16Test, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "BigEndian" : "LittleEndian"; });

TEST_F(SettingsEncodingTest, FileWithUtf8MarkStaysUtf8WithItsMark) {
    Put("\xEF\xBB\xBF" + kText);
    SettingsFile s(path_);
    ReadAndWrite(s);
    EXPECT_EQ(Bytes(), "\xEF\xBB\xBF" + kWritten);
    // Bytes that are not UTF-8 read as U+FFFD and do not spoil the lines around them.
    Put("\xEF\xBB\xBF[SYSTEM]\nA=x\xB1\xE7y\nB=正\n");
    EXPECT_EQ(s.ReadText("SYSTEM", "A", ""), "x\xEF\xBF\xBD\xEF\xBF\xBDy");
    EXPECT_EQ(s.ReadText("SYSTEM", "B", ""), "正");
}

TEST_F(SettingsEncodingTest, Utf8FileWithoutMarkStaysUtf8) {
    Put(kText);
    SettingsFile s(path_);
    ReadAndWrite(s);
    EXPECT_EQ(Bytes(), kWritten);
    std::string many;
    for (int i = 0; i < 700; ++i) {
        many += "中";
    }
    s.WriteText("SYSTEM", "Long", many);
    // Without the mark the limit counts bytes. 682 × 3 = 2046 fits under 2047, a 683rd 中 would
    // need 2049, so the cut falls between characters.
    EXPECT_EQ(s.ReadText("SYSTEM", "Long", ""), many.substr(0, 682 * 3));  // 2046 bytes
}

TEST_F(SettingsEncodingTest, Utf8FileThatWouldPassForCodePage936GetsTheMark) {
    // 正方 marks this file as UTF-8 even though it has no mark; 主席 alone would not, as the
    // Utf8ShapedLikeGb2312 case below reads it as code page 936.
    Put("[Group]\nName1=正方\nName2=主席\n");
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadText("Group", "Name2", ""), "主席");
    s.WriteText("Group", "Name1", "ab");  // 主席 alone is shaped like GB2312
    // Once 正方 is gone the remaining text could pass for code page 936, so the writer adds the
    // UTF-8 mark, and the fresh reader on the next line still sees 主席.
    EXPECT_EQ(Bytes(), "\xEF\xBB\xBF[Group]\nName1=ab\nName2=主席\n");
    SettingsFile fresh(path_);
    EXPECT_EQ(fresh.ReadText("Group", "Name2", ""), "主席");
    s.WriteText("Group", "Name3", "反方");
    // A later write keeps the single mark at the start and does not add a second one.
    EXPECT_EQ(Bytes(), "\xEF\xBB\xBF[Group]\nName1=ab\nName2=主席\nName3=反方\n");
}

// Words that debate programmes hold, in code page 936. Many single characters are well-formed
// UTF-8 of two bytes by chance (时 is CA B1, U+02B1); none of these may be read as UTF-8.
const std::vector<std::string> kDebateWords = {"正方",     "反方",
                                               "立论",     "攻辩",
                                               "自由辩论", "总结陈词",
                                               "盘问",     "驳论",
                                               "质询",     "计时",
                                               "辩论赛",   "评委",
                                               "主席",     "阶段",
                                               "开始",     "暂停",
                                               "继续",     "结束",
                                               "一辩",     "二辩",
                                               "三辩",     "四辩",
                                               "陈词",     "开篇立论",
                                               "攻辩小结", "对辩",
                                               "结辩",     "黑体",
                                               "宋体",     "楷体_GB2312",
                                               "甲方",     "乙方",
                                               "第1阶段",  "四辩制 · 计时",
                                               "时",       "路",
                                               "卢",       "芦",
                                               "隆",       "陆",
                                               "鲁",       "录",
                                               "毛",       "梅",
                                               "茅",       "莫",
                                               "墨",       "秒",
                                               "分",       "队"};

// Each word is tried in three shapes: CRLF, LF with no final line end, and the word used as
// section, key and value at once. The file must read back as the word and stay code page 936 after
// a write.
TEST_F(SettingsEncodingTest, CodePage936IsNeverTakenForUtf8) {
    std::string all = "[SYSTEM]\r\n";
    int n = 0;
    for (const std::string& word : kDebateWords) {
        const std::string gbk = codepage::Utf8ToGbk(word);
        // If the conversion gave back the UTF-8 bytes the test would prove nothing, so it stops on
        // such a word.
        ASSERT_NE(gbk, word);
        const std::string key = "K" + std::to_string(n++);
        all += key + "=" + gbk + "\r\n";
        for (const std::string& file :
             {"[SYSTEM]\r\nName_True=" + gbk + "\r\n", "[SYSTEM]\nName_True=" + gbk,
              "[" + gbk + "]\n" + gbk + "=" + gbk + "\n"}) {
            Put(file);
            SettingsFile s(path_);
            // Only the two [SYSTEM] shapes have 'S' at index 1; the third has the first converted
            // byte there, which is never ASCII.
            const bool inSystem = file[1] == 'S';
            EXPECT_EQ(inSystem ? s.ReadText("SYSTEM", "Name_True", "") : s.ReadText(word, word, ""),
                      word)
                << word;
            s.WriteText("SYSTEM", "Name_False", "反方");
            // The expected bytes are 反方 in code page 936, so the write kept the file's encoding.
            EXPECT_NE(Bytes().find("Name_False=\xB7\xB4\xB7\xBD"), std::string::npos) << word;
        }
    }
    // All the words together in one file must still read as code page 936.
    Put(all);
    SettingsFile s(path_);
    for (size_t i = 0; i < kDebateWords.size(); ++i) {
        EXPECT_EQ(s.ReadText("SYSTEM", "K" + std::to_string(i), ""), kDebateWords[i]);
    }
}

struct DetectionCase {
    const char* name;
    std::string value;  // the bytes after "Name1=" in a file without a mark
    std::string reads;
};

void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }

class EncodingDetectionTest : public SettingsEncodingTest,
                              public ::testing::WithParamInterface<DetectionCase> {};

// The value sits between ASCII lines, so only its own bytes decide how the file is read.
TEST_P(EncodingDetectionTest, ReadsAsTheRuleSays) {
    const DetectionCase& c = GetParam();
    Put("[Group]\r\nName1=" + c.value + "\r\nTime1=03:00\r\n");
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadText("Group", "Name1", ""), c.reads);
}

// The Overlong (C1 lead) and Surrogate (ED A0) sequences are not valid UTF-8, so those files fall
// back to code page 936, where a last unpaired lead byte reads as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodingDetectionTest,
    ::testing::Values(
        DetectionCase{"Utf8Chinese", "辩论赛", "辩论赛"},
        DetectionCase{"Utf8EvenRun", "正方", "正方"},
        DetectionCase{"Utf8WithMiddleDot", "立论 · 正方", "立论 · 正方"},
        // GB2312-shaped UTF-8 is read as Windows reads it.
        DetectionCase{"Utf8ShapedLikeGb2312", "主席", "涓诲腑"},
        // Well-formed UTF-8 of two bytes only: a rare character of code page 936 (C8 80).
        DetectionCase{"TwoByteSequencesOnly", "\xC8\x80", "葊"},
        DetectionCase{"Cp936OneCharacter", "\xCA\xB1", "时"},
        DetectionCase{"Cp936UserDefined", "\xAA\xA1\xD5\xFD", "\uE000正"},
        DetectionCase{"Overlong", "\xC1\xAA\xCD\xA8", "联通"},
        DetectionCase{"Surrogate", "\xED\xA0\x80\xE4\xB8\xAD", "頎€涓\xEF\xBF\xBD"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsEncodingTest, SampleProgrammeIsCodePage936) {
    // The sample comes from the source tree, so the test depends on ZANDREL_SOURCE_DIR pointing at
    // it.
    std::ifstream in(std::string(ZANDREL_SOURCE_DIR) + "/resources/examples/kvora.ini",
                     std::ios::binary);
    ASSERT_TRUE(in);
    const std::string sample{std::istreambuf_iterator<char>(in), {}};
    Put(sample);
    SettingsFile s(path_);
    EXPECT_EQ(s.ReadText("SYSTEM", "toptitle", ""), "辩论赛");
    EXPECT_EQ(s.ReadText("SYSTEM", "Name_True", ""), "正方");
    EXPECT_EQ(s.ReadText("TIMELABEL", "FontName", ""), "黑体");
    s.WriteText("SYSTEM", "Name_False", "乙方");
    std::string expected = sample;
    // 15 is "Name_False=" (11 bytes) plus the 4 bytes of the value; nothing else in the sample may
    // change.
    expected.replace(expected.find("Name_False=\xB7\xB4\xB7\xBD"), 15,
                     "Name_False=\xD2\xD2\xB7\xBD");
    EXPECT_EQ(Bytes(), expected);
}

}  // namespace
