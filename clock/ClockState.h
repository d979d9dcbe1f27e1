#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FontStyle.h"

struct ClockTime {
    int32_t Minutes = 0;
    int32_t Seconds = 0;
    int32_t Tenths = 0;

    bool IsZero() const { return Minutes == 0 && Seconds == 0 && Tenths == 0; }
    bool operator==(const ClockTime&) const = default;
};

enum class RunState { Ready = 1, Running = 2, Stopped = 3 };

// The cues of a run; each gives its sound and the clock look stored for it.
enum class Cue { Start = 1, Alarm = 2, TimeOut = 3 };

// Side A (the affirmative, left, Timer1) and side B (the negative, right, Timer2).
enum class Side { A = 1, B = 2 };

// Time counted past 0:00.0 on a clock of a stage with overtime.
struct OvertimeCount {
    bool Counting = false;
    int64_t Tenths = 0;
};

// What a stage shows: two sides, one neutral clock without side names, or its name alone.
enum class StageArrangement { Sides, Neutral, Untimed };

// The one timing state of the main window.
struct ClockState {
    int32_t CurrentStage = 0;
    bool ActiveIsA = false;
    ClockTime ClockA;
    ClockTime ClockB;
    int32_t StdMinutes = 0, StdSeconds = 0;
    int32_t AlarmMinutes = 0, AlarmSeconds = 0;
    int32_t AlarmBMinutes = 0, AlarmBSeconds = 0;
    int32_t BMinutes = 0, BSeconds = 0;
    int32_t CountdownSeconds = 0;
    bool CrossExam = false;
    bool TurnLimitsOn = false;
    bool SharedTime = false;
    bool BFirst = false;
    int32_t TurnLimitA = 0, TurnLimitB = 0;
    bool SingleClock = false;
    int32_t TenthsPhaseA = 0, TenthsPhaseB = 0;
    FontStyleSet SavedStyleA = 0, SavedStyleB = 0;
    bool StartSoundPending = false;
    bool AddZero = true;
    std::string SoundStart, SoundAlarm, SoundOver, SoundCountdown;
    // Stage options added after the Windows program; all off in a file without them.
    bool Overtime = false;
    bool AutoSwitch = false;
    StageArrangement Arrangement = StageArrangement::Sides;
    std::vector<int64_t> BellSeconds;  // time left, in seconds, at which the alarm sound plays
    int32_t OvertimeBellSeconds = 30;
    OvertimeCount OverA, OverB;  // of ClockA and ClockB
    std::string SoundOvertime;
};

// Minutes and seconds of a stage time; throws StageTimeError on a non-integer part.
struct StageTime {
    int32_t Minutes = 0;
    int32_t Seconds = 0;
};
