#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "ClockState.h"

// Drives the engine's two 100 ms timers from real time rather than from timeout counts.
//
// A QTimer timeout can arrive late (a busy event loop, a loaded machine); counting timeouts would
// then lose tenths and the clock would run slow. Instead each timer measures elapsed time on a
// monotonic clock and, at every timeout, runs the engine's tick once for every whole tenth that
// has elapsed and not been ticked yet, in order.
//
// The engine tells the adapter of every timer change, once, through the window
// (DisplayPort::TimerEnabledChanged -> setEnabled). A disable that arrives from inside a tick (a
// time-out or a turn-limit stop in the middle of a catch-up) ends the catch-up there.
//
// The part of a tenth that had elapsed when a timer is disabled between ticks (pause, switch,
// stop) is kept and given to that timer's next run, so pausing or switching neither gains nor
// loses time. A disable from inside a tick happens on a tenth boundary and so carries nothing.
//
// Clearing: the window calls clearCarry() on the engine's DisplayPort::RunReset, which comes on
// every way into Ready: every run starts through it (a single-clock run even stays there, with
// cmdStart disabled, so F5 on a paused single clock restarts it without the old remainder),
// every reset of a stopped run passes through it, and stage loads are only allowed in it. A
// pause or a switch never goes through Ready, so their remainders survive.
class TickAdapter : public QObject {
    Q_OBJECT
public:
    // Monotonic time in nanoseconds; the default is std::chrono::steady_clock's, which the feed's
    // anchors are told in.
    using Clock = std::function<int64_t()>;
    static constexpr int64_t kTenthNs = 100'000'000;

    // tick(timer) runs one engine tick of a side's timer (Timer1 for A, Timer2 for B). Without a
    // clock, a steady clock is used.
    explicit TickAdapter(std::function<void(Side timer)> tick, Clock clock = {},
                         QObject* parent = nullptr);

    // Called by the window from DisplayPort::TimerEnabledChanged. Enabling a running timer or
    // disabling a stopped one changes nothing.
    void setEnabled(Side timer, bool enabled);
    bool isRunning(Side timer) const;

    // What a timeout does: catch up on the tenths due, then re-arm for the next boundary.
    void poll(Side timer);

    void clearCarry();
    int64_t carryNs(Side timer) const;
    // When the tenth `timer` counts now began (during a tick, that tick's own due time); the
    // clock's time now when the timer is off.
    int64_t tenthStartNs(Side timer) const;

    // The underlying single-shot timer, so tests can see when the next timeout is due.
    const QTimer& timerOf(Side timer) const;

private:
    struct Channel {
        QTimer timer;
        bool running = false;
        int64_t base = 0;         // clock time at which the current run's tenth 0 began
        int64_t ticked = 0;       // tenths ticked since base
        int64_t carry = 0;        // elapsed, unticked time kept from the previous run
        uint64_t generation = 0;  // bumped by every enable, so a catch-up never outlives its run
    };

    Channel& at(Side timer);
    const Channel& at(Side timer) const;
    void arm(Channel& c, int64_t now);

    std::function<void(Side)> tick_;
    Clock clock_;
    std::array<Channel, 2> channels_;
    std::optional<Side> ticking_;  // the timer whose tick is running
};
