#include <QTest>
#include <memory>
#include <vector>

#include "TickAdapter.h"

namespace {

constexpr int64_t kMs = 1'000'000;

// A stand-in for the engine: counts ticks per timer and can stop a timer from inside a tick the
// way a turn-limit stop does (through the window, which calls SetEnabled re-entrantly).
struct FakeEngine {
    int64_t now = 0;
    bool enabled[3] = {false, false, false};
    std::vector<std::pair<int, int64_t>> ticks;  // (timer, clock time of the tick)
    int stopAfterTicks = -1;                     // timer 1 stops itself at this tick count
    bool tellAdapter = true;
    std::unique_ptr<TickAdapter> adapter;

    FakeEngine() {
        adapter = std::make_unique<TickAdapter>([this](int t) { Tick(t); },
                                                [this](int t) { return enabled[t]; },
                                                [this] { return now; });
    }
    void Tick(int t) {
        ticks.emplace_back(t, now);
        if (t == 1 && stopAfterTicks >= 0 && Count(1) == stopAfterTicks) {
            enabled[1] = false;
            if (tellAdapter) adapter->SetEnabled(1, false);
        }
    }
    void Enable(int t, bool on) {
        enabled[t] = on;
        adapter->SetEnabled(t, on);
    }
    int Count(int t) const {
        int n = 0;
        for (const auto& k : ticks) n += k.first == t;
        return n;
    }
    void At(int64_t ms, int poll = 0) {
        now = ms * kMs;
        if (poll) adapter->Poll(poll);
    }
};

}  // namespace

class TickAdapterTest : public QObject {
    Q_OBJECT
private slots:
    void lateTimeoutMakesUpTicksInOrder() {
        FakeEngine e;
        e.Enable(1, true);
        QCOMPARE(e.adapter->Timer(1).interval(), 100);
        e.At(99, 1);
        QCOMPARE(e.Count(1), 0);
        e.At(350, 1);  // the loop was busy: three tenths are owed
        QCOMPARE(e.Count(1), 3);
        // The next shot aims at the 400 ms boundary, not 100 ms after this late timeout.
        QVERIFY(e.adapter->Timer(1).isActive());
        QCOMPARE(e.adapter->Timer(1).interval(), 50);
        e.At(400, 1);
        QCOMPARE(e.Count(1), 4);
        QCOMPARE(e.adapter->Timer(1).interval(), 100);
    }

    void slightlyLateTimeoutKeepsThePhase() {
        FakeEngine e;
        e.Enable(2, true);
        e.At(101, 2);
        QCOMPARE(e.Count(2), 1);
        QCOMPARE(e.adapter->Timer(2).interval(), 99);
        e.At(200, 2);
        QCOMPARE(e.Count(2), 2);
    }

    void pauseMidTenthCarriesTheRemainder() {
        FakeEngine e;
        e.Enable(1, true);
        e.At(100, 1);
        e.At(200, 1);
        e.At(250);
        e.Enable(1, false);  // pause
        QCOMPARE(e.adapter->CarryNs(1), 50 * kMs);
        QVERIFY(!e.adapter->Timer(1).isActive());
        e.At(5000);
        e.Enable(1, true);  // continue
        QCOMPARE(e.adapter->Timer(1).interval(), 50);
        e.At(5049, 1);
        QCOMPARE(e.Count(1), 2);
        e.At(5050, 1);
        QCOMPARE(e.Count(1), 3);
        e.At(5150, 1);
        QCOMPARE(e.Count(1), 4);
    }

    // Each side keeps its own remainder across a switch and back.
    void switchKeepsEachTimersCarry() {
        FakeEngine e;
        e.Enable(1, true);
        e.At(200, 1);
        e.At(230);
        e.Enable(1, false);
        e.Enable(2, true);
        e.At(330, 2);
        QCOMPARE(e.Count(2), 1);
        e.At(345);
        e.Enable(2, false);
        e.Enable(1, true);
        QCOMPARE(e.adapter->CarryNs(2), 15 * kMs);
        e.At(414, 1);
        QCOMPARE(e.Count(1), 2);
        e.At(415, 1);
        QCOMPARE(e.Count(1), 3);
        e.Enable(1, false);
        e.Enable(2, true);
        e.At(415 + 84, 2);
        QCOMPARE(e.Count(2), 1);
        e.At(415 + 85, 2);
        QCOMPARE(e.Count(2), 2);
    }

    void stopInsideCatchUpEndsItAtOnce_data() {
        QTest::addColumn<bool>("tellAdapter");
        QTest::newRow("engine reports the stop") << true;
        QTest::newRow("stop seen only through enabled()") << false;
    }
    void stopInsideCatchUpEndsItAtOnce() {
        QFETCH(bool, tellAdapter);
        FakeEngine e;
        e.stopAfterTicks = 2;
        e.tellAdapter = tellAdapter;
        e.Enable(1, true);
        e.At(570, 1);  // five tenths owed, the second one stops the turn
        QCOMPARE(e.Count(1), 2);
        QVERIFY(!e.adapter->IsRunning(1));
        QVERIFY(!e.adapter->Timer(1).isActive());
        // The stop fell on a tenth boundary: the owed tenths and the fraction are not carried.
        QCOMPARE(e.adapter->CarryNs(1), int64_t{0});
        e.stopAfterTicks = -1;
        e.At(1000);
        e.Enable(1, true);
        e.At(1099, 1);
        QCOMPARE(e.Count(1), 2);
        e.At(1100, 1);
        QCOMPARE(e.Count(1), 3);
    }

    void newRunClearsTheCarry() {
        FakeEngine e;
        e.Enable(1, true);
        e.Enable(2, true);
        e.At(170);
        e.adapter->Poll(1);
        e.adapter->Poll(2);
        e.Enable(1, false);
        e.Enable(2, false);
        QCOMPARE(e.adapter->CarryNs(1), 70 * kMs);
        e.adapter->ClearCarry();
        QCOMPARE(e.adapter->CarryNs(1), int64_t{0});
        QCOMPARE(e.adapter->CarryNs(2), int64_t{0});
        e.At(2000);
        e.Enable(1, true);
        e.At(2030, 1);
        QCOMPARE(e.Count(1), 1);
        e.At(2100, 1);
        QCOMPARE(e.Count(1), 2);
    }

    void repeatedEnableDoesNotRestartTheTenth() {
        FakeEngine e;
        e.Enable(1, true);
        e.At(60);
        e.Enable(1, true);
        e.At(100, 1);
        QCOMPARE(e.Count(1), 1);
        e.Enable(2, false);  // a stopped timer stays stopped and keeps no carry
        QCOMPARE(e.adapter->CarryNs(2), int64_t{0});
    }

    // The real timers and clock: timeouts reach the engine through the event loop.
    void realTimersDeliverTicks() {
        int ticks = 0;
        bool on = true;
        TickAdapter adapter([&](int) { ++ticks; }, [&](int) { return on; });
        adapter.SetEnabled(1, true);
        QCOMPARE(adapter.Timer(1).timerType(), Qt::PreciseTimer);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);
        on = false;
        adapter.SetEnabled(1, false);
        const int stoppedAt = ticks;
        QTest::qWait(250);
        QCOMPARE(ticks, stoppedAt);
    }
};

QTEST_MAIN(TickAdapterTest)
#include "tick_adapter_test.moc"
