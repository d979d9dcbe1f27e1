#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DebateClock.h"
#include "SettingsFile.h"
#include "TempDir.h"

inline const char* LabelName(ClockLabel label) {
    switch (label) {
        case ClockLabel::lbl:
            return "lbl";
        case ClockLabel::lbl1:
            return "lbl1";
        case ClockLabel::l_ms_a:
            return "l_ms_a";
        case ClockLabel::l_ms_b:
            return "l_ms_b";
        case ClockLabel::lbl_Group:
            return "lbl_Group";
        case ClockLabel::lbl_limitA:
            return "lbl_limitA";
        case ClockLabel::lbl_limitB:
            return "lbl_limitB";
    }
    return "?";
}

// One ordered record of everything both fakes were asked to do.
using Journal = std::vector<std::string>;

inline std::string SideName(Side side) { return side == Side::A ? "A" : "B"; }

// Records the calls the clock tests have always checked in the shared journal, with the same
// words; `calls` holds every call in order, with the arguments the window draws from.
class RecordingDisplay : public DisplayPort {
public:
    explicit RecordingDisplay(Journal& journal) : journal_(journal) {}

    std::map<ClockLabel, std::string> text;
    std::map<ClockLabel, std::string> prepared;
    std::map<ClockLabel, bool> visible;
    std::map<ClockLabel, FontStyleSet> style;
    std::string startCaption = "开始";
    bool startEnabled = true;
    std::string pauseCaption = "暂停";
    struct MenuItem {
        std::string caption;
        bool visible = false;
    };
    std::map<int, MenuItem> menu;
    int boxes = 0;
    Journal calls;

    void SetLabelText(ClockLabel label, const std::string& t) override {
        text[label] = t;
        Record(std::string("text ") + LabelName(label) + " " + t);
    }
    void PrepareNextCaption(ClockLabel label, const std::string& t) override {
        prepared[label] = t;
        calls.push_back(std::string("prepare ") + LabelName(label) + " " + t);
    }
    // Looks drawn ahead, kept apart from `calls`: "2 A 00:30 A counting, other 1".
    Journal looks;
    void PrepareNextLook(Cue cue, Side side, bool emphasize, const ActiveSide& active,
                         const std::string& caption) override {
        looks.push_back(std::to_string(static_cast<int>(cue)) + " " + SideName(side) + " " +
                        caption + (emphasize ? " " + Describe(active) : ""));
    }
    void SetLabelVisible(ClockLabel label, bool v) override {
        visible[label] = v;
        Record(std::string(v ? "show " : "hide ") + LabelName(label));
    }
    bool LabelVisible(ClockLabel label) const override {
        auto it = visible.find(label);
        return it != visible.end() && it->second;
    }
    void SetStartButton(const std::string& caption, bool enabled) override {
        startCaption = caption;
        startEnabled = enabled;
        Record("start " + caption + (enabled ? "" : " disabled"));
    }
    void SetPauseCaption(const std::string& caption) override {
        pauseCaption = caption;
        Record("pause " + caption);
    }
    void RunReset() override { calls.push_back("run reset"); }
    // Kept apart from the journals: every phase the core told, in order.
    std::vector<RunPhase> phases;
    void RunPhaseChanged(RunPhase phase) override { phases.push_back(phase); }
    FontStyleSet ClockFontStyle(ClockLabel label) const override {
        auto it = style.find(label);
        return it == style.end() ? 0 : it->second;
    }
    void SetClockFontStyle(ClockLabel label, FontStyleSet s) override {
        style[label] = s;
        Record(std::string("style ") + LabelName(label) + " " + std::to_string(s));
    }
    void ApplyClockFont(Cue cue, Side side, bool emphasize, const ActiveSide& active) override {
        journal_.push_back("font " + std::to_string(static_cast<int>(cue)));
        calls.push_back("font " + std::to_string(static_cast<int>(cue)) + " side " +
                        SideName(side) + (emphasize ? " " + Describe(active) : ""));
    }
    void EmphasizeActiveSide(const ActiveSide& active) override {
        journal_.push_back("emphasize");
        calls.push_back("emphasize " + Describe(active));
    }
    void ArrangeStageLabels(int show, bool singleClock, StageArrangement kind) override {
        journal_.push_back("arrange");
        calls.push_back("arrange show " + std::to_string(show) + (singleClock ? " one" : " two") +
                        (kind == StageArrangement::Neutral   ? " neutral"
                         : kind == StageArrangement::Untimed ? " untimed"
                                                             : ""));
    }
    void SetStageMenuItem(int k, const std::string& caption, bool v) override {
        menu[k] = {caption, v};
    }
    void TimerEnabledChanged(Side timer, bool enabled) override {
        Record("timer" + std::to_string(static_cast<int>(timer)) + (enabled ? " on" : " off"));
    }
    // What the window was last told of the record of runs.
    std::string recordError;
    size_t recordWaiting = 0;
    void RecordFailed(const std::string& error, size_t waiting) override {
        recordError = error;
        recordWaiting = waiting;
    }
    void ShowMessage(const std::string& caption, const std::string& t, MessageIcon icon) override {
        ++boxes;
        Record("box " + caption + " " + t + (icon == MessageIcon::Warning ? " warning" : " other"));
    }

    // "A counting, other 4": the active side, whether a timer counts, the other clock's style.
    static std::string Describe(const ActiveSide& a) {
        return SideName(a.side) + (a.counting ? " counting" : " idle") + ", other " +
               std::to_string(a.otherStyle);
    }

private:
    void Record(const std::string& entry) {
        journal_.push_back(entry);
        calls.push_back(entry);
    }
    Journal& journal_;
};

class RecordingSound : public SoundPort {
public:
    explicit RecordingSound(Journal& journal) : journal_(journal) {}

    bool failOpen = false;
    std::vector<std::string> files;
    int index = -1;

    void MediaFilesClear() override {
        files.clear();
        journal_.push_back("sound clear");
    }
    void MediaFilesAdd(const std::string& path) override {
        files.push_back(path);
        journal_.push_back("sound add " + path);
    }
    int MediaFilesCount() const override { return static_cast<int>(files.size()); }
    void SetMediaFileIndex(int i) override {
        index = i;
        journal_.push_back("sound index " + std::to_string(i));
    }
    void Open() override {
        journal_.push_back("sound open " + files.at(index));
        if (failOpen) throw SoundError("no device");
    }
    void Play() override { journal_.push_back("sound play " + files.at(index)); }

private:
    Journal& journal_;
};

// A clock over a settings file in a fresh temporary directory that is also the program directory.
class ClockFixture : public ::testing::Test {
protected:
    ClockFixture() : dir(temp.Path().string()) {
        settings = std::make_unique<SettingsFile>(dir + "/kvora.ini");
        clock = std::make_unique<DebateClock>(*settings, display, sound, dir);
    }

    // Writes keys of one section: {{"Time1", "04:00"}, ...}.
    void Ini(const std::string& section,
             std::initializer_list<std::pair<std::string, std::string>> keys) {
        for (const auto& [key, value] : keys) settings->WriteText(section, key, value);
    }
    // Stage n with the given keys (stems without the number): {{"Time", "04:00"}, ...}.
    void Stage(int n, std::initializer_list<std::pair<std::string, std::string>> keys) {
        for (const auto& [stem, value] : keys) {
            settings->WriteText("Group", stem + std::to_string(n), value);
        }
    }
    // An (empty) file in the program directory; returns its full name.
    std::string SoundFile(const std::string& name) {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << "RIFF";
        return path;
    }
    // The cue sounds of the appearance load, set directly to files that exist.
    void CueSounds() {
        ClockState& s = clock->State();
        s.SoundStart = SoundFile("start.wav");
        s.SoundAlarm = SoundFile("alarm.wav");
        s.SoundOver = SoundFile("over.wav");
        s.SoundCountdown = SoundFile("djs.wav");
    }
    // Loads stage n the way the menu does.
    void Load(int n) {
        clock->N11Click(n);
        journal.clear();
        display.calls.clear();
    }
    // Ticks whichever timer is enabled, as the window's timers would; stops when none is.
    int Tick(int count = 1) {
        int done = 0;
        for (; done < count; ++done) {
            if (clock->Timer1Enabled()) {
                clock->Timer1Timer();
            } else if (clock->Timer2Enabled()) {
                clock->Timer2Timer();
            } else {
                break;
            }
        }
        return done;
    }
    // Journal entries that start with prefix, in order.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : journal) {
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        }
        return out;
    }
    std::string Text(ClockLabel label) { return display.text[label]; }
    std::string Play(const std::string& name) { return "sound play " + dir + "/" + name; }

    TempDir temp{"clocktest"};
    std::string dir;
    Journal journal;
    RecordingDisplay display{journal};
    RecordingSound sound{journal};
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<DebateClock> clock;
};
