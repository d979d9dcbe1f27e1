#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ClockState.h"
#include "DisplayPort.h"

// The look a clock wears: its stored normal, alarm or time-out look, or counting past 0:00.0.
enum class ClockLook { Normal, Alarm, TimeOut, Overtime };

// One clock as the hall sees it. Time is not counted here: `left` tenths stood at `anchor`, and
// while `counting` the clock loses one tenth every 100 ms from then on.
struct ClockFace {
    using Time = std::chrono::steady_clock::time_point;

    bool shown = false;
    std::string side;  // the name over it; empty on a neutral stage
    int64_t left = 0;  // tenths; negative in overtime
    Time anchor{};
    bool counting = false;
    int64_t total = 0;  // the stage's full time on this clock, in tenths
    ClockLook look = ClockLook::Normal;
    int64_t overtime = 0;  // tenths counted past 0:00.0
    bool turnsOn = false;  // a cross-examination stage with turn limits
    int64_t turnsLeft = 0;
    int64_t turnsTotal = 0;

    // The tenths the clock shows at `now`.
    int64_t LeftAt(Time now) const {
        if (!counting || now <= anchor) return left;
        return left -
               std::chrono::duration_cast<std::chrono::milliseconds>(now - anchor).count() / 100;
    }
    // Same picture, whatever the anchor it is told from.
    bool SameAs(const ClockFace& other) const;
};

// Everything the hall sees, complete, as of one change.
struct ClockSnapshot {
    int stage = 0;
    std::vector<std::string> stages;  // the programme's names; stage k is stages[k - 1]
    std::string stageName;
    std::string nextStage;
    // Sides with one or two clocks, a neutral clock, or the stage name alone.
    StageArrangement arrangement = StageArrangement::Sides;
    bool singleClock = true;
    int speaking = -1;  // the clock that counts now, or -1
    RunPhase run = RunPhase::Ready;
    bool paused = false;
    bool mute = false;
    std::array<std::string, 2> sideNames;  // side A's and side B's, as stored
    bool addZero = true;                   // minutes shown with two digits ([TIMELABEL] AddZero)
    std::array<ClockFace, 2> clocks;       // lbl (side A's, the shared and the lone clock), lbl1

    int StageCount() const { return static_cast<int>(stages.size()); }
    // The same picture for a reader that draws time from the anchors.
    bool SameAs(const ClockSnapshot& other) const;
};

// "03:00.0" or "+0:07.5": a clock's text at `left` tenths, as the hall shows it with its tenths.
std::string ClockFaceText(const ClockFace& face, int64_t left, bool addZero);

// The feed of what is shown: a narrow one-way port beside the DisplayPort. The engine hands a
// complete snapshot on every change (never on a plain tick); readers draw time from the anchors.
class FeedPort {
public:
    virtual ~FeedPort() = default;
    virtual void SnapshotChanged(const ClockSnapshot& snapshot) = 0;
};
