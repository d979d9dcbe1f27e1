/*
 * Carries a layout from the screen it was arranged on to another. LayoutScale keeps the two sizes,
 * with 1×1 to 1×1 as the identity, and maps places both ways by rounding and font sizes one way by
 * truncation, with an inverse that finds the smallest stored size giving a shown one. The free
 * functions clamp or keep an element reachable on a screen, measure the extent a layout needs, and
 * choose the audience and operator screens from a list.
 */
#include "ScreenPlacement.h"

#include <algorithm>
#include <cmath>

namespace screenfit {

namespace {

// Rounded rather than truncated: a place scaled there and back comes home within a pixel.
int Scale(int value, int to, int from) {
    // Example: X(100) from 1024 to 1920 wide is 187.5, which rounds to 188; UnX(188) is 100.27,
    // which rounds to 100. `from` is never zero, because the constructor rejects non-positive
    // sizes.
    return static_cast<int>(std::lround(static_cast<double>(value) * to / from));
}

}  // namespace

LayoutScale::LayoutScale(QSize layout, QSize screen) {
    // Any non-positive dimension keeps the default 1×1 to 1×1, which is the identity and never
    // divides by zero.
    if (layout.width() <= 0 || layout.height() <= 0 || screen.width() <= 0 || screen.height() <= 0)
        return;
    from_ = layout;
    to_ = screen;
}

int LayoutScale::X(int x) const { return Scale(x, to_.width(), from_.width()); }
int LayoutScale::Y(int y) const { return Scale(y, to_.height(), from_.height()); }
int LayoutScale::UnX(int x) const { return Scale(x, from_.width(), to_.width()); }
int LayoutScale::UnY(int y) const { return Scale(y, from_.height(), to_.height()); }

double LayoutScale::FontRatio() const {
    // Example: a layout at 1024×768 shown at 1920×1080 gives 1.875 across and 1.40625 down; fonts
    // take 1.40625.
    return std::min(static_cast<double>(to_.width()) / from_.width(),
                    static_cast<double>(to_.height()) / from_.height());
}

int LayoutScale::FontSize(int points) const {
    if (IsIdentity()) return points;
    // Truncated: a size a hair too large could push a clock into its neighbour.
    const int scaled = static_cast<int>(points * FontRatio());
    // Example at 1.40625: 20 points gives 28.125, which truncates to 28. A positive size never
    // drops to 0; zero or negative sizes pass through scaled.
    return points > 0 ? std::max(1, scaled) : scaled;
}

int LayoutScale::UnFontSize(int points) const {
    if (IsIdentity()) return points;
    // The smallest size that shows at `points`, as FontSize truncates.
    const int stored = static_cast<int>(std::ceil(points / FontRatio() - 1e-9));
    return points > 0 ? std::max(1, stored) : stored;
}

int ScaleCentredLeft(int left, int oldWidth, int newWidth, int oldExtent, int newExtent) {
    // A non-positive old extent leaves the place unchanged rather than divide by zero.
    if (oldExtent <= 0) return left;
    const double centre = left + oldWidth / 2.0;
    // Example: left 100 and width 200 give a centre of 200 on an old extent of 1000. On 2000 with
    // the new width 300, the left becomes 400 − 150 = 250.
    return static_cast<int>(std::lround(centre * newExtent / oldExtent - newWidth / 2.0));
}

namespace {

// The min comes before the max: for an element wider than the screen, extent − size is negative
// and the result is 0.
int ClampAxis(int pos, int size, int extent) { return std::max(0, std::min(pos, extent - size)); }

int ReachableAxis(int pos, int size, int extent) {
    // The part that must stay on the screen.
    const int keep = std::min(size, std::max((size + 2) / 3, 16));
    const int lowest = -(size - keep);
    const int highest = extent - keep;
    // Only when extent + size < 2 × keep can no place meet both bounds; the element then goes to
    // 0. Example: size 300 on 1024 allows −200..924, so 1000 becomes 924.
    if (highest < lowest) return 0;
    return std::clamp(pos, lowest, highest);
}

}  // namespace

QPoint ClampInside(const QRect& element, QSize screen) {
    return {ClampAxis(element.x(), element.width(), screen.width()),
            ClampAxis(element.y(), element.height(), screen.height())};
}

QPoint KeepReachable(const QRect& element, QSize screen) {
    return {ReachableAxis(element.x(), element.width(), screen.width()),
            ReachableAxis(element.y(), element.height(), screen.height())};
}

QSize ExtentOf(const std::vector<QRect>& elements, QSize screen) {
    // The bounds start as the screen itself, so the result is never smaller than the screen.
    // Example: on 1024×768, an element at x −50 and another reaching to x 1100 give a width of
    // 1150.
    int left = 0;
    int top = 0;
    int right = screen.width();
    int bottom = screen.height();
    for (const QRect& r : elements) {
        left = std::min(left, r.x());
        top = std::min(top, r.y());
        right = std::max(right, r.x() + r.width());
        bottom = std::max(bottom, r.y() + r.height());
    }
    return {right - left, bottom - top};
}

QSize ScreenHolding(QSize need, QSize shape) {
    // The larger of the two ratios makes both dimensions fit. Example: need 1200×700 with shape
    // 1024×768 gives 1.171875 and 0.911, hence 1200×900 after rounding up. A need smaller than the
    // shape gives a smaller screen.
    if (need.width() <= 0 || need.height() <= 0 || shape.isEmpty()) return shape;
    const double factor = std::max(static_cast<double>(need.width()) / shape.width(),
                                   static_cast<double>(need.height()) / shape.height());
    return {static_cast<int>(std::ceil(shape.width() * factor)),
            static_cast<int>(std::ceil(shape.height() * factor))};
}

int ChooseAudienceScreen(const std::vector<ScreenEntry>& screens, const QStringList& preferred,
                         int primary) {
    if (screens.empty()) return -1;
    // Preferred names are tried in order, and each is looked up from the start of the list, so
    // with duplicate names the first screen wins.
    for (const QString& name : preferred) {
        if (name.isEmpty()) continue;
        for (size_t i = 0; i < screens.size(); ++i)
            if (screens[i].name == name) return static_cast<int>(i);
    }
    // An out-of-range primary index falls back to the first screen.
    if (primary >= 0 && primary < static_cast<int>(screens.size())) return primary;
    return 0;
}

int ChooseOperatorScreen(const std::vector<ScreenEntry>& screens, int audience) {
    // With audience −1 the first screen is returned; a lone screen that is the audience's gives
    // −1.
    for (size_t i = 0; i < screens.size(); ++i)
        if (static_cast<int>(i) != audience) return static_cast<int>(i);
    return -1;
}

QString ScreenCaption(const ScreenEntry& screen) {
    return QStringLiteral("%1 (%2 × %3)")
        .arg(screen.name)
        .arg(screen.geometry.width())
        .arg(screen.geometry.height());
}

}  // namespace screenfit
