/*
 * Blinks up to kChannels clocks, each channel keeping a start time from the injected clock and a
 * duration. start records both and polls at once. Each poll works out every active channel's phase
 * with ShownAt and reports only changes through set to the apply callback. It then re-arms the one
 * single-shot timer for the nearest phase change across all channels. A channel ends steadily
 * shown once its duration has passed.
 */
#include "Flasher.h"

#include <chrono>
#include <limits>

Flasher::Flasher(std::function<void(int, bool)> apply, Clock clock, QObject* parent)
    : QObject(parent), apply_(std::move(apply)), clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Flasher::poll);
}

bool Flasher::ShownAt(int64_t elapsedMs, int64_t durationMs) {
    // Before the start (clock behind) or at or past the end, the clock is shown. Example: elapsed
    // 600 gives 600/250 = 2, even, so shown; elapsed 300 gives 1, odd, so blank.
    if (elapsedMs < 0 || elapsedMs >= durationMs) return true;
    return (elapsedMs / kHalfPeriodMs) % 2 == 0;
}

void Flasher::start(int channel, int64_t durationMs) {
    if (channel < 0 || channel >= kChannels) return;
    if (durationMs <= 0) {
        stop(channel);
        return;
    }
    Channel& c = channels_[static_cast<size_t>(channel)];
    c.active = true;
    c.start = clock_();
    c.duration = durationMs;
    // Applies the phase due now and arms the timer for the first change.
    poll();
}

void Flasher::stop(int channel) {
    if (channel < 0 || channel >= kChannels) return;
    Channel& c = channels_[static_cast<size_t>(channel)];
    c.active = false;
    set(c, channel, true);
}

void Flasher::stopAll() {
    for (int i = 0; i < kChannels; ++i) stop(i);
    timer_.stop();
}

bool Flasher::blinking(int channel) const {
    return channel >= 0 && channel < kChannels && channels_[static_cast<size_t>(channel)].active;
}

bool Flasher::shown(int channel) const {
    return channel < 0 || channel >= kChannels || channels_[static_cast<size_t>(channel)].shown;
}

void Flasher::set(Channel& c, int index, bool shown) {
    // apply hears only real changes, so repeated polls in one phase stay silent.
    if (c.shown == shown) return;
    c.shown = shown;
    if (apply_) apply_(index, shown);
}

void Flasher::poll() {
    const int64_t now = clock_();
    int64_t next = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < kChannels; ++i) {
        Channel& c = channels_[static_cast<size_t>(i)];
        if (!c.active) continue;
        const int64_t elapsed = now - c.start;
        set(c, i, ShownAt(elapsed, c.duration));
        if (elapsed >= c.duration) {
            c.active = false;
            continue;
        }
        const int64_t change =
            std::min((elapsed / kHalfPeriodMs + 1) * kHalfPeriodMs, c.duration) - elapsed;
        next = std::min(next, change);
    }
    if (next == std::numeric_limits<int64_t>::max()) {
        timer_.stop();
        return;
    }
    timer_.start(static_cast<int>(std::max<int64_t>(next, 1)));
}
