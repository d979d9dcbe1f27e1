// The main window on the screens it can use: which screen the hall sees, the operator console on
// another one, and stored layouts moved between screen sizes.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <cstdlib>
#include <utility>

#include "AALabel.h"
#include "Background.h"
#include "DebateClock.h"
#include "FlatButton.h"
#include "GifAnimator.h"
#include "Keys.h"
#include "Layout.h"
#include "MessageBox.h"
#include "OperatorConsole.h"
#include "ProgressBar.h"
#include "SettingsFile.h"
#include "main.h"

using screenfit::LayoutScale;
using screenfit::ScreenEntry;

namespace {

namespace sys = keys::system;

std::vector<ScreenEntry> ScreenEntries(int& primary) {
    std::vector<ScreenEntry> entries;
    primary = -1;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen == QGuiApplication::primaryScreen()) primary = static_cast<int>(entries.size());
        entries.push_back({screen->name(), screen->geometry()});
    }
    return entries;
}

QScreen* ScreenNamed(const QString& name) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        if (screen->name() == name) return screen;
    return nullptr;
}

// The font size a label's look was read with, before scaling to the screen.
constexpr const char* kStoredFontSize = "storedFontSize";

bool Stored(const SettingsFile& s, const char* section, const char* key) {
    return !s.ReadText(section, key, "").empty();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Menu

void TfrmMain::BuildScreenActions() {
    N_Screens = new QMenu(QStringLiteral("显示屏幕"), PopupMenu);
    N_Screens->setObjectName(QStringLiteral("N_Screens"));
    connect(N_Screens, &QMenu::aboutToShow, this, [this] { FillScreenMenu(); });
    PopupMenu->insertMenu(N_Button, N_Screens);

    N_Console = new QAction(QStringLiteral("控制台"), this);
    N_Console->setObjectName(QStringLiteral("N_Console"));
    N_Console->setCheckable(true);
    N_Console->setChecked(settings_->ReadFlag(sys::kSection, sys::kConsole, false));
    // The menu has already inverted the tick when this runs.
    connect(N_Console, &QAction::triggered, this, [this] { Guarded([&] { N_ConsoleClick(); }); });
    PopupMenu->insertAction(N_Button, N_Console);

    N_FitScreen = new QAction(QStringLiteral("适应屏幕"), this);
    N_FitScreen->setObjectName(QStringLiteral("N_FitScreen"));
    connect(N_FitScreen, &QAction::triggered, this,
            [this] { Guarded([&] { N_FitScreenClick(); }); });
    PopupMenu->insertAction(N_Button, N_FitScreen);
    PopupMenu->insertSeparator(N_Button);
    FillScreenMenu();

    // Screens come and go while the programme runs (a projector plugged in during a debate).
    // A removed screen is still listed while its signal is delivered: look once it is gone.
    auto later = [this] { QTimer::singleShot(0, this, [this] { ScreensChanged(); }); };
    auto watch = [this, later](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, later);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    connect(app, &QGuiApplication::screenAdded, this, [watch, later](QScreen* screen) {
        watch(screen);
        later();
    });
    connect(app, &QGuiApplication::screenRemoved, this, later);
    connect(app, &QGuiApplication::primaryScreenChanged, this, later);
}

void TfrmMain::FillScreenMenu() {
    N_Screens->clear();
    int primary = -1;
    auto* group = new QActionGroup(N_Screens);
    for (const ScreenEntry& entry : ScreenEntries(primary)) {
        QAction* item = N_Screens->addAction(screenfit::ScreenCaption(entry));
        item->setCheckable(true);
        item->setChecked(entry.name == screenName_);
        item->setData(entry.name);
        group->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, name = entry.name] { Guarded([&] { ChooseScreen(name); }); });
    }
}

// ---------------------------------------------------------------------------------------------
// The audience screen

QScreen* TfrmMain::AudienceScreen() const {
    int primary = -1;
    const std::vector<ScreenEntry> entries = ScreenEntries(primary);
    const QString stored =
        QString::fromStdString(settings_->ReadText(sys::kSection, sys::kScreen, ""));
    const int index = screenfit::ChooseAudienceScreen(entries, {stored}, primary);
    return index < 0 ? nullptr : QGuiApplication::screens().at(index);
}

void TfrmMain::ChooseScreen(const QString& name) {
    settings_->WriteText(sys::kSection, sys::kScreen, name.toStdString());
    ScreensChanged();
}

void TfrmMain::ScreensChanged() {
    int primary = -1;
    const std::vector<ScreenEntry> entries = ScreenEntries(primary);
    ScreensChanged(entries, primary);
}

void TfrmMain::ScreensChanged(const std::vector<ScreenEntry>& screens, int primary) {
    if (closed_) return;
    // A window moved to another screen, or a console closed with its screen, loses the
    // keyboard; it comes back only when it was ours, never taken from another program.
    QWidget* const active = QApplication::activeWindow();
    const bool keyboardOurs = active && (active == this || active == console_);
    QWidget* holder = KeyboardHolder();
    const QString stored =
        QString::fromStdString(settings_->ReadText(sys::kSection, sys::kScreen, ""));
    // The stored screen when it is there (a projector plugged in late), else the one in use.
    const int index = screenfit::ChooseAudienceScreen(screens, {stored, screenName_}, primary);
    if (index < 0) return;
    const ScreenEntry& target = screens[static_cast<size_t>(index)];
    if (target.name != screenName_ || target.geometry != geometry())
        PlaceOnScreen(target.geometry, target.name);
    UpdateConsole(&screens);
    if (keyboardOurs) GiveKeyboardBack(holder);
}

// Moves the window and everything on it, and nothing else: the clock, its timers and the run
// carry on as they were.
void TfrmMain::PlaceOnScreen(const QRect& geometry, const QString& name) {
    const QSize old = screen_;
    screenName_ = name;
    if (QScreen* screen = ScreenNamed(name)) setScreen(screen);
    setGeometry(geometry);
    screen_ = geometry.size();
    RzBK->setGeometry(0, 0, ScreenWidth(), ScreenHeight());
    if (old == screen_) return;
    LayoutButtons();

    // Fonts follow from the sizes last read rather than by reading the looks again, so a clock
    // keeps its alarm or time-out look in the middle of a run.
    struct Centred {
        AALabel* label;
        int width;
    };
    std::vector<Centred> centred;
    for (AALabel* label : {lbl, lbl1, label_true, Label_false})
        centred.push_back({label, label->width()});
    for (AALabel* label : {label_title1, label_title2, lbl_Group, label_true, Label_false, lbl,
                           lbl1, lbl_limitA, lbl_limitB}) {
        const QVariant stored = label->property(kStoredFontSize);
        if (stored.isValid())
            label->setFontSize(CurrentLayoutScale().FontSize(stored.toInt()) * ClockPercent(label) /
                               100);
    }
    // The lone clock as large as the new screen lets it be.
    if (loneClock_) FitLoneClock();
    // Clocks and side names were centred in the window or in one half: they stay so.
    for (const Centred& c : centred) {
        c.label->move(screenfit::ScaleCentredLeft(c.label->x(), c.width, c.label->width(),
                                                  old.width(), ScreenWidth()),
                      c.label->y());
    }
    RestorePositions();
    PlaceTenthsA();
    PlaceTenthsB();
    KeepGifClear();
}

// ---------------------------------------------------------------------------------------------
// Layout sizes

LayoutScale TfrmMain::CurrentLayoutScale() const {
    const SettingsFile& s = *settings_;
    return LayoutScale(QSize(s.ReadNumber(sys::kSection, sys::kLayoutWidth, 0),
                             s.ReadNumber(sys::kSection, sys::kLayoutHeight, 0)),
                       screen_);
}

int TfrmMain::ScreenFontSize(AALabel* label, int storedSize) {
    label->setProperty(kStoredFontSize, storedSize);
    return CurrentLayoutScale().FontSize(storedSize);
}

int TfrmMain::LayoutFontSize(const AALabel* label) const {
    const QVariant stored = label->property(kStoredFontSize);
    if (!stored.isValid()) return label->fontSize() * 100 / ClockPercent(label);
    return CurrentLayoutScale().FontSize(stored.toInt());
}

int TfrmMain::StoredFontSize(const AALabel* label) const {
    const LayoutScale scale = CurrentLayoutScale();
    // A lone clock drawn larger is stored at its own size.
    const int percent = ClockPercent(label);
    const QVariant known = label->property(kStoredFontSize);
    if (percent != 100 && known.isValid() &&
        scale.FontSize(known.toInt()) * percent / 100 == label->fontSize())
        return known.toInt();
    const int shown = label->fontSize() * 100 / percent;
    const QVariant stored = label->property(kStoredFontSize);
    // A look never read from the file (the counters' built-in one) is shown unscaled.
    if (scale.IsIdentity() || !stored.isValid()) return shown;
    // Not rounded there and back: OK with nothing changed must not shrink the fonts.
    if (scale.FontSize(stored.toInt()) == shown) return stored.toInt();
    return scale.UnFontSize(shown);
}

// Every stored position: its key and the element and axis it holds.
std::vector<TfrmMain::StoredPlace> TfrmMain::StoredPlaces() const {
    namespace tl = keys::timelabel;
    return {{tl::kSection, tl::kTop, lbl, true},
            {sys::kSection, sys::kTop1, label_title1, true},
            {sys::kSection, sys::kLeft1, label_title1, false},
            {sys::kSection, sys::kTop2, label_title2, true},
            {sys::kSection, sys::kLeft2, label_title2, false},
            {sys::kSection, sys::kTop3, lbl_Group, true},
            {sys::kSection, sys::kLeft3, lbl_Group, false},
            {sys::kSection, sys::kLableTop, label_true, true},
            {sys::kSection, sys::kLimitTop, lbl_limitA, true},
            {sys::kSection, sys::kLimitLeft, lbl_limitA, false},
            {sys::kSection, sys::kGifTop, GIFAnimator, true},
            {sys::kSection, sys::kGifLeft, GIFAnimator, false}};
}

// Runs after the stored positions are restored: on a screen of another size than the layout's
// they are scaled, and then nothing may stay where it cannot be seen or dragged back.
void TfrmMain::FitPositionsToScreen() {
    const SettingsFile& s = *settings_;
    const LayoutScale scale = CurrentLayoutScale();
    const bool scaled = !scale.IsIdentity();
    const std::vector<StoredPlace> places = StoredPlaces();
    if (scaled) {
        for (const StoredPlace& p : places) {
            if (!Stored(s, p.section, p.key)) continue;
            const int stored = layout::StoredPosition(s.ReadNumber(p.section, p.key, 0));
            if (p.vertical)
                p.element->move(p.element->x(), scale.Y(stored));
            else
                p.element->move(scale.X(stored), p.element->y());
        }
    }

    // A scaled layout is put wholly on the screen; an unscaled one is left as it was stored
    // unless an element is lost beyond the edge.
    auto fit = [&](QWidget* w, bool horizontal) {
        const QPoint p = scaled ? screenfit::ClampInside(w->geometry(), screen_)
                                : screenfit::KeepReachable(w->geometry(), screen_);
        w->move(horizontal ? p.x() : w->x(), p.y());
    };
    fit(label_title1, true);
    fit(label_title2, true);
    fit(lbl_Group, true);
    // The clocks' and side names' Lefts are the stage arrangement's; their heights are shared.
    fit(lbl, false);
    lbl1->move(lbl1->x(), lbl->y());
    fit(label_true, false);
    Label_false->move(Label_false->x(), label_true->y());
    fit(lbl_limitA, true);
    lbl_limitB->move(ScreenWidth() - lbl_limitA->x() - lbl_limitA->width(), lbl_limitA->y());
    fit(GIFAnimator, true);

    // Without any stored position the layout is this screen's defaults: laid out here.
    bool any = false;
    for (const StoredPlace& p : places) any = any || Stored(s, p.section, p.key);
    if (!any) laidOutHere_ = true;

    restoredPlaces_.clear();
    if (!scaled) return;
    for (const StoredPlace& p : places) {
        if (!Stored(s, p.section, p.key)) continue;
        restoredPlaces_.push_back({p.key, p.vertical ? p.element->y() : p.element->x(),
                                   layout::StoredPosition(s.ReadNumber(p.section, p.key, 0))});
    }
}

void TfrmMain::WriteLayoutKeys() {
    SettingsFile& s = *settings_;
    const LayoutScale scale = CurrentLayoutScale();
    if (scale.IsIdentity()) {
        // A file without a layout size gets this screen's only once the layout is made here:
        // until then its positions may have been laid out for any screen.
        if (!laidOutHere_) return;
        s.WriteNumber(sys::kSection, sys::kLayoutWidth, ScreenWidth());
        s.WriteNumber(sys::kSection, sys::kLayoutHeight, ScreenHeight());
        return;
    }
    // Shown scaled, the positions stay in the pixels of the layout's screen, so that they still
    // match the stored font sizes, which are never scaled on disk without "适应屏幕". One that
    // was not moved is written as it was read: rounded there and back it could drift a pixel.
    for (const StoredPlace& p : StoredPlaces()) {
        const int shown = p.vertical ? p.element->y() : p.element->x();
        int value = p.vertical ? scale.UnY(shown) : scale.UnX(shown);
        for (const RestoredPlace& r : restoredPlaces_)
            if (r.key == p.key && r.shown == shown) value = r.stored;
        s.WriteNumber(p.section, p.key, value);
    }
}

namespace {

// Every element the hall sees now.
std::vector<QRect> ShownElements(const TfrmMain& m) {
    std::vector<QRect> out;
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             m.label_title1, m.label_title2, m.lbl_Group, m.label_true, m.Label_false, m.lbl,
             m.l_ms_a, m.lbl1, m.l_ms_b, m.lbl_limitA, m.lbl_limitB, m.GIFAnimator})
        if (!w->isHidden()) out.push_back(w->geometry());
    return out;
}

bool CentredOn(const QWidget* w, int width) {
    return std::abs(w->x() - layout::CentreLeft(width, w->width())) <= 1;
}

// The room a layout whose screen is not known takes, in the pixels it is shown in: the right and
// bottom edges of what has a place of its own, the widths of what is centred (twice the wider
// of a pair centred in the two halves), the bars under the clocks, and the height above the
// button row when it shows. The counters and a second clock belong to the layout also on a stage
// that hides them.
QSize LayoutNeed(TfrmMain& m) {
    const int W = m.width();
    int right = 0;
    int bottom = 0;
    auto take = [&](const QWidget* w, int widthNeeded) {
        right = std::max(right, widthNeeded);
        bottom = std::max(bottom, w->y() + w->height());
    };
    for (const QWidget* title : {m.label_title1, m.label_title2})
        if (!title->isHidden())
            take(title, CentredOn(title, W) ? title->width() : title->x() + title->width());
    for (const QWidget* w : std::initializer_list<const QWidget*>{m.lbl_Group, m.GIFAnimator})
        if (!w->isHidden()) take(w, w->x() + w->width());
    take(m.lbl_limitA, m.lbl_limitA->x() + m.lbl_limitA->width());
    // A clock drawn smaller to keep within its half needs its full width.
    const int rowA = m.lbl->naturalWidth() + layout::kTenthsGap + m.l_ms_a->width();
    const int rowB = m.lbl1->naturalWidth() + layout::kTenthsGap + m.l_ms_b->width();
    take(m.lbl, 2 * std::max(rowA, rowB));
    take(m.l_ms_a, 0);
    take(m.l_ms_b, 0);
    take(m.label_true, 2 * std::max(m.label_true->width(), m.Label_false->width()));
    // The bars under the clocks must stay above the button row too.
    for (const QWidget* bar : {m.BarA, m.BarB})
        if (!bar->isHidden()) take(bar, 0);
    if (!m.cmdStart->isHidden()) bottom = (bottom * 10 + 8) / 9;
    return {right, bottom};
}

// Scales the stored fonts by `scale`, records this screen as the layout's, and shows the result:
// the places scaled too (unless they already are), pulled wholly onto the screen, and stored.
void WriteFitted(TfrmMain& m, const LayoutScale& scale, bool placesScaled) {
    std::vector<QWidget*> centred;
    if (!placesScaled) {
        for (QWidget* title : std::initializer_list<QWidget*>{m.label_title1, m.label_title2})
            if (CentredOn(title, m.width())) centred.push_back(title);
        for (QWidget* w : std::initializer_list<QWidget*>{m.label_title1, m.label_title2,
                                                          m.lbl_Group, m.lbl_limitA, m.GIFAnimator})
            w->move(scale.X(w->x()), scale.Y(w->y()));
        for (QWidget* w :
             std::initializer_list<QWidget*>{m.lbl, m.lbl1, m.label_true, m.Label_false})
            w->move(w->x(), scale.Y(w->y()));
    }
    SettingsFile& s = m.Settings();
    {
        SettingsFile::WriteGroup group(s);
        for (const char* section :
             {keys::look::kTitle1, keys::look::kTitle2, keys::look::kTimeLabel,
              keys::look::kSideNames, keys::look::kLimit, keys::look::kAlarm, keys::look::kOver,
              keys::look::kTxt, keys::look::kGroup}) {
            if (!Stored(s, section, keys::font::kFontSize)) continue;
            s.WriteNumber(section, keys::font::kFontSize,
                          scale.FontSize(s.ReadNumber(section, keys::font::kFontSize, 0)));
        }
        s.WriteNumber(sys::kSection, sys::kLayoutWidth, m.width());
        s.WriteNumber(sys::kSection, sys::kLayoutHeight, m.height());
        group.Commit();
    }
    // The looks now read as written.
    m.LoadAppearance();
    const QSize screen = m.size();
    // A title centred before is centred at its new width.
    for (QWidget* title : centred)
        title->move(layout::CentreLeft(m.width(), title->width()), title->y());
    for (QWidget* w : std::initializer_list<QWidget*>{m.label_title1, m.label_title2, m.lbl_Group,
                                                      m.lbl_limitA, m.GIFAnimator}) {
        w->move(screenfit::ClampInside(w->geometry(), screen));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m.lbl, m.label_true})
        w->move(w->x(), screenfit::ClampInside(w->geometry(), screen).y());
    m.lbl1->move(m.lbl1->x(), m.lbl->y());
    m.Label_false->move(m.Label_false->x(), m.label_true->y());
    m.lbl_limitB->move(m.width() - m.lbl_limitA->x() - m.lbl_limitA->width(), m.lbl_limitA->y());
    m.SavePositions();
    // The current stage again, so the clocks and names are centred at their new sizes.
    m.Engine().N11Click(m.CurrentStage());
}

}  // namespace

void TfrmMain::N_FitScreenClick() {
    // Like the settings command: only while no run is going on.
    if (!engine_->SettingsAllowed()) return;
    // The layout is measured with the clock at its own size; the stage is arranged again after.
    LoneClockAtOwnSize();
    const SettingsFile& s = *settings_;
    const bool known = s.ReadNumber(sys::kSection, sys::kLayoutWidth, 0) > 0 &&
                       s.ReadNumber(sys::kSection, sys::kLayoutHeight, 0) > 0;
    // Without a stored size, the layout is taken as made for the smallest screen of this one's
    // shape that holds it, larger or smaller than this one: its own extent sets the factor.
    WriteFitted(*this,
                known ? CurrentLayoutScale()
                      : LayoutScale(screenfit::ScreenHolding(LayoutNeed(*this), screen_), screen_),
                known);
    // Clocks are centred by their own widths, so their tenths can still reach past the edge
    // after a proportional step (a layout that never fitted its screen): shrink until all fits.
    for (int i = 0; i < 4; ++i) {
        const QSize extent = screenfit::ExtentOf(ShownElements(*this), screen_);
        if (extent == screen_) break;
        WriteFitted(*this, LayoutScale(extent, screen_), false);
    }
}

// ---------------------------------------------------------------------------------------------
// The operator console

QWidget* TfrmMain::DialogParent() {
    if (console_ && console_->isVisible()) return console_;
    return this;
}

void TfrmMain::N_ConsoleClick() {
    settings_->WriteFlag(sys::kSection, sys::kConsole, N_Console->isChecked());
    QWidget* holder = KeyboardHolder();
    UpdateConsole();
    GiveKeyboardBack(holder);
    if (!N_Console->isChecked() || (console_ && console_->isVisible())) return;
    int primary = -1;
    if (OperatorScreen(ScreenEntries(primary)) >= 0) return;
    // The tick stays: the console opens by itself once a second screen is connected.
    ShowMessageBox(DialogParent(), QStringLiteral("提示"),
                   QStringLiteral("控制台在第二块屏幕上打开，这台电脑现在只连接了一块屏幕。\n"
                                  "接上第二块屏幕（如投影仪）后，控制台会立即在那里打开。"),
                   MessageIcon::Information);
}

int TfrmMain::OperatorScreen(const std::vector<ScreenEntry>& screens) const {
    int audience = -1;
    for (size_t i = 0; i < screens.size(); ++i)
        if (screens[i].name == screenName_) audience = static_cast<int>(i);
    return screenfit::ChooseOperatorScreen(screens, audience);
}

void TfrmMain::UpdateConsole(const std::vector<ScreenEntry>* screens) {
    int primary = -1;
    const std::vector<ScreenEntry> entries = screens ? *screens : ScreenEntries(primary);
    const int operatorIndex = OperatorScreen(entries);
    if (!N_Console->isChecked() || operatorIndex < 0 || !isVisible() || closed_) {
        if (console_) console_->hide();
        ApplyButtonVisibility();
        return;
    }
    if (!console_) {
        console_ = new OperatorConsole(*this);
        connect(console_, &OperatorConsole::contextMenuRequested, this,
                [this](QPoint pos) { PopupMenuAt(pos); });
        connect(console_, &OperatorConsole::closedByUser, this, [this] {
            N_Console->setChecked(false);
            Guarded([&] { N_ConsoleClick(); });
        });
    }
    const ScreenEntry& target = entries[static_cast<size_t>(operatorIndex)];
    QScreen* screen = ScreenNamed(target.name);
    if (screen) console_->setScreen(screen);
    // Maximised on its screen: the frame, where there is one, stays on that screen too.
    const QRect area = screen ? screen->availableGeometry() : target.geometry;
    if (console_->isVisible() && console_->isMaximized() &&
        area.contains(console_->frameGeometry()))
        return;
    console_->showNormal();
    console_->setGeometry(area.adjusted(0, 0, -area.width() / 4, -area.height() / 4));
    console_->showMaximized();
    ApplyButtonVisibility();
}

void TfrmMain::PopupMenuAt(QPoint globalPos) {
    // With the console open the hall never sees the menu: it opens on the operator's screen.
    if (console_ && console_->isVisible() && !console_->geometry().contains(globalPos))
        globalPos = console_->geometry().center();
    PopupMenu->popup(globalPos);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    // The keys work at once, without a first click into the window.
    TakeKeyboard();
    QTimer::singleShot(0, this, [this] {
        TakeKeyboard();
        UpdateConsole();
    });
}
