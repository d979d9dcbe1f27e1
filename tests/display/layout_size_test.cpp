#include <QFile>

#include "AALabel.h"
#include "DebateClock.h"
#include "GifAnimator.h"
#include "Keys.h"
#include "window_fixture.h"

// Stored layouts on a 1366 × 768 screen: scaled when they were made for another size, as today
// without a stored size, and written to fit on "适应屏幕".
namespace {

namespace sys = keys::system;
constexpr int kW = 1366;
constexpr int kH = 768;

// A 1920 × 1080 arrangement whose turn counters lie below 768.
void Arrangement(SettingsFile& s) {
    s.WriteFlag("TIMELABEL", "AddZero", false);
    WriteStage(s, 1, "cross-examination", "01:30", 2);
    s.WriteFlag("Group", "Limit1", true);
    s.WriteNumber("Group", "Limit_Show1", 1);
    s.WriteNumber("Group", "LimitA1", 15);
    s.WriteNumber("Group", "LimitB1", 30);
    s.WriteText("Group", "F1", "01:30");
    s.WriteNumber("TIMELABEL", "Top", 405);
    for (const char* look : {"TIMELABEL", "ALARM"}) {
        s.WriteText(look, "FontName", "黑体");
        s.WriteNumber(look, "FontSize", 240);
    }
    s.WriteNumber("Title1", "FontSize", 60);
    s.WriteNumber("Limit", "FontSize", 72);
    s.WriteNumber(sys::kSection, sys::kTop1, 30);
    s.WriteNumber(sys::kSection, sys::kLeft1, 833);
    s.WriteNumber(sys::kSection, sys::kTop3, 215);
    s.WriteNumber(sys::kSection, sys::kLeft3, 80);
    s.WriteNumber(sys::kSection, sys::kLableTop, 298);
    s.WriteNumber(sys::kSection, sys::kLimitTop, 828);
    s.WriteNumber(sys::kSection, sys::kLimitLeft, 240);
}

void WithLayoutSize(SettingsFile& s) {
    Arrangement(s);
    s.WriteNumber(sys::kSection, sys::kLayoutWidth, 1920);
    s.WriteNumber(sys::kSection, sys::kLayoutHeight, 1080);
}

QByteArray Bytes(const WindowUnderTest& w) {
    QFile f(QString::fromStdString(w.IniPath()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WhollyOn(const QWidget* element) { return QRect(0, 0, kW, kH).contains(element->geometry()); }

}  // namespace

class LayoutSizeTest : public QObject {
    Q_OBJECT
private slots:
    void scaledForUseNotWritten() {
        WindowUnderTest w(WithLayoutSize);
        TfrmMain& m = *w.window;
        const QByteArray before = Bytes(w);
        // Places: x by 1366/1920, y by 768/1080, rounded.
        QCOMPARE(m.label_title1->pos(), QPoint(593, 21));
        QCOMPARE(m.lbl_Group->pos(), QPoint(57, 153));
        QCOMPARE(m.lbl->y(), 288);
        QCOMPARE(m.lbl1->y(), 288);
        QCOMPARE(m.label_true->y(), 212);
        QCOMPARE(m.lbl_limitA->pos(), QPoint(171, 589));
        QCOMPARE(m.lbl_limitB->x(), kW - 171 - m.lbl_limitA->width());
        // Fonts by the smaller ratio, 768/1080, truncated; the tenths follow their clock.
        QCOMPARE(m.lbl->fontSize(), 170);
        QCOMPARE(m.l_ms_a->fontSize(), 85);
        QCOMPARE(m.label_title1->fontSize(), 42);
        QCOMPARE(m.lbl_limitA->fontSize(), 51);
        // An alarm look read during a run is scaled the same way.
        m.ApplyClockFont(Cue::Alarm, Side::A, false, ActiveSide{});
        QCOMPARE(m.lbl->fontSize(), 170);
        QVERIFY(WhollyOn(m.lbl_limitA));
        QVERIFY(WhollyOn(m.lbl_limitB));
        QCOMPARE(Bytes(w), before);
    }

    // Positions written while shown scaled stay in the layout's pixels, beside unscaled fonts.
    void writtenBackInTheLayoutsPixels() {
        WindowUnderTest w(WithLayoutSize);
        TfrmMain& m = *w.window;
        m.SavePositions();
        SettingsFile s(w.IniPath());
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLayoutWidth, 0), 1920);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLayoutHeight, 0), 1080);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kTop1, 0), 30);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLeft1, 0), 833);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLimitTop, 0), 828);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLimitLeft, 0), 240);
        QCOMPARE(s.ReadNumber("TIMELABEL", "Top", 0), 405);
        QCOMPARE(s.ReadNumber("TIMELABEL", "FontSize", 0), 240);

        // A drag of 10 screen pixels down is stored as 14 of the layout's.
        m.lblMouseDown(m.label_title1, Qt::LeftButton, QPoint(600, 30));
        m.lblMouseMove(m.label_title1, Qt::LeftButton, QPoint(600, 40));
        QCOMPARE(m.label_title1->y(), 31);
        QCOMPARE(SettingsFile(w.IniPath()).ReadNumber(sys::kSection, sys::kTop1, 0), 44);
    }

    // No stored size: places and fonts as stored, as before. The screen's size is recorded only
    // once the layout is arranged here: the stored places may have been made for any screen.
    void withoutLayoutSizeAsBefore() {
        WindowUnderTest w([](SettingsFile& s) {
            Arrangement(s);
            s.WriteNumber(sys::kSection, sys::kLimitTop, 600);
        });
        TfrmMain& m = *w.window;
        QCOMPARE(m.label_title1->pos(), QPoint(833, 30));
        QCOMPARE(m.lbl->y(), 405);
        QCOMPARE(m.lbl->fontSize(), 240);
        QCOMPARE(m.lbl_limitA->pos(), QPoint(240, 600));
        m.SavePositions();
        SettingsFile s(w.IniPath());
        QCOMPARE(s.ReadText(sys::kSection, sys::kLayoutWidth, ""), std::string());
        QCOMPARE(s.ReadText(sys::kSection, sys::kLayoutHeight, ""), std::string());
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kTop1, 0), 30);

        m.lblMouseDown(m.label_title1, Qt::LeftButton, QPoint(900, 40));
        m.lblMouseMove(m.label_title1, Qt::LeftButton, QPoint(900, 50));
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLayoutWidth, 0), kW);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLayoutHeight, 0), kH);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kTop1, 0), 40);
    }

    // A new file's layout is this screen's defaults: its first write records the size.
    void newFileRecordsTheScreen() {
        WindowUnderTest w;
        w.window->SavePositions();
        SettingsFile s(w.IniPath());
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLayoutWidth, 0), kW);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLayoutHeight, 0), kH);
    }

    // Without a stored size, counters stored below the screen's bottom come back far enough to
    // be seen and dragged; nothing else moves.
    void lostElementsComeBack() {
        WindowUnderTest w(Arrangement);
        TfrmMain& m = *w.window;
        const QRect counter = m.lbl_limitA->geometry();
        QVERIFY(counter.height() > 30);
        const int seen = kH - counter.y();
        QVERIFY2(seen * 3 >= counter.height(), qPrintable(QString::number(counter.y())));
        QVERIFY(counter.y() < kH - 16);
        QCOMPARE(m.lbl_limitB->y(), counter.y());
        QCOMPARE(m.lbl->y(), 405);
    }

    void fitScreenWritesScaledLayout() {
        WindowUnderTest w(WithLayoutSize);
        TfrmMain& m = *w.window;
        m.N_FitScreen->trigger();
        SettingsFile s(w.IniPath());
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLayoutWidth, 0), kW);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLayoutHeight, 0), kH);
        QCOMPARE(s.ReadNumber("TIMELABEL", "FontSize", 0), 170);
        QCOMPARE(s.ReadNumber("ALARM", "FontSize", 0), 170);
        QCOMPARE(s.ReadNumber("Title1", "FontSize", 0), 42);
        QCOMPARE(s.ReadNumber("Limit", "FontSize", 0), 51);
        // A look that was never stored is not invented.
        QCOMPARE(s.ReadText("Over", "FontSize", ""), std::string());
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kTop1, 0), 21);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLimitTop, 0), 589);
        QCOMPARE(s.ReadNumber("TIMELABEL", "Top", 0), 288);
        // Shown as written, on the stage it was on.
        QCOMPARE(m.lbl->fontSize(), 170);
        QCOMPARE(m.Engine().State().CurrentStage, 1);
        for (QWidget* e : {static_cast<QWidget*>(m.label_title1), static_cast<QWidget*>(m.lbl),
                           static_cast<QWidget*>(m.l_ms_b), static_cast<QWidget*>(m.lbl_limitA),
                           static_cast<QWidget*>(m.lbl_limitB)})
            QVERIFY2(WhollyOn(e), qPrintable(e->objectName() + QStringLiteral(" %1,%2 %3x%4")
                                                                   .arg(e->x())
                                                                   .arg(e->y())
                                                                   .arg(e->width())
                                                                   .arg(e->height())));

        // A second time changes nothing: the layout is this screen's now.
        const QByteArray once = Bytes(w);
        m.N_FitScreen->trigger();
        QCOMPARE(Bytes(w), once);
    }

    // Without a stored size the layout is taken as made for the smallest screen that holds it.
    // With the leading zero ("01:30") the two clocks do not even fit their halves at first.
    void fitScreenWithoutLayoutSize() {
        WindowUnderTest w([](SettingsFile& s) {
            Arrangement(s);
            s.WriteFlag("TIMELABEL", "AddZero", true);
        });
        TfrmMain& m = *w.window;
        m.N_FitScreen->trigger();
        SettingsFile s(w.IniPath());
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLayoutWidth, 0), kW);
        QCOMPARE(s.ReadNumber(sys::kSection, sys::kLayoutHeight, 0), kH);
        const int clock = s.ReadNumber("TIMELABEL", "FontSize", 0);
        QVERIFY2(clock < 240 && clock > 120, qPrintable(QString::number(clock)));
        for (QWidget* e :
             {static_cast<QWidget*>(m.label_title1), static_cast<QWidget*>(m.lbl),
              static_cast<QWidget*>(m.lbl_limitA), static_cast<QWidget*>(m.lbl_limitB)})
            QVERIFY2(WhollyOn(e), qPrintable(e->objectName() + QStringLiteral(" %1,%2 %3x%4")
                                                                   .arg(e->x())
                                                                   .arg(e->y())
                                                                   .arg(e->width())
                                                                   .arg(e->height())));
    }

    void fitScreenOnlyWithoutARun() {
        WindowUnderTest w(WithLayoutSize);
        TfrmMain& m = *w.window;
        m.cmdStartClick();
        QVERIFY(m.Engine().Timer1Enabled());
        const QByteArray before = Bytes(w);
        m.N_FitScreen->trigger();
        QCOMPARE(Bytes(w), before);
        m.Action_stopExecute();
    }
};

ZANDREL_WINDOW_TEST_MAIN(LayoutSizeTest, kW, kH)
#include "layout_size_test.moc"
