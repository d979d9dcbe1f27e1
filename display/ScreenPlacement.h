#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

// Arithmetic for moving a layout between screens, free of widgets so it can be checked with
// tables. A layout is stored in the pixels of the screen it was arranged on; another screen sees
// it scaled: horizontal places by the ratio of widths, vertical places by the ratio of heights,
// and font sizes by the smaller of the two, so text never grows past the room it had.
namespace screenfit {

class LayoutScale {
public:
    // The identity: positions and fonts are used as stored.
    LayoutScale() = default;
    // From a layout arranged on `layout` to `screen`; an empty or invalid `layout` (a file
    // without a stored layout size) gives the identity.
    LayoutScale(QSize layout, QSize screen);

    bool IsIdentity() const { return from_ == to_; }
    QSize From() const { return from_; }
    QSize To() const { return to_; }

    int X(int x) const;
    int Y(int y) const;
    // A font size in points; never below 1 point when it was positive.
    int FontSize(int points) const;
    // Back from the screen's pixels to the layout's.
    int UnX(int x) const;
    int UnY(int y) const;
    // The size a font shown at `points` here has on the layout's screen.
    int UnFontSize(int points) const;
    // The ratio fonts are scaled by.
    double FontRatio() const;

private:
    QSize from_{1, 1};
    QSize to_{1, 1};
};

// Left of an element that was centred on (or in part of) the old extent, keeping its centre at the
// same proportion of the new extent with its new width.
int ScaleCentredLeft(int left, int oldWidth, int newWidth, int oldExtent, int newExtent);

// Top-left that puts `element` wholly inside `screen`; an element larger than the screen sits at
// the top or left edge, so its beginning is seen.
QPoint ClampInside(const QRect& element, QSize screen);

// Top-left that keeps at least a third of `element` (and never less than 16 pixels of it, when it
// is that large) on `screen` along each axis: enough to see it and drag it back. Places that
// already do are kept as they are.
QPoint KeepReachable(const QRect& element, QSize screen);

// The size of the smallest screen a layout fits on unscaled when its size is not known: the
// screen itself, widened and heightened by as much as any element reaches past its edges.
QSize ExtentOf(const std::vector<QRect>& elements, QSize screen);

// The size, of `shape`'s proportions, of the smallest screen that gives a layout the room
// `need` it takes; `shape` itself for a layout that needs none.
QSize ScreenHolding(QSize need, QSize shape);

// One screen as the choice of screens sees it.
struct ScreenEntry {
    QString name;
    QRect geometry;
};

// Index of the audience screen: the first of `preferred` (names, best first; empty names are
// skipped) that exists, else the primary (`primary`, an index into `screens`), else the first.
// -1 when there is no screen at all.
int ChooseAudienceScreen(const std::vector<ScreenEntry>& screens, const QStringList& preferred,
                         int primary);

// Index of the operator's screen: the first that is not the audience's, -1 when there is none.
int ChooseOperatorScreen(const std::vector<ScreenEntry>& screens, int audience);

// The caption of a screen in the menu: its name and size.
QString ScreenCaption(const ScreenEntry& screen);

}  // namespace screenfit
