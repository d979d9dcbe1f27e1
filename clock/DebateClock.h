#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ClockState.h"
#include "DisplayPort.h"
#include "FeedPort.h"
#include "RecordWriter.h"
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
// It owns all run state and pushes everything the window shows through the DisplayPort.
//
// Files: DebateClockStages.cpp (stage programme), DebateClockTicks.cpp (ticks, turn limits,
// overtime, hand-over), DebateClockRun.cpp (run control), DebateClockSounds.cpp (cues),
// DebateClockRecord.cpp (the record of runs), ClockText.cpp (free helpers).
//
// The window's components, by the names the engine uses for them:
//   lbl, l_ms_a          side A's clock and its tenths digit
//   lbl1, l_ms_b         side B's clock and its tenths digit
//   Timer1, Timer2       the 100 ms timers of side A and side B (Side::A, Side::B); Timer2 also
//                        counts the shared clock, shown on lbl, on side B's turns
//   lbl_Group            the stage name
//   lbl_limitA/B         the turn counters of a cross-examination stage
//   cmdStart, cmdPause   start/switch/reset button (its caption is the RunState), pause button
//   OrvoPlayer           the media player behind the SoundPort
//   N11 ... N301         the items of the choose-stage menu (N_ChooseGroup)
// The rest (label_true and Label_false for the side names, RzBK for the background ...) are
// listed in display/main.h.
//
// Names: classes derived from Qt classes use camelCase methods as Qt does; plain C++ classes
// use PascalCase. The names of the window's components and their handlers (lbl, cmdStartClick,
// N11Click, Timer1Timer ...) keep their given spelling and forward to a function that says what
// it does; TfrmMain, which carries them, stays PascalCase throughout to read as one piece.
class DebateClock {
public:
    DebateClock(SettingsFile& settings, DisplayPort& display, SoundPort& sound,
                std::string programDir);

    // For tests and read-only views; the window draws from what the DisplayPort hands it.
    ClockState& State() { return state_; }
    const ClockState& State() const { return state_; }
    const std::string& ProgramDir() const { return programDir_; }

    RunState GetRunState() const { return runState_; }
    bool StartEnabled() const { return startEnabled_; }
    bool Paused() const { return paused_; }
    bool Timer1Enabled() const { return timer1_; }
    bool Timer2Enabled() const { return timer2_; }
    bool TimerEnabled(Side timer) const { return timer == Side::A ? timer1_ : timer2_; }
    RunPhase Phase() const;
    int64_t LimitCounterA() const { return limitA_; }
    int64_t LimitCounterB() const { return limitB_; }

    // The engine's part of the window's appearance load: the cue sounds, AddZero, side names.
    void LoadAppearance();

    // The moment the current tenth of `timer` began: a counting clock's anchor. The window's
    // timer adapter knows it exactly; without one it is now.
    using TenthStart = std::function<std::chrono::steady_clock::time_point(Side timer)>;
    // Every change from now on is handed to `feed` (null: none), starting with the state now.
    void SetFeed(FeedPort* feed, TenthStart tenthStart = {});
    // What the hall sees now, complete.
    ClockSnapshot Snapshot() const;
    // Mute belongs to the window's player; the feed tells it with the rest.
    void SetMuted(bool muted);

    // Stage programme.
    void LoadStage();
    void FillStageMenu();
    void NextStage();
    void PreviousStage();
    void ChooseStage(int stage);
    // CurrentStage := 0, FillStageMenu, next stage: start-up and after the settings dialog.
    void SelectFirstStage();

    // Tick engine: one tenth off the clock that `timer`'s side counts.
    void Tick(Side timer) { timer == Side::A ? TickSideA() : TickSideB(); }
    void ShowClockTexts();

    // Run control.
    void StartSwitchOrReset();  // by RunState: start a run, switch the turn, reset a stopped run
    // The presenter's forward key: as StartSwitchOrReset, but a stopped run and an untimed stage
    // go on to the next stage, and a paused run continues, so a programme can be run from a
    // clicker without the function keys.
    void StartSwitchOrNextStage();
    void StopRun();
    void TogglePause();
    bool FormCloseQuery() const;   // true: the window may close
    bool SettingsAllowed() const;  // Ready with cmdStart enabled

    // Sound cues.
    void PlaySoundFile(const std::string& path);
    void SignalCue(Cue cue);
    void PreloadSounds();
    // Plays the sound named by `soundKey` in [SOUND] as a run would, for checking the hall's
    // sound before the debate; only while the settings could be opened. False when refused.
    bool PreviewCue(const char* soundKey);
    // Where the record of runs goes; empty (the default) for the file beside the settings file.
    void SetRecordFile(std::string path) { recordFile_ = std::move(path); }
    // Another try at the lines of the record that could not be written yet.
    void RetryRecord();

    // Lets the next device failure show its box again (appearance reload).
    void ResetSoundFailure() { soundFailureShown_ = false; }

    // Holds the feed back until the outermost change is done, then hands one snapshot if the
    // picture changed. Every public command and tick opens one.
    class FeedScope {
    public:
        explicit FeedScope(DebateClock& clock) : clock_(clock) { ++clock_.feedDepth_; }
        ~FeedScope() {
            if (--clock_.feedDepth_ == 0) clock_.PublishIfChanged();
        }
        FeedScope(const FeedScope&) = delete;
        FeedScope& operator=(const FeedScope&) = delete;

    private:
        DebateClock& clock_;
    };

    // The handlers by their component names.
    void cmdStartClick() { StartSwitchOrReset(); }
    void Action_stopExecute() { StopRun(); }
    void Action_pauseExecute() { TogglePause(); }
    void Action_NextTimeExecute() { NextStage(); }
    void Action_PriTimeExecute() { PreviousStage(); }
    void N11Click(int tag) { ChooseStage(tag); }
    void Timer1Timer() { TickSideA(); }
    void Timer2Timer() { TickSideB(); }

private:
    SettingsFile& settings_;
    DisplayPort& display_;
    SoundPort& sound_;
    std::string programDir_;
    std::string recordFile_;
    ClockState state_;
    RunState runState_ = RunState::Ready;
    bool startEnabled_ = true;
    bool paused_ = false;
    bool timer1_ = false;
    bool timer2_ = false;
    int64_t limitA_ = 0;
    int64_t limitB_ = 0;
    RunPhase phaseShown_ = RunPhase::Ready;
    bool soundFailureShown_ = false;
    // The feed.
    FeedPort* feed_ = nullptr;
    TenthStart tenthStart_;
    std::optional<ClockSnapshot> published_;
    int feedDepth_ = 0;
    bool muted_ = false;
    Cue lookA_ = Cue::Start, lookB_ = Cue::Start;  // as last applied to lbl and lbl1
    int32_t show_ = 0;                             // the stage's Show, as arranged
    std::string sideNameA_ = "正方", sideNameB_ = "反方";
    std::string stageName_;
    std::vector<std::string> stageNames_;
    void PublishIfChanged();
    ClockFace Face(int index) const;

    // Side B's tenths while its clock stands at 0:00.0 without counting down, so that its turn
    // counter still steps once a second.
    int32_t standingTenthsB_ = 0;

    // The turn being recorded: from a start or a switch to its end.
    struct Turn {
        bool open = false;
        Side side = Side::A;
        int64_t startTenths = 0;
        int32_t pauses = 0;
    };
    Turn turn_;
    static std::string RecordHeader();
    RecordWriter record_{RecordHeader()};
    std::string recordError_;  // as last told to the window
    size_t recordWaiting_ = 0;
    // The window writes the record just after the tick that ran out; a stop in that same tick
    // leaves its line to that write rather than holding the tick for the disk.
    bool recordWriteDue_ = false;

    // Every change of a timer goes through here so that the window's timer adapter hears of it.
    void SetTimer(Side timer, bool enabled);
    void SetRunState(RunState state, bool startEnabled);
    void SetPaused(bool paused);
    // Tells the display the run's phase when a change of state has moved it.
    void ReportPhase();
    void SetLimitA(int64_t value);
    void SetLimitB(int64_t value);

    bool SharedClock() const { return state_.CrossExam && state_.SharedTime; }
    bool ReadyForCommands() const { return runState_ == RunState::Ready && startEnabled_; }
    // Resets a stopped run; true when the stage may then be changed.
    bool BeginStageChange();
    std::string StageKey(const char* stem) const;
    StageTime ReadStageTime(const char* stem);
    int32_t ReadStageShow();
    void LoadAndArrange();

    // What the window is handed to draw.
    Side ActiveSideOf() const { return state_.ActiveIsA ? Side::A : Side::B; }
    ActiveSide Emphasis() const;
    void ApplyClockFont(Cue cue);
    void EmphasizeActiveSide();
    void ShowClockText(ClockLabel label, const ClockTime& clock, int32_t startMinutes);
    void PrepareNextLook(const ClockTime& clock, int32_t startMinutes);

    void StartRun();
    void SwitchTurn();
    void ResetStoppedRun();
    void TimerForActiveSide();

    void TickSideA();
    void TickSideB();
    // The counted clock reached 0:00.0 on `timer`'s tick: hand over, go into overtime or stop the
    // timer. True when the turn was handed over (the tick is then done).
    bool TimeOut(Side timer, OvertimeCount& overtime);
    void OvertimeTick(OvertimeCount& overtime, Side shown);
    void WholeSecondCues(const ClockTime& clock, int32_t alarmMinutes, int32_t alarmSeconds);
    bool CanHandOver() const;

    enum class TurnEnd { TimeOut, Stopped, Switched };
    ClockTime& CountedClock(Side side) {
        return side == Side::A || SharedClock() ? state_.ClockA : state_.ClockB;
    }
    OvertimeCount& CountedOvertime(Side side) {
        return side == Side::A || SharedClock() ? state_.OverA : state_.OverB;
    }
    void BeginTurn();
    // Queues the turn's line; FlushRecord() writes it once the timers are set, so that however
    // long the file takes, the next turn's time is already counting.
    void EndTurn(TurnEnd how);
    void FlushRecord();
    void TurnLimitStepA();
    void TurnLimitStepB(int32_t countedTenths);
    void PlayLimitSound(const char* key);
    void ReportSoundFailure();
};
