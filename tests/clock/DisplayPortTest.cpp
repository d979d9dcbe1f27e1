// What the engine hands the window to draw: the look by cue and side, the emphasis, the next
// second's caption, the run resets and the stage's Show value.
#include "ClockFixture.h"
#include "TextHelpers.h"

namespace {

using L = ClockLabel;

class Handed : public ClockFixture {
protected:
    void SetUp() override {
        CueSounds();
        Stage(1, {{"Time", "01:00"}, {"Alarm", "00:59"}});
        Stage(2, {{"Time", "02:00"}, {"Alarm", "01:59"}, {"Show", "2"}});
        // Cross-examination on one shared allowance, side B first.
        Stage(3, {{"Time", "03:00"},
                  {"AlarmF", "02:59"},
                  {"Show", "2"},
                  {"Limit", "1"},
                  {"Share", "1"},
                  {"BFirst", "1"}});
        display.style[L::lbl] = fsItalic;  // 2
        display.style[L::lbl1] = fsBold;   // 1
    }
    // The calls that start with prefix, in order.
    Journal Calls(const std::string& prefix) const {
        Journal out;
        for (const auto& c : display.calls) {
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }
};

TEST_F(Handed, SingleClockLooksOnSideAWithoutEmphasis) {
    Load(1);
    clock->cmdStartClick();
    Tick(10);  // 0:59.0, the alarm point
    EXPECT_EQ(Calls("font"), (Journal{"font 1 side A", "font 2 side A"}));
    EXPECT_EQ(Calls("emphasize"), (Journal{"emphasize A counting, other 1"}));
}

TEST_F(Handed, TwoClocksFollowTheTurn) {
    Load(2);
    clock->cmdStartClick();
    Tick(3);
    clock->cmdStartClick();  // side B's turn
    Tick(10);                // B reaches its alarm point 1:59.0
    clock->Action_stopExecute();
    clock->cmdStartClick();  // reset: no timer counts, nothing to emphasise
    EXPECT_EQ(Calls("font"),
              (Journal{"font 1 side A A counting, other 1", "font 2 side B B counting, other 2",
                       "font 1 side A A idle, other 1"}));
    EXPECT_EQ(Calls("emphasize"),
              (Journal{"emphasize A counting, other 1", "emphasize B counting, other 2",
                       "emphasize A idle, other 1"}));
}

// The shared allowance shows on lbl whoever's turn it is, so its looks belong to side A even
// while side B counts. It is one clock: no emphasis with the looks, only at the start.
TEST_F(Handed, SharedClockLooksStayOnSideA) {
    Load(3);
    clock->cmdStartClick();
    ASSERT_TRUE(clock->Timer2Enabled());
    Tick(10);  // 2:59.0 on B's alarm point
    EXPECT_EQ(Calls("font"), (Journal{"font 1 side A", "font 2 side A"}));
    EXPECT_EQ(Calls("emphasize"), (Journal{"emphasize B counting, other 2"}));
}

struct CaptionCase {
    const char* name;
    const char* time;
    const char* addZero;
    const char* shown;
    const char* next;  // "" for none
};

class NextCaption : public ClockFixture, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(NextCaption, GoesWithTheLoadedTime) {
    const CaptionCase& c = GetParam();
    Ini("TIMELABEL", {{"AddZero", c.addZero}});
    clock->LoadAppearance();
    Stage(1, {{"Time", c.time}});
    Load(1);
    EXPECT_EQ(Text(L::lbl), c.shown);
    if (*c.next) {
        EXPECT_EQ(display.prepared[L::lbl], c.next);
    } else {
        EXPECT_EQ(display.prepared.count(L::lbl), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Times, NextCaption,
    ::testing::Values(CaptionCase{"minute", "01:00", "1", "01:00", "00:59"},
                      CaptionCase{"noZero", "05:00", "0", "5:00", "4:59"},
                      CaptionCase{"twoDigitMinutes", "10:00", "1", "10:00", " 9:59"},
                      CaptionCase{"lastSecond", "00:01", "1", "00:01", "00:00"},
                      CaptionCase{"nothingLeft", "00:00", "1", "00:00", ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Each clock's next second follows its own time and start minutes while it counts, and a clock
// at 0:00 has none.
TEST_F(Handed, NextCaptionFollowsTheCountingClock) {
    Stage(4, {{"Time", "00:02"}, {"Show", "2"}, {"Limit", "1"}, {"F", "12:00"}});
    Load(4);
    EXPECT_EQ(display.prepared[L::lbl1], "11:59");
    clock->cmdStartClick();
    Tick(10);
    EXPECT_EQ(Text(L::lbl), "00:01");
    EXPECT_EQ(display.prepared[L::lbl], "00:00");
    display.calls.clear();
    Tick(10);
    EXPECT_EQ(Text(L::lbl), "00:00");
    EXPECT_TRUE(Calls("prepare").empty());
    clock->cmdStartClick();
    Tick(10);
    EXPECT_EQ(Text(L::lbl1), "11:59");
    EXPECT_EQ(display.prepared[L::lbl1], "11:58");
}

// A cue's look is handed over through the whole second before it, from the tick that leaves the
// previous whole second (or the start) to the last tick before the cue, and never after it.
TEST_F(Handed, AlarmLookHandedOverThroughTheSecondBeforeIt) {
    Load(1);
    display.looks.clear();
    clock->cmdStartClick();  // 1:00.0: the next whole second is the alarm point 0:59
    EXPECT_EQ(display.looks, (Journal{"2 A 00:59"}));
    Tick(9);  // 0:59.1
    EXPECT_EQ(display.looks, Journal(10, "2 A 00:59"));
    Tick();  // 0:59.0, the alarm itself
    EXPECT_EQ(Calls("font").back(), "font 2 side A");
    EXPECT_EQ(display.looks.size(), 10u);
    Tick(200);
    EXPECT_EQ(display.looks.size(), 10u);
}

// The time-out's look comes with the timer already off: no emphasis will follow it.
TEST_F(Handed, TimeOutLookWithoutCounting) {
    Stage(4, {{"Time", "00:02"}, {"Show", "2"}, {"Limit", "1"}, {"F", "00:05"}});
    Load(4);
    display.looks.clear();
    clock->cmdStartClick();
    Tick(9);  // 0:01.1
    EXPECT_TRUE(display.looks.empty());
    Tick();  // 0:01.0
    EXPECT_EQ(display.looks, (Journal{"3 A 00:00 A idle, other 1"}));
    Tick(10);  // the time-out
    EXPECT_EQ(Calls("font").back(), "font 3 side A A idle, other 1");
    EXPECT_EQ(display.looks.size(), 10u);
}

struct LookAheadCase {
    const char* name;
    const char* time;
    const char* alarm;
    const char* countdown;
    std::vector<std::string> looks;  // each distinct look handed over, in order
};

class LookAhead : public ClockFixture, public ::testing::WithParamInterface<LookAheadCase> {};

// Only cues that will come are handed over: the countdown wins over an alarm inside it, an
// alarm at 0:00 is the time-out, an alarm at the start time is never reached.
TEST_P(LookAhead, OnlyCuesThatCome) {
    const LookAheadCase& c = GetParam();
    CueSounds();
    Stage(1, {{"Time", c.time}, {"Alarm", c.alarm}, {"DJS", c.countdown}});
    Load(1);
    display.looks.clear();
    clock->cmdStartClick();
    Tick(1000);
    Journal distinct;
    for (const auto& look : display.looks)
        if (distinct.empty() || distinct.back() != look) distinct.push_back(look);
    EXPECT_EQ(distinct, c.looks);
    Journal fonts;
    for (const auto& f : display.calls)
        if (f.rfind("font", 0) == 0 && f != "font 1 side A") fonts.push_back(f);
    EXPECT_EQ(fonts.size(), c.looks.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cues, LookAhead,
    ::testing::Values(
        LookAheadCase{"alarmThenTimeOut", "00:10", "00:06", "5", {"2 A 00:06", "3 A 00:00"}},
        LookAheadCase{"alarmInsideCountdown", "00:10", "00:05", "5", {"3 A 00:00"}},
        LookAheadCase{"alarmAtZero", "00:03", "00:00", "0", {"3 A 00:00"}},
        LookAheadCase{"alarmAtStartTime", "00:03", "00:03", "0", {"3 A 00:00"}},
        LookAheadCase{"minuteBoundary", "01:02", "01:00", "0", {"2 A 01:00", "3 A 00:00"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// On the shared clock side B's turn counts towards side B's alarm point, shown on lbl.
TEST_F(Handed, SharedClockHandsSideBAlarmToSideA) {
    Load(3);
    display.looks.clear();
    clock->cmdStartClick();
    ASSERT_TRUE(clock->Timer2Enabled());
    EXPECT_EQ(display.looks, (Journal{"2 A 02:59"}));
}

// The timers' carried time is dropped on the way into Ready, before a timer comes on, and never
// on a pause or a switch.
TEST_F(Handed, RunResetOnlyOnTheWayIntoReady) {
    Load(1);
    clock->cmdStartClick();
    EXPECT_EQ(display.calls[0], "start 开始 disabled");
    EXPECT_EQ(display.calls[1], "run reset");
    EXPECT_EQ(display.calls[2], "timer1 on");

    Load(2);
    clock->cmdStartClick();
    clock->Action_pauseExecute();
    clock->Action_pauseExecute();
    clock->cmdStartClick();
    clock->Action_stopExecute();
    EXPECT_TRUE(Calls("run reset").empty());
    clock->Action_NextTimeExecute();  // resets the stopped run, then loads the next stage
    EXPECT_EQ(Calls("run reset"), (Journal{"run reset"}));
    EXPECT_EQ(display.startCaption, "开始");
}

struct ArrangeCase {
    const char* show;
    const char* share;
    const char* expected;
};

class ArrangeArguments : public ClockFixture, public ::testing::WithParamInterface<ArrangeCase> {};

TEST_P(ArrangeArguments, CarryTheStoredShow) {
    Stage(1, {{"Time", "01:00"},
              {"Show", GetParam().show},
              {"Limit", "1"},
              {"Share", GetParam().share}});
    clock->N11Click(1);
    const Journal& calls = display.calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Shows, ArrangeArguments,
                         ::testing::Values(ArrangeCase{"0", "0", "arrange show 0 one"},
                                           ArrangeCase{"1", "0", "arrange show 1 one"},
                                           ArrangeCase{"2", "0", "arrange show 2 two"},
                                           ArrangeCase{"2", "1", "arrange show 2 one"},
                                           ArrangeCase{"9", "0", "arrange show 9 one"},
                                           ArrangeCase{"", "0", "arrange show 0 one"}));

TEST_F(ClockFixture, LoadAppearanceResolvesCueSoundsAndAddZero) {
    Ini("SOUND", {{"Sound_Start", "s.wav"},
                  {"Sound_Alarm", "/abs/a.wav"},
                  {"Sound_Over", ""},
                  {"Sound_DJS", "d.mid"}});
    Ini("TIMELABEL", {{"AddZero", "0"}});
    clock->LoadAppearance();
    const ClockState& s = clock->State();
    EXPECT_EQ(s.SoundStart, ResolveFileName("s.wav", dir));
    EXPECT_EQ(s.SoundAlarm, ResolveFileName("/abs/a.wav", dir));
    EXPECT_EQ(s.SoundOver, ResolveFileName("", dir));
    EXPECT_EQ(s.SoundCountdown, ResolveFileName("d.mid", dir));
    EXPECT_FALSE(s.AddZero);

    Ini("TIMELABEL", {{"AddZero", ""}});
    clock->LoadAppearance();
    EXPECT_TRUE(clock->State().AddZero);
}

}  // namespace
