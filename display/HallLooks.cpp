// What the hall sees beyond the stored looks: the lone clock drawn larger, the waiting side
// dimmed, a bar of the time left under each clock, the time-out blinking, an untimed stage's
// name in the clock's place, and the animation kept off the titles.

#include <QVariant>
#include <algorithm>

#include "AALabel.h"
#include "FlatButton.h"
#include "GifAnimator.h"
#include "Keys.h"
#include "Layout.h"
#include "ProgressBar.h"
#include "SettingsFile.h"
#include "StoredColor.h"
#include "main.h"

namespace {

namespace sys = keys::system;

// Thick enough to read from the back of a hall, thin beside the digits.
int BarHeight(int screenH) { return std::max(4, screenH / 90); }
int BarGap(int screenH) { return BarHeight(screenH); }

}  // namespace

void TfrmMain::BuildHallLooks() {
    BarA = new ProgressBar(this);
    BarA->setObjectName(QStringLiteral("BarA"));
    BarB = new ProgressBar(this);
    BarB->setObjectName(QStringLiteral("BarB"));
    BarA->hide();
    BarB->hide();
    lbl_StageTitle = new AALabel(this);
    lbl_StageTitle->setObjectName(QStringLiteral("lbl_StageTitle"));
    lbl_StageTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    lbl_StageTitle->hide();
    SetFlashClock({});
}

void TfrmMain::SetFlashClock(Flasher::Clock now) {
    flasher_ = std::make_unique<Flasher>(
        [this](int channel, bool shown) {
            AALabel* face = channel == 0 ? lbl : lbl1;
            AALabel* tenths = channel == 0 ? l_ms_a : l_ms_b;
            face->setBlank(!shown);
            tenths->setBlank(!shown);
        },
        std::move(now));
}

int TfrmMain::FlashMs() const {
    return std::clamp(settings_->ReadNumber(sys::kSection, sys::kFlashTimeOut, 0), 0, 3600) * 1000;
}

int TfrmMain::ClockPercent(const AALabel* label) const {
    return (label == lbl || label == l_ms_a) ? LoneClockPercent() : 100;
}

void TfrmMain::ApplyDim(const ActiveSide* active) {
    int waiting = 100;
    if (active && !lbl1->isHidden())
        waiting = std::clamp(settings_->ReadNumber(sys::kSection, sys::kDimInactive, 100), 0, 100);
    const int a = active && active->side == Side::B ? waiting : 100;
    const int b = active && active->side == Side::A ? waiting : 100;
    for (AALabel* label : {lbl, l_ms_a, label_true}) label->setDim(a);
    for (AALabel* label : {lbl1, l_ms_b, Label_false}) label->setDim(b);
    BarA->setDim(a);
    BarB->setDim(b);
}

void TfrmMain::FitLoneClock() {
    const int base = LayoutFontSize(lbl);
    const int want =
        std::clamp(settings_->ReadNumber(sys::kSection, sys::kSingleClockScale, 100), 10, 1000);
    auto apply = [&](int percent) {
        lbl->setFontSize(std::max(1, static_cast<int>(static_cast<int64_t>(base) * percent / 100)));
        FitClock(lbl, l_ms_a, layout::ClockSpan(width(), false, 0));
    };
    // Magnified, the clock keeps no room for the font's accents and descenders: the digits fill
    // the space down to the bar.
    const bool magnified = loneClock_ && want > 100;
    lbl->setFigureBox(magnified);
    l_ms_a->setFigureBox(magnified);
    if (!magnified) {
        lonePercent_ = loneClock_ ? want : 100;
        lbl->setFontSize(std::max(1, base * lonePercent_ / 100));
        return;
    }
    // Larger only as far as it stays above whatever stands below the clock (side names, turn
    // counters, the button row) and on the screen, with its bar.
    int limit = height();
    auto below = [&](const QWidget* w, bool evenHidden) {
        if ((evenHidden || !w->isHidden()) && w->y() > lbl->y()) limit = std::min(limit, w->y());
    };
    // The side names' visibility is the stage's, set after this: take them as shown.
    below(label_true, true);
    below(Label_false, true);
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             lbl_limitA, lbl_limitB, label_title1, label_title2, lbl_Group})
        below(w, false);
    for (const FlatButton* button : Buttons()) below(button, false);
    // The bar keeps clear of the button row below it by twice its gap above.
    const int barSpace = barsOn_ ? 3 * BarGap(height()) + BarHeight(height()) : 0;
    auto fits = [&](int percent) {
        apply(percent);
        return lbl->y() + lbl->height() + barSpace <= limit;
    };
    int lo = 100;
    int hi = want;
    if (fits(hi)) {
        lo = hi;
    } else {
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
    }
    lonePercent_ = lo;
    apply(lo);
}

void TfrmMain::LoneClockAtOwnSize() {
    if (!loneClock_) return;
    loneClock_ = false;
    FitLoneClock();
    PlaceTenthsA();
}

void TfrmMain::PlaceBars() {
    const int W = width();
    const int h = BarHeight(height());
    const int gap = BarGap(height());
    auto place = [&](ProgressBar* bar, AALabel* clock, const AALabel* tenths, int half) {
        const bool shown = barsOn_ && !clock->isHidden();
        bar->setVisible(shown);
        if (!shown) return;
        // Where the clock ends without its overtime sign: "+12:34" drawn smaller to fit must not
        // pull the bar up with it.
        QString counting = clock->caption();
        if (counting.startsWith(u'+')) counting.remove(0, 1);
        const int bottom =
            std::max(clock->y() + std::max(clock->height(), clock->heightFor(counting)),
                     tenths->geometry().bottom() + 1);
        const int top = bottom + gap;
        // The clocks are centred in their halves (the whole width for one), so bars of the same
        // length centred there sit under them and mirror each other.
        if (half < 0)
            bar->setGeometry(W / 20, top, W - 2 * (W / 20), h);
        else
            bar->setGeometry(half * (W / 2) + W / 40, top, W / 2 - 2 * (W / 40), h);
        bar->raise();
    };
    const bool two = !lbl1->isHidden();
    place(BarA, lbl, l_ms_a, two ? 0 : -1);
    place(BarB, lbl1, l_ms_b, 1);
}

void TfrmMain::UpdateBarColors() {
    for (int i = 0; i < 2; ++i) {
        ProgressBar* bar = i == 0 ? BarA : BarB;
        const AALabel* clock = i == 0 ? lbl : lbl1;
        // Overtime counts on a clock that has had its time-out look.
        const LabelLook look = progress_[static_cast<size_t>(i)].overtime
                                   ? StoredLook(clock, keys::look::kOver)
                                   : clock->look();
        bar->setColor(ColorFromStored(look.FontColor));
    }
}

void TfrmMain::ShowProgress(Side clock, int64_t left, int64_t total, bool overtime) {
    const size_t i = clock == Side::A ? 0 : 1;
    ProgressBar* bar = i == 0 ? BarA : BarB;
    const bool wasOvertime = progress_[i].overtime;
    progress_[i] = {left, total, overtime};
    if (overtime) {
        bar->setProgress(1, 1);
        if (!wasOvertime) UpdateBarColors();
        return;
    }
    bar->setProgress(left, total);
    if (wasOvertime) UpdateBarColors();
}

void TfrmMain::OvertimeBell(Side clock) {
    if (FlashMs() > 0) flasher_->start(clock == Side::A ? 0 : 1, 1000);
}

void TfrmMain::PlaceStageTitle(bool untimed) {
    lbl_StageTitle->setVisible(untimed);
    if (!untimed) return;
    lbl_StageTitle->setCaption(lbl_Group->caption());
    // The stage name's font at the clock's size, drawn smaller where the name is long.
    lbl_StageTitle->setFontSize(LayoutFontSize(lbl));
    lbl_StageTitle->setMaxWidth(width() * 9 / 10);
    const int top = std::clamp(lbl->y(), 0, std::max(0, height() - lbl_StageTitle->height()));
    lbl_StageTitle->move(layout::CentreLeft(width(), lbl_StageTitle->width()), top);
}

void TfrmMain::KeepGifClear() {
    if (GIFAnimator->isHidden()) return;
    std::vector<QRect> others;
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             label_title1, label_title2, lbl_Group, label_true, Label_false, lbl, l_ms_a, lbl1,
             l_ms_b, lbl_limitA, lbl_limitB, BarA, BarB, lbl_StageTitle})
        if (!w->isHidden()) others.push_back(w->geometry());
    for (const FlatButton* button : Buttons())
        if (!button->isHidden()) others.push_back(button->geometry());
    const QSize size = GIFAnimator->size();
    auto clear = [&](QPoint p) {
        const QRect r(p, size);
        return std::none_of(others.begin(), others.end(),
                            [&](const QRect& o) { return o.intersects(r); });
    };
    const int right = std::max(0, width() - size.width());
    const int bottom = std::max(0, height() - size.height());
    // Where it stands, else the first free corner.
    for (const QPoint p : {GIFAnimator->pos(), QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom),
                           QPoint(right, bottom)}) {
        if (clear(p)) {
            GIFAnimator->move(p);
            return;
        }
    }
}
