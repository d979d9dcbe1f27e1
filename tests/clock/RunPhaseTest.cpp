// The run's phase as the core tells it to the window, for views that say it in words.
#include "ClockFixture.h"

namespace {

class RunPhases : public ClockFixture {
protected:
    void SetUp() override {
        Stage(1, {{"Name", "立论"}, {"Time", "00:01"}});
        Stage(2, {{"Name", "自由辩论"}, {"Time", "00:01"}, {"F", "00:03"}, {"Show", "2"}});
        Stage(3, {{"Name", "攻辩"},
                  {"Time", "01:00"},
                  {"F", "01:00"},
                  {"Show", "2"},
                  {"Limit", "1"},
                  {"Limit_show", "1"},
                  {"LimitA", "2"},
                  {"LimitB", "2"}});
    }
    // The phase told last, which must be the core's own.
    RunPhase Told() {
        EXPECT_FALSE(display.phases.empty());
        EXPECT_EQ(display.phases.empty() ? RunPhase::Ready : display.phases.back(), clock->Phase());
        return clock->Phase();
    }
};

// A single-clock run keeps the start button's "开始": the phase still says it counts.
TEST_F(RunPhases, SingleClock) {
    Load(1);
    EXPECT_EQ(clock->Phase(), RunPhase::Ready);
    clock->cmdStartClick();
    EXPECT_EQ(display.startCaption, "开始");
    EXPECT_EQ(Told(), RunPhase::Counting);
    clock->Action_pauseExecute();
    EXPECT_EQ(Told(), RunPhase::Paused);
    clock->Action_pauseExecute();
    EXPECT_EQ(Told(), RunPhase::Counting);
    Tick(100);  // time-out
    EXPECT_EQ(Told(), RunPhase::Stopped);
    clock->cmdStartClick();  // reset
    EXPECT_EQ(Told(), RunPhase::Ready);
}

// Nothing counts while one side has run out, or a turn limit stopped the turn, until a switch.
TEST_F(RunPhases, WaitingForASwitch) {
    Load(2);
    clock->cmdStartClick();
    Tick(100);  // side A runs out, side B has time left
    EXPECT_EQ(Told(), RunPhase::Waiting);
    clock->cmdStartClick();
    EXPECT_EQ(Told(), RunPhase::Counting);
    clock->Action_stopExecute();
    EXPECT_EQ(Told(), RunPhase::Stopped);

    Load(3);
    clock->cmdStartClick();
    Tick(100);  // side A's two-second turn ends at its limit
    EXPECT_FALSE(clock->Timer1Enabled());
    EXPECT_EQ(Told(), RunPhase::Waiting);
    clock->Action_pauseExecute();  // nothing counts: nothing to pause
    EXPECT_EQ(Told(), RunPhase::Waiting);
    clock->cmdStartClick();
    EXPECT_EQ(Told(), RunPhase::Counting);
}

}  // namespace
