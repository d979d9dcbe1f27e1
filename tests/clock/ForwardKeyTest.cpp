// The clicker's forward key: start, switch and go on, but never restart a paused speech, and
// never stand still on a stage without a clock.
#include "ClockFixture.h"

namespace {

class ForwardKey : public ClockFixture {
protected:
    void SetUp() override {
        CueSounds();
        Stage(1, {{"Name", "开幕"}, {"Neutral", "1"}});  // untimed: a title screen
        Stage(2, {{"Name", "立论"}, {"Time", "01:00"}});
        Stage(3, {{"Name", "自由辩论"}, {"Time", "02:00"}, {"Show", "2"}});
        Stage(4, {{"Name", "评委点评"}, {"Neutral", "1"}});
    }
    void Forward() { clock->StartSwitchOrNextStage(); }
    int Current() const { return clock->State().CurrentStage; }
};

// A paused speech goes on from where it stood, as F6 continues it: the time spoken stays spoken
// and the turn is not ended.
TEST_F(ForwardKey, ContinuesAPausedSingleClock) {
    Load(2);
    Forward();
    Tick(13);
    clock->Action_pauseExecute();
    journal.clear();
    Forward();
    EXPECT_EQ(clock->State().ClockA, (ClockTime{0, 58, 7}));
    EXPECT_TRUE(clock->Timer1Enabled());
    EXPECT_FALSE(clock->Paused());
    EXPECT_EQ(display.pauseCaption, "暂停");
    EXPECT_TRUE(Only("sound play").empty());  // no start cue: nothing began again
    EXPECT_EQ(Tick(1000), 587);
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
}

// With two clocks a paused turn also continues; the switch needs a second press.
TEST_F(ForwardKey, ContinuesAPausedTurnBeforeSwitching) {
    Load(3);
    Forward();
    Tick(4);
    clock->Action_pauseExecute();
    Forward();
    EXPECT_TRUE(clock->Timer1Enabled());
    EXPECT_TRUE(clock->State().ActiveIsA);
    Forward();
    EXPECT_TRUE(clock->Timer2Enabled());
    EXPECT_FALSE(clock->State().ActiveIsA);
}

// Title, speech, verdict and round again, with the forward key alone.
TEST_F(ForwardKey, MovesPastUntimedStages) {
    Load(1);
    Forward();
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(clock->GetRunState(), RunState::Ready);
    EXPECT_FALSE(clock->Timer1Enabled());  // the next stage is loaded, not started

    Forward();  // start the speech
    EXPECT_TRUE(clock->Timer1Enabled());
    Tick(1000);
    Forward();  // after its time-out, on to the free debate
    EXPECT_EQ(Current(), 3);
    clock->Action_NextTimeExecute();
    EXPECT_EQ(Current(), 4);
    Forward();  // after the last named stage the programme starts again
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(display.boxes, 0);
}

// F5 keeps its own meaning: a paused single clock starts again from its standard time, and an
// untimed stage stays where it is.
TEST_F(ForwardKey, F5KeepsItsMeaning) {
    Load(2);
    clock->cmdStartClick();
    Tick(13);
    clock->Action_pauseExecute();
    clock->cmdStartClick();
    EXPECT_EQ(clock->State().ClockA, (ClockTime{1, 0, 7}));
    clock->Action_stopExecute();

    Load(1);
    clock->cmdStartClick();
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(journal.empty());
}

}  // namespace
