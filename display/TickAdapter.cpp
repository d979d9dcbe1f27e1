#include "TickAdapter.h"

#include <algorithm>
#include <chrono>

TickAdapter::TickAdapter(std::function<void(Side)> tick, Clock clock, QObject* parent)
    : QObject(parent), tick_(std::move(tick)), clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    for (Side t : {Side::A, Side::B}) {
        QTimer& q = at(t).timer;
        q.setTimerType(Qt::PreciseTimer);
        // Single shots re-armed at each boundary keep the phase of the run; a repeating timer
        // would drift by the handling time of every timeout.
        q.setSingleShot(true);
        q.setInterval(100);
        connect(&q, &QTimer::timeout, this, [this, t] { poll(t); });
    }
}

TickAdapter::Channel& TickAdapter::at(Side timer) { return channels_[timer == Side::B ? 1 : 0]; }
const TickAdapter::Channel& TickAdapter::at(Side timer) const {
    return channels_[timer == Side::B ? 1 : 0];
}
const QTimer& TickAdapter::timerOf(Side timer) const { return at(timer).timer; }
bool TickAdapter::isRunning(Side timer) const { return at(timer).running; }
int64_t TickAdapter::carryNs(Side timer) const { return at(timer).carry; }

int64_t TickAdapter::tenthStartNs(Side timer) const {
    const Channel& c = at(timer);
    return c.running ? c.base + c.ticked * kTenthNs : clock_();
}

void TickAdapter::setEnabled(Side timer, bool enabled) {
    Channel& c = at(timer);
    if (enabled == c.running) return;
    const int64_t now = clock_();
    if (enabled) {
        c.running = true;
        ++c.generation;
        c.base = now - c.carry;
        c.ticked = 0;
        c.carry = 0;
        arm(c, now);
        return;
    }
    c.running = false;
    c.timer.stop();
    // A stop decided by a tick of this timer falls on a tenth boundary: nothing to carry.
    c.carry = ticking_ == timer ? 0 : std::max<int64_t>(0, now - c.base - c.ticked * kTenthNs);
}

void TickAdapter::poll(Side timer) {
    Channel& c = at(timer);
    if (!c.running) return;
    const int64_t due = (clock_() - c.base) / kTenthNs;
    const uint64_t generation = c.generation;
    const std::optional<Side> outer = ticking_;
    ticking_ = timer;
    // A stop told from inside a tick clears `running`; a stop and restart bumps the generation.
    while (c.running && c.generation == generation && c.ticked < due) {
        ++c.ticked;
        tick_(timer);
    }
    ticking_ = outer;
    if (c.running) arm(c, clock_());
}

void TickAdapter::arm(Channel& c, int64_t now) {
    const int64_t next = c.base + (c.ticked + 1) * kTenthNs;
    const int64_t waitNs = std::max<int64_t>(0, next - now);
    // Round up so the timeout never lands just short of the boundary and finds nothing due.
    c.timer.start(static_cast<int>((waitNs + 999'999) / 1'000'000));
}

void TickAdapter::clearCarry() {
    for (Channel& c : channels_) c.carry = 0;
}
