/*
 * Loads one debate stage from the "Group" section of the settings into the clock state and the
 * labels, and moves between stages. Every key is a stem followed by CurrentStage, so CurrentStage
 * must be set before LoadStage runs. Next, previous and menu selection all pass through
 * BeginStageChange first, which resets a stopped run and stops the change unless ReadyForCommands
 * holds. SelectFirstStage fills the stage menu and then steps onto stage 1.
 */
#include <string>
#include <utility>

#include "DebateClock.h"
#include "SettingsFile.h"
#include "TextHelpers.h"

namespace {
constexpr const char* kGroup = "Group";
}

DebateClock::DebateClock(SettingsFile& settings, DisplayPort& display, SoundPort& sound,
                         std::string programDir)
    : settings_(settings), display_(display), sound_(sound), programDir_(std::move(programDir)) {}

// Example: stem "Time" at stage 3 gives the key "Time3".
std::string DebateClock::StageKey(const char* stem) const {
    return stem + std::to_string(state_.CurrentStage);
}

// An absent key reads as ":", and ParseStageTime receives that text.
StageTime DebateClock::ReadStageTime(const char* stem) {
    return ParseStageTime(settings_.ReadText(kGroup, StageKey(stem), ":"));
}

// Each field is stored the moment it is read, so a malformed key leaves the earlier ones holding
// the new stage and the later ones the old.
void DebateClock::LoadStage() {
    ClockState& s = state_;

    const std::string time = settings_.ReadText(kGroup, StageKey("Time"), ":");
    const std::string trimmedTime = TrimText(time);
    // A blank time, or the bare default ":", zeroes both the standard time and the alarm; the
    // alarm is read only when a time is present. The untrimmed text is what gets parsed.
    if (!trimmedTime.empty() && trimmedTime != ":") {
        const StageTime standard = ParseStageTime(time);
        s.StdMinutes = standard.Minutes;
        s.StdSeconds = standard.Seconds;
        const StageTime alarm = ReadStageTime("Alarm");
        s.AlarmMinutes = alarm.Minutes;
        s.AlarmSeconds = alarm.Seconds;
    } else {
        s.StdMinutes = s.StdSeconds = 0;
        s.AlarmMinutes = s.AlarmSeconds = 0;
    }

    s.CountdownSeconds = settings_.ReadNumber(kGroup, StageKey("DJS"), 0);
    s.CrossExam = settings_.ReadFlag(kGroup, StageKey("Limit"), false);
    s.TurnLimitsOn = settings_.ReadFlag(kGroup, StageKey("Limit_show"), false);

    // Turn limits are read, applied and shown only when Limit_show is set. Otherwise their labels
    // are hidden and TurnLimitA and TurnLimitB keep their earlier values.
    if (s.CrossExam) {
        if (s.TurnLimitsOn) {
            s.TurnLimitA = settings_.ReadNumber(kGroup, StageKey("LimitA"), 0);
            s.TurnLimitB = settings_.ReadNumber(kGroup, StageKey("LimitB"), 0);
            SetLimitA(s.TurnLimitA);
            SetLimitB(s.TurnLimitB);
            display_.SetLabelVisible(ClockLabel::lbl_limitA, true);
            display_.SetLabelVisible(ClockLabel::lbl_limitB, true);
        } else {
            display_.SetLabelVisible(ClockLabel::lbl_limitA, false);
            display_.SetLabelVisible(ClockLabel::lbl_limitB, false);
        }
        s.SharedTime = settings_.ReadFlag(kGroup, StageKey("Share"), false);
        s.BFirst = settings_.ReadFlag(kGroup, StageKey("BFirst"), false);
        const StageTime alarmB = ReadStageTime("AlarmF");
        s.AlarmBMinutes = alarmB.Minutes;
        s.AlarmBSeconds = alarmB.Seconds;
        // Clock B gets its own time from the "F" key only when time is not shared; shared time
        // copies clock A's time further down.
        if (!s.SharedTime) {
            const StageTime clockB = ReadStageTime("F");
            s.BMinutes = clockB.Minutes;
            s.BSeconds = clockB.Seconds;
            display_.SetLabelText(ClockLabel::lbl1,
                                  ClockText(s.BMinutes, s.BSeconds, s.BMinutes, s.AddZero));
        }
    } else {
        // SharedTime and BFirst keep whatever they held: they only count together with CrossExam.
        s.TurnLimitA = s.TurnLimitB = 0;
        display_.SetLabelVisible(ClockLabel::lbl_limitA, false);
        display_.SetLabelVisible(ClockLabel::lbl_limitB, false);
        // Outside cross-examination, clock B's alarm is the same as clock A's.
        s.AlarmBMinutes = s.AlarmMinutes;
        s.AlarmBSeconds = s.AlarmSeconds;
    }

    // The stage label falls back to a default name built from the stage number when no Name key
    // exists.
    display_.SetLabelText(ClockLabel::lbl_Group,
                          settings_.ReadText(kGroup, StageKey("Name"),
                                             "第" + std::to_string(s.CurrentStage) + "阶段"));

    const std::string standardText = ClockText(s.StdMinutes, s.StdSeconds, s.StdMinutes, s.AddZero);
    display_.SetLabelText(ClockLabel::lbl, standardText);
    // Clock B takes the standard time whenever it is not a separate cross-examination clock,
    // overwriting any earlier B time.
    if (!s.CrossExam || s.SharedTime) {
        s.BMinutes = s.StdMinutes;
        s.BSeconds = s.StdSeconds;
        display_.SetLabelText(ClockLabel::lbl1, standardText);
    }

    const int32_t show = settings_.ReadNumber(kGroup, StageKey("Show"), 0);
    // Two clocks are used only when Show is 2 and the stage is not a shared-time
    // cross-examination. Show 2 with CrossExam and SharedTime gives one clock, and so does any
    // other Show value.
    s.SingleClock = !(show == 2 && !(s.CrossExam && s.SharedTime));

    // Both tenths digits start each stage at 0.
    s.ClockA.Tenths = s.ClockB.Tenths = 0;
    display_.SetLabelText(ClockLabel::l_ms_a, "0");
    display_.SetLabelText(ClockLabel::l_ms_b, "0");

    display_.ApplyClockFont(1);
}

// The menu always has 15 items. Item 1 is always visible; any other item is visible only when its
// Name adds non-blank text. Example: an empty Name3 gives "3 ", which trims to "3"; its size 1 is
// not greater than 1, so the item is hidden.
void DebateClock::FillStageMenu() {
    for (int k = 1; k <= 15; ++k) {
        const std::string number = std::to_string(k);
        const std::string caption = number + " " + settings_.ReadText(kGroup, "Name" + number, "");
        const bool visible = k == 1 || TrimText(caption).size() > number.size();
        display_.SetStageMenuItem(k, caption, visible);
    }
}

bool DebateClock::BeginStageChange() {
    // A stopped run with start enabled is reset through cmdStartClick first. The change goes ahead
    // only if ReadyForCommands then holds.
    if (runState_ == RunState::Stopped && startEnabled_) cmdStartClick();
    return ReadyForCommands();
}

void DebateClock::Action_NextTimeExecute() {
    if (!BeginStageChange()) return;
    ++state_.CurrentStage;
    // A next stage with a blank name wraps to stage 1. Example: with stages 1 to 4 named, stepping
    // on from 4 tries 5, finds it blank and loads 1.
    if (TrimText(settings_.ReadText(kGroup, StageKey("Name"), "")).empty()) {
        state_.CurrentStage = 1;
    }
    LoadStage();
    display_.ArrangeStageLabels();
}

void DebateClock::Action_PriTimeExecute() {
    if (!BeginStageChange()) return;
    // Stepping back from stage 1 stays on stage 1 instead of wrapping to the last stage.
    if (--state_.CurrentStage <= 0) state_.CurrentStage = 1;
    LoadStage();
    display_.ArrangeStageLabels();
}

void DebateClock::N11Click(int tag) {
    if (!BeginStageChange()) return;
    // The menu item's tag becomes the stage number as given.
    state_.CurrentStage = tag;
    LoadStage();
    display_.ArrangeStageLabels();
}

void DebateClock::SelectFirstStage() {
    // Starting from 0 lets Action_NextTimeExecute step onto stage 1.
    state_.CurrentStage = 0;
    FillStageMenu();
    Action_NextTimeExecute();
}
