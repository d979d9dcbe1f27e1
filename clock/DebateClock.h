#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ClockState.h"
#include "DisplayPort.h"
#include "SoundPort.h"

class SettingsFile;

// A stage time whose minutes or seconds are not a decimal integer:
// "'<text>' is not a valid integer value".
class StageTimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

StageTime ParseStageTime(std::string_view text);
std::string ClockText(int32_t minutes, int32_t seconds, int32_t startMinutes, bool addZero);
// Takes one tenth off; returns true (and changes nothing) when the clock read 0:00.1.
bool CountDownTenth(ClockTime& clock);

// The debate clock: stage programme, tick engine, run control, turn limits and sound cues.
// It owns all run state; the window shows it through the DisplayPort.
class DebateClock {
public:
    DebateClock(SettingsFile& settings, DisplayPort& display, SoundPort& sound,
                std::string programDir);

    ClockState& State() { return state_; }
    const ClockState& State() const { return state_; }
    const std::string& ProgramDir() const { return programDir_; }

    RunState GetRunState() const { return runState_; }
    bool StartEnabled() const { return startEnabled_; }
    bool Paused() const { return paused_; }
    bool Timer1Enabled() const { return timer1_; }
    bool Timer2Enabled() const { return timer2_; }
    bool TimerEnabled(int timer) const { return timer == 1 ? timer1_ : timer2_; }
    int32_t LimitCounterA() const { return limitA_; }
    int32_t LimitCounterB() const { return limitB_; }

    // Stage programme.
    void LoadStage();
    void FillStageMenu();
    void Action_NextTimeExecute();
    void Action_PriTimeExecute();
    void N11Click(int tag);
    // CurrentStage := 0, FillStageMenu, next stage: start-up and after the settings dialog.
    void SelectFirstStage();

    // Tick engine.
    void Timer1Timer();
    void Timer2Timer();
    void Tick(int timer) { timer == 1 ? Timer1Timer() : Timer2Timer(); }
    void ShowClockTexts();

    // Run control.
    void cmdStartClick();
    void Action_stopExecute();
    void Action_pauseExecute();
    bool FormCloseQuery() const;   // true: the window may close
    bool SettingsAllowed() const;  // Ready with cmdStart enabled

    // Sound cues.
    void PlaySoundFile(const std::string& path);
    void SignalCue(int cue);
    void PreloadSounds();
    // Lets the next device failure show its box again (appearance reload).
    void ResetSoundFailure() { soundFailureShown_ = false; }

private:
    SettingsFile& settings_;
    DisplayPort& display_;
    SoundPort& sound_;
    std::string programDir_;
    ClockState state_;
    RunState runState_ = RunState::Ready;
    bool startEnabled_ = true;
    bool paused_ = false;
    bool timer1_ = false;
    bool timer2_ = false;
    int32_t limitA_ = 0;
    int32_t limitB_ = 0;
    bool soundFailureShown_ = false;

    // Every change of a timer goes through here so that the window's timer adapter hears of it.
    void SetTimer(int timer, bool enabled);
    void SetRunState(RunState state, bool startEnabled);
    void SetPaused(bool paused);
    void SetLimitA(int32_t value);
    void SetLimitB(int32_t value);

    bool SharedClock() const { return state_.CrossExam && state_.SharedTime; }
    bool ReadyForCommands() const { return runState_ == RunState::Ready && startEnabled_; }
    // Resets a stopped run; true when the stage may then be changed.
    bool BeginStageChange();
    std::string StageKey(const char* stem) const;
    StageTime ReadStageTime(const char* stem);

    void StartRun();
    void SwitchTurn();
    void ResetStoppedRun();
    void TimerForActiveSide();

    void WholeSecondCues(const ClockTime& clock, int32_t alarmMinutes, int32_t alarmSeconds);
    void TurnLimitStepA();
    void TurnLimitStepB();
    void PlayLimitSound(const char* key);
    void ReportSoundFailure();
};
