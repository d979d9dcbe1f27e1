/*
 * Drives the per-tick countdown through Tick and checks label texts, sounds and fonts tick by
 * tick. Each tick is a tenth of a second, so a four-minute stage takes 2400 ticks. Tick returns
 * how many ticks actually ran, so a smaller count shows where the timers stopped. StartStage
 * writes, loads and starts stage 1, then clears the journal; Cues keeps only sound plays and font
 * changes, in order. The cases cover time-out, whole-second alarm and countdown cues, which clock
 * is shown, label width, two-clock time-outs and a shared clock.
 */
#include "ClockFixture.h"

namespace {

using L = ClockLabel;

class TickEngine : public ClockFixture {
protected:
    void SetUp() override { CueSounds(); }
    // Starts stage 1 and forgets what the start did.
    void StartStage(std::initializer_list<std::pair<std::string, std::string>> keys) {
        Stage(1, keys);
        Load(1);
        clock->cmdStartClick();
        // The start's own cue and label writes are dropped, so only what the ticks do remains.
        journal.clear();
    }
    // Sounds played and clock fonts applied, in order.
    std::vector<std::string> Cues() const {
        std::vector<std::string> out;
        for (const auto& e : journal) {
            // rfind at position 0 is a prefix test.
            if (e.rfind("sound play", 0) == 0 || e.rfind("font", 0) == 0) out.push_back(e);
        }
        return out;
    }
};

TEST_F(TickEngine, FourMinuteStageRunsOutAfter2400Ticks) {
    clock->State().AddZero = false;
    StartStage({{"Time", "04:00"}});
    EXPECT_EQ(Text(L::lbl), "4:00");
    EXPECT_EQ(Text(L::l_ms_a), "0");
    // The first tick turns 4:00.0 into 3:59.9, so minutes, seconds and tenths all change at once.
    Tick();
    EXPECT_EQ(Text(L::lbl), "3:59");
    EXPECT_EQ(Text(L::l_ms_a), "9");
    // 2398 more ticks make 2399 of the 2400, which leaves 0:00.1 with no cue yet.
    EXPECT_EQ(Tick(2398), 2398);
    EXPECT_EQ(Text(L::lbl), "0:00");
    EXPECT_EQ(Text(L::l_ms_a), "1");
    EXPECT_TRUE(Only("font").empty());
    journal.clear();
    Tick();
    EXPECT_EQ(Text(L::lbl), "0:00");
    EXPECT_EQ(Text(L::l_ms_a), "0");
    EXPECT_FALSE(clock->Timer1Enabled());
    EXPECT_EQ(Cues(), (Journal{Play("over.wav"), "font 3"}));
    // One clock: the time-out stops the run.
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
    EXPECT_EQ(display.startCaption, "清零");
    // After the stop, Tick runs nothing and returns 0.
    EXPECT_EQ(Tick(), 0);
}

struct CueCase {
    const char* name;
    const char* alarm;
    const char* countdown;
    std::vector<const char*> cues;  // at the whole seconds 0:31 down to time-out
};

class WholeSecondCues : public TickEngine, public ::testing::WithParamInterface<CueCase> {};

TEST_P(WholeSecondCues, FireOnTheRightTicks) {
    StartStage({{"Time", "00:31"}, {"Alarm", GetParam().alarm}, {"DJS", GetParam().countdown}});
    std::vector<std::string> got;
    // The loop ends when Tick returns 0. Each tick's cues are tagged with the time shown after
    // that tick, as mm:ss.tenth, and sound paths are cut to their file name.
    while (Tick() == 1) {
        for (const auto& e : Cues()) {
            const std::string at = Text(L::lbl) + "." + Text(L::l_ms_a);
            got.push_back(at + " " + (e.rfind("font", 0) == 0 ? e : e.substr(e.rfind('/') + 1)));
        }
        journal.clear();
    }
    std::vector<std::string> want(GetParam().cues.begin(), GetParam().cues.end());
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeSecondCues,
    ::testing::Values(CueCase{"countdown5",
                              ":",
                              "5",
                              {"00:05.0 djs.wav", "00:04.0 djs.wav", "00:03.0 djs.wav",
                               "00:02.0 djs.wav", "00:01.0 djs.wav", "00:00.0 over.wav",
                               "00:00.0 font 3"}},
                      CueCase{"noCountdown", ":", "0", {"00:00.0 over.wav", "00:00.0 font 3"}},
                      CueCase{"alarmBeforeWindow",
                              "00:03",
                              "2",
                              {"00:03.0 alarm.wav", "00:03.0 font 2", "00:02.0 djs.wav",
                               "00:01.0 djs.wav", "00:00.0 over.wav", "00:00.0 font 3"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The countdown wins over an alarm point on the same second; one second more and both fire.
TEST_F(TickEngine, AlarmAtTheEdgeOfTheCountdownWindow) {
    // Twenty ticks run from 0:31 to 0:29. A window of 30 covers the 0:30 alarm point, so only
    // djs.wav plays, twice. A window of 29 lets the alarm and font 2 fire at 0:30, then djs.wav
    // plays at 0:29.
    for (const char* window : {"30", "29"}) {
        StartStage({{"Time", "00:31"}, {"Alarm", "00:30"}, {"DJS", window}});
        Tick(20);
        std::vector<std::string> cues = Cues();
        if (std::string(window) == "30") {
            EXPECT_EQ(cues, (Journal{Play("djs.wav"), Play("djs.wav")}));
        } else {
            EXPECT_EQ(cues, (Journal{Play("alarm.wav"), "font 2", Play("djs.wav")}));
        }
        clock->Action_stopExecute();
    }
}

TEST_F(TickEngine, ClockStartedAtZeroStaysAtZeroWithoutCues) {
    // A zero time stays at zero: all 25 ticks run, but no time-out or countdown cue fires.
    StartStage({{"Time", ":"}, {"DJS", "5"}});
    EXPECT_EQ(Tick(25), 25);
    EXPECT_TRUE(Cues().empty());
    EXPECT_EQ(Text(L::lbl), "00:00");
    EXPECT_EQ(Text(L::l_ms_a), "0");
    EXPECT_EQ(clock->State().ClockA, ClockTime{});
}

TEST_F(TickEngine, ShowsOnlyTheCountedClock) {
    StartStage({{"Time", "02:00"}, {"Show", "2"}});
    // Fifteen ticks on side A write nothing to clock B's labels.
    Tick(15);
    EXPECT_TRUE(Only("text lbl1").empty());
    EXPECT_TRUE(Only("text l_ms_b").empty());
    // Start during a two-clock run switches the count to side B.
    clock->cmdStartClick();  // to side B
    journal.clear();
    Tick(15);
    EXPECT_TRUE(Only("text lbl ").empty());
    EXPECT_TRUE(Only("text l_ms_a").empty());
    // Fifteen ticks are 1.5 seconds, so 2:00.0 becomes 1:58.5.
    EXPECT_EQ(Text(L::lbl1), "01:58");
    EXPECT_EQ(Text(L::l_ms_b), "5");
}

TEST_F(TickEngine, LongStageKeepsItsWidthBelowTenMinutes) {
    StartStage({{"Time", "10:00"}, {"Show", "2"}});
    Tick(1);
    // Below ten minutes the minutes are padded with a space, which keeps the five-character width.
    EXPECT_EQ(Text(L::lbl), " 9:59");
    clock->cmdStartClick();
    Tick(1);
    EXPECT_EQ(Text(L::lbl1), " 9:59");  // clock B has the same width
}

// Time-outs in a two-clock stage: side A and side B follow one rule.
struct TimeOutCase {
    const char* name;
    bool sideB;        // the clock that runs out is side B's
    bool otherAtZero;  // the other clock already reads 0:00.0
    bool stops;
};

class TwoClockTimeOut : public TickEngine, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(TwoClockTimeOut, StopsOnlyWhenNoTimeIsLeft) {
    const TimeOutCase& c = GetParam();
    // Each clock has one second, and for side B the start switches the count to it.
    StartStage({{"Time", "00:01"}, {"Show", "2"}});
    if (c.sideB) {
        clock->cmdStartClick();
        ASSERT_TRUE(clock->Timer2Enabled());
    }
    ClockTime& other = c.sideB ? clock->State().ClockA : clock->State().ClockB;
    // The other clock either reads zero or keeps thirty seconds.
    other = c.otherAtZero ? ClockTime{} : ClockTime{0, 30, 0};
    // Of the 20 ticks asked for, only 10 run: the one-second clock runs out and both timers stop,
    // whether or not the run ends.
    EXPECT_EQ(Tick(20), 10);
    EXPECT_EQ(Only(c.sideB ? "text lbl1" : "text lbl ").back(),
              c.sideB ? "text lbl1 00:00" : "text lbl 00:00");
    EXPECT_EQ(clock->GetRunState(), c.stops ? RunState::Stopped : RunState::Running);
    EXPECT_FALSE(clock->Timer1Enabled() || clock->Timer2Enabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoClockTimeOut,
                         ::testing::Values(TimeOutCase{"A_BHasTime", false, false, false},
                                           TimeOutCase{"A_BAtZero", false, true, true},
                                           TimeOutCase{"B_AHasTime", true, false, false},
                                           TimeOutCase{"B_AAtZero", true, true, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(TickEngine, SharedClockOnSideBTurnCountsClockAWithSideBAlarm) {
    // Share with Bfirst: side B's turn counts clock A down but uses AlarmF's one-second point, not
    // Alarm's two seconds.
    StartStage({{"Time", "00:03"},
                {"Alarm", "00:02"},
                {"Show", "2"},
                {"Limit", "1"},
                {"Share", "1"},
                {"Bfirst", "1"},
                {"AlarmF", "00:01"}});
    ASSERT_TRUE(clock->Timer2Enabled());
    Tick(20);
    // Two seconds took clock A from 3 to 1; clock B is untouched at 0:03.
    EXPECT_EQ(clock->State().ClockA, (ClockTime{0, 1, 0}));
    EXPECT_EQ(clock->State().ClockB, (ClockTime{0, 3, 0}));
    EXPECT_EQ(Cues(), (Journal{Play("alarm.wav"), "font 2"}));
    EXPECT_EQ(Text(L::lbl), "00:01");
    EXPECT_TRUE(Only("text lbl1").empty());
    journal.clear();
    // The shared clock runs out on side B's turn: the only clock shown, so the run ends.
    EXPECT_EQ(Tick(20), 10);
    EXPECT_EQ(Cues(), (Journal{Play("over.wav"), "font 3"}));
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
}

// Side B's time-out in a cross-examination stage whose other clock is not shown.
TEST_F(TickEngine, SideBTimeOutWithOneClockShownEndsTheRun) {
    // Show 0 with Limit gives one clock shown. B's one-second F runs out after 10 ticks and ends
    // the run, and clock A stays at 1:00.
    StartStage({{"Time", "01:00"}, {"Show", "0"}, {"Limit", "1"}, {"F", "00:01"}, {"Bfirst", "1"}});
    EXPECT_EQ(Tick(20), 10);
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
    EXPECT_EQ(clock->State().ClockA, (ClockTime{1, 0, 0}));
}

}  // namespace
