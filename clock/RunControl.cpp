/*
 * Drives a run of the debate clock from the start button and the stop and pause actions.
 * cmdStartClick acts on runState_: Ready starts a run, Running switches the speaking side, and
 * Stopped resets the run and reloads the stage. Timer 1 counts side A and timer 2 counts side B;
 * ActiveIsA says which of them is in use. SetRunState and SetPaused keep runState_, startEnabled_
 * and paused_ in step with the captions the display shows.
 */
#include "DebateClock.h"

namespace {
const char* const kStart = "开始";
const char* const kSwitch = "切换";
const char* const kReset = "清零";
const char* const kPause = "暂停";
const char* const kContinue = "继续";
}  // namespace

void DebateClock::cmdStartClick() {
    switch (runState_) {
        case RunState::Ready:
            StartRun();
            break;
        case RunState::Running:
            SwitchTurn();
            break;
        case RunState::Stopped:
            ResetStoppedRun();
            break;
    }
}

void DebateClock::StartRun() {
    ClockState& s = state_;
    // A single-clock run that counts; F5 and double-clicks arrive here with cmdStart disabled.
    if (timer1_) return;

    // The tenths stay: a paused single-clock run restarted by F5 keeps its tenths digit.
    s.ClockA.Minutes = s.StdMinutes;
    s.ClockA.Seconds = s.StdSeconds;
    s.ClockB.Minutes = s.BMinutes;
    s.ClockB.Seconds = s.BSeconds;
    s.TenthsPhaseA = s.TenthsPhaseB = 0;

    // The labels' font styles are saved here so that Action_stopExecute can put them back after
    // the run has changed them.
    s.SavedStyleA = display_.ClockFontStyle(ClockLabel::lbl);
    s.SavedStyleB = display_.ClockFontStyle(ClockLabel::lbl1);

    // A two-clock or cross-examination run becomes Running with start enabled, so the next click
    // switches sides, and its start sound waits for that first switch. A lone clock outside
    // cross-examination stays Ready with start disabled.
    if (!s.SingleClock || s.CrossExam) {
        SetRunState(RunState::Running, true);
        s.StartSoundPending = true;
    } else {
        SetRunState(RunState::Ready, false);
    }

    // Only a cross-examination stage with BFirst begins on side B's timer 2; every other run
    // begins on side A's timer 1.
    if (s.CrossExam && s.BFirst) {
        s.ActiveIsA = false;
        SetTimer(2, true);
    } else {
        s.ActiveIsA = true;
        SetTimer(1, true);
    }

    ShowClockTexts();
    SignalCue(1);
    display_.EmphasizeActiveSide();
}

void DebateClock::SwitchTurn() {
    ClockState& s = state_;
    // The sound held back by StartRun plays on the first switch only.
    if (s.StartSoundPending) {
        s.StartSoundPending = false;
        PlaySoundFile(s.SoundStart);
    }

    if (s.CrossExam) {
        // With shared time the switch is refused once clock A is empty; otherwise it is refused
        // when the side being switched to has no time left.
        const bool refused = s.SharedTime ? s.ClockA.IsZero()
                                          : (s.ActiveIsA ? s.ClockB.IsZero() : s.ClockA.IsZero());
        if (refused) return;
        SetPaused(false);
        ShowClockTexts();
        s.ActiveIsA = !s.ActiveIsA;
        TimerForActiveSide();
        // A counter is set back only while its clock has a whole second left.
        if (s.ClockA.Minutes + s.ClockA.Seconds != 0) SetLimitA(s.TurnLimitA);
        if (s.ClockB.Minutes + s.ClockB.Seconds != 0) SetLimitB(s.TurnLimitB);
    } else {
        // A lone clock outside cross-examination has no other side to switch to.
        if (s.SingleClock) return;
        // Even a refused switch has already ended a pause's caption and refreshed the clock.
        SetPaused(false);
        ShowClockTexts();
        s.ActiveIsA = !s.ActiveIsA;
        // If the side switched to is empty, ActiveIsA is flipped back and the timers are left
        // untouched, so the outgoing side keeps counting.
        if ((s.ActiveIsA ? s.ClockA : s.ClockB).IsZero()) {
            s.ActiveIsA = !s.ActiveIsA;
            return;
        }
        TimerForActiveSide();
    }

    // Both phases are taken from the clocks' current tenths; a shared clock uses clock A's tenths
    // for both.
    s.TenthsPhaseA = s.ClockA.Tenths;
    s.TenthsPhaseB = SharedClock() ? s.ClockA.Tenths : s.ClockB.Tenths;
    display_.EmphasizeActiveSide();
}

// The outgoing timer goes off before the other comes on: never two timers at once.
void DebateClock::TimerForActiveSide() {
    SetTimer(state_.ActiveIsA ? 2 : 1, false);
    SetTimer(state_.ActiveIsA ? 1 : 2, true);
}

// Returns a stopped run to Ready with start enabled and restores both turn limits in
// cross-examination. It then makes side A active and reloads the current stage from the settings.
void DebateClock::ResetStoppedRun() {
    ClockState& s = state_;
    SetRunState(RunState::Ready, true);
    if (s.CrossExam) {
        SetLimitA(s.TurnLimitA);
        SetLimitB(s.TurnLimitB);
    }
    s.ActiveIsA = true;
    LoadStage();
    display_.EmphasizeActiveSide();
}

// Does nothing while ReadyForCommands holds. Otherwise start is left enabled, so the next click
// goes to ResetStoppedRun, and both timers are turned off.
void DebateClock::Action_stopExecute() {
    if (ReadyForCommands()) return;
    ShowClockTexts();
    SetRunState(RunState::Stopped, true);
    SetPaused(false);
    display_.SetClockFontStyle(ClockLabel::lbl1, state_.SavedStyleB);
    display_.SetClockFontStyle(ClockLabel::lbl, state_.SavedStyleA);
    SetTimer(1, false);
    SetTimer(2, false);
}

void DebateClock::Action_pauseExecute() {
    if (ReadyForCommands()) return;
    // Only the active side's timer is stopped or restarted by a pause.
    const int activeTimer = state_.ActiveIsA ? 1 : 2;
    if (!paused_) {
        // Pausing when no timer runs is ignored and changes no caption.
        if (!timer1_ && !timer2_) return;
        SetTimer(activeTimer, false);
        SetPaused(true);
        ShowClockTexts();
    } else {
        SetPaused(false);
        SetTimer(activeTimer, true);
        ShowClockTexts();
    }
}

// The form may close only while neither timer runs.
bool DebateClock::FormCloseQuery() const { return !timer1_ && !timer2_; }

bool DebateClock::SettingsAllowed() const { return ReadyForCommands(); }

void DebateClock::SetRunState(RunState state, bool startEnabled) {
    runState_ = state;
    startEnabled_ = startEnabled;
    // The caption follows the state: Ready shows start, Running shows switch, and Stopped shows
    // reset.
    const char* caption = state == RunState::Ready     ? kStart
                          : state == RunState::Running ? kSwitch
                                                       : kReset;
    display_.SetStartButton(caption, startEnabled);
}

void DebateClock::SetPaused(bool paused) {
    paused_ = paused;
    display_.SetPauseCaption(paused ? kContinue : kPause);
}
