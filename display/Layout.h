#pragma once

#include <array>

// Window arithmetic of the main window, kept free of widgets so it can be checked with tables.
// Every division truncates toward zero, as C++ integer division does; negative results are kept
// (a too narrow screen makes the buttons overlap rather than move).

namespace layout {

constexpr int kButtonCount = 7;

struct ButtonLayout {
    int margin = 0;
    int gap = 0;
    std::array<int, kButtonCount> lefts{};
    int top = 0;
};

// The row of seven buttons: margin = W div 7, the gap shares what is left, every button is
// assumed as wide as the first; the row sits at 9/10 of the screen height.
ButtonLayout LayoutButtons(int screenW, int screenH, int buttonW = 85);

// Left that centres something `width` wide in `avail`.
int CentreLeft(int avail, int width);

// A stored position, held within a million pixels of the origin: any screen lies well inside,
// and sums with widths, heights and margins stay far from the integer limits.
int StoredPosition(int value);

// lbl_limitB mirrors lbl_limitA about the screen's vertical centre line, with A's width.
int MirrorLeft(int screenW, int leftA, int widthA);

// Horizontal places and visibility of the side names and clocks for the current stage.
struct StageLabelWidths {
    int labelTrue = 0;   // label_true
    int labelFalse = 0;  // Label_false
    int lbl = 0;
    int lbl1 = 0;
};

struct StageLabelPlaces {
    int labelTrueLeft = 0;
    int labelFalseLeft = 0;
    bool labelTrueVisible = true;
    bool labelFalseVisible = true;
    int lblLeft = 0;
    int lbl1Left = 0;  // only meaningful when lbl1Visible
    bool lbl1Visible = true;
};

// show: the stage's "Show<n>" value (0 side A, 1 side B, 2 both, anything else: both names,
// one clock). singleClock: the stage shows only lbl.
StageLabelPlaces ArrangeStageLabelPlaces(int windowW, int show, bool singleClock,
                                         const StageLabelWidths& widths);

// The tenths digit beside its clock: half the clock's point size, 5 pixels to the right, bottom
// edges aligned. The size comes first because the digit's height follows from it.
int TenthsFontSize(int clockPoints);
constexpr int kTenthsGap = 5;

struct LabelPos {
    int left = 0;
    int top = 0;
    bool operator==(const LabelPos&) const = default;
};

LabelPos PlaceTenths(int clockLeft, int clockTop, int clockWidth, int clockHeight,
                     int tenthsHeight);

// The part of the window a clock and its tenths digit keep within: with two clocks, the half the
// clock's centre lies in; with one, the whole width. [left, right).
struct Span {
    int left = 0;
    int right = 0;
    bool operator==(const Span&) const = default;
};
Span ClockSpan(int windowW, bool twoClocks, int clockCentre);

// Left of a row `width` wide that starts at `left`, moved in from whichever edge of `span` it
// crosses; a row wider than the span starts at its left edge.
int KeepRowInside(int left, int width, Span span);

// Corrections applied to stored positions when they are restored.
// Titles and the stage name: a negative Top or Left becomes 0.
int NotBelowZero(int value);
// Side names whose bottom edge would fall below the window are lifted 100 pixels above the
// buttons instead.
int CorrectLableTop(int lableTop, int windowH, int labelHeight, int buttonTop);
// The GIF: an axis outside [0, extent] goes back to 0.
int CorrectGifCoord(int value, int extent);

}  // namespace layout
