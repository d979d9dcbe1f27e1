#include "ClockFixture.h"

namespace {

using L = ClockLabel;

class TurnLimits : public ClockFixture {
protected:
    void SetUp() override {
        CueSounds();
        Ini("SOUND", {{"Sound_LimitA", "limA.wav"}, {"Sound_LimitB", "limB.wav"}});
        SoundFile("limA.wav");
        SoundFile("limB.wav");
    }
    void StartStage(std::initializer_list<std::pair<std::string, std::string>> keys) {
        Stage(1, {{"Show", "2"}, {"Limit", "1"}, {"Limit_show", "1"}});
        Stage(1, keys);
        Load(1);
        clock->cmdStartClick();
        journal.clear();
    }
    std::vector<std::string> Plays() const { return Only("sound play"); }
};

TEST_F(TurnLimits, SideALimitStopsTheTurnAndASwitchSetsBothBack) {
    StartStage({{"Time", "02:00"}, {"F", "02:00"}, {"LimitA", "10"}, {"LimitB", "20"}});
    EXPECT_EQ(Tick(9), 9);
    EXPECT_EQ(Text(L::lbl_limitA), "10");
    journal.clear();
    Tick(1);  // side A steps before the clock texts
    EXPECT_EQ(journal, (Journal{"text lbl_limitA 9", "text lbl 01:59", "text l_ms_a 0"}));
    EXPECT_TRUE(Plays().empty());
    EXPECT_EQ(Tick(200), 90);  // the 100th tick stops the turn
    EXPECT_EQ(Text(L::lbl_limitA), "0");
    EXPECT_EQ(clock->LimitCounterA(), 0);
    EXPECT_EQ(clock->State().ClockA, (ClockTime{1, 50, 0}));
    EXPECT_EQ(Text(L::lbl), "01:50");
    EXPECT_EQ(Plays(), (Journal{Play("limA.wav")}));
    EXPECT_EQ(clock->GetRunState(), RunState::Running);
    EXPECT_TRUE(clock->FormCloseQuery());  // no timer counts

    journal.clear();
    clock->Action_pauseExecute();  // no timer to pause
    EXPECT_TRUE(journal.empty());

    clock->cmdStartClick();
    EXPECT_EQ(Text(L::lbl_limitA), "10");
    EXPECT_EQ(Text(L::lbl_limitB), "20");
    EXPECT_TRUE(clock->Timer2Enabled());
    Tick(10);
    EXPECT_EQ(Text(L::lbl_limitB), "19");
    EXPECT_EQ(Text(L::lbl_limitA), "10");
}

// The counter of the side taking the turn steps one whole second after the switch.
TEST_F(TurnLimits, SwitchMidSecondCapturesThePhase) {
    StartStage({{"Time", "02:00"}, {"F", "02:00"}, {"LimitA", "10"}, {"LimitB", "20"}});
    Tick(15);  // clock A 1:58.5
    clock->cmdStartClick();
    EXPECT_EQ(clock->State().TenthsPhaseA, 5);
    EXPECT_EQ(clock->State().TenthsPhaseB, 0);
    Tick(9);
    EXPECT_EQ(Text(L::lbl_limitB), "20");  // clock B 1:59.1
    Tick(1);
    EXPECT_EQ(Text(L::lbl_limitB), "19");  // 1:59.0
    Tick(3);
    clock->cmdStartClick();  // clock B 1:58.7
    EXPECT_EQ(clock->State().TenthsPhaseB, 7);
    Tick(4);
    EXPECT_EQ(Text(L::lbl_limitA), "10");  // clock A 1:58.1: no step at the old phase
    Tick(6);
    EXPECT_EQ(Text(L::lbl_limitA), "9");  // 1:57.5: one second after the switch
}

TEST_F(TurnLimits, SideANotLimitedWhenClockBIsOut) {
    StartStage({{"Time", "02:00"}, {"F", "00:01"}, {"LimitA", "5"}, {"LimitB", "5"}});
    clock->cmdStartClick();  // side B uses its one second
    EXPECT_EQ(Tick(20), 10);
    EXPECT_EQ(Text(L::lbl_limitB), "4");
    EXPECT_EQ(clock->GetRunState(), RunState::Running);
    clock->cmdStartClick();  // back to A; B's clock is out, so its counter is not set back
    EXPECT_EQ(Text(L::lbl_limitA), "5");
    EXPECT_EQ(Text(L::lbl_limitB), "4");
    EXPECT_EQ(Tick(100), 100);
    EXPECT_EQ(Text(L::lbl_limitA), "5");
    EXPECT_TRUE(clock->Timer1Enabled());
}

TEST_F(TurnLimits, SideBStepsWhateverClockAShows) {
    StartStage({{"Time", "00:01"}, {"F", "02:00"}, {"LimitA", "5"}, {"LimitB", "3"}});
    EXPECT_EQ(Tick(20), 10);  // clock A runs out; clock B has time: the run goes on
    clock->cmdStartClick();
    EXPECT_EQ(Text(L::lbl_limitA), "4");  // clock A is out: not set back
    EXPECT_EQ(Tick(100), 30);
    EXPECT_EQ(Text(L::lbl_limitB), "0");
    EXPECT_EQ(Plays(), (Journal{Play("over.wav"), Play("start.wav"), Play("limB.wav")}));
}

TEST_F(TurnLimits, ZeroLimitCountsIntoNegative) {
    StartStage({{"Time", "02:00"}, {"F", "02:00"}, {"LimitB", "7"}});
    EXPECT_EQ(Text(L::lbl_limitA), "0");
    Tick(10);
    EXPECT_EQ(Text(L::lbl_limitA), "-1");
    Tick(20);
    EXPECT_EQ(Text(L::lbl_limitA), "-3");
    EXPECT_TRUE(clock->Timer1Enabled());
    EXPECT_TRUE(Plays().empty());
}

struct SameTickCase {
    const char* name;
    bool sideB;
    std::vector<std::string> plays;  // file names
};

class SameTickTimeOut : public TurnLimits, public ::testing::WithParamInterface<SameTickCase> {};

// A counter reaching 0 on the tick of its side's time-out.
TEST_P(SameTickTimeOut, OrdersTheCues) {
    const SameTickCase& c = GetParam();
    StartStage({{"Time", "00:03"},
                {"F", "00:03"},
                {"LimitA", "3"},
                {"LimitB", "3"},
                {"Bfirst", c.sideB ? "1" : "0"}});
    EXPECT_EQ(Tick(100), 30);
    Journal want;
    for (const auto& p : c.plays) want.push_back(Play(p));
    EXPECT_EQ(Plays(), want);
    EXPECT_EQ(Text(c.sideB ? L::lbl_limitB : L::lbl_limitA), "0");
    EXPECT_EQ(clock->GetRunState(), RunState::Running);  // the other side still has time
}

INSTANTIATE_TEST_SUITE_P(Sides, SameTickTimeOut,
                         ::testing::Values(SameTickCase{"SideA", false, {"over.wav"}},
                                           SameTickCase{"SideB", true, {"over.wav", "limB.wav"}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Side B's time-out that ends the run still gives its limit sound first.
TEST_F(TurnLimits, SideBLimitSoundBeforeTheAutomaticStop) {
    StartStage(
        {{"Time", "00:03"}, {"Share", "1"}, {"LimitA", "9"}, {"LimitB", "3"}, {"Bfirst", "1"}});
    EXPECT_EQ(Tick(100), 30);
    EXPECT_EQ(Only("sound play").back(), Play("limB.wav"));
    const auto stop = std::find(journal.begin(), journal.end(), "start 清零");
    const auto limit = std::find(journal.begin(), journal.end(), Play("limB.wav"));
    ASSERT_NE(stop, journal.end());
    EXPECT_LT(limit, stop);
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
}

TEST_F(TurnLimits, SharedTimeRunsThroughBothTurnsAndRefusesOnceOut) {
    StartStage({{"Time", "03:00"}, {"Share", "1"}, {"LimitA", "10"}, {"LimitB", "30"}});
    EXPECT_TRUE(clock->State().SingleClock);
    Tick(50);
    clock->cmdStartClick();
    Tick(40);  // side B's turn counts the shared clock
    EXPECT_EQ(clock->State().ClockA, (ClockTime{2, 51, 0}));
    EXPECT_EQ(Text(L::lbl), "02:51");
    EXPECT_EQ(Text(L::lbl_limitB), "26");
    EXPECT_EQ(Text(L::lbl_limitA), "10");
    clock->State().ClockA = ClockTime{0, 0, 3};
    Tick(10);
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);  // the one clock ran out
    clock->cmdStartClick();                              // reset
    clock->cmdStartClick();                              // start again
    clock->State().ClockA = ClockTime{};
    journal.clear();
    clock->cmdStartClick();
    EXPECT_TRUE(Only("timer").empty());
    EXPECT_TRUE(clock->State().ActiveIsA);
}

TEST_F(TurnLimits, PauseKeepsCounterAndPhase) {
    StartStage({{"Time", "02:00"}, {"F", "02:00"}, {"LimitA", "10"}, {"LimitB", "20"}});
    Tick(14);
    clock->Action_pauseExecute();
    EXPECT_EQ(Text(L::lbl_limitA), "9");
    clock->Action_pauseExecute();
    Tick(5);
    EXPECT_EQ(Text(L::lbl_limitA), "9");
    Tick(1);
    EXPECT_EQ(Text(L::lbl_limitA), "8");
}

TEST_F(TurnLimits, SideBFirstStepsSideBFromTheFirstSecond) {
    StartStage(
        {{"Time", "02:00"}, {"F", "02:00"}, {"LimitA", "10"}, {"LimitB", "20"}, {"Bfirst", "1"}});
    Tick(9);
    journal.clear();
    Tick(1);  // side B steps after the clock texts
    EXPECT_EQ(journal, (Journal{"text lbl1 01:59", "text l_ms_b 0", "text lbl_limitB 19"}));
    EXPECT_EQ(Text(L::lbl_limitA), "10");
}

// A switch sets a counter back only while its clock has a whole second left.
TEST_F(TurnLimits, SwitchLeavesTheCounterOfAClockUnderOneSecond) {
    StartStage({{"Time", "00:02"}, {"F", "02:00"}, {"LimitA", "10"}, {"LimitB", "20"}});
    Tick(15);  // clock A 0:00.5
    EXPECT_EQ(Text(L::lbl_limitA), "9");
    clock->cmdStartClick();
    EXPECT_EQ(Text(L::lbl_limitA), "9");
    EXPECT_EQ(Text(L::lbl_limitB), "20");
}

TEST_F(TurnLimits, ResetOfStoppedStageRestoresCounters) {
    StartStage({{"Time", "02:00"}, {"F", "02:00"}, {"LimitA", "10"}, {"LimitB", "20"}});
    Tick(35);
    clock->Action_stopExecute();
    EXPECT_EQ(Text(L::lbl_limitA), "7");
    journal.clear();
    clock->cmdStartClick();
    EXPECT_EQ(Only("text lbl_limit"), (Journal{"text lbl_limitA 10", "text lbl_limitB 20",
                                               "text lbl_limitA 10", "text lbl_limitB 20"}));
}

// The limit sound is read from the settings file when it plays, and a missing one plays nothing.
TEST_F(TurnLimits, LimitSoundReadAtTheMomentItPlays) {
    StartStage({{"Time", "02:00"}, {"F", "02:00"}, {"LimitA", "1"}, {"LimitB", "1"}});
    Ini("SOUND", {{"Sound_LimitA", SoundFile("other.wav")}});
    Tick(10);
    EXPECT_EQ(Plays(), (Journal{Play("other.wav")}));
    Ini("SOUND", {{"sound_limita", "missing.wav"}});
    clock->cmdStartClick();
    clock->cmdStartClick();
    journal.clear();
    Tick(10);
    EXPECT_FALSE(clock->Timer1Enabled());
    EXPECT_TRUE(Only("sound").empty());
}

}  // namespace
