/*
 * Loads the stages of a debate programme from the settings group and moves between them. Each
 * stage key is a stem followed by the current stage number. LoadStage reads a stage's times, alarm
 * points, sides, turn limits and bells into state_ and draws its labels, and LoadAndArrange then
 * has the window lay them out. NextStage, PreviousStage and ChooseStage first pass through
 * BeginStageChange, which resets a stopped run and refuses the change unless commands are ready.
 * SelectFirstStage fills the stage menu and then walks to stage 1.
 */
#include <string>
#include <utility>
#include <vector>

#include "DebateClock.h"
#include "Keys.h"
#include "SettingsFile.h"
#include "TextHelpers.h"

namespace {
constexpr const char* kGroup = keys::group::kSection;

// "6:00,1:00": seconds left at each point; a point that does not read as a time is left out.
std::vector<int64_t> ParseBells(const std::string& text) {
    std::vector<int64_t> bells;
    size_t begin = 0;
    // The `<=` also reads the empty item after a trailing comma and the empty text's only item;
    // both are skipped below. For example, "6:00,1:00" gives {360, 60}.
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        const std::string item = TrimText(std::string_view(text).substr(begin, end - begin));
        // A lone ":" counts as no time, like the ":" default of the stage-time keys.
        if (!item.empty() && item != ":") {
            try {
                const StageTime t = ParseStageTime(item);
                bells.push_back(int64_t{t.Minutes} * 60 + t.Seconds);
            } catch (const StageTimeError&) {
            }
        }
        // Past the comma; after the last item this exceeds the size and ends the loop.
        begin = end + 1;
    }
    return bells;
}

}  // namespace

DebateClock::DebateClock(SettingsFile& settings, DisplayPort& display, SoundPort& sound,
                         std::string programDir)
    : settings_(settings), display_(display), sound_(sound), programDir_(std::move(programDir)) {}

std::string DebateClock::StageKey(const char* stem) const {
    // Stage 3 with stem "Alarm" gives the key "Alarm3".
    return stem + std::to_string(state_.CurrentStage);
}

StageTime DebateClock::ReadStageTime(const char* stem) {
    return ParseStageTime(settings_.ReadText(kGroup, StageKey(stem), ":"));
}

int32_t DebateClock::ReadStageShow() {
    return settings_.ReadNumber(kGroup, StageKey(keys::group::kShow), 0);
}

// The cue sounds are resolved once per appearance load; the turn-limit sounds are read when
// they play.
void DebateClock::LoadAppearance() {
    FeedScope feed(*this);
    ResetSoundFailure();
    auto sound = [&](const char* key) {
        return ResolveFileName(settings_.ReadText(keys::sound::kSection, key, ""), programDir_);
    };
    state_.SoundStart = sound(keys::sound::kStart);
    state_.SoundAlarm = sound(keys::sound::kAlarm);
    state_.SoundOver = sound(keys::sound::kOver);
    state_.SoundCountdown = sound(keys::sound::kCountdown);
    state_.SoundOvertime = sound(keys::sound::kOvertime);
    state_.AddZero = settings_.ReadFlag(keys::timelabel::kSection, keys::timelabel::kAddZero, true);
    sideNameA_ = settings_.ReadText(keys::system::kSection, keys::system::kNameTrue, "正方");
    sideNameB_ = settings_.ReadText(keys::system::kSection, keys::system::kNameFalse, "反方");
}

// Each field is stored the moment it is read, so a malformed key leaves the earlier ones holding
// the new stage and the later ones the old.
void DebateClock::LoadStage() {
    FeedScope feed(*this);
    ClockState& s = state_;

    const std::string time = settings_.ReadText(kGroup, StageKey(keys::group::kTime), ":");
    const std::string trimmedTime = TrimText(time);
    // A time that trims to nothing or to ":" is blank: the stage then has no standard or alarm
    // time.
    const bool blankTime = trimmedTime.empty() || trimmedTime == ":";
    const bool neutral = settings_.ReadFlag(kGroup, StageKey(keys::group::kNeutral), false);
    // A stage that is not neutral is Sides whatever its time; a neutral one is Untimed with a
    // blank time, otherwise Neutral.
    s.Arrangement = !neutral    ? StageArrangement::Sides
                    : blankTime ? StageArrangement::Untimed
                                : StageArrangement::Neutral;
    if (!blankTime) {
        // The alarm is read only for a timed stage.
        const StageTime standard = ParseStageTime(time);
        s.StdMinutes = standard.Minutes;
        s.StdSeconds = standard.Seconds;
        const StageTime alarm = ReadStageTime("Alarm");
        s.AlarmMinutes = alarm.Minutes;
        s.AlarmSeconds = alarm.Seconds;
    } else {
        // A blank time on a sides stage gives a clock of 0:00.
        s.StdMinutes = s.StdSeconds = 0;
        s.AlarmMinutes = s.AlarmSeconds = 0;
    }

    s.CountdownSeconds = settings_.ReadNumber(kGroup, StageKey(keys::group::kCountdown), 0);
    // A neutral stage has no sides to take turns.
    s.CrossExam = !neutral && settings_.ReadFlag(kGroup, StageKey(keys::group::kLimit), false);
    // Read for every stage, but the turn-limit steps use it only together with CrossExam.
    s.TurnLimitsOn = settings_.ReadFlag(kGroup, StageKey(keys::group::kLimitShow), false);

    if (s.CrossExam) {
        if (s.TurnLimitsOn) {
            s.TurnLimitA = settings_.ReadNumber(kGroup, StageKey(keys::group::kLimitA), 0);
            s.TurnLimitB = settings_.ReadNumber(kGroup, StageKey(keys::group::kLimitB), 0);
            // The counters start at the stage's limits and show them at once.
            SetLimitA(s.TurnLimitA);
            SetLimitB(s.TurnLimitB);
            display_.SetLabelVisible(ClockLabel::lbl_limitA, true);
            display_.SetLabelVisible(ClockLabel::lbl_limitB, true);
        } else {
            display_.SetLabelVisible(ClockLabel::lbl_limitA, false);
            display_.SetLabelVisible(ClockLabel::lbl_limitB, false);
        }
        s.SharedTime = settings_.ReadFlag(kGroup, StageKey(keys::group::kShare), false);
        s.BFirst = settings_.ReadFlag(kGroup, StageKey(keys::group::kBFirst), false);
        const StageTime alarmB = ReadStageTime("AlarmF");
        s.AlarmBMinutes = alarmB.Minutes;
        s.AlarmBSeconds = alarmB.Seconds;
        // With shared time side B has no clock of its own; its start time is copied from the
        // standard time further down.
        if (!s.SharedTime) {
            const StageTime clockB = ReadStageTime("F");
            s.BMinutes = clockB.Minutes;
            s.BSeconds = clockB.Seconds;
            ShowClockText(ClockLabel::lbl1, ClockTime{s.BMinutes, s.BSeconds, 0}, s.BMinutes);
        }
    } else {
        // SharedTime and BFirst keep whatever they held: they only count together with CrossExam.
        s.TurnLimitA = s.TurnLimitB = 0;
        display_.SetLabelVisible(ClockLabel::lbl_limitA, false);
        display_.SetLabelVisible(ClockLabel::lbl_limitB, false);
        // Without cross-examination, side B's alarm point follows side A's.
        s.AlarmBMinutes = s.AlarmMinutes;
        s.AlarmBSeconds = s.AlarmSeconds;
    }

    // A missing name falls back to a default built around the stage number.
    stageName_ = settings_.ReadText(kGroup, StageKey(keys::group::kName),
                                    "第" + std::to_string(s.CurrentStage) + "阶段");
    display_.SetLabelText(ClockLabel::lbl_Group, stageName_);
    display_.StageLoaded(s.CurrentStage);

    const ClockTime standard{s.StdMinutes, s.StdSeconds, 0};
    ShowClockText(ClockLabel::lbl, standard, s.StdMinutes);
    // Side B starts from the standard time unless this is a cross-examination with separate times.
    if (!s.CrossExam || s.SharedTime) {
        s.BMinutes = s.StdMinutes;
        s.BSeconds = s.StdSeconds;
        ShowClockText(ClockLabel::lbl1, standard, s.StdMinutes);
    }

    const int32_t show = ReadStageShow();
    // Two clocks show only for a non-neutral stage with show 2, and not for a cross-examination
    // with shared time. For example, show 2 with shared time gives one clock, and so does show 1.
    s.SingleClock = neutral || !(show == 2 && !(s.CrossExam && s.SharedTime));

    s.Overtime = settings_.ReadFlag(kGroup, StageKey(keys::group::kOvertime), false);
    s.AutoSwitch = settings_.ReadFlag(kGroup, StageKey(keys::group::kAutoSwitch), false);
    s.BellSeconds = ParseBells(settings_.ReadText(kGroup, StageKey(keys::group::kBells), ""));
    // OvertimeTick rings every time this many seconds of overtime are reached (30 by default); 0
    // or less rings never.
    s.OvertimeBellSeconds =
        settings_.ReadNumber(keys::system::kSection, keys::system::kOvertimeBell, 30);
    s.OverA = s.OverB = OvertimeCount{};

    // The tenths digits start at 0, matching the whole-second times just shown.
    s.ClockA.Tenths = s.ClockB.Tenths = 0;
    display_.SetLabelText(ClockLabel::l_ms_a, "0");
    display_.SetLabelText(ClockLabel::l_ms_b, "0");

    // A start cue also sets side B's look, so both clocks take on the start look.
    ApplyClockFont(Cue::Start);
}

void DebateClock::FillStageMenu() {
    FeedScope feed(*this);
    // The programme as the next-stage command walks it: stage 1, then every named stage up to
    // the first without a name.
    stageNames_.clear();
    // Stages 1 to 3 named and stage 4 blank give three names; stage 1 gets the default name when
    // its own is blank.
    for (int k = 1; k <= kMaxStages; ++k) {
        const std::string name =
            settings_.ReadText(kGroup, keys::group::kName + std::to_string(k), "");
        if (k > 1 && TrimText(name).empty()) break;
        stageNames_.push_back(TrimText(name).empty() ? "第" + std::to_string(k) + "阶段" : name);
    }
    for (int k = 1; k <= kMaxStages; ++k) {
        const std::string number = std::to_string(k);
        const std::string caption =
            number + " " + settings_.ReadText(kGroup, keys::group::kName + number, "");
        // "3 " plus an empty name trims to "3" and hides the item. Unlike stageNames_, a named
        // item after an unnamed one still shows.
        const bool visible = k == 1 || TrimText(caption).size() > number.size();
        display_.SetStageMenuItem(k, caption, visible);
    }
}

bool DebateClock::BeginStageChange() {
    // A stopped run whose start button is enabled is reset first, which reloads the current stage;
    // the change then goes on only if commands are ready.
    if (runState_ == RunState::Stopped && startEnabled_) StartSwitchOrReset();
    return ReadyForCommands();
}

// Show is read again at the moment of arranging, as the window once did.
void DebateClock::LoadAndArrange() {
    LoadStage();
    show_ = ReadStageShow();
    display_.ArrangeStageLabels(show_, state_.SingleClock, state_.Arrangement);
}

void DebateClock::NextStage() {
    FeedScope feed(*this);
    if (!BeginStageChange()) return;
    ++state_.CurrentStage;
    // Past kMaxStages, or at a stage with a blank name, the walk wraps to stage 1. With stages 1
    // to 3 named, the next stage after 3 is 1.
    if (state_.CurrentStage > kMaxStages ||
        TrimText(settings_.ReadText(kGroup, StageKey(keys::group::kName), "")).empty()) {
        state_.CurrentStage = 1;
    }
    LoadAndArrange();
}

void DebateClock::PreviousStage() {
    FeedScope feed(*this);
    if (!BeginStageChange()) return;
    // At stage 1 the previous stage is stage 1 again.
    if (--state_.CurrentStage <= 0) state_.CurrentStage = 1;
    LoadAndArrange();
}

void DebateClock::ChooseStage(int stage) {
    FeedScope feed(*this);
    if (!BeginStageChange()) return;
    // Taken as given, without the name check that NextStage makes.
    state_.CurrentStage = stage;
    LoadAndArrange();
}

void DebateClock::SelectFirstStage() {
    FeedScope feed(*this);
    // 0 so that NextStage's increment lands on stage 1.
    state_.CurrentStage = 0;
    FillStageMenu();
    NextStage();
}
