#include "TickAdapter.h"

#include <QElapsedTimer>
#include <algorithm>
#include <memory>

TickAdapter::TickAdapter(std::function<void(int)> tick, std::function<bool(int)> enabled,
                         Clock clock, QObject* parent)
    : QObject(parent),
      tick_(std::move(tick)),
      enabled_(std::move(enabled)),
      clock_(std::move(clock)) {
    if (!clock_) {
        auto elapsed = std::make_shared<QElapsedTimer>();
        elapsed->start();
        clock_ = [elapsed] { return elapsed->nsecsElapsed(); };
    }
    for (int t = 1; t <= 2; ++t) {
        QTimer& q = At(t).timer;
        q.setTimerType(Qt::PreciseTimer);
        // Single shots re-armed at each boundary keep the phase of the run; a repeating timer
        // would drift by the handling time of every timeout.
        q.setSingleShot(true);
        q.setInterval(100);
        connect(&q, &QTimer::timeout, this, [this, t] { Poll(t); });
    }
}

TickAdapter::Channel& TickAdapter::At(int timer) { return channels_[timer == 2 ? 1 : 0]; }
const TickAdapter::Channel& TickAdapter::At(int timer) const {
    return channels_[timer == 2 ? 1 : 0];
}
const QTimer& TickAdapter::Timer(int timer) const { return At(timer).timer; }
bool TickAdapter::IsRunning(int timer) const { return At(timer).running; }
int64_t TickAdapter::CarryNs(int timer) const { return At(timer).carry; }

void TickAdapter::SetEnabled(int timer, bool enabled) {
    Channel& c = At(timer);
    if (enabled == c.running) return;
    const int64_t now = clock_();
    if (enabled) {
        c.running = true;
        ++c.generation;
        c.base = now - c.carry;
        c.ticked = 0;
        c.carry = 0;
        Arm(c, now);
        return;
    }
    c.running = false;
    c.timer.stop();
    // A stop decided by a tick of this timer falls on a tenth boundary: nothing to carry.
    c.carry = ticking_ == timer ? 0 : std::max<int64_t>(0, now - c.base - c.ticked * kTenthNs);
}

void TickAdapter::Poll(int timer) {
    Channel& c = At(timer);
    if (!c.running) return;
    if (!enabled_(timer)) {  // the engine stopped it and we missed the news
        SetEnabled(timer, false);
        return;
    }
    const int64_t due = (clock_() - c.base) / kTenthNs;
    const uint64_t generation = c.generation;
    const int outer = ticking_;
    ticking_ = timer;
    while (c.running && c.generation == generation && c.ticked < due) {
        ++c.ticked;
        tick_(timer);
        if (c.generation != generation) break;  // stopped and restarted inside the tick
        if (!enabled_(timer)) {
            // The engine stopped this timer without (yet) telling us: same as a stop on this
            // boundary.
            if (c.running) SetEnabled(timer, false);
            break;
        }
    }
    ticking_ = outer;
    if (c.running) Arm(c, clock_());
}

void TickAdapter::Arm(Channel& c, int64_t now) {
    const int64_t next = c.base + (c.ticked + 1) * kTenthNs;
    const int64_t waitNs = std::max<int64_t>(0, next - now);
    // Round up so the timeout never lands just short of the boundary and finds nothing due.
    c.timer.start(static_cast<int>((waitNs + 999'999) / 1'000'000));
}

void TickAdapter::ClearCarry() {
    for (Channel& c : channels_) c.carry = 0;
}
