#include <cstdint>
#include <string>

#include "DebateClock.h"
#include "Keys.h"
#include "SettingsFile.h"
#include "TextHelpers.h"

namespace {

int64_t SecondsLeft(const ClockTime& clock) { return int64_t{clock.Minutes} * 60 + clock.Seconds; }

// "+0:07": whole seconds of overtime; the tenths go to the tenths digit.
std::string OvertimeText(int64_t tenths) {
    const int64_t seconds = tenths / 10;
    return "+" + std::to_string(seconds / 60) + ":" +
           PadText(std::to_string(seconds % 60), "0", 2, false);
}

}  // namespace

void DebateClock::WholeSecondCues(const ClockTime& clock, int32_t alarmMinutes,
                                  int32_t alarmSeconds) {
    if (clock.Tenths != 0) return;
    const int64_t left = SecondsLeft(clock);
    if (left <= state_.CountdownSeconds) {
        // The countdown sound wins over an alarm point inside the countdown window.
        PlaySoundFile(state_.SoundCountdown);
    } else if (clock.Minutes == alarmMinutes && clock.Seconds == alarmSeconds) {
        SignalCue(Cue::Alarm);
    } else {
        for (const int64_t bell : state_.BellSeconds) {
            if (bell == left) {
                PlaySoundFile(state_.SoundAlarm);
                break;
            }
        }
    }
}

// Hand-over goes to the other side's own clock only, and only while it has time left.
bool DebateClock::CanHandOver() const {
    const ClockState& s = state_;
    if (!s.AutoSwitch || SharedClock() || (s.SingleClock && !s.CrossExam)) return false;
    return !(s.ActiveIsA ? s.ClockB : s.ClockA).IsZero();
}

bool DebateClock::TimeOut(Side timer, OvertimeCount& overtime) {
    ClockState& s = state_;
    const bool handOver = CanHandOver();
    if (!handOver && !s.Overtime) SetTimer(timer, false);
    SignalCue(Cue::TimeOut);
    if (handOver) {
        EndTurn(TurnEnd::TimeOut);
        // A start sound due at the first switch would cut off the time-out cue just begun.
        const bool pending = s.StartSoundPending;
        s.StartSoundPending = false;
        SwitchTurn();
        s.StartSoundPending = pending;
        return true;
    }
    if (s.Overtime) {
        overtime = OvertimeCount{true, 0};
    } else {
        EndTurn(TurnEnd::TimeOut);
        recordWriteDue_ = display_.WriteRecordSoon();
        if (!recordWriteDue_) FlushRecord();
    }
    return false;
}

void DebateClock::OvertimeTick(OvertimeCount& overtime, Side shown) {
    if (overtime.Tenths < INT64_MAX) ++overtime.Tenths;
    const int64_t every = int64_t{state_.OvertimeBellSeconds} * 10;
    if (every > 0 && overtime.Tenths % every == 0) {
        PlaySoundFile(state_.SoundOvertime);
        display_.OvertimeBell(shown);
    }
}

void DebateClock::TickSideA() {
    FeedScope feed(*this);
    ClockState& s = state_;
    if (s.OverA.Counting) {
        OvertimeTick(s.OverA, Side::A);
        ShowClockTexts();
        return;
    }
    // With overtime a clock that starts at 0:00.0 has run out at its first tick.
    const bool timeOut = (s.Overtime && s.ClockA.IsZero()) || CountDownTenth(s.ClockA);
    if (timeOut) {
        s.ClockA.Tenths = 0;
        if (TimeOut(Side::A, s.OverA)) return;
        if (!s.OverA.Counting && (s.SingleClock || s.ClockB.IsZero())) StopRun();
    } else {
        WholeSecondCues(s.ClockA, s.AlarmMinutes, s.AlarmSeconds);
    }
    TurnLimitStepA();
    ShowClockTexts();
}

void DebateClock::TickSideB() {
    FeedScope feed(*this);
    ClockState& s = state_;
    OvertimeCount& overtime = CountedOvertime(Side::B);
    if (overtime.Counting) {
        OvertimeTick(overtime, SharedClock() ? Side::A : Side::B);
        ShowClockTexts();
        return;
    }
    ClockTime& counted = CountedClock(Side::B);
    const bool standing = counted.IsZero();
    const bool timeOut = (s.Overtime && standing) || CountDownTenth(counted);
    if (timeOut) {
        counted.Tenths = 0;
        if (TimeOut(Side::B, overtime)) return;
    } else {
        WholeSecondCues(counted, s.AlarmBMinutes, s.AlarmBSeconds);
    }
    ShowClockTexts();
    // A clock standing at 0:00.0 shows tenths 0 at every tick; its turn's seconds are counted
    // apart so that the counter still steps once a second.
    int32_t tenths = counted.Tenths;
    if (standing && !timeOut) {
        standingTenthsB_ = standingTenthsB_ == 0 ? 9 : standingTenthsB_ - 1;
        tenths = standingTenthsB_;
    }
    TurnLimitStepB(tenths);
    // Side B's time-out ends the run by the same rule as side A's. It comes after the turn-limit
    // step so that a counter reaching 0 on this tick still belongs to the turn that just ended.
    if (timeOut && !overtime.Counting &&
        (s.SingleClock || (s.ClockA.IsZero() && s.ClockB.IsZero()))) {
        StopRun();
    }
}

void DebateClock::ShowClockTexts() {
    ClockState& s = state_;
    const bool showA = s.ActiveIsA || SharedClock();
    ClockTime& clock = showA ? s.ClockA : s.ClockB;
    const OvertimeCount& overtime = showA ? s.OverA : s.OverB;
    const ClockLabel label = showA ? ClockLabel::lbl : ClockLabel::lbl1;
    const ClockLabel tenths = showA ? ClockLabel::l_ms_a : ClockLabel::l_ms_b;
    // The tick that reaches 0:00.0 still shows it; overtime shows from the next tick on.
    if (overtime.Counting && overtime.Tenths > 0) {
        display_.SetLabelText(label, OvertimeText(overtime.Tenths));
        display_.SetLabelText(tenths, std::to_string(overtime.Tenths % 10));
        display_.PrepareNextCaption(label, OvertimeText(overtime.Tenths / 10 * 10 + 10));
        display_.ShowProgress(showA ? Side::A : Side::B, 0, 0, true);
        return;
    }
    if (clock.Minutes == -1 && clock.Seconds == 59) clock = ClockTime{};
    ShowClockText(label, clock, showA ? s.StdMinutes : s.BMinutes);
    display_.SetLabelText(tenths, std::to_string(clock.Tenths));
    PrepareNextLook(clock, showA ? s.StdMinutes : s.BMinutes);
}

// A cue's look is drawn ahead like a caption: when the next whole second of the counting clock
// is its alarm point or its time-out, by the rules of the ticks that will reach it.
void DebateClock::PrepareNextLook(const ClockTime& clock, int32_t startMinutes) {
    const ClockState& s = state_;
    // 64 bits: stored stage times reach the 32-bit limits.
    int64_t minutes = clock.Minutes;
    int32_t seconds = clock.Seconds;
    if (clock.Tenths == 0 && --seconds < 0) {
        seconds = 59;
        --minutes;
    }
    if (minutes < 0) return;
    ActiveSide active = Emphasis();
    Cue cue = Cue::TimeOut;
    if (minutes == 0 && seconds == 0) {
        active.counting = false;  // the timer is off before the time-out cue
    } else {
        const int32_t alarmMinutes = s.ActiveIsA ? s.AlarmMinutes : s.AlarmBMinutes;
        const int32_t alarmSeconds = s.ActiveIsA ? s.AlarmSeconds : s.AlarmBSeconds;
        if (minutes * 60 + seconds <= s.CountdownSeconds || minutes != alarmMinutes ||
            seconds != alarmSeconds)
            return;
        cue = Cue::Alarm;
    }
    const Side side = s.ActiveIsA || SharedClock() ? Side::A : Side::B;
    display_.PrepareNextLook(
        cue, side, !s.SingleClock, active,
        ClockText(static_cast<int32_t>(minutes), seconds, startMinutes, s.AddZero));
}

// The caption of the next whole second goes along with each clock text: a large clock with a
// shadow takes milliseconds to draw, and drawn ahead the tick that shows it only copies it.
void DebateClock::ShowClockText(ClockLabel label, const ClockTime& clock, int32_t startMinutes) {
    display_.SetLabelText(label,
                          ClockText(clock.Minutes, clock.Seconds, startMinutes, state_.AddZero));
    const bool sideA = label == ClockLabel::lbl;
    const ClockState& s = state_;
    auto tenths = [](int64_t minutes, int64_t seconds, int64_t t) {
        return (minutes * 60 + seconds) * 10 + t;
    };
    display_.ShowProgress(
        sideA ? Side::A : Side::B, tenths(clock.Minutes, clock.Seconds, clock.Tenths),
        sideA ? tenths(s.StdMinutes, s.StdSeconds, 0) : tenths(s.BMinutes, s.BSeconds, 0), false);
    int64_t minutes = clock.Minutes;
    int32_t seconds = clock.Seconds - 1;
    if (seconds < 0) {
        seconds = 59;
        --minutes;
    }
    if (minutes < 0) return;
    display_.PrepareNextCaption(
        label, ClockText(static_cast<int32_t>(minutes), seconds, startMinutes, state_.AddZero));
}

void DebateClock::TurnLimitStepA() {
    const ClockState& s = state_;
    if (!s.CrossExam || !s.TurnLimitsOn || s.ClockA.Tenths != s.TenthsPhaseA) return;
    // With separate times and clock B run out, side A may use all its time in one turn.
    if (!s.SharedTime && s.ClockB.IsZero()) return;
    SetLimitA(limitA_ - 1);
    if (limitA_ == 0 && timer1_) {
        SetTimer(Side::A, false);
        PlayLimitSound(keys::sound::kLimitA);
    }
}

void DebateClock::TurnLimitStepB(int32_t countedTenths) {
    const ClockState& s = state_;
    if (!s.CrossExam || !s.TurnLimitsOn || countedTenths != s.TenthsPhaseB) return;
    SetLimitB(limitB_ - 1);
    if (limitB_ == 0) {
        SetTimer(Side::B, false);
        PlayLimitSound(keys::sound::kLimitB);
    }
}

// Read at the moment it plays, so a changed setting counts from the next limit stop on.
void DebateClock::PlayLimitSound(const char* key) {
    PlaySoundFile(ResolveFileName(settings_.ReadText(keys::sound::kSection, key, ""), programDir_));
}

void DebateClock::SetTimer(Side timer, bool enabled) {
    bool& current = timer == Side::A ? timer1_ : timer2_;
    if (current == enabled) return;
    current = enabled;
    display_.TimerEnabledChanged(timer, enabled);
    ReportPhase();
}

void DebateClock::SetLimitA(int64_t value) {
    limitA_ = value;
    display_.SetLabelText(ClockLabel::lbl_limitA, std::to_string(value));
}

void DebateClock::SetLimitB(int64_t value) {
    limitB_ = value;
    display_.SetLabelText(ClockLabel::lbl_limitB, std::to_string(value));
}
