/*
 * Exercises how stage keys beyond the basic ones shape a run: the neutral and untimed
 * arrangements, programmes of up to thirty stages, bell points, and times or turn limits at the
 * edges of the 32-bit range. Stages are written through the fixture and loaded with N11Click or
 * Load. They are then driven by the start, pause, stop and next commands and by Tick. Results are
 * read from the state, the label texts and the journal. Arranged returns the newest arrange call,
 * so each check sees the layout chosen by the last load.
 */
#include <climits>

#include "ClockFixture.h"

namespace {

class StageArrangements : public ClockFixture {
protected:
    void SetUp() override { CueSounds(); }
    // Scans the display calls from the end and returns the most recent one that starts with
    // "arrange", or an empty string if none was recorded.
    std::string Arranged() {
        for (auto it = display.calls.rbegin(); it != display.calls.rend(); ++it) {
            if (it->rfind("arrange", 0) == 0) return *it;
        }
        return {};
    }
};

// A neutral stage is one clock without side names, whatever its Show and Limit say.
TEST_F(StageArrangements, NeutralIsOneClockWithoutSides) {
    // Show 2 and Limit 1 are set, yet Neutral keeps a single clock and CrossExam stays false.
    Stage(1, {{"Name", "休息"}, {"Time", "0:02"}, {"Show", "2"}, {"Limit", "1"}, {"Neutral", "1"}});
    clock->N11Click(1);
    EXPECT_EQ(Arranged(), "arrange show 2 one neutral");
    EXPECT_FALSE(clock->State().CrossExam);
    EXPECT_EQ(Text(ClockLabel::lbl), "00:02");
    clock->cmdStartClick();
    // Twenty ticks of a tenth each cover the two-second time, so the one clock runs out, plays
    // over.wav and stops the run.
    Tick(20);
    EXPECT_EQ(Only("sound play").back(), Play("over.wav"));
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
}

// With a blank time it is untimed: its name alone, and no command starts a clock.
TEST_F(StageArrangements, UntimedShowsItsNameAndStartsNothing) {
    // Stage 1 has no Time key, so it is untimed.
    Stage(1, {{"Name", "评委点评"}, {"Neutral", "1"}});
    Stage(2, {{"Name", "立论"}, {"Time", "3:00"}});
    clock->N11Click(1);
    EXPECT_EQ(Arranged(), "arrange show 0 one untimed");
    EXPECT_EQ(Text(ClockLabel::lbl_Group), "评委点评");
    // Clearing the journal first shows that the three commands below log nothing at all.
    journal.clear();
    clock->cmdStartClick();
    clock->Action_pauseExecute();
    clock->Action_stopExecute();
    EXPECT_FALSE(clock->Timer1Enabled());
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(clock->SettingsAllowed());
    // The next stage brings the clocks back.
    clock->Action_NextTimeExecute();
    EXPECT_EQ(Arranged(), "arrange show 0 one");
}

TEST_F(StageArrangements, ThirtyStagesAndTheWrap) {
    for (int n = 1; n <= 30; ++n) {
        // Stage n lasts n minutes, so StdMinutes shows which stage was loaded.
        Stage(n, {{"Name", "S" + std::to_string(n)}, {"Time", std::to_string(n) + ":00"}});
    }
    // Stage 31 has a name but lies past the thirty menu items, so Next never reaches it.
    Stage(31, {{"Name", "beyond"}});
    clock->SelectFirstStage();
    for (int k = 1; k <= 30; ++k) EXPECT_TRUE(display.menu[k].visible) << k;
    EXPECT_EQ(display.menu[30].caption, "30 S30");
    // From 29, Next reaches 30, and Next again wraps to stage 1.
    clock->N11Click(29);
    clock->Action_NextTimeExecute();
    EXPECT_EQ(clock->State().CurrentStage, 30);
    EXPECT_EQ(clock->State().StdMinutes, 30);
    EXPECT_EQ(Text(ClockLabel::lbl_Group), "S30");
    clock->Action_NextTimeExecute();
    EXPECT_EQ(clock->State().CurrentStage, 1) << "no stage after the thirtieth";
}

TEST_F(StageArrangements, FifteenStagesWrapAsBefore) {
    // With only fifteen stages, Next from 15 wraps to 1 and menu item 16 stays hidden.
    for (int n = 1; n <= 15; ++n) Stage(n, {{"Name", "S" + std::to_string(n)}});
    clock->SelectFirstStage();
    clock->N11Click(15);
    clock->Action_NextTimeExecute();
    EXPECT_EQ(clock->State().CurrentStage, 1);
    EXPECT_FALSE(display.menu[16].visible);
}

// Bell points play the alarm sound once more without the alarm look; the alarm point keeps both;
// inside the countdown window the countdown sound wins.
TEST_F(StageArrangements, BellPointsPlayTheAlarmSound) {
    // The bell list mixes spacing, a malformed entry and an empty entry; only the valid points
    // 0:05, 0:04, 0:03 and 0:01 take effect.
    Stage(1, {{"Time", "0:06"},
              {"Alarm", "0:04"},
              {"Bells", "0:05, 0:04,0:03,x:1,,0:01"},
              {"DJS", "1"}});
    Load(1);
    clock->cmdStartClick();
    journal.clear();
    // Sixty ticks make six seconds, the whole stage up to its time-out.
    Tick(60);
    Journal got;
    for (const auto& e : journal) {
        if (e.rfind("sound play", 0) == 0 || e.rfind("font", 0) == 0) got.push_back(e);
    }
    // 0:05 bell, 0:04 alarm cue (once), 0:03 bell, 0:01 countdown, then the time-out cue.
    EXPECT_EQ(got, (Journal{Play("alarm.wav"), Play("alarm.wav"), "font 2", Play("alarm.wav"),
                            Play("djs.wav"), Play("over.wav"), "font 3"}));
}

TEST_F(StageArrangements, StagesWithoutTheNewKeysKeepTheirDefaults) {
    Stage(1, {{"Time", "3:00"}, {"Show", "2"}});
    clock->N11Click(1);
    const ClockState& s = clock->State();
    EXPECT_FALSE(s.Overtime);
    EXPECT_FALSE(s.AutoSwitch);
    EXPECT_EQ(s.Arrangement, StageArrangement::Sides);
    EXPECT_TRUE(s.BellSeconds.empty());
    EXPECT_EQ(Arranged(), "arrange show 2 two");
}

// Stored values far beyond what the dialog writes: no wrap-around anywhere.
TEST_F(StageArrangements, HugeStageTimeCountsDownWithoutTheCountdownSound) {
    // Forty million minutes with a ten-second countdown window: the window is never reached, so no
    // sound plays.
    Stage(1, {{"Time", "40000000:00"}, {"DJS", "10"}});
    Load(1);
    clock->cmdStartClick();
    journal.clear();
    // Fifty ticks make five seconds. The label reads 39999999:55, and the display's prepared entry
    // already holds the next second.
    Tick(50);
    EXPECT_TRUE(Only("sound play").empty());
    EXPECT_EQ(Text(ClockLabel::lbl), "39999999:55");
    EXPECT_EQ(display.prepared[ClockLabel::lbl], "39999999:54");
}

TEST_F(StageArrangements, LowestMinuteIsRunOut) {
    // A clock at the lowest int minute counts as run out: CountDownTenth returns true and leaves
    // the minute untouched instead of wrapping.
    ClockTime c{INT32_MIN, 0, 0};
    EXPECT_TRUE(CountDownTenth(c));
    EXPECT_EQ(c.Minutes, INT32_MIN);
    // The same lowest minute, loaded from a stage, stops the run rather than counting down.
    Stage(1, {{"Time", "-2147483648:00"}});
    Load(1);
    clock->cmdStartClick();
    Tick(3);
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
}

TEST_F(StageArrangements, LowestTurnLimitGoesOnBelowIt) {
    // LimitA sits at INT32_MIN. After two seconds the counter is two below it, which needs the
    // 64-bit counter, and the label prints that value.
    Stage(1, {{"Time", "1:00"},
              {"Show", "2"},
              {"Limit", "1"},
              {"Limit_Show", "1"},
              {"LimitA", "-2147483648"},
              {"F", "1:00"}});
    Load(1);
    clock->cmdStartClick();
    Tick(20);
    EXPECT_EQ(clock->LimitCounterA(), int64_t{INT32_MIN} - 2);
    EXPECT_EQ(Text(ClockLabel::lbl_limitA), "-2147483650");
}

TEST_F(StageArrangements, SwitchResetsLimitsOfTheLargestClock) {
    // Clock A is at the largest int minute and clock B at the lowest. A switch must still restore
    // both turn limits to 5 and 7.
    Stage(1, {{"Time", "2147483647:59"},
              {"Show", "2"},
              {"Limit", "1"},
              {"Limit_Show", "1"},
              {"LimitA", "5"},
              {"LimitB", "7"},
              {"F", "-2147483648:00"}});
    Load(1);
    clock->cmdStartClick();
    // Ten ticks make one second, so A's turn counter goes from 5 to 4.
    Tick(10);
    EXPECT_EQ(clock->LimitCounterA(), 4);
    clock->cmdStartClick();
    EXPECT_EQ(clock->LimitCounterA(), 5);
    EXPECT_EQ(clock->LimitCounterB(), 7);
}

// Side B first with no time of its own: its counter steps once a second, not at every tick.
TEST_F(StageArrangements, SideBWithoutTimeStepsOnceASecond) {
    // Bfirst starts side B, whose F of 0:00 gives it no time of its own.
    Stage(1, {{"Time", "1:00"},
              {"Show", "2"},
              {"Limit", "1"},
              {"Limit_Show", "1"},
              {"LimitA", "10"},
              {"LimitB", "5"},
              {"Bfirst", "1"},
              {"F", "0:00"}});
    Load(1);
    clock->cmdStartClick();
    EXPECT_TRUE(clock->Timer2Enabled());
    // After nine ticks B's counter still reads 5 and the tenth tick makes it 4; 25 more ticks
    // bring the total to 3.5 seconds, so 5 − 3 = 2.
    Tick(9);
    EXPECT_EQ(clock->LimitCounterB(), 5);
    Tick(1);
    EXPECT_EQ(clock->LimitCounterB(), 4);
    Tick(25);
    EXPECT_EQ(clock->LimitCounterB(), 2);
    // Clock B stays at 00:00 while its turn counter steps.
    EXPECT_EQ(Text(ClockLabel::lbl1), "00:00");
}

}  // namespace
