#pragma once

#include <string>

#include "DisplayPort.h"
#include "SoundPort.h"

// Ports that show and play nothing, for driving the engine where nobody looks (benchmarks,
// fuzz targets). One pair, so a new port call is added in one place; override what you watch.
class NullDisplay : public DisplayPort {
public:
    void SetLabelText(ClockLabel, const std::string&) override {}
    void PrepareNextCaption(ClockLabel, const std::string&) override {}
    void PrepareNextLook(Cue, Side, bool, const ActiveSide&, const std::string&) override {}
    void SetLabelVisible(ClockLabel, bool) override {}
    bool LabelVisible(ClockLabel) const override { return true; }
    void SetStartButton(const std::string&, bool) override {}
    void SetPauseCaption(const std::string&) override {}
    void RunReset() override {}
    FontStyleSet ClockFontStyle(ClockLabel) const override { return 0; }
    void SetClockFontStyle(ClockLabel, FontStyleSet) override {}
    void ApplyClockFont(Cue, Side, bool, const ActiveSide&) override {}
    void EmphasizeActiveSide(const ActiveSide&) override {}
    void ArrangeStageLabels(int, bool, StageArrangement) override {}
    void SetStageMenuItem(int, const std::string&, bool) override {}
    void TimerEnabledChanged(Side, bool) override {}
    void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
};

class NullSound : public SoundPort {
public:
    void MediaFilesClear() override { count_ = 0; }
    void MediaFilesAdd(const std::string&) override { ++count_; }
    int MediaFilesCount() const override { return count_; }
    void SetMediaFileIndex(int) override {}
    void Open() override {}
    void Play() override {}

private:
    int count_ = 0;
};
