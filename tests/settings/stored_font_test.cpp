/*
 * Tests for storing a label's font and effect in a settings file and its texture picture in a
 * separate JPEG file. WriteStoredFont and ReadStoredFont are driven against a fresh temporary
 * directory that holds the ini file, a "bin" directory standing for the program's directory, and a
 * per-user data place reached through XDG_DATA_HOME. The effect-field table, the key list, the
 * font-style text form and the choice of picture places are checked on their own. Each fixture
 * test sets XDG_DATA_HOME in SetUp and puts it back in TearDown, so no picture reaches the real
 * home directory.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "FontStyle.h"
#include "Keys.h"
#include "SettingsFile.h"
#include "StoredFont.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

using Picture = std::shared_ptr<const std::vector<unsigned char>>;

// Copies the bytes into a new shared, read-only vector, so each call yields a distinct pointer;
// tests at 323 and 338 compare pointer identity, not just content.
Picture MakePicture(const std::string& bytes) {
    return std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
}

// A look in which every value differs from the defaults.
LabelLook FullLook() {
    // Because every value differs from its default, a read or write that swaps or drops a member
    // shows up in the round-trip tests.
    LabelLook look;
    look.FontName = "楷体_GB2312";
    look.FontSize = 72;
    look.FontColor = 0x123456;
    look.FontStyle = fsBold | fsStrikeOut;
    LabelEffect& e = look.Effect;
    e.Alpha = 90;
    e.Blur = 7;
    e.Noise = 200;
    e.Spray = 3;
    e.Angle = -360;
    e.Outline = true;
    e.HorzMirror = true;
    e.VertMirror = true;
    e.Shadow = true;
    e.ShadowAlpha = 55;
    e.ShadowBlur = 100;
    // As a signed 32-bit integer this is -2147483648 + 8 = -2147483640, the value expected in the
    // written file.
    e.ShadowColor = static_cast<StoredColor>(0x80000008);  // a system colour, stored negative
    e.ShadowOffsetX = -20;
    e.ShadowOffsetY = -3;
    e.Gradual = true;
    e.GradualStartColor = 64;
    e.GradualEndColor = 0x800080;
    e.GradualStyle = 5;
    e.Texture = true;
    e.TextureMode = 3;
    look.TextureJpeg = MakePicture(std::string("\xFF\xD8 picture bytes \xFF\xD9", 19));
    return look;
}

// Gives each test its own ini file, program directory and per-user picture place inside one
// temporary directory.
class StoredFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test before any path is built from an empty temporary directory.
        ASSERT_FALSE(temp_.Path().empty());
        dir_ = temp_.Path();
        // The trailing slash is kept because tests form picture paths by plain concatenation, as
        // in exeDir_ + "Title1.jpg".
        exeDir_ = (dir_ / "bin").string() + "/";
        fs::create_directory(dir_ / "bin");
        settings_ = std::make_unique<SettingsFile>((dir_ / "kvora.ini").string());
        // Pictures that leave the program's directory go here, never into the real home.
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome_ = old;
        // Must match what UserTextureDir derives from the XDG_DATA_HOME set on the next line: the
        // data home followed by "/zandrel/textures/".
        userDir_ = (dir_ / "data").string() + "/zandrel/textures/";
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    }
    // Restores or removes XDG_DATA_HOME so the override does not leak into later tests in the
    // process.
    void TearDown() override {
        if (oldDataHome_) {
            setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

    void PutIni(const std::string& text) { Put((dir_ / "kvora.ini").string(), text); }
    std::string Ini() const { return Get((dir_ / "kvora.ini").string()); }
    static void Put(const std::string& path, const std::string& bytes) {
        // Truncating replaces any earlier content, so each PutIni starts the settings file over.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file byte for byte, keeping "\r\n" line ends; a missing file gives an
        // empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir temp_{"stored_font"};
    fs::path dir_;
    std::string exeDir_;
    std::string userDir_;
    std::optional<std::string> oldDataHome_;
    std::unique_ptr<SettingsFile> settings_;
};

// The text lists the styles in a fixed order (bold, italic, underline, strike-out), whatever order
// the bits were combined in, as the third case shows.
TEST(FontStyleText, WritesTheStylesInTheirOrder) {
    EXPECT_EQ(FontStyleToText(0), "[]");
    EXPECT_EQ(FontStyleToText(fsBold), "[fsBold]");
    EXPECT_EQ(FontStyleToText(fsStrikeOut | fsItalic), "[fsItalic,fsStrikeOut]");
    EXPECT_EQ(FontStyleToText(fsBold | fsItalic | fsUnderline | fsStrikeOut),
              "[fsBold,fsItalic,fsUnderline,fsStrikeOut]");
    // Round-trips all 16 combinations of the four style bits.
    for (FontStyleSet set = 0; set < 16; ++set)
        EXPECT_EQ(TextToFontStyle(FontStyleToText(set)), set);
}

// Each known name counts wherever it appears as an exact, case-sensitive substring; brackets,
// commas and surrounding text are ignored.
TEST(FontStyleText, ReadsTheNamesWhereverTheyStand) {
    const struct {
        const char* text;
        FontStyleSet expected;
    } cases[] = {
        {"[]", 0},
        {"", 0},
        {"fsBold", fsBold},                         // no brackets
        {"[FSBOLD]", 0},                            // the names are case-sensitive
        {"[fsBold, fsItalic]", fsBold | fsItalic},  // a blank after the comma
        {"[fsStrikeOut,fsUnderline]", fsUnderline | fsStrikeOut},
        {"bold italic", 0},
        {"xfsItalicx", fsItalic},
    };
    // Streaming the text labels a failing case with its input.
    for (const auto& c : cases) EXPECT_EQ(TextToFontStyle(c.text), c.expected) << c.text;
}

// Each stored integer is cut to the width its value is kept in.
TEST_F(StoredFontTest, StoredIntegersAreCutToTheirWidths) {
    // Worked cuts: 300 - 256 = 44; $1FF is 511, whose low 8 bits are 255; 40000 - 65536 = -25536;
    // 200 - 256 = -56.
    PutIni(
        "[S]\n"
        "Alpha=300\n"        // low 8 bits: 44
        "Blur=$1FF\n"        // 255
        "Noise=-1\n"         // 255
        "Spray=abc\n"        // not a number: current value kept
        "Angle=40000\n"      // signed 16 bits: -25536
        "ShadowAlpha=256\n"  // 0
        "ShadowBlur=0x64\n"  // 100
        "ShadowOffsetX=-128\n"
        "ShadowOffsetY=200\n"  // signed 8 bits: -56
        "GradualStyle=7\n"     // 6 or more: 0
        "TextureMode=9\n");    // 4 or more: 0
    LabelLook look;
    // A non-default value, so the test can see that the unparsable "Spray=abc" leaves it in place.
    look.Effect.Spray = 12;
    ReadStoredFont(*settings_, look, "S", exeDir_);
    EXPECT_EQ(look.Effect.Alpha, 44);
    EXPECT_EQ(look.Effect.Blur, 255);
    EXPECT_EQ(look.Effect.Noise, 255);
    EXPECT_EQ(look.Effect.Spray, 12);
    EXPECT_EQ(look.Effect.Angle, -25536);
    EXPECT_EQ(look.Effect.ShadowAlpha, 0);
    EXPECT_EQ(look.Effect.ShadowBlur, 100);
    EXPECT_EQ(look.Effect.ShadowOffsetX, -128);
    EXPECT_EQ(look.Effect.ShadowOffsetY, -56);
    EXPECT_EQ(look.Effect.GradualStyle, 0);
    EXPECT_EQ(look.Effect.TextureMode, 0);
}

TEST_F(StoredFontTest, StyleAndPlacementLimitsApplyToTheCutValue) {
    const struct {
        const char* gradual;
        const char* texture;
        int gradualStyle;
        int textureMode;
    } cases[] = {
        {"5", "3", 5, 3},     {"6", "4", 0, 0}, {"261", "259", 5, 3},  // low 8 bits 5 and 3
        {"262", "260", 0, 0},                                          // low 8 bits 6 and 4
        {"-1", "-1", 0, 0},                                            // 255
    };
    for (const auto& c : cases) {
        PutIni(std::string("[S]\nGradualStyle=") + c.gradual + "\nTextureMode=" + c.texture + "\n");
        LabelLook look;
        ReadStoredFont(*settings_, look, "S", exeDir_);
        EXPECT_EQ(look.Effect.GradualStyle, c.gradualStyle) << c.gradual;
        EXPECT_EQ(look.Effect.TextureMode, c.textureMode) << c.texture;
    }
}

TEST_F(StoredFontTest, MissingFontKeysTakeFixedDefaultsAndMissingEffectKeysChangeNothing) {
    PutIni("[S]\nOther=1\n");
    LabelLook look = FullLook();
    look.Effect.Texture = false;
    const LabelEffect before = look.Effect;
    // The section is named "s" while the file has "[S]", so the lookup is expected to ignore case;
    // with no font keys present, the fixed defaults replace FullLook's font values.
    ReadStoredFont(*settings_, look, "s", exeDir_);
    EXPECT_EQ(look.FontSize, 48);
    EXPECT_EQ(look.FontName, "宋体");
    EXPECT_EQ(look.FontColor, 0);
    EXPECT_EQ(look.FontStyle, 0u);
    // The effect keys are all absent, so every effect member must keep the value it had before the
    // read.
    EXPECT_EQ(look.Effect, before);
}

TEST_F(StoredFontTest, WritesTheKeysInOrderWithNarrowValuesAsTheyAre) {
    LabelLook look = FullLook();
    // 200 fits the unsigned 8-bit Alpha, so it must be written as 200 and not as the signed byte
    // -56.
    look.Effect.Alpha = 200;  // unsigned: 200, not -56
    WriteStoredFont(*settings_, look, "Title1", exeDir_);
    // Keys come out in one fixed order with "\r\n" line ends; colours are written in decimal
    // (0x123456 is 1193046, 0x800080 is 8388736) and flags as 1.
    const std::string expected =
        "[Title1]\r\n"
        "FontSize=72\r\n"
        "FontName=\xBF\xAC\xCC\xE5_GB2312\r\n"  // 楷体 in code page 936
        "FontColor=1193046\r\n"
        "FontStyle=[fsBold,fsStrikeOut]\r\n"
        "Alpha=200\r\n"
        "Blur=7\r\n"
        "Noise=200\r\n"
        "Spray=3\r\n"
        "Angle=-360\r\n"
        "Outline=1\r\n"
        "HorzMirror=1\r\n"
        "VertMirror=1\r\n"
        "Shadow=1\r\n"
        "ShadowAlpha=55\r\n"
        "ShadowBlur=100\r\n"
        "ShadowColor=-2147483640\r\n"
        "ShadowOffsetX=-20\r\n"
        "ShadowOffsetY=-3\r\n"
        "Gradual=1\r\n"
        "GradualStartColor=64\r\n"
        "GradualEndColor=8388736\r\n"
        "GradualStyle=5\r\n"
        "Texture=1\r\n"
        "TextureMode=3\r\n";
    EXPECT_EQ(Ini(), expected);
}

// Each field reads and writes its own member under its own key: a change to one value alone
// comes back alone, whichever field it is.
TEST_F(StoredFontTest, EachEffectFieldCarriesItsOwnValue) {
    const LabelEffect defaults;
    for (const EffectField& field : kEffectFields) {
        LabelLook look;
        // A value no field has by default, within the member's width.
        const int32_t value = field.kind == EffectKind::Flag     ? 1
                              : field.kind == EffectKind::Color  ? 0x123456
                              : field.kind == EffectKind::Choice ? field.max
                                                                 : field.min + 1;
        field.Set(look.Effect, value);
        ASSERT_NE(look.Effect, defaults) << field.key;
        WriteStoredFont(*settings_, look, "S", exeDir_);
        // The default of -99 makes a key that was not written show up as a mismatch.
        EXPECT_EQ(settings_->ReadNumber("S", field.key, -99), value) << field.key;

        // Read into a look whose effect is all defaults, then compare member by member.
        LabelLook read;
        ReadStoredFont(*settings_, read, "S", exeDir_);
        for (const EffectField& other : kEffectFields)
            EXPECT_EQ(other.Get(read.Effect), &other == &field ? value : other.Get(defaults))
                << field.key << " read back into " << other.key;
    }
}

// The table against the stored form: each key, the width its integer is cut to, and the last
// choice of the two choices.
TEST_F(StoredFontTest, EffectFieldsCutStoredIntegersToTheirWidths) {
    // Worked cuts: 356 - 256 = 100; 257 - 256 = 1; -129 + 256 = 127 in signed 8 bits; any non-zero
    // flag reads as 1; colours pass through at full 32 bits.
    const struct {
        const char* key;
        int32_t stored;
        int32_t expected;
    } cases[] = {
        {keys::font::kAlpha, 300, 44},
        {keys::font::kBlur, -1, 255},
        {keys::font::kNoise, 256, 0},
        {keys::font::kSpray, 511, 255},
        {keys::font::kAngle, 40000, -25536},
        {keys::font::kOutline, 2, 1},
        {keys::font::kHorzMirror, -1, 1},
        {keys::font::kVertMirror, 0, 0},
        {keys::font::kShadow, 7, 1},
        {keys::font::kShadowAlpha, 356, 100},
        {keys::font::kShadowBlur, 257, 1},
        {keys::font::kShadowColor, -2147483643, -2147483643},
        {keys::font::kShadowOffsetX, 200, -56},
        {keys::font::kShadowOffsetY, -129, 127},
        {keys::font::kGradual, 1, 1},
        {keys::font::kGradualStartColor, 0x7FFFFFFF, 0x7FFFFFFF},
        {keys::font::kGradualEndColor, -1, -1},
        {keys::font::kGradualStyle, 5, 5},
        {keys::font::kGradualStyle, 6, 0},
        {keys::font::kTexture, 0, 0},
        {keys::font::kTextureMode, 3, 3},
        {keys::font::kTextureMode, 260, 0},
    };
    for (const auto& c : cases) {
        // Looks the field up by its exact key, so every key in the table must have an entry.
        const EffectField* field = FindEffectField(c.key);
        ASSERT_NE(field, nullptr) << c.key;
        PutIni(std::string("[S]\n") + c.key + "=" + std::to_string(c.stored) + "\n");
        LabelLook look;
        ReadStoredFont(*settings_, look, "S", exeDir_);
        EXPECT_EQ(field->Get(look.Effect), c.expected) << c.key << "=" << c.stored;
    }
}

TEST_F(StoredFontTest, KeyListIsTheOrderOfTheWrite) {
    WriteStoredFont(*settings_, FullLook(), "S", exeDir_);
    std::string written;
    // Builds "key=" for every listed key in list order, to compare with the file as written.
    for (const char* key : StoredFontKeys()) {
        written += key;
        written += '=';
    }
    std::string fromFile;
    const std::string ini = Ini();
    // Starts after the section header's line end and collects each line's text up to and including
    // its '='.
    for (size_t at = ini.find("\r\n") + 2; at < ini.size();) {
        const size_t eq = ini.find('=', at);
        fromFile += ini.substr(at, eq + 1 - at);
        at = ini.find("\r\n", eq) + 2;
    }
    EXPECT_EQ(fromFile, written);
    // Lookup needs the exact spelling, and the font keys have no effect field.
    EXPECT_EQ(FindEffectField("alpha"), nullptr);  // exact spelling only
    EXPECT_EQ(FindEffectField(keys::font::kFontSize), nullptr);
}

TEST_F(StoredFontTest, WrittenLookReadsBackTheSame) {
    const LabelLook written = FullLook();
    WriteStoredFont(*settings_, written, "TimeLabel", exeDir_);
    EXPECT_EQ(Get(exeDir_ + "TimeLabel.jpg"),
              std::string(written.TextureJpeg->begin(), written.TextureJpeg->end()));

    // The section is read back under an upper-case name; both the keys and the picture file are
    // still expected to be found.
    LabelLook
        read;  // another label, all defaults; the section named in other case finds the picture too
    ReadStoredFont(*settings_, read, "TIMELABEL", exeDir_);
    EXPECT_EQ(read.Effect, written.Effect);
    EXPECT_EQ(read.FontName, written.FontName);
    EXPECT_EQ(read.FontStyle, written.FontStyle);
    ASSERT_TRUE(read.HasTexture());
    // The picture must be a new buffer loaded from disk, not the pointer the written look held.
    EXPECT_NE(read.TextureJpeg, written.TextureJpeg);  // read from the file, not shared
    EXPECT_EQ(read, written);
}

TEST_F(StoredFontTest, TexturePictureIsReadOnlyWhenTextureIsOn) {
    Put(exeDir_ + "Group.jpg", "picture on disk");
    // With Texture off, the picture on disk is not loaded, even though it exists.
    PutIni("[Group]\nTexture=0\n");
    LabelLook look;
    ReadStoredFont(*settings_, look, "Group", exeDir_);
    EXPECT_FALSE(look.HasTexture());

    // Off, the picture a label holds stays with it.
    const Picture held = MakePicture("held picture");
    look.TextureJpeg = held;
    ReadStoredFont(*settings_, look, "Group", exeDir_);
    EXPECT_EQ(look.TextureJpeg, held);

    PutIni("[Group]\nTexture=1\n");
    ReadStoredFont(*settings_, look, "Group", exeDir_);
    ASSERT_TRUE(look.HasTexture());
    // Once Texture is on, the file beside the program replaces the held picture.
    EXPECT_EQ(std::string(look.TextureJpeg->begin(), look.TextureJpeg->end()), "picture on disk");

    // On, but no file: the picture it had stays.
    fs::remove(exeDir_ + "Group.jpg");
    look.TextureJpeg = held;
    ReadStoredFont(*settings_, look, "Group", exeDir_);
    // A missing file leaves the held pointer untouched rather than clearing it.
    EXPECT_EQ(look.TextureJpeg, held);
}

TEST_F(StoredFontTest, HeldPictureIsWrittenEvenWithTextureOff) {
    LabelLook look;
    look.Effect.Texture = false;
    look.TextureJpeg = MakePicture("new picture");
    Put(exeDir_ + "Limit.jpg", "old picture, replaced");
    WriteStoredFont(*settings_, look, "Limit", exeDir_);
    EXPECT_EQ(Get(exeDir_ + "Limit.jpg"), "new picture");
    // The Texture key is still written as off; only the picture follows the held buffer.
    EXPECT_EQ(settings_->ReadFlag(keys::look::kLimit, keys::font::kTexture, true), false);

    // Without a picture no file is made, and an old one is left alone.
    LabelLook plain;
    WriteStoredFont(*settings_, plain, "ALARM", exeDir_);
    EXPECT_FALSE(fs::exists(exeDir_ + "ALARM.jpg"));
    // Writing a look without a picture leaves the earlier Limit.jpg as it was.
    WriteStoredFont(*settings_, plain, "Limit", exeDir_);
    EXPECT_EQ(Get(exeDir_ + "Limit.jpg"), "new picture");
    // Nothing but the picture and its writers' lock lies beside the program: no temporary files.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(exeDir_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The sorted listing must hold only the picture and the hidden lock file beside it.
    EXPECT_EQ(names, (std::vector<std::string>{".Limit.jpg.lock", "Limit.jpg"}));
}

TEST_F(StoredFontTest, WritingTheClockFontLeavesTheClockOptionsAlone) {
    const std::string options = "Top=300\r\nBold=1\r\nUnderLine=1\r\nAddZero=0\r\n";
    // The clock section already holds its own options, and another section follows it.
    PutIni("[TIMELABEL]\r\n" + options + "[SOUND]\r\nSound_Start=a.wav\r\n");
    WriteStoredFont(*settings_, FullLook(), "TimeLabel", exeDir_);
    const std::string ini = Ini();
    // rfind at position 0 tests for a prefix: the existing options must stay first, with the font
    // keys appended after them inside the same section.
    EXPECT_EQ(ini.rfind("[TIMELABEL]\r\n" + options + "FontSize=72\r\n", 0), 0u) << ini;
    // The last font key must sit right before the following section, so that section keeps its
    // place and content.
    EXPECT_NE(ini.find("TextureMode=3\r\n[SOUND]\r\nSound_Start=a.wav\r\n"), std::string::npos)
        << ini;
    EXPECT_EQ(settings_->ReadNumber(keys::timelabel::kSection, keys::timelabel::kTop, 0), 300);
    EXPECT_TRUE(settings_->ReadFlag(keys::timelabel::kSection, keys::timelabel::kBold, false));
    EXPECT_TRUE(settings_->ReadFlag(keys::timelabel::kSection, keys::timelabel::kUnderLine, false));
    EXPECT_FALSE(settings_->ReadFlag(keys::timelabel::kSection, keys::timelabel::kAddZero, true));
}

TEST_F(StoredFontTest, UnwritablePictureRaisesTheErrorAndStopsTheWrite) {
    // Neither the program's directory nor the per-user place can take the picture: a file
    // stands where the per-user directory would be made.
    Put((dir_ / "data").string(), "a file, not a directory");
    for (const std::string& badDir :
         {(dir_ / "missing").string() + "/", (dir_ / "kvora.ini").string() + "/"}) {
        PutIni("");
        const std::string file = userDir_ + "Title2.jpg";
        try {
            WriteStoredFont(*settings_, FullLook(), "Title2", badDir);
            ADD_FAILURE() << "no error for " << file;
        } catch (const SettingsWriteError& e) {
            // The message names the per-user path, the first place tried when the program
            // directory cannot be written.
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + file);
        }
        // The font keys came first; the effect keys after the picture were not written.
        EXPECT_EQ(settings_->ReadNumber(keys::look::kTitle2, keys::font::kFontSize, 0), 72);
        EXPECT_EQ(settings_->ReadNumber(keys::look::kTitle2, keys::font::kAlpha, -1), -1);
    }
}

TEST(TexturePlacesTest, ProgramDirectoryWhenWritableElseThePerUserPlaceFirst) {
    const std::string exe = "/usr/bin/";
    const std::string user = "/home/u/.local/share/zandrel/textures/";
    // A writable program directory is the only place; otherwise the per-user place comes first and
    // the program directory second.
    EXPECT_EQ(TexturePlaces(exe, true, user), std::vector<std::string>{exe});
    EXPECT_EQ(TexturePlaces(exe, false, user), (std::vector<std::string>{user, exe}));
    // Without a per-user place the write goes where it always went and fails there.
    EXPECT_EQ(TexturePlaces(exe, false, ""), std::vector<std::string>{exe});
}

TEST(TexturePlacesTest, PerUserPlaceFollowsTheDataHome) {
    struct Case {
        const char* dataHome;  // null: unset
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/zandrel/textures/"},
        {"/xdg/data/", "/home/u", "/xdg/data/zandrel/textures/"},
        {nullptr, "/home/u", "/home/u/.local/share/zandrel/textures/"},
        {"", "/home/u", "/home/u/.local/share/zandrel/textures/"},
        {"relative/data", "/home/u", "/home/u/.local/share/zandrel/textures/"},  // must be absolute
        {nullptr, nullptr, ""},
    };
    // This test has no fixture, so it saves and restores both variables itself.
    std::optional<std::string> oldData, oldHome;
    if (const char* v = std::getenv("XDG_DATA_HOME")) oldData = v;
    if (const char* v = std::getenv("HOME")) oldHome = v;
    for (const Case& c : cases) {
        if (c.dataHome)
            setenv("XDG_DATA_HOME", c.dataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(UserTextureDir(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
    if (oldData)
        setenv("XDG_DATA_HOME", oldData->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (oldHome)
        setenv("HOME", oldHome->c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(StoredFontTest, WritableProgramDirectoryKeepsThePictureBesideTheProgram) {
    fs::create_directories(userDir_);  // a per-user place that exists changes nothing
    // The read below is expected to take the picture beside the program even though a per-user one
    // with the same name exists.
    Put(userDir_ + "Title1.jpg", "per-user picture, not looked at");
    LabelLook look = FullLook();
    WriteStoredFont(*settings_, look, "Title1", exeDir_);
    EXPECT_EQ(Get(exeDir_ + "Title1.jpg"),
              std::string(look.TextureJpeg->begin(), look.TextureJpeg->end()));
    EXPECT_EQ(Get(userDir_ + "Title1.jpg"), "per-user picture, not looked at");
    LabelLook read;
    ReadStoredFont(*settings_, read, "Title1", exeDir_);
    ASSERT_TRUE(read.HasTexture());
    EXPECT_EQ(*read.TextureJpeg, *look.TextureJpeg);
}

// An installed program's directory (/usr/bin) cannot be written by its user, and is not the
// place for pictures even for root, who can write it.
TEST_F(StoredFontTest, UnwritableProgramDirectoryKeepsPicturesInThePerUserPlace) {
    // A missing directory is unwritable for everyone, root included; a read-only one only for
    // a normal user; an installed program's, beside its share/zandrel, is never used.
    fs::create_directories(dir_ / "usr" / "bin");
    // A share/zandrel directory beside usr/bin makes that directory look like an installed
    // program's, which is never used for pictures.
    fs::create_directories(dir_ / "usr" / "share" / "zandrel");
    std::vector<std::string> unwritable = {(dir_ / "absent").string() + "/",
                                           (dir_ / "usr" / "bin").string() + "/"};
    // Root can write a read-only directory, so that case is only added for a normal user.
    if (geteuid() != 0) {
        fs::create_directory(dir_ / "readonly");
        fs::permissions(dir_ / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
        unwritable.push_back((dir_ / "readonly").string() + "/");
    }
    for (const std::string& exeDir : unwritable) {
        // Removing the data directory each round checks that the write creates the per-user place
        // itself.
        fs::remove_all(dir_ / "data");
        PutIni("");
        LabelLook look = FullLook();
        WriteStoredFont(*settings_, look, "TimeLabel", exeDir);  // makes the per-user place
        EXPECT_EQ(Get(userDir_ + "TimeLabel.jpg"),
                  std::string(look.TextureJpeg->begin(), look.TextureJpeg->end()))
            << exeDir;
        // Nothing may be left in the unwritable program directory.
        EXPECT_FALSE(fs::exists(exeDir + "TimeLabel.jpg"));
        LabelLook read;
        ReadStoredFont(*settings_, read, "TimeLabel", exeDir);
        ASSERT_TRUE(read.HasTexture()) << exeDir;
        EXPECT_EQ(*read.TextureJpeg, *look.TextureJpeg);
    }
    if (geteuid() != 0) fs::permissions(dir_ / "readonly", fs::perms::owner_all);
}

TEST_F(StoredFontTest, PerUserPictureIsLookedForFirstThenTheOneBesideTheProgram) {
    PutIni("[Group]\nTexture=1\n");
    fs::create_directories(userDir_);
    // The upper-case file name must still match the section "Group", as it would beside the
    // program.
    Put(userDir_ + "GROUP.jpg", "the user's own picture");  // any case, as for the other place
    LabelLook look;
    // The program directory does not exist, so only the per-user place can supply the picture.
    ReadStoredFont(*settings_, look, "Group", (dir_ / "absent").string() + "/");
    ASSERT_TRUE(look.HasTexture());
    EXPECT_EQ(std::string(look.TextureJpeg->begin(), look.TextureJpeg->end()),
              "the user's own picture");

    // A picture beside an installed program: used until the user has one of their own.
    Put(exeDir_ + "Group.jpg", "old picture beside the program");
    // Makes exeDir_ look like an installed program's directory; a picture beside it is then read
    // only when the user has none.
    fs::create_directories(dir_ / "share" / "zandrel");
    ReadStoredFont(*settings_, look, "Group", exeDir_);
    EXPECT_EQ(std::string(look.TextureJpeg->begin(), look.TextureJpeg->end()),
              "the user's own picture");
    fs::remove(userDir_ + "GROUP.jpg");
    ReadStoredFont(*settings_, look, "Group", exeDir_);
    EXPECT_EQ(std::string(look.TextureJpeg->begin(), look.TextureJpeg->end()),
              "old picture beside the program");
}

TEST(ExeDirTest, IsTheDirectoryOfTheProgramFile) {
    const std::string dir = ExeDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    // Appending an empty path adds the trailing slash that ExeDir is expected to end with.
    EXPECT_EQ(fs::path(dir), exe.parent_path() / "");
}

}  // namespace
