#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>

// Drives the engine's two 100 ms timers from real time rather than from timeout counts.
//
// A QTimer timeout can arrive late (a busy event loop, a loaded machine); counting timeouts would
// then lose tenths and the clock would run slow. Instead each timer measures elapsed time on a
// monotonic clock and, at every timeout, runs the engine's tick once for every whole tenth that
// has elapsed and not been ticked yet, in order. It stops the moment the engine disables the
// timer, so a time-out or a turn-limit stop in the middle of a catch-up ends it there.
//
// The part of a tenth that had elapsed when the window disables a timer (pause, switch, stop) is
// kept and given to that timer's next run, so pausing or switching neither gains nor loses time.
// A disable from inside a tick (time-out, turn-limit stop) happens on a tenth boundary and so
// carries nothing.
//
// Clearing: call ClearCarry() whenever the engine reports RunState::Ready, that is in
// DisplayPort::SetStartButton when the engine's GetRunState() is Ready (it sets the state before
// it calls). Every run starts through Ready (a single-clock run even stays there, with cmdStart
// disabled, so F5 on a paused single clock restarts it without the old remainder), every reset
// of a stopped run passes through it, and stage loads are only allowed in it. A pause or a
// switch never reports Ready, so their remainders survive.
class TickAdapter : public QObject {
    Q_OBJECT
public:
    // Monotonic time in nanoseconds.
    using Clock = std::function<int64_t()>;
    static constexpr int64_t kTenthNs = 100'000'000;

    // tick(timer) runs one engine tick of timer 1 or 2; enabled(timer) reports whether the engine
    // still has that timer enabled. Without a clock, a steady clock is used.
    TickAdapter(std::function<void(int timer)> tick, std::function<bool(int timer)> enabled,
                Clock clock = {}, QObject* parent = nullptr);

    // Called by the window from DisplayPort::TimerEnabledChanged. Enabling a running timer or
    // disabling a stopped one changes nothing.
    void SetEnabled(int timer, bool enabled);
    bool IsRunning(int timer) const;

    // What a timeout does: catch up on the tenths due, then re-arm for the next boundary.
    void Poll(int timer);

    void ClearCarry();
    int64_t CarryNs(int timer) const;

    // The underlying single-shot timer, so tests can see when the next timeout is due.
    const QTimer& Timer(int timer) const;

private:
    struct Channel {
        QTimer timer;
        bool running = false;
        int64_t base = 0;         // clock time at which the current run's tenth 0 began
        int64_t ticked = 0;       // tenths ticked since base
        int64_t carry = 0;        // elapsed, unticked time kept from the previous run
        uint64_t generation = 0;  // bumped by every enable, so a catch-up never outlives its run
    };

    Channel& At(int timer);
    const Channel& At(int timer) const;
    void Arm(Channel& c, int64_t now);

    std::function<void(int)> tick_;
    std::function<bool(int)> enabled_;
    Clock clock_;
    std::array<Channel, 2> channels_;
    int ticking_ = 0;  // the timer whose tick is running, 0 for none
};
