#include <string>

#include "DebateClock.h"
#include "Keys.h"
#include "SettingsFile.h"
#include "TextHelpers.h"

void DebateClock::WholeSecondCues(const ClockTime& clock, int32_t alarmMinutes,
                                  int32_t alarmSeconds) {
    if (clock.Tenths != 0) return;
    if (clock.Minutes * 60 + clock.Seconds <= state_.CountdownSeconds) {
        // The countdown sound wins over an alarm point inside the countdown window.
        PlaySoundFile(state_.SoundCountdown);
    } else if (clock.Minutes == alarmMinutes && clock.Seconds == alarmSeconds) {
        SignalCue(Cue::Alarm);
    }
}

void DebateClock::TickSideA() {
    ClockState& s = state_;
    if (CountDownTenth(s.ClockA)) {
        SetTimer(Side::A, false);
        s.ClockA.Tenths = 0;
        SignalCue(Cue::TimeOut);
        if (s.SingleClock || s.ClockB.IsZero()) StopRun();
    } else {
        WholeSecondCues(s.ClockA, s.AlarmMinutes, s.AlarmSeconds);
    }
    TurnLimitStepA();
    ShowClockTexts();
}

void DebateClock::TickSideB() {
    ClockState& s = state_;
    ClockTime& counted = SharedClock() ? s.ClockA : s.ClockB;
    const bool timeOut = CountDownTenth(counted);
    if (timeOut) {
        SetTimer(Side::B, false);
        counted.Tenths = 0;
        SignalCue(Cue::TimeOut);
    } else {
        WholeSecondCues(counted, s.AlarmBMinutes, s.AlarmBSeconds);
    }
    ShowClockTexts();
    TurnLimitStepB();
    // Side B's time-out ends the run by the same rule as side A's. It comes after the turn-limit
    // step so that a counter reaching 0 on this tick still belongs to the turn that just ended.
    if (timeOut && (s.SingleClock || (s.ClockA.IsZero() && s.ClockB.IsZero()))) {
        StopRun();
    }
}

void DebateClock::ShowClockTexts() {
    ClockState& s = state_;
    const bool showA = s.ActiveIsA || SharedClock();
    ClockTime& clock = showA ? s.ClockA : s.ClockB;
    if (clock.Minutes == -1 && clock.Seconds == 59) clock = ClockTime{};
    if (showA) {
        ShowClockText(ClockLabel::lbl, clock, s.StdMinutes);
        display_.SetLabelText(ClockLabel::l_ms_a, std::to_string(clock.Tenths));
    } else {
        ShowClockText(ClockLabel::lbl1, clock, s.BMinutes);
        display_.SetLabelText(ClockLabel::l_ms_b, std::to_string(clock.Tenths));
    }
    PrepareNextLook(clock, showA ? s.StdMinutes : s.BMinutes);
}

// A cue's look is drawn ahead like a caption: when the next whole second of the counting clock
// is its alarm point or its time-out, by the rules of the ticks that will reach it.
void DebateClock::PrepareNextLook(const ClockTime& clock, int32_t startMinutes) {
    const ClockState& s = state_;
    int32_t minutes = clock.Minutes;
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
    display_.PrepareNextLook(cue, side, !s.SingleClock, active,
                             ClockText(minutes, seconds, startMinutes, s.AddZero));
}

// The caption of the next whole second goes along with each clock text: a large clock with a
// shadow takes milliseconds to draw, and drawn ahead the tick that shows it only copies it.
void DebateClock::ShowClockText(ClockLabel label, const ClockTime& clock, int32_t startMinutes) {
    display_.SetLabelText(label,
                          ClockText(clock.Minutes, clock.Seconds, startMinutes, state_.AddZero));
    int32_t minutes = clock.Minutes;
    int32_t seconds = clock.Seconds - 1;
    if (seconds < 0) {
        seconds = 59;
        --minutes;
    }
    if (minutes < 0) return;
    display_.PrepareNextCaption(label, ClockText(minutes, seconds, startMinutes, state_.AddZero));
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

void DebateClock::TurnLimitStepB() {
    const ClockState& s = state_;
    const ClockTime& counted = SharedClock() ? s.ClockA : s.ClockB;
    if (!s.CrossExam || !s.TurnLimitsOn || counted.Tenths != s.TenthsPhaseB) return;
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
}

void DebateClock::SetLimitA(int32_t value) {
    limitA_ = value;
    display_.SetLabelText(ClockLabel::lbl_limitA, std::to_string(value));
}

void DebateClock::SetLimitB(int32_t value) {
    limitB_ = value;
    display_.SetLabelText(ClockLabel::lbl_limitB, std::to_string(value));
}
