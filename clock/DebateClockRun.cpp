#include "DebateClock.h"

namespace {
const char* const kStart = "开始";
const char* const kSwitch = "切换";
const char* const kReset = "清零";
const char* const kPause = "暂停";
const char* const kContinue = "继续";
}  // namespace

void DebateClock::StartSwitchOrReset() {
    FeedScope feed(*this);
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

void DebateClock::StartSwitchOrNextStage() {
    FeedScope feed(*this);
    // A clicker's forward key pressed by mistake on a paused speech must not throw away the
    // time already spoken, as a restart would: it only lets the clock go on.
    if (paused_) {
        TogglePause();
        return;
    }
    // A title or verdict screen has nothing to start: the clicker moves past it.
    const bool untimed = state_.Arrangement == StageArrangement::Untimed && ReadyForCommands();
    if (runState_ == RunState::Stopped || untimed)
        NextStage();
    else
        StartSwitchOrReset();
}

void DebateClock::StartRun() {
    ClockState& s = state_;
    // A single-clock run that counts; F5 and double-clicks arrive here with cmdStart disabled.
    if (timer1_) return;
    // An untimed stage has no clock to start.
    if (s.Arrangement == StageArrangement::Untimed) return;
    EndTurn(TurnEnd::Stopped);

    // The tenths stay: a paused single-clock run restarted by F5 keeps its tenths digit.
    s.ClockA.Minutes = s.StdMinutes;
    s.ClockA.Seconds = s.StdSeconds;
    s.ClockB.Minutes = s.BMinutes;
    s.ClockB.Seconds = s.BSeconds;
    s.TenthsPhaseA = s.TenthsPhaseB = 0;
    standingTenthsB_ = 0;
    s.OverA = s.OverB = OvertimeCount{};

    s.SavedStyleA = display_.ClockFontStyle(ClockLabel::lbl);
    s.SavedStyleB = display_.ClockFontStyle(ClockLabel::lbl1);

    if (!s.SingleClock || s.CrossExam) {
        SetRunState(RunState::Running, true);
        s.StartSoundPending = true;
    } else {
        SetRunState(RunState::Ready, false);
    }

    if (s.CrossExam && s.BFirst) {
        s.ActiveIsA = false;
        SetTimer(Side::B, true);
    } else {
        s.ActiveIsA = true;
        SetTimer(Side::A, true);
    }
    BeginTurn();

    ShowClockTexts();
    SignalCue(Cue::Start);
    EmphasizeActiveSide();
    FlushRecord();
}

void DebateClock::SwitchTurn() {
    ClockState& s = state_;
    if (s.StartSoundPending) {
        s.StartSoundPending = false;
        PlaySoundFile(s.SoundStart);
    }

    if (s.CrossExam) {
        const bool refused = s.SharedTime ? s.ClockA.IsZero()
                                          : (s.ActiveIsA ? s.ClockB.IsZero() : s.ClockA.IsZero());
        if (refused) return;
        SetPaused(false);
        ShowClockTexts();
        EndTurn(TurnEnd::Switched);
        s.ActiveIsA = !s.ActiveIsA;
        TimerForActiveSide();
        // A counter is set back only while its clock has a whole second left.
        auto wholeSeconds = [](const ClockTime& c) { return int64_t{c.Minutes} + c.Seconds; };
        if (wholeSeconds(s.ClockA) != 0) SetLimitA(s.TurnLimitA);
        if (wholeSeconds(s.ClockB) != 0) SetLimitB(s.TurnLimitB);
    } else {
        if (s.SingleClock) return;
        // Even a refused switch has already ended a pause's caption and refreshed the clock.
        SetPaused(false);
        ShowClockTexts();
        s.ActiveIsA = !s.ActiveIsA;
        if ((s.ActiveIsA ? s.ClockA : s.ClockB).IsZero()) {
            s.ActiveIsA = !s.ActiveIsA;
            return;
        }
        EndTurn(TurnEnd::Switched);
        TimerForActiveSide();
    }

    s.TenthsPhaseA = s.ClockA.Tenths;
    s.TenthsPhaseB = SharedClock() ? s.ClockA.Tenths : s.ClockB.Tenths;
    standingTenthsB_ = s.TenthsPhaseB;
    BeginTurn();
    EmphasizeActiveSide();
    FlushRecord();
}

// The outgoing timer goes off before the other comes on: never two timers at once.
void DebateClock::TimerForActiveSide() {
    SetTimer(state_.ActiveIsA ? Side::B : Side::A, false);
    SetTimer(ActiveSideOf(), true);
}

void DebateClock::ResetStoppedRun() {
    ClockState& s = state_;
    SetRunState(RunState::Ready, true);
    if (s.CrossExam) {
        SetLimitA(s.TurnLimitA);
        SetLimitB(s.TurnLimitB);
    }
    s.ActiveIsA = true;
    LoadStage();
    EmphasizeActiveSide();
}

void DebateClock::StopRun() {
    FeedScope feed(*this);
    if (ReadyForCommands()) return;
    ShowClockTexts();
    EndTurn(TurnEnd::Stopped);
    SetRunState(RunState::Stopped, true);
    SetPaused(false);
    display_.SetClockFontStyle(ClockLabel::lbl1, state_.SavedStyleB);
    display_.SetClockFontStyle(ClockLabel::lbl, state_.SavedStyleA);
    SetTimer(Side::A, false);
    SetTimer(Side::B, false);
    if (!recordWriteDue_) FlushRecord();
}

void DebateClock::TogglePause() {
    FeedScope feed(*this);
    if (ReadyForCommands()) return;
    const Side activeTimer = ActiveSideOf();
    if (!paused_) {
        if (!timer1_ && !timer2_) return;
        SetTimer(activeTimer, false);
        SetPaused(true);
        ++turn_.pauses;
        ShowClockTexts();
    } else {
        SetPaused(false);
        SetTimer(activeTimer, true);
        ShowClockTexts();
    }
}

bool DebateClock::FormCloseQuery() const { return !timer1_ && !timer2_; }

bool DebateClock::SettingsAllowed() const { return ReadyForCommands(); }

void DebateClock::SetRunState(RunState state, bool startEnabled) {
    runState_ = state;
    startEnabled_ = startEnabled;
    const char* caption = state == RunState::Ready     ? kStart
                          : state == RunState::Running ? kSwitch
                                                       : kReset;
    display_.SetStartButton(caption, startEnabled);
    // Every new run and every stage load passes through Ready; a pause or a switch never does.
    if (state == RunState::Ready) display_.RunReset();
    ReportPhase();
}

void DebateClock::SetPaused(bool paused) {
    paused_ = paused;
    display_.SetPauseCaption(paused ? kContinue : kPause);
    ReportPhase();
}

// A single-clock run keeps Ready with cmdStart disabled, so the start button's caption alone
// cannot tell a counting clock from one that waits for its start.
RunPhase DebateClock::Phase() const {
    if (runState_ == RunState::Stopped) return RunPhase::Stopped;
    if (paused_) return RunPhase::Paused;
    if (timer1_ || timer2_) return RunPhase::Counting;
    if (ReadyForCommands()) return RunPhase::Ready;
    return RunPhase::Waiting;
}

void DebateClock::ReportPhase() {
    const RunPhase phase = Phase();
    if (phase == phaseShown_) return;
    phaseShown_ = phase;
    display_.RunPhaseChanged(phase);
}

ActiveSide DebateClock::Emphasis() const {
    const ClockState& s = state_;
    return {ActiveSideOf(), timer1_ || timer2_, s.ActiveIsA ? s.SavedStyleB : s.SavedStyleA};
}

void DebateClock::EmphasizeActiveSide() { display_.EmphasizeActiveSide(Emphasis()); }

// The clock that counts now wears the cue's look: side A's also for the shared clock.
void DebateClock::ApplyClockFont(Cue cue) {
    const Side side = state_.ActiveIsA || SharedClock() ? Side::A : Side::B;
    (side == Side::A ? lookA_ : lookB_) = cue;
    // A start look dresses side B's clock too.
    if (cue == Cue::Start) lookB_ = cue;
    display_.ApplyClockFont(cue, side, !state_.SingleClock, Emphasis());
}
