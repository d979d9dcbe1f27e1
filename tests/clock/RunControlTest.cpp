/*
 * Tests the run controls of the debate clock: start or reset (F5, cmdStartClick), pause and
 * continue, stop, and the switch between two clocks. Each test loads a stage, presses controls,
 * and checks the recorded journal of display, timer and sound calls, their order included. It also
 * checks run state, which timer is on, and whether the window may close or settings may open. The
 * fixture's three stages cover one clock, two clocks, and a cross-examination stage with Limit on.
 */
#include "ClockFixture.h"

namespace {

using L = ClockLabel;

class RunControl : public ClockFixture {
protected:
    void SetUp() override {
        CueSounds();
        Stage(1, {{"Time", "01:00"}});                 // one clock
        Stage(2, {{"Time", "02:00"}, {"Show", "2"}});  // two clocks
        Stage(3, {{"Time", "03:00"}, {"Show", "2"}, {"Limit", "1"}, {"F", "01:30"}});
    }
};

// With no run started, stop and pause write nothing, and both closing and settings stay allowed.
TEST_F(RunControl, StopAndPauseDoNothingBeforeAStart) {
    Load(2);
    clock->Action_stopExecute();
    clock->Action_pauseExecute();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(clock->FormCloseQuery());
    EXPECT_TRUE(clock->SettingsAllowed());
}

TEST_F(RunControl, SingleClockStart) {
    Load(1);
    // The italic style is set before the start so that the check on SavedStyleA can show that the
    // start captures the label's style as it stood.
    display.style[L::lbl] = fsItalic;
    clock->cmdStartClick();
    EXPECT_EQ(journal, (Journal{"start 开始 disabled", "timer1 on", "text lbl 01:00",
                                "text l_ms_a 0", "sound clear", "sound add " + dir + "/start.wav",
                                "sound index 0", "sound open " + dir + "/start.wav",
                                Play("start.wav"), "font 1", "emphasize"}));
    // A one-clock start leaves the run Ready; the two-clock start below gives Running.
    EXPECT_EQ(clock->GetRunState(), RunState::Ready);
    EXPECT_FALSE(clock->StartEnabled());
    EXPECT_EQ(clock->State().SavedStyleA, unsigned{fsItalic});
    EXPECT_TRUE(clock->State().ActiveIsA);
    EXPECT_FALSE(clock->State().StartSoundPending);
    EXPECT_FALSE(clock->FormCloseQuery());
    EXPECT_FALSE(clock->SettingsAllowed());

    journal.clear();
    clock->cmdStartClick();  // F5 while it counts
    EXPECT_TRUE(journal.empty());
}

// F5 on a paused single-clock run starts it again from the standard time, keeping the tenths
// digit, and leaves the pause button on "继续".
TEST_F(RunControl, F5OnPausedSingleClockRestarts) {
    Load(1);
    clock->cmdStartClick();
    // Thirteen ticks from 01:00.0 leave 00:58.7. The restart sets the minutes and seconds back but
    // keeps the tenths, giving 01:00.7.
    Tick(13);
    clock->Action_pauseExecute();
    EXPECT_EQ(display.pauseCaption, "继续");
    EXPECT_FALSE(clock->Timer1Enabled());
    EXPECT_TRUE(clock->FormCloseQuery());
    journal.clear();
    clock->cmdStartClick();
    EXPECT_EQ(clock->State().ClockA, (ClockTime{1, 0, 7}));
    EXPECT_TRUE(clock->Timer1Enabled());
    EXPECT_EQ(display.pauseCaption, "继续");
    EXPECT_EQ(Only("sound play"), (Journal{Play("start.wav")}));
    EXPECT_EQ(Text(L::l_ms_a), "7");
    // The caption was left on 继续, so this press is read as continue: the timer stays on and the
    // caption turns to 暂停.
    clock->Action_pauseExecute();  // reads "继续": continues, the clock goes on counting
    EXPECT_EQ(display.pauseCaption, "暂停");
    EXPECT_TRUE(clock->Timer1Enabled());
}

TEST_F(RunControl, TwoClockSwitchesAndStartSoundOnce) {
    Load(2);
    clock->cmdStartClick();
    EXPECT_EQ(display.startCaption, "切换");
    EXPECT_EQ(clock->GetRunState(), RunState::Running);
    // The start sound is held back at a two-clock start. The first switch plays it, and later
    // switches play no sound.
    EXPECT_TRUE(clock->State().StartSoundPending);
    Tick(5);
    journal.clear();
    clock->cmdStartClick();
    // Five ticks from 02:00.0 leave 01:59.5. The switch first plays the cue and refreshes the
    // pause caption and side A's digits, then turns timer1 off before timer2 on.
    EXPECT_EQ(journal,
              (Journal{"sound clear", "sound add " + dir + "/start.wav", "sound index 0",
                       "sound open " + dir + "/start.wav", Play("start.wav"), "pause 暂停",
                       "text lbl 01:59", "text l_ms_a 5", "timer1 off", "timer2 on", "emphasize"}));
    EXPECT_FALSE(clock->State().ActiveIsA);
    Tick(3);
    EXPECT_EQ(Text(L::lbl1), "01:59");
    EXPECT_EQ(Text(L::l_ms_b), "7");
    journal.clear();
    clock->cmdStartClick();
    clock->cmdStartClick();
    EXPECT_TRUE(Only("sound").empty());
    // Each switch turns the running timer off before the other one on.
    EXPECT_EQ(Only("timer"), (Journal{"timer2 off", "timer1 on", "timer1 off", "timer2 on"}));
}

TEST_F(RunControl, SwitchWhilePausedCountsTheOtherSideAtOnce) {
    Load(2);
    clock->cmdStartClick();
    Tick(4);
    clock->Action_pauseExecute();
    clock->cmdStartClick();
    EXPECT_EQ(display.pauseCaption, "暂停");
    EXPECT_TRUE(clock->Timer2Enabled());
    EXPECT_FALSE(clock->Timer1Enabled());
    // Four ticks leave side A at 01:59.6. The switch while paused starts side B at once and resets
    // the caption to 暂停.
    EXPECT_EQ(clock->State().ClockA, (ClockTime{1, 59, 6}));
}

// Two clocks, no cross-examination: a switch towards a clock at 0:00.0 is refused, but the pause
// caption and the active clock are refreshed first; a paused run then cannot be continued.
TEST_F(RunControl, RefusedSwitchInTwoClockStage) {
    Load(2);
    clock->cmdStartClick();
    Tick(3);
    clock->Action_pauseExecute();
    // Side B is forced to 0:00.0 so that the switch towards it is refused.
    clock->State().ClockB = ClockTime{};
    journal.clear();
    clock->cmdStartClick();
    // Even a refused switch plays the start cue and refreshes the caption and side A's 01:59.7,
    // but no timer is touched.
    EXPECT_EQ(journal, (Journal{"sound clear", "sound add " + dir + "/start.wav", "sound index 0",
                                "sound open " + dir + "/start.wav", Play("start.wav"), "pause 暂停",
                                "text lbl 01:59", "text l_ms_a 7"}));
    EXPECT_TRUE(clock->State().ActiveIsA);
    EXPECT_FALSE(clock->Timer1Enabled() || clock->Timer2Enabled());
    journal.clear();
    // After the refusal both timers are off, so pause has nothing to continue.
    clock->Action_pauseExecute();
    EXPECT_TRUE(journal.empty());
    clock->Action_stopExecute();
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
}

TEST_F(RunControl, RefusedSwitchInCrossExamOnlyPlaysTheStartSound) {
    Load(3);
    clock->cmdStartClick();
    clock->State().ClockB = ClockTime{};
    journal.clear();
    clock->cmdStartClick();
    // In cross-examination a refused switch plays only the start cue and leaves side A counting.
    // The second press writes nothing, since the cue is no longer pending.
    EXPECT_EQ(Only("sound play"), (Journal{Play("start.wav")}));
    EXPECT_TRUE(Only("pause").empty());
    EXPECT_TRUE(Only("text").empty());
    EXPECT_TRUE(clock->Timer1Enabled());
    journal.clear();
    clock->cmdStartClick();
    EXPECT_TRUE(journal.empty());
}

TEST_F(RunControl, StopRestoresStylesAndResetReloads) {
    Load(2);
    display.style[L::lbl] = fsItalic;
    display.style[L::lbl1] = fsUnderline;
    clock->cmdStartClick();
    display.style[L::lbl] = fsItalic | fsBold;  // emphasis of the active side
    Tick(12);
    journal.clear();
    clock->Action_stopExecute();
    // Twelve ticks leave 01:58.8. Stop writes the final digits and the 清零 and 暂停 captions, then
    // puts back the styles captured at start, not the emphasis written afterwards, and turns the
    // timer off last.
    EXPECT_EQ(journal, (Journal{"text lbl 01:58", "text l_ms_a 8", "start 清零", "pause 暂停",
                                "style lbl1 4", "style lbl 2", "timer1 off"}));
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
    EXPECT_TRUE(clock->FormCloseQuery());
    // After a stop the window may close, but settings stay locked until the reset below.
    EXPECT_FALSE(clock->SettingsAllowed());
    journal.clear();
    clock->Action_stopExecute();  // repeated: no visible change
    // A repeated stop rewrites the start caption but changes no timer.
    EXPECT_TRUE(Only("start").size() == 1 && Only("timer").empty());
    clock->Action_pauseExecute();  // nothing to pause
    EXPECT_TRUE(Only("timer").empty());

    journal.clear();
    // After a stop, F5 resets: the caption goes back to 开始, side A becomes active at 02:00.0, and
    // settings are allowed again.
    clock->cmdStartClick();
    EXPECT_EQ(clock->GetRunState(), RunState::Ready);
    EXPECT_TRUE(clock->State().ActiveIsA);
    EXPECT_EQ(journal.front(), "start 开始");
    EXPECT_EQ(Text(L::lbl), "02:00");
    EXPECT_EQ(Text(L::l_ms_a), "0");
    EXPECT_EQ(journal.back(), "emphasize");
    EXPECT_EQ(Only("font"), (Journal{"font 1"}));
    EXPECT_TRUE(clock->SettingsAllowed());
}

TEST_F(RunControl, PauseAndContinueTheActiveSide) {
    Load(2);
    clock->cmdStartClick();
    clock->cmdStartClick();  // side B
    Tick(2);
    journal.clear();
    clock->Action_pauseExecute();
    // Pause turns the timer off before the caption changes, while continue sets the caption before
    // turning the timer on. Both show side B's 01:59.8.
    EXPECT_EQ(journal, (Journal{"timer2 off", "pause 继续", "text lbl1 01:59", "text l_ms_b 8"}));
    EXPECT_TRUE(clock->FormCloseQuery());
    // While paused, Tick runs nothing.
    EXPECT_EQ(Tick(), 0);
    journal.clear();
    clock->Action_pauseExecute();
    EXPECT_EQ(journal, (Journal{"pause 暂停", "timer2 on", "text lbl1 01:59", "text l_ms_b 8"}));
    EXPECT_FALSE(clock->FormCloseQuery());
}

TEST_F(RunControl, SideBFirstInCrossExam) {
    Stage(4, {{"Time", "03:00"}, {"Show", "2"}, {"Limit", "1"}, {"Bfirst", "1"}, {"F", "01:30"}});
    Load(4);
    clock->cmdStartClick();
    EXPECT_FALSE(clock->State().ActiveIsA);
    EXPECT_TRUE(clock->Timer2Enabled());
    // With Bfirst the start counts side B first, and only side B's labels are written.
    EXPECT_EQ(Only("text"), (Journal{"text lbl1 01:30", "text l_ms_b 0"}));
    EXPECT_EQ(clock->GetRunState(), RunState::Running);
}

// Cross-examination on one clock shown still runs as a switched run.
TEST_F(RunControl, CrossExamWithOneClockShownIsARunningRun) {
    Stage(4, {{"Time", "03:00"}, {"Show", "0"}, {"Limit", "1"}, {"F", "01:30"}});
    Load(4);
    clock->cmdStartClick();
    // Limit alone makes the run a switched one even with one clock shown, so the start button
    // stays enabled for the switch.
    EXPECT_EQ(clock->GetRunState(), RunState::Running);
    EXPECT_TRUE(clock->StartEnabled());
    clock->cmdStartClick();
    EXPECT_TRUE(clock->Timer2Enabled());
}

TEST_F(RunControl, TimerChangesAreReportedOnlyWhenTheyHappen) {
    Load(2);
    clock->cmdStartClick();
    clock->Action_pauseExecute();
    clock->Action_pauseExecute();
    clock->Action_stopExecute();
    clock->Action_stopExecute();
    // Each pause, continue and stop reports one timer change. The second stop reports none, since
    // the timer is already off.
    EXPECT_EQ(Only("timer"), (Journal{"timer1 on", "timer1 off", "timer1 on", "timer1 off"}));
}

}  // namespace
