/*
 * Integer layout arithmetic for the main window, with no widgets involved. It covers the button
 * row, centring, how far a stored position may reach, the mirrored limit label, the stage's names
 * and clocks, the tenths digit beside its clock, and the corrections made to restored positions.
 */
#include "Layout.h"

namespace layout {

ButtonLayout LayoutButtons(int screenW, int screenH, int buttonW) {
    ButtonLayout row;
    row.margin = screenW / 7;
    // For example, screenW 1920 and buttonW 85: margin 274, gap (1920 - 548 - 595) / 6 = 129,
    // lefts 274, 488, 702 and so on, top 1080 * 9 / 10 = 972.
    row.gap = (screenW - 2 * row.margin - kButtonCount * buttonW) / (kButtonCount - 1);
    for (int i = 0; i < kButtonCount; ++i) row.lefts[i] = row.margin + i * (buttonW + row.gap);
    row.top = screenH * 9 / 10;
    return row;
}

int CentreLeft(int avail, int width) { return (avail - width) / 2; }

int StoredPosition(int value) {
    constexpr int kFar = 1 << 20;
    // Clamps to ±1048576; a value inside that range passes unchanged.
    return value < -kFar ? -kFar : value > kFar ? kFar : value;
}

int MirrorLeft(int screenW, int leftA, int widthA) { return screenW - leftA - widthA; }

StageLabelPlaces ArrangeStageLabelPlaces(int windowW, int show, bool singleClock,
                                         const StageLabelWidths& widths) {
    const int half = windowW / 2;
    StageLabelPlaces p;
    p.labelTrueLeft = CentreLeft(windowW, widths.labelTrue);
    p.labelFalseLeft = CentreLeft(windowW, widths.labelFalse);
    // With show 2 the true label is centred in the left half and the false label sits at the same
    // offset in the right half.
    if (show != 0 && show != 1) {
        p.labelTrueLeft = CentreLeft(half, widths.labelTrue);
        // Same offset in the right half, taken from label_true's width on purpose.
        p.labelFalseLeft = p.labelTrueLeft + half;
    }
    p.labelTrueVisible = show != 1;
    p.labelFalseVisible = show != 0;
    if (singleClock) {
        p.lbl1Visible = false;
        p.lblLeft = CentreLeft(windowW, widths.lbl);
        // Zero only fills the field while lbl1 is hidden.
        p.lbl1Left = 0;
    } else {
        p.lbl1Visible = true;
        p.lblLeft = CentreLeft(half, widths.lbl);
        p.lbl1Left = CentreLeft(half, widths.lbl1) + half;
    }
    return p;
}

int TenthsFontSize(int clockPoints) { return clockPoints / 2; }

LabelPos PlaceTenths(int clockLeft, int clockTop, int clockWidth, int clockHeight,
                     int tenthsHeight) {
    // Bottoms align: with clockTop 100, clockHeight 80 and tenthsHeight 40, the digit's top is
    // 140.
    return {clockLeft + clockWidth + kTenthsGap, clockTop + clockHeight - tenthsHeight};
}

Span ClockSpan(int windowW, bool twoClocks, int clockCentre) {
    if (!twoClocks) return {0, windowW};
    const int half = windowW / 2;
    // A centre exactly at half falls in the right half.
    return clockCentre < half ? Span{0, half} : Span{half, windowW};
}

int KeepRowInside(int left, int width, Span span) {
    // With left 900, width 200 and span [0, 1000), the row moves to 800. A row wider than the span
    // gets a left below span.left, which the next line raises to span.left.
    if (left + width > span.right) left = span.right - width;
    return left < span.left ? span.left : left;
}

int NotBelowZero(int value) { return value < 0 ? 0 : value; }

int CorrectLableTop(int lableTop, int windowH, int labelHeight, int buttonTop) {
    // The test is strict: with windowH 1080 and labelHeight 50, a top of 1030 stays, while 1031
    // becomes buttonTop - 100.
    return lableTop > windowH - labelHeight ? buttonTop - 100 : lableTop;
}

// Both ends count as inside: a value of 0 or exactly `extent` is kept.
int CorrectGifCoord(int value, int extent) { return value < 0 || value > extent ? 0 : value; }

}  // namespace layout
