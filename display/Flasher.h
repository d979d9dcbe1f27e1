#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>

// Blinks a clock for a while: shown for a quarter second, blank for a quarter second (2 Hz),
// then shown steadily. One channel per clock; the time comes from a monotonic clock so a late
// timeout never stretches or shortens the blinking.
class Flasher : public QObject {
    Q_OBJECT
public:
    // Monotonic time in milliseconds.
    using Clock = std::function<int64_t()>;
    static constexpr int64_t kHalfPeriodMs = 250;
    static constexpr int kChannels = 2;

    // apply(channel, shown) is told of every change. Without a clock, a steady clock is used.
    explicit Flasher(std::function<void(int channel, bool shown)> apply, Clock clock = {},
                     QObject* parent = nullptr);

    // Blinks `channel` from now on for `durationMs`; 0 or less stops it.
    void start(int channel, int64_t durationMs);
    // Shows `channel` steadily at once.
    void stop(int channel);
    void stopAll();
    bool blinking(int channel) const;
    bool shown(int channel) const;

    // What a timeout does: apply the phase due now and re-arm at the next change.
    void poll();
    const QTimer& timer() const { return timer_; }

    // Whether a blink that began `elapsedMs` ago and lasts `durationMs` shows at that moment.
    static bool ShownAt(int64_t elapsedMs, int64_t durationMs);

private:
    struct Channel {
        bool active = false;
        int64_t start = 0;
        int64_t duration = 0;
        bool shown = true;
    };
    void set(Channel& c, int index, bool shown);

    std::function<void(int, bool)> apply_;
    Clock clock_;
    std::array<Channel, kChannels> channels_;
    QTimer timer_;
};
