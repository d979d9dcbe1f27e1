/*
 * Checks how the clock turns a cue into sound-device calls and a font change, by reading the
 * fixture's journal of display and sound events. Every suite here calls CueSounds in set-up, then
 * sends a cue, a direct file play or a preload, and compares the whole journal or the entries that
 * share a prefix. The fake device's failOpen flag drives the failure paths. There, the message box
 * must appear once and then stay silent until a successful play or ResetSoundFailure re-arms it.
 */
#include <filesystem>

#include "ClockFixture.h"

namespace {

// The exact journal entry the fake display records for the sound-failure message box; the tests
// compare it whole.
const std::string kBox =
    "box 错误 声音播放功能出错！ 但您可以在无声的状态下继续运行本程序！ warning";

class SoundCues : public ClockFixture {
protected:
    void SetUp() override { CueSounds(); }
};

struct CueCase {
    Cue cue;
    const char* file;
};

// Each case expects the full sequence clear, add, index, open and play for its file, then a font
// entry numbered by the cue.
class CueFile : public SoundCues, public ::testing::WithParamInterface<CueCase> {};

TEST_P(CueFile, PlaysItsSoundThenChangesTheFont) {
    clock->SignalCue(GetParam().cue);
    const std::string path = dir + "/" + GetParam().file;
    // The font number is the cue's enum value cast to int: Alarm gives font 2 and TimeOut gives
    // font 3, as the other tests here confirm.
    EXPECT_EQ(journal, (Journal{"sound clear", "sound add " + path, "sound index 0",
                                "sound open " + path, "sound play " + path,
                                "font " + std::to_string(static_cast<int>(GetParam().cue))}));
}

INSTANTIATE_TEST_SUITE_P(Cues, CueFile,
                         ::testing::Values(CueCase{Cue::Start, "start.wav"},
                                           CueCase{Cue::Alarm, "alarm.wav"},
                                           CueCase{Cue::TimeOut, "over.wav"}));

// A missing file, an empty setting (resolving to the program directory) and a directory play
// nothing and say nothing; the font still changes.
TEST_F(SoundCues, AbsentFilesPlayNothing) {
    // A directory with a .wav name, so the file must be rejected by its kind and not by its
    // extension.
    std::filesystem::create_directory(dir + "/sounds.wav");
    // The four paths: a missing file, the directory with a trailing slash, the directory made
    // above, and an empty setting; each leaves only its font entry.
    for (const std::string& path :
         {dir + "/missing.wav", dir + "/", dir + "/sounds.wav", std::string()}) {
        clock->State().SoundAlarm = path;
        clock->SignalCue(Cue::Alarm);
    }
    EXPECT_EQ(journal, (Journal{"font 2", "font 2", "font 2", "font 2"}));
}

TEST_F(SoundCues, FailingDeviceShowsTheBoxOnceAndTheFontStillChanges) {
    sound.failOpen = true;
    clock->SignalCue(Cue::TimeOut);
    EXPECT_EQ(journal.back(), "font 3");
    EXPECT_EQ(Only("box"), (Journal{kBox}));
    EXPECT_TRUE(Only("sound play").empty());
    // While the failure is latched, further direct plays add no box.
    for (int i = 0; i < 5; ++i) clock->PlaySoundFile(clock->State().SoundCountdown);
    EXPECT_EQ(display.boxes, 1);

    // A sound that plays again re-arms the box.
    sound.failOpen = false;
    // A successful cue clears the latch, so the next failing cue shows the box again.
    clock->SignalCue(Cue::Start);
    sound.failOpen = true;
    clock->SignalCue(Cue::Alarm);
    EXPECT_EQ(display.boxes, 2);

    // So does the appearance reload.
    clock->ResetSoundFailure();
    clock->SignalCue(Cue::Alarm);
    EXPECT_EQ(display.boxes, 3);
}

TEST_F(SoundCues, PreloadOpensTheFirstExistingWithoutPlaying) {
    // The relative name alarm.wav is resolved against dir and the absolute path is kept; none.wav
    // does not exist and is left out of the list.
    Ini("SOUND", {{"Sound_Start", "none.wav"},
                  {"Sound_Alarm", "alarm.wav"},
                  {"Sound_Over", dir + "/over.wav"}});
    clock->PreloadSounds();
    EXPECT_EQ(journal, (Journal{"sound clear", "sound add " + dir + "/alarm.wav",
                                "sound add " + dir + "/over.wav", "sound index 0",
                                "sound open " + dir + "/alarm.wav"}));
}

TEST_F(SoundCues, PreloadWithNothingToOpen) {
    // Neither setting leads to an added file, so nothing is opened and failOpen brings no box.
    Ini("SOUND", {{"Sound_Start", ""}, {"Sound_DJS", "djs.wav"}});
    sound.failOpen = true;
    clock->PreloadSounds();
    EXPECT_EQ(journal, (Journal{"sound clear"}));
}

TEST_F(SoundCues, PreloadOnAFailingDeviceShowsTheBoxOnce) {
    Ini("SOUND", {{"Sound_Start", "start.wav"}});
    sound.failOpen = true;
    clock->PreloadSounds();
    EXPECT_EQ(Only("box"), (Journal{kBox}));
    // The latch set by the preload's box still holds for a later cue on the same failing device.
    clock->SignalCue(Cue::Start);
    EXPECT_EQ(display.boxes, 1);
}

// With no sound configured a whole run still changes the fonts and shows nothing else.
TEST_F(SoundCues, RunWithoutSoundsOnlyChangesFonts) {
    // Resetting the state to its defaults leaves no sound path set for the whole run.
    clock->State() = ClockState{};
    Stage(1, {{"Time", "00:03"}, {"Alarm", "00:02"}, {"DJS", "1"}});
    clock->N11Click(1);
    clock->cmdStartClick();
    // Ticks until Tick reports that no tick ran, which happens once the time-out has stopped the
    // run.
    while (Tick() == 1) {
    }
    EXPECT_TRUE(Only("sound").empty());
    EXPECT_EQ(display.boxes, 0);
    // Loading the stage and starting it each give font 1, the alarm point gives font 2 and the
    // time-out gives font 3; the one-second countdown adds no font entry.
    EXPECT_EQ(Only("font"), (Journal{"font 1", "font 1", "font 2", "font 3"}));
}

}  // namespace
