#include <QTest>
#include <memory>
#include <vector>

#include "TickAdapter.h"

namespace {

constexpr int64_t kMs = 1'000'000;

constexpr Side A = Side::A;
constexpr Side B = Side::B;

// A stand-in for the engine: counts ticks per timer and can stop a timer from inside a tick the
// way a turn-limit stop does (through the window, which calls setEnabled re-entrantly).
struct FakeEngine {
    int64_t now = 0;
    std::vector<std::pair<Side, int64_t>> ticks;  // (timer, clock time of the tick)
    int stopAfterTicks = -1;                      // timer A stops itself at this tick count
    std::unique_ptr<TickAdapter> adapter;

    FakeEngine() {
        adapter =
            std::make_unique<TickAdapter>([this](Side t) { Tick(t); }, [this] { return now; });
    }
    std::vector<int64_t> tenthStarts;  // as the adapter told them inside each tick
    void Tick(Side t) {
        ticks.emplace_back(t, now);
        tenthStarts.push_back(adapter->tenthStartNs(t));
        if (t == A && stopAfterTicks >= 0 && Count(A) == stopAfterTicks) {
            adapter->setEnabled(A, false);
        }
    }
    void Enable(Side t, bool on) { adapter->setEnabled(t, on); }
    int Count(Side t) const {
        int n = 0;
        for (const auto& k : ticks) n += k.first == t;
        return n;
    }
    void At(int64_t ms) { now = ms * kMs; }
    void At(int64_t ms, Side poll) {
        At(ms);
        adapter->poll(poll);
    }
};

}  // namespace

class TickAdapterTest : public QObject {
    Q_OBJECT
private slots:
    void lateTimeoutMakesUpTicksInOrder() {
        FakeEngine e;
        e.Enable(A, true);
        QCOMPARE(e.adapter->timerOf(A).interval(), 100);
        e.At(99, A);
        QCOMPARE(e.Count(A), 0);
        e.At(350, A);  // the loop was busy: three tenths are owed
        QCOMPARE(e.Count(A), 3);
        // The next shot aims at the 400 ms boundary, not 100 ms after this late timeout.
        QVERIFY(e.adapter->timerOf(A).isActive());
        QCOMPARE(e.adapter->timerOf(A).interval(), 50);
        e.At(400, A);
        QCOMPARE(e.Count(A), 4);
        QCOMPARE(e.adapter->timerOf(A).interval(), 100);
    }

    void slightlyLateTimeoutKeepsThePhase() {
        FakeEngine e;
        e.Enable(B, true);
        e.At(101, B);
        QCOMPARE(e.Count(B), 1);
        QCOMPARE(e.adapter->timerOf(B).interval(), 99);
        e.At(200, B);
        QCOMPARE(e.Count(B), 2);
    }

    void pauseMidTenthCarriesTheRemainder() {
        FakeEngine e;
        e.Enable(A, true);
        e.At(100, A);
        e.At(200, A);
        e.At(250);
        e.Enable(A, false);  // pause
        QCOMPARE(e.adapter->carryNs(A), 50 * kMs);
        QVERIFY(!e.adapter->timerOf(A).isActive());
        e.At(5000);
        e.Enable(A, true);  // continue
        QCOMPARE(e.adapter->timerOf(A).interval(), 50);
        e.At(5049, A);
        QCOMPARE(e.Count(A), 2);
        e.At(5050, A);
        QCOMPARE(e.Count(A), 3);
        e.At(5150, A);
        QCOMPARE(e.Count(A), 4);
    }

    // The feed's anchor: a late timeout's catch-up ticks are each told their own due time, and
    // after a pause the tenth began where the carried remainder puts it.
    void tenthStartIsTheDueTimeOfEachTenth() {
        FakeEngine e;
        e.At(1000);
        e.Enable(A, true);
        QCOMPARE(e.adapter->tenthStartNs(A), 1000 * kMs);
        e.At(1370, A);  // three tenths at once
        QCOMPARE(e.tenthStarts, (std::vector<int64_t>{1100 * kMs, 1200 * kMs, 1300 * kMs}));
        QCOMPARE(e.adapter->tenthStartNs(A), 1300 * kMs);
        e.At(1340 + 40);
        e.Enable(A, false);  // 80 ms into the tenth
        e.At(9000);
        QCOMPARE(e.adapter->tenthStartNs(A), 9000 * kMs);  // off: now
        e.Enable(A, true);
        QCOMPARE(e.adapter->tenthStartNs(A), 8920 * kMs);
        e.At(9020, A);
        QCOMPARE(e.tenthStarts.back(), 9020 * kMs);
    }

    // Each side keeps its own remainder across a switch and back.
    void switchKeepsEachTimersCarry() {
        FakeEngine e;
        e.Enable(A, true);
        e.At(200, A);
        e.At(230);
        e.Enable(A, false);
        e.Enable(B, true);
        e.At(330, B);
        QCOMPARE(e.Count(B), 1);
        e.At(345);
        e.Enable(B, false);
        e.Enable(A, true);
        QCOMPARE(e.adapter->carryNs(B), 15 * kMs);
        e.At(414, A);
        QCOMPARE(e.Count(A), 2);
        e.At(415, A);
        QCOMPARE(e.Count(A), 3);
        e.Enable(A, false);
        e.Enable(B, true);
        e.At(415 + 84, B);
        QCOMPARE(e.Count(B), 1);
        e.At(415 + 85, B);
        QCOMPARE(e.Count(B), 2);
    }

    void stopInsideCatchUpEndsItAtOnce() {
        FakeEngine e;
        e.stopAfterTicks = 2;
        e.Enable(A, true);
        e.At(570, A);  // five tenths owed, the second one stops the turn
        QCOMPARE(e.Count(A), 2);
        QVERIFY(!e.adapter->isRunning(A));
        QVERIFY(!e.adapter->timerOf(A).isActive());
        // The stop fell on a tenth boundary: the owed tenths and the fraction are not carried.
        QCOMPARE(e.adapter->carryNs(A), int64_t{0});
        e.stopAfterTicks = -1;
        e.At(1000);
        e.Enable(A, true);
        e.At(1099, A);
        QCOMPARE(e.Count(A), 2);
        e.At(1100, A);
        QCOMPARE(e.Count(A), 3);
    }

    void newRunClearsTheCarry() {
        FakeEngine e;
        e.Enable(A, true);
        e.Enable(B, true);
        e.At(170);
        e.adapter->poll(A);
        e.adapter->poll(B);
        e.Enable(A, false);
        e.Enable(B, false);
        QCOMPARE(e.adapter->carryNs(A), 70 * kMs);
        e.adapter->clearCarry();
        QCOMPARE(e.adapter->carryNs(A), int64_t{0});
        QCOMPARE(e.adapter->carryNs(B), int64_t{0});
        e.At(2000);
        e.Enable(A, true);
        e.At(2030, A);
        QCOMPARE(e.Count(A), 1);
        e.At(2100, A);
        QCOMPARE(e.Count(A), 2);
    }

    void repeatedEnableDoesNotRestartTheTenth() {
        FakeEngine e;
        e.Enable(A, true);
        e.At(60);
        e.Enable(A, true);
        e.At(100, A);
        QCOMPARE(e.Count(A), 1);
        e.Enable(B, false);  // a stopped timer stays stopped and keeps no carry
        QCOMPARE(e.adapter->carryNs(B), int64_t{0});
    }

    // The real timers and clock: timeouts reach the engine through the event loop.
    void realTimersDeliverTicks() {
        int ticks = 0;
        TickAdapter adapter([&](Side) { ++ticks; });
        adapter.setEnabled(A, true);
        QCOMPARE(adapter.timerOf(A).timerType(), Qt::PreciseTimer);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);
        adapter.setEnabled(A, false);
        const int stoppedAt = ticks;
        QTest::qWait(250);
        QCOMPARE(ticks, stoppedAt);
    }
};

QTEST_MAIN(TickAdapterTest)
#include "tick_adapter_test.moc"
