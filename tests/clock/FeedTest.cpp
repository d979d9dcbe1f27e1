#include <chrono>

#include "ClockFixture.h"

namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

class RecordingFeed : public FeedPort {
public:
    std::vector<ClockSnapshot> got;
    void SnapshotChanged(const ClockSnapshot& s) override { got.push_back(s); }
};

// The engine on a fake clock: every tick comes exactly 100 ms after the last, and a timer's
// tenth begins when it ticks or is switched on.
class Feed : public ClockFixture {
protected:
    void SetUp() override {
        CueSounds();
        Ini("Group", {{"Name1", "立论"}, {"Name2", "质询"}, {"Name3", "自由辩论"}});
        clock->FillStageMenu();
        clock->SetFeed(&feed, [this](Side) { return now; });
    }
    // Ticks as the window would, the fake clock moving on first.
    int Run(int ticks) {
        int done = 0;
        for (; done < ticks; ++done) {
            if (!clock->Timer1Enabled() && !clock->Timer2Enabled()) break;
            now += 100ms;
            Tick();
        }
        return done;
    }
    // Snapshots handed since the last call.
    size_t Fresh() {
        const size_t n = feed.got.size() - seen;
        seen = feed.got.size();
        return n;
    }
    const ClockSnapshot& Last() const { return feed.got.back(); }
    // What a reader of the last snapshot draws on clock i now.
    int64_t Drawn(int i) const { return Last().clocks[static_cast<size_t>(i)].LeftAt(now); }
    static int64_t Shown(const ClockTime& c) {
        return (c.Minutes * 60 + c.Seconds) * 10 + c.Tenths;
    }

    RecordingFeed feed;
    Time now = Time{} + 1000s;
    size_t seen = 0;
};

TEST_F(Feed, OneSnapshotPerChangeAndNoneForAPlainTick) {
    Stage(1, {{"Time", "00:20"}, {"Alarm", "00:10"}});
    ASSERT_EQ(Fresh(), 1u);  // the state when the feed was set
    Load(1);
    EXPECT_EQ(Fresh(), 1u);
    EXPECT_EQ(Last().stage, 1);
    EXPECT_EQ(Last().stageName, "立论");
    EXPECT_EQ(Last().nextStage, "质询");
    EXPECT_EQ(Last().stages, (std::vector<std::string>{"立论", "质询", "自由辩论"}));
    EXPECT_EQ(Last().clocks[0].left, 200);
    EXPECT_FALSE(Last().clocks[1].shown);

    // Each step: what it does, then how many snapshots it must hand over.
    struct Step {
        const char* what;
        std::function<void()> act;
        size_t snapshots;
    };
    const Step steps[] = {
        {"start", [&] { clock->cmdStartClick(); }, 1},
        {"plain ticks", [&] { Run(50); }, 0},
        {"pause", [&] { clock->Action_pauseExecute(); }, 1},
        {"pause again: continue", [&] { clock->Action_pauseExecute(); }, 1},
        {"mute", [&] { clock->SetMuted(true); }, 1},
        {"mute again, no change", [&] { clock->SetMuted(true); }, 0},
        {"up to the alarm point", [&] { Run(49); }, 0},
        {"the alarm", [&] { Run(1); }, 1},
        {"on towards the time-out", [&] { Run(99); }, 0},
        {"the time-out", [&] { Run(1); }, 1},
        {"a tick with no timer", [&] { Run(1); }, 0},
        {"next stage", [&] { clock->Action_NextTimeExecute(); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Fresh(), step.snapshots);
    }
}

TEST_F(Feed, SnapshotsSayWhatChanged) {
    Stage(1, {{"Time", "00:20"}, {"Alarm", "00:10"}});
    Load(1);
    clock->cmdStartClick();
    EXPECT_EQ(Last().run, RunPhase::Counting);
    EXPECT_EQ(Last().speaking, 0);
    EXPECT_TRUE(Last().clocks[0].counting);
    EXPECT_EQ(Last().clocks[0].side, "正方");
    Run(100);
    EXPECT_EQ(Last().clocks[0].look, ClockLook::Alarm);
    clock->Action_pauseExecute();
    EXPECT_TRUE(Last().paused);
    EXPECT_EQ(Last().speaking, -1);
    EXPECT_EQ(Last().clocks[0].left, 100);
    clock->Action_pauseExecute();
    Run(100);
    EXPECT_EQ(Last().clocks[0].look, ClockLook::TimeOut);
    EXPECT_EQ(Last().clocks[0].left, 0);
    EXPECT_EQ(Last().run, RunPhase::Stopped);
    clock->Action_stopExecute();
    clock->cmdStartClick();  // reset
    EXPECT_EQ(Last().run, RunPhase::Ready);
    EXPECT_EQ(Last().clocks[0].look, ClockLook::Normal);
    EXPECT_EQ(Last().clocks[0].left, 200);
}

// A reader that draws from the anchor shows what the engine's own clock shows, however many
// ticks passed since the snapshot, across pauses and switches of a two-clock stage.
TEST_F(Feed, AnchorAgreesWithTheEngineAfterTicks) {
    Stage(1, {{"Time", "01:00"}, {"Show", "2"}});
    Load(1);
    clock->cmdStartClick();
    ASSERT_TRUE(Last().clocks[1].shown);
    const ClockState& s = clock->State();
    for (int round = 0; round < 4; ++round) {
        for (int n : {1, 7, 10, 33}) {
            Run(n);
            EXPECT_EQ(Drawn(0), Shown(s.ClockA)) << round << " " << n;
            EXPECT_EQ(Drawn(1), Shown(s.ClockB)) << round << " " << n;
        }
        if (round % 2 == 0) {
            clock->cmdStartClick();  // switch
        } else {
            clock->Action_pauseExecute();
            now += 1234ms;
            EXPECT_EQ(Drawn(0), Shown(s.ClockA));
            clock->Action_pauseExecute();
        }
    }
    EXPECT_EQ(feed.got.size(), 1u + 1 + 1 + 2 + 2 * 2);  // set, load, start, switches, pauses
}

TEST_F(Feed, OvertimeCountsOnFromTheAnchorWithoutASnapshotPerTick) {
    Stage(1, {{"Time", "00:01"}, {"Overtime", "1"}});
    Load(1);
    clock->cmdStartClick();
    Fresh();
    Run(10);
    EXPECT_EQ(Fresh(), 1u);  // the time-out
    Run(1);
    EXPECT_EQ(Fresh(), 1u);  // the overtime look
    EXPECT_EQ(Last().clocks[0].look, ClockLook::Overtime);
    Run(95);
    EXPECT_EQ(Fresh(), 0u);
    EXPECT_EQ(Drawn(0), -96);
    EXPECT_EQ(clock->State().OverA.Tenths, 96);
}

TEST_F(Feed, TurnCountersAndSharedClock) {
    Stage(2, {{"Time", "02:00"},
              {"Show", "2"},
              {"Limit", "1"},
              {"Limit_show", "1"},
              {"Share", "1"},
              {"LimitA", "3"},
              {"LimitB", "4"}});
    Load(2);
    EXPECT_TRUE(Last().singleClock);
    EXPECT_EQ(Last().clocks[0].side, "正方 / 反方");
    EXPECT_EQ(Last().clocks[1].turnsLeft, 4);
    clock->cmdStartClick();
    Fresh();
    Run(10);
    EXPECT_EQ(Fresh(), 1u);  // side A's counter stepped
    EXPECT_EQ(Last().clocks[0].turnsLeft, 2);
    EXPECT_EQ(Last().clocks[0].turnsTotal, 3);
    clock->cmdStartClick();  // side B's turn, counted on the shared clock
    EXPECT_EQ(Last().speaking, 0);
    Run(5);
    EXPECT_EQ(Drawn(0), Shown(clock->State().ClockA));
}

}  // namespace
