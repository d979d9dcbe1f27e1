#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ClockState.h"
#include "FontStyle.h"

// Stages a programme can hold; Name16 and on were added after the Windows program.
inline constexpr int kMaxStages = 30;

// The labels the clock core writes to.
enum class ClockLabel { lbl, lbl1, l_ms_a, l_ms_b, lbl_Group, lbl_limitA, lbl_limitB };

enum class MessageIcon { Information, Warning, Error };

// Which clock a run emphasises. While a timer counts, the active side's clock gets the stored
// bold and underline on top of its style and the other clock goes back to `otherStyle`, the
// style it had when the run started; with no timer counting nothing changes.
struct ActiveSide {
    Side side = Side::A;
    bool counting = false;
    FontStyleSet otherStyle = 0;
};

// Where a run stands, for a view that says it in words. Waiting: a run is going on but no clock
// counts (one side ran out, or a turn limit stopped the turn) until a switch or a stop.
enum class RunPhase { Ready, Counting, Paused, Waiting, Stopped };

// What the clock core needs of the window. The core owns the state and hands the window every
// value it draws as an argument; the window never reads the core back.
class DisplayPort {
public:
    virtual ~DisplayPort() = default;

    virtual void SetLabelText(ClockLabel label, const std::string& text) = 0;
    // The caption a clock (lbl or lbl1) will show at its next whole second, so the window can
    // draw it between ticks.
    virtual void PrepareNextCaption(ClockLabel label, const std::string& text) = 0;
    // The counting clock's next whole second is a cue: there ApplyClockFont(cue, side, emphasize,
    // active) will dress it while it shows `caption` (and its tenths 0). The window may draw
    // that look between ticks; at the cue the look is read again and counts as then stored.
    virtual void PrepareNextLook(Cue cue, Side side, bool emphasize, const ActiveSide& active,
                                 const std::string& caption) = 0;
    virtual void SetLabelVisible(ClockLabel label, bool visible) = 0;
    virtual bool LabelVisible(ClockLabel label) const = 0;

    // cmdStart's caption and enabled state, cmdPause's caption.
    virtual void SetStartButton(const std::string& caption, bool enabled) = 0;
    virtual void SetPauseCaption(const std::string& caption) = 0;
    // The run went back to Ready: a new run or a stage load. Time left over from the timers'
    // last run no longer counts.
    virtual void RunReset() = 0;

    // Font style of a clock label (lbl or lbl1).
    virtual FontStyleSet ClockFontStyle(ClockLabel label) const = 0;
    virtual void SetClockFontStyle(ClockLabel label, FontStyleSet styles) = 0;

    // The look stored for `cue` on `side`'s clock and tenths (a start cue also dresses side B's
    // clock when it shows); then, with `emphasize`, EmphasizeActiveSide(active).
    virtual void ApplyClockFont(Cue cue, Side side, bool emphasize, const ActiveSide& active) = 0;
    virtual void EmphasizeActiveSide(const ActiveSide& active) = 0;
    // Side names and clocks for a stage: `show` is its Show value (0 side A, 1 side B, 2 both),
    // `singleClock` whether only lbl shows. A neutral stage shows no side name; an untimed one
    // shows no clock either, only the stage name.
    virtual void ArrangeStageLabels(int show, bool singleClock, StageArrangement kind) = 0;

    // Item k (1..kMaxStages) of the choose-stage submenu.
    virtual void SetStageMenuItem(int k, const std::string& caption, bool visible) = 0;

    // The core enabled or disabled a side's timer (Timer1 for A, Timer2 for B).
    virtual void TimerEnabledChanged(Side timer, bool enabled) = 0;

    // The run moved to `phase` (a start, pause, switch, time-out, stop or stage load).
    virtual void RunPhaseChanged(RunPhase phase) { static_cast<void>(phase); }
    // How much of a clock's time is left: `left` of `total` tenths on side A's clock (lbl, also
    // the shared clock) or side B's (lbl1); `overtime` once it counts on past 0:00.0.
    virtual void ShowProgress(Side clock, int64_t left, int64_t total, bool overtime) {
        static_cast<void>(clock);
        static_cast<void>(left);
        static_cast<void>(total);
        static_cast<void>(overtime);
    }
    // An overtime bell is due on the clock of `clock` (whether or not a sound is set for it).
    virtual void OvertimeBell(Side clock) { static_cast<void>(clock); }

    // Stage `stage` has been loaded (its name, times and options are what the window shows).
    virtual void StageLoaded(int stage) { static_cast<void>(stage); }

    // The record of runs could not be written: `error` says why and `waiting` lines are kept for
    // a later try (RetryRecord); an empty error once everything is written again.
    virtual void RecordFailed(const std::string& error, size_t waiting) {
        static_cast<void>(error);
        static_cast<void>(waiting);
    }

    // A turn's line waits to be written at a time-out. True when the display will call
    // RetryRecord() itself once the tick's picture is out, so that the disk's time (a flush to
    // disk can take milliseconds) never delays the time-out's look; false to write it now.
    virtual bool WriteRecordSoon() { return false; }

    virtual void ShowMessage(const std::string& caption, const std::string& text,
                             MessageIcon icon) = 0;
};
