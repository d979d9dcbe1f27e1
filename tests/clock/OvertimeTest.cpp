#include "ClockFixture.h"

namespace {

class Overtime : public ClockFixture {
protected:
    void SetUp() override {
        CueSounds();
        clock->State().SoundOvertime = SoundFile("overtime.wav");
    }
    // A stage of `time` with overtime on; `show` 2 gives two clocks.
    void OvertimeStage(const std::string& time, int show = 0, const std::string& timeB = "") {
        Stage(1, {{"Name", "自由辩论"},
                  {"Time", time},
                  {"Show", std::to_string(show)},
                  {"Overtime", "1"}});
        if (!timeB.empty()) Stage(1, {{"Limit", "1"}, {"F", timeB}});
    }
    void StartStage() {
        Load(1);
        clock->State().OvertimeBellSeconds = bell;
        clock->cmdStartClick();
        journal.clear();
        display.calls.clear();
    }
    int bell = 30;
};

// The time-out cue comes first, exactly at 0:00.0, and the clock goes on counting up in the
// time-out look from the next tick.
TEST_F(Overtime, TimeOutCueThenCountsUp) {
    OvertimeStage("0:01");
    StartStage();
    Tick(10);
    EXPECT_EQ(Only("sound play"), (Journal{Play("over.wav")}));
    EXPECT_EQ(Only("font"), (Journal{"font 3"}));
    EXPECT_EQ(Text(ClockLabel::lbl), "00:00");
    EXPECT_EQ(Text(ClockLabel::l_ms_a), "0");
    EXPECT_TRUE(clock->Timer1Enabled()) << "a one-clock overtime run does not stop at 0";
    EXPECT_EQ(clock->GetRunState(), RunState::Ready);

    journal.clear();
    Tick(75);
    EXPECT_EQ(Text(ClockLabel::lbl), "+0:07");
    EXPECT_EQ(Text(ClockLabel::l_ms_a), "5");
    EXPECT_EQ(display.prepared[ClockLabel::lbl], "+0:08");
    // No second time-out cue and no look change while overtime counts.
    EXPECT_TRUE(Only("font").empty());
    Tick(600);
    EXPECT_EQ(Text(ClockLabel::lbl), "+1:07");

    clock->Action_stopExecute();
    EXPECT_FALSE(clock->Timer1Enabled());
    EXPECT_EQ(Text(ClockLabel::lbl), "+1:07");
    EXPECT_EQ(Text(ClockLabel::l_ms_a), "5");
}

struct BellCase {
    int bellSeconds;
    int overtimeTicks;
    int bells;
};

class OvertimeBell : public Overtime, public ::testing::WithParamInterface<BellCase> {};

// The bell sounds at each whole multiple of OvertimeBell seconds of overtime, never before.
TEST_P(OvertimeBell, RingsEveryPeriod) {
    bell = GetParam().bellSeconds;
    OvertimeStage("0:01");
    StartStage();
    Tick(10);  // to 0:00.0
    journal.clear();
    Tick(GetParam().overtimeTicks);
    const auto plays = Only("sound play");
    EXPECT_EQ(plays.size(), static_cast<size_t>(GetParam().bells));
    for (const auto& p : plays) EXPECT_EQ(p, Play("overtime.wav"));
}

INSTANTIATE_TEST_SUITE_P(Periods, OvertimeBell,
                         ::testing::Values(BellCase{30, 299, 0}, BellCase{30, 300, 1},
                                           BellCase{30, 900, 3}, BellCase{5, 49, 0},
                                           BellCase{5, 50, 1}, BellCase{0, 1000, 0},
                                           BellCase{-5, 1000, 0}));

TEST_F(Overtime, BellPeriodIsReadFromTheSystemSection) {
    Ini("SYSTEM", {{"OvertimeBell", "12"}});
    OvertimeStage("0:01");
    Load(1);
    EXPECT_EQ(clock->State().OvertimeBellSeconds, 12);
    settings->WriteText("SYSTEM", "OvertimeBell", "");
    Load(1);
    EXPECT_EQ(clock->State().OvertimeBellSeconds, 30);
}

// Two clocks: each side's overtime shows on its own clock, and the switch goes on as usual.
TEST_F(Overtime, TwoClocksEachCountTheirOwn) {
    OvertimeStage("0:01", 2);
    Stage(1, {{"Limit", "0"}});
    StartStage();
    Tick(10 + 25);
    EXPECT_EQ(Text(ClockLabel::lbl), "+0:02");
    EXPECT_TRUE(clock->Timer1Enabled());

    clock->cmdStartClick();  // to side B, which has its full second
    EXPECT_TRUE(clock->Timer2Enabled());
    EXPECT_FALSE(clock->Timer1Enabled());
    Tick(10);
    EXPECT_EQ(Text(ClockLabel::lbl1), "00:00");
    Tick(32);
    EXPECT_EQ(Text(ClockLabel::lbl1), "+0:03");
    EXPECT_EQ(Text(ClockLabel::l_ms_b), "2");
    EXPECT_EQ(Text(ClockLabel::lbl), "+0:02") << "side A's overtime stays where it ended";

    // Back to side A is refused: its clock has run out.
    clock->cmdStartClick();
    EXPECT_TRUE(clock->Timer2Enabled());
    EXPECT_EQ(clock->GetRunState(), RunState::Running);
}

TEST_F(Overtime, WithoutTheOptionTheRunStopsAsBefore) {
    Stage(1, {{"Time", "0:01"}});
    StartStage();
    Tick(30);
    EXPECT_FALSE(clock->Timer1Enabled());
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
    EXPECT_EQ(Text(ClockLabel::lbl), "00:00");
}

// Hand-over: the finished side's cue sounds and the other side's clock starts on the same tick.
TEST_F(Overtime, HandOverStartsTheOtherClock) {
    Stage(1, {{"Time", "0:01"}, {"Show", "2"}, {"AutoSwitch", "1"}});
    StartStage();
    Tick(10);
    EXPECT_FALSE(clock->Timer1Enabled());
    EXPECT_TRUE(clock->Timer2Enabled());
    EXPECT_FALSE(clock->State().ActiveIsA);
    // The time-out cue is the last sound: nothing cuts it off.
    EXPECT_EQ(Only("sound play"), (Journal{Play("over.wav")}));
    EXPECT_EQ(Text(ClockLabel::lbl), "00:00");
    EXPECT_EQ(clock->GetRunState(), RunState::Running);

    Tick(5);
    EXPECT_EQ(Text(ClockLabel::lbl1), "00:00");
    EXPECT_EQ(Text(ClockLabel::l_ms_b), "5");
    Tick(5);
    // Side A has no time left: no hand-over back; the run ends as it always did.
    EXPECT_FALSE(clock->Timer1Enabled());
    EXPECT_FALSE(clock->Timer2Enabled());
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
}

TEST_F(Overtime, HandOverInCrossExaminationWithSideBFirst) {
    Stage(1, {{"Time", "0:03"},
              {"Show", "2"},
              {"Limit", "1"},
              {"Bfirst", "1"},
              {"F", "0:01"},
              {"AutoSwitch", "1"}});
    StartStage();
    EXPECT_TRUE(clock->Timer2Enabled());
    Tick(10);
    EXPECT_TRUE(clock->Timer1Enabled());
    EXPECT_TRUE(clock->State().ActiveIsA);
    Tick(30);
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
}

// With both options, the side that runs out hands over while the other has time, and the last
// one goes into overtime.
TEST_F(Overtime, HandOverFirstThenOvertime) {
    Stage(1, {{"Time", "0:01"}, {"Show", "2"}, {"AutoSwitch", "1"}, {"Overtime", "1"}});
    StartStage();
    Tick(10);
    EXPECT_TRUE(clock->Timer2Enabled());
    Tick(10 + 20);
    EXPECT_TRUE(clock->Timer2Enabled());
    EXPECT_EQ(Text(ClockLabel::lbl1), "+0:02");
    EXPECT_EQ(Text(ClockLabel::lbl), "00:00");
}

TEST_F(Overtime, NoHandOverOnASharedClockOrOneClock) {
    for (const auto& keys : {std::vector<std::pair<std::string, std::string>>{{"Show", "0"}},
                             {{"Show", "2"}, {"Limit", "1"}, {"Share", "1"}}}) {
        settings = std::make_unique<SettingsFile>(dir + "/other" + keys[0].second + ".ini");
        clock = std::make_unique<DebateClock>(*settings, display, sound, dir);
        Stage(1, {{"Time", "0:01"}, {"AutoSwitch", "1"}});
        for (const auto& [k, v] : keys) Stage(1, {{k, v}});
        StartStage();
        Tick(10);
        EXPECT_FALSE(clock->Timer1Enabled());
        EXPECT_FALSE(clock->Timer2Enabled());
        EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
    }
}

}  // namespace
