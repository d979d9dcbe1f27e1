#pragma once

#include <string>

#include "FontStyle.h"

// The labels the clock core writes to.
enum class ClockLabel { lbl, lbl1, l_ms_a, l_ms_b, lbl_Group, lbl_limitA, lbl_limitB };

enum class MessageIcon { Information, Warning, Error };

// What the clock core needs of the window. The window only shows; the core owns the state.
class DisplayPort {
public:
    virtual ~DisplayPort() = default;

    virtual void SetLabelText(ClockLabel label, const std::string& text) = 0;
    virtual void SetLabelVisible(ClockLabel label, bool visible) = 0;
    virtual bool LabelVisible(ClockLabel label) const = 0;

    // cmdStart's caption and enabled state, cmdPause's caption.
    virtual void SetStartButton(const std::string& caption, bool enabled) = 0;
    virtual void SetPauseCaption(const std::string& caption) = 0;

    // Font style of a clock label (lbl or lbl1).
    virtual FontStyleSet ClockFontStyle(ClockLabel label) const = 0;
    virtual void SetClockFontStyle(ClockLabel label, FontStyleSet styles) = 0;

    // Clock looks and arrangement; the window reads the core's state for them.
    virtual void ApplyClockFont(int state) = 0;
    virtual void EmphasizeActiveSide() = 0;
    virtual void ArrangeStageLabels() = 0;

    // Item k (1..15) of the choose-stage submenu.
    virtual void SetStageMenuItem(int k, const std::string& caption, bool visible) = 0;

    // Timer 1 or 2 was enabled or disabled by the core.
    virtual void TimerEnabledChanged(int timer, bool enabled) = 0;

    virtual void ShowMessage(const std::string& caption, const std::string& text,
                             MessageIcon icon) = 0;
};
