#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "AALabel.h"
#include "DebateClock.h"
#include "FlatButton.h"
#include "Fonts.h"
#include "Keys.h"
#include "OffscreenScreen.h"
#include "OperatorConsole.h"
#include "window_fixture.h"

// A laptop (primary) and a projector: the audience screen, the operator console, and screens
// that come and go.
namespace {

namespace sys = keys::system;
const QRect kLaptop(0, 0, 1366, 768);
const QRect kProjector(1366, 0, 1920, 1080);

std::vector<screenfit::ScreenEntry> BothScreens() {
    return {{QStringLiteral("laptop"), kLaptop}, {QStringLiteral("projector"), kProjector}};
}

void TwoStages(SettingsFile& s) {
    WriteStage(s, 1, "opening", "03:00", 0);
    WriteStage(s, 2, "cross-examination", "01:30", 2);
    s.WriteFlag("Group", "Limit2", true);
    s.WriteNumber("Group", "Limit_Show2", 1);
    s.WriteNumber("Group", "LimitA2", 15);
    s.WriteNumber("Group", "LimitB2", 30);
    s.WriteText("Group", "F2", "01:30");
    s.WriteNumber("TIMELABEL", "FontSize", 120);
    s.WriteNumber(sys::kSection, sys::kLimitTop, 900);
    s.WriteNumber(sys::kSection, sys::kLayoutWidth, 1920);
    s.WriteNumber(sys::kSection, sys::kLayoutHeight, 1080);
}

void OnProjector(SettingsFile& s) {
    TwoStages(s);
    s.WriteText(sys::kSection, sys::kScreen, "projector");
}

void OnProjectorWithConsole(SettingsFile& s) {
    OnProjector(s);
    s.WriteFlag(sys::kSection, sys::kConsole, true);
}

// Shows the window and lets the console, which opens once the window is up, appear; null when
// it does not.
OperatorConsole* ShowWithConsole(WindowUnderTest& w) {
    w.Show();
    TfrmMain& m = *w.window;
    if (!QTest::qWaitFor([&] { return m.Console() && m.Console()->isVisible(); })) return nullptr;
    return m.Console();
}

}  // namespace

class TwoScreensTest : public QObject {
    Q_OBJECT
private slots:
    void audienceScreenFromSettings_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("nothing stored: primary") << QString() << kLaptop;
        QTest::newRow("projector") << QStringLiteral("projector") << kProjector;
        QTest::newRow("unknown name: primary") << QStringLiteral("HDMI-9") << kLaptop;
    }
    void audienceScreenFromSettings() {
        QFETCH(QString, stored);
        QFETCH(QRect, geometry);
        WindowUnderTest w([&](SettingsFile& s) {
            TwoStages(s);
            if (!stored.isEmpty()) s.WriteText(sys::kSection, sys::kScreen, stored.toStdString());
        });
        TfrmMain& m = *w.window;
        QCOMPARE(m.geometry(), geometry);
        QCOMPARE(m.screen()->geometry(), geometry);
        // The button row is laid out for that screen.
        QCOMPARE(m.cmdStart->y(), geometry.height() * 9 / 10);
    }

    void screenMenuMovesAndStores() {
        WindowUnderTest w(TwoStages);
        TfrmMain& m = *w.window;
        emit m.N_Screens->aboutToShow();
        const QList<QAction*> items = m.N_Screens->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->text(), QStringLiteral("laptop (1366 × 768)"));
        QCOMPARE(items[1]->text(), QStringLiteral("projector (1920 × 1080)"));
        QVERIFY(items[0]->isChecked());
        QVERIFY(!items[1]->isChecked());
        QCOMPARE(m.lbl->fontSize(), 85);  // 120 × 768 / 1080

        items[1]->trigger();
        QCOMPARE(m.geometry(), kProjector);
        QCOMPARE(m.cmdStart->pos(), QPoint(274, 972));
        QCOMPARE(m.lbl->fontSize(), 120);
        QCOMPARE(m.lbl_limitA->y(), 900);
        QCOMPARE(SettingsFile(w.IniPath()).ReadText(sys::kSection, sys::kScreen, ""),
                 std::string("projector"));
        emit m.N_Screens->aboutToShow();
        QVERIFY(m.N_Screens->actions()[1]->isChecked());
    }

    // The projector goes away in the middle of a run and comes back: the window follows, the
    // clock runs on, nothing is lost beyond the edge.
    void runGoesOnWhenTheScreenGoes() {
        WindowUnderTest w(OnProjector);
        TfrmMain& m = *w.window;
        m.Action_NextTimeExecute();  // the cross-examination, two clocks and counters
        QCOMPARE(m.geometry(), kProjector);
        m.cmdStartClick();
        QVERIFY(m.Engine().Timer1Enabled());
        QTest::qWait(350);
        const ClockTime before = m.Engine().State().ClockA;

        m.ScreensChanged({{QStringLiteral("laptop"), kLaptop}}, 0);
        QCOMPARE(m.geometry(), kLaptop);
        QVERIFY(m.Engine().Timer1Enabled());
        QCOMPARE(m.Engine().GetRunState(), RunState::Running);
        QCOMPARE(m.lbl->fontSize(), 85);
        QCOMPARE(m.cmdStart->pos(), QPoint(195, 691));
        const QRect laptop(QPoint(0, 0), kLaptop.size());
        for (QWidget* e : {static_cast<QWidget*>(m.lbl), static_cast<QWidget*>(m.lbl1),
                           static_cast<QWidget*>(m.l_ms_b), static_cast<QWidget*>(m.lbl_limitA),
                           static_cast<QWidget*>(m.lbl_limitB)})
            QVERIFY2(laptop.contains(e->geometry()), qPrintable(e->objectName()));
        // The clocks stay centred in their halves, the tenths beside them.
        QVERIFY(std::abs(m.lbl->x() + m.lbl->width() / 2 - 683 / 2) <= 1);
        QVERIFY(std::abs(m.lbl1->x() + m.lbl1->width() / 2 - (683 + 683 / 2)) <= 1);
        QCOMPARE(m.l_ms_a->x(), m.lbl->x() + m.lbl->width() + 5);
        QTest::qWait(350);
        const ClockTime during = m.Engine().State().ClockA;
        QVERIFY(during.Seconds * 10 + during.Tenths < before.Seconds * 10 + before.Tenths ||
                during.Minutes < before.Minutes);

        // Plugged in again: back to the stored screen, still running.
        m.ScreensChanged(BothScreens(), 0);
        QCOMPARE(m.geometry(), kProjector);
        QCOMPARE(m.lbl->fontSize(), 120);
        QVERIFY(m.Engine().Timer1Enabled());
        // Nothing was written by moving: the stored screen is still the projector.
        QCOMPARE(SettingsFile(w.IniPath()).ReadText(sys::kSection, sys::kScreen, ""),
                 std::string("projector"));
        m.Action_stopExecute();
    }

    void consoleOnTheOtherScreen() {
        WindowUnderTest w(OnProjectorWithConsole);
        TfrmMain& m = *w.window;
        OperatorConsole* console = ShowWithConsole(w);
        QVERIFY(console);
        QVERIFY2(kLaptop.contains(console->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3×%4")
                                .arg(console->x())
                                .arg(console->y())
                                .arg(console->width())
                                .arg(console->height())));
        QCOMPARE(console->screen()->name(), QStringLiteral("laptop"));
        QCOMPARE(m.DialogParent(), console);
        QVERIFY(m.N_Console->isChecked());

        const OperatorConsole::View& v = console->Shown();
        QCOMPARE(v.stages,
                 (QStringList{QStringLiteral("1 opening"), QStringLiteral("2 cross-examination")}));
        QCOMPARE(v.currentRow, 0);
        QCOMPARE(v.nextStage, QStringLiteral("cross-examination"));
        QCOMPARE(v.clockA, QStringLiteral("03:00.0"));
        QVERIFY(v.clockB.isEmpty());
        QCOMPARE(v.sideA, QStringLiteral("正方"));
        QCOMPARE(v.runState, QStringLiteral("就绪"));
        QVERIFY(v.counters.isEmpty());
        QCOMPARE(v.mute, QStringLiteral("开"));
        QVERIFY(console->StageList()->item(0)->font().bold());

        // The keys work in the console: F12 to the next stage, F5 starts, F6 pauses.
        console->activateWindow();
        QApplication::setActiveWindow(console);
        QTest::keyClick(console, Qt::Key_F12);
        QCOMPARE(m.Engine().State().CurrentStage, 2);
        console->Refresh();
        QCOMPARE(console->Shown().currentRow, 1);
        QCOMPARE(console->Shown().nextStage, QStringLiteral("opening"));  // wraps to stage 1
        QCOMPARE(console->Shown().clockB, QStringLiteral("01:30.0"));
        QCOMPARE(console->Shown().sideB, QStringLiteral("反方"));
        QCOMPARE(console->Shown().counters, QStringLiteral("正方 15 · 反方 30"));
        QTest::keyClick(console, Qt::Key_F5);
        QVERIFY(m.Engine().Timer1Enabled());
        console->Refresh();
        QCOMPARE(console->Shown().runState, QStringLiteral("计时中"));
        QTest::keyClick(console, Qt::Key_F6);
        QVERIFY(!m.Engine().Timer1Enabled());
        console->Refresh();
        QCOMPARE(console->Shown().runState, QStringLiteral("已暂停"));

        // The buttons run the commands and never take the keyboard.
        for (QPushButton* b : console->Buttons()) QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QCOMPARE(console->Buttons()[2]->text(), QStringLiteral("继续"));
        console->Buttons()[1]->click();  // 停止
        console->Refresh();
        QCOMPARE(console->Shown().runState, QStringLiteral("已停止"));
        QCOMPARE(console->Buttons()[0]->text(), QStringLiteral("清零"));
    }

    // A title or verdict stage has no clock: the console says so instead of the last clock text.
    void consoleOnAnUntimedStage() {
        WindowUnderTest w([](SettingsFile& s) {
            TwoStages(s);
            s.WriteText("Group", "Name3", "verdict");
            s.WriteText("Group", "Time3", "");
            s.WriteFlag("Group", "Neutral3", true);
        });
        TfrmMain& m = *w.window;
        m.Action_NextTimeExecute();
        m.Action_NextTimeExecute();
        QCOMPARE(m.Engine().State().CurrentStage, 3);
        QVERIFY(m.lbl->isHidden());
        const OperatorConsole::View v = OperatorConsole::Read(m);
        QCOMPARE(v.clockA, QStringLiteral("不计时"));
        QVERIFY(v.clockB.isEmpty());
        QVERIFY(v.sideA.isEmpty());  // no side's name over it
        m.Action_NextTimeExecute();  // back to a timed stage
        QCOMPARE(OperatorConsole::Read(m).clockA, QStringLiteral("03:00.0"));
        QCOMPARE(OperatorConsole::Read(m).sideA, QStringLiteral("正方"));
    }

    // A single clock runs with the start button still reading "开始": the console is told the
    // run's phase, and its clock takes the colour of the look the hall sees at each cue.
    void consoleTellsTheRunAndWearsTheLooks() {
        const StoredColor white = MakeStoredColor(255, 255, 255);
        const StoredColor orange = MakeStoredColor(255, 170, 40);
        const StoredColor red = MakeStoredColor(255, 70, 60);
        WindowUnderTest w([&](SettingsFile& s) {
            OnProjectorWithConsole(s);
            WriteStage(s, 3, "closing", "00:03", 0);
            s.WriteText("Group", "Alarm3", "00:02");
            s.WriteFlag("Group", "Overtime3", true);
            for (const auto& [section, color] :
                 {std::pair{keys::look::kTimeLabel, white}, std::pair{keys::look::kAlarm, orange},
                  std::pair{keys::look::kOver, red}}) {
                s.WriteNumber(section, keys::font::kFontColor, color);
                s.WriteFlag(section, keys::font::kGradual, false);
            }
        });
        TfrmMain& m = *w.window;
        OperatorConsole* console = ShowWithConsole(w);
        QVERIFY(console);
        auto* clock = console->findChild<QLabel*>(QStringLiteral("ConsoleClockA"));
        QVERIFY(clock);
        DebateClock& engine = m.Engine();
        auto shown = [&] {
            console->Refresh();
            return console->Shown();
        };
        auto ink = [&] { return clock->palette().color(QPalette::WindowText); };

        m.N11Click(3);
        QCOMPARE(shown().runState, QStringLiteral("就绪"));
        m.cmdStartClick();
        QCOMPARE(m.cmdStart->text(), QStringLiteral("开始"));
        QCOMPARE(shown().runState, QStringLiteral("计时中"));
        QCOMPARE(ink(), QColor(Qt::white));
        // A light ink sits on a dark ground, so it reads on the console as in the hall.
        QVERIFY(clock->palette().color(QPalette::Window).lightness() < 80);

        for (int i = 0; i < 10; ++i) engine.Tick(Side::A);  // the alarm point
        QCOMPARE(shown().runState, QStringLiteral("计时中"));
        QCOMPARE(ink(), QColor(255, 170, 40));
        m.Action_pauseExecute();
        QCOMPARE(shown().runState, QStringLiteral("已暂停"));
        m.Action_pauseExecute();
        for (int i = 0; i < 25; ++i) engine.Tick(Side::A);  // time-out, then overtime
        QVERIFY(engine.Timer1Enabled());
        QCOMPARE(shown().runState, QStringLiteral("计时中"));
        QCOMPARE(shown().clockA, QStringLiteral("+0:00.5"));
        QCOMPARE(ink(), QColor(255, 70, 60));
        m.Action_stopExecute();
        QCOMPARE(shown().runState, QStringLiteral("已停止"));
        m.cmdStartClick();  // reset: the stage in its normal look again
        QCOMPARE(shown().runState, QStringLiteral("就绪"));
        QCOMPARE(ink(), QColor(Qt::white));

        // Two clocks: side A out, side B not yet started; nothing counts until the switch.
        m.N11Click(2);
        m.cmdStartClick();
        engine.State().ClockA = ClockTime{0, 0, 1};
        engine.Tick(Side::A);
        QVERIFY(!engine.Timer1Enabled() && !engine.Timer2Enabled());
        QCOMPARE(shown().runState, QStringLiteral("待切换"));
        m.Action_stopExecute();
    }

    void messagesAndMenuOpenOnTheConsole() {
        WindowUnderTest w(OnProjectorWithConsole);
        TfrmMain& m = *w.window;
        OperatorConsole* console = ShowWithConsole(w);
        QVERIFY(console);

        // No help file here: the notice comes up over the console.
        m.SetHelpDocuments({});
        QWidget* parent = nullptr;
        const MessageBoxHook previous = SetMessageBoxHook(
            [&](QWidget* p, const QString&, const QString&, MessageIcon) { parent = p; });
        m.Action_help->trigger();
        SetMessageBoxHook(previous);
        QCOMPARE(parent, console);

        // A right click on the audience's screen opens the menu on the operator's.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(500, 500),
                                kProjector.topLeft() + QPoint(500, 500));
        QApplication::sendEvent(&m, &click);
        QTRY_VERIFY(m.PopupMenu->isVisible());
        QVERIFY2(kLaptop.intersects(m.PopupMenu->geometry()),
                 qPrintable(QStringLiteral("%1,%2")
                                .arg(m.PopupMenu->geometry().x())
                                .arg(m.PopupMenu->geometry().y())));
        QVERIFY(!kProjector.intersects(m.PopupMenu->geometry()));
        m.PopupMenu->hide();
    }

    void consoleNeedsTwoScreens() {
        WindowUnderTest w(OnProjectorWithConsole);
        TfrmMain& m = *w.window;
        OperatorConsole* console = ShowWithConsole(w);
        QVERIFY(console);

        m.ScreensChanged({{QStringLiteral("laptop"), kLaptop}}, 0);
        QVERIFY(!console->isVisible());
        QCOMPARE(m.DialogParent(), &m);
        QCOMPARE(m.geometry(), kLaptop);

        m.ScreensChanged(BothScreens(), 0);
        QCOMPARE(m.geometry(), kProjector);
        QVERIFY(console->isVisible());
        QCOMPARE(console->screen()->name(), QStringLiteral("laptop"));
    }

    void consoleMenuItemStoresTheFlag() {
        WindowUnderTest w(OnProjector);
        TfrmMain& m = *w.window;
        w.Show();
        QVERIFY(!m.N_Console->isChecked());
        QVERIFY(!m.Console() || !m.Console()->isVisible());

        m.N_Console->trigger();
        QVERIFY(m.Console() && m.Console()->isVisible());
        QVERIFY(SettingsFile(w.IniPath()).ReadFlag(sys::kSection, sys::kConsole, false));

        // Closing the console's window is the same as unticking the item.
        m.Console()->close();
        QVERIFY(!m.N_Console->isChecked());
        QVERIFY(!SettingsFile(w.IniPath()).ReadFlag(sys::kSection, sys::kConsole, true));
        QCOMPARE(m.DialogParent(), &m);
    }
};

int main(int argc, char** argv) {
    UseOffscreenScreens({{"laptop", 1366, 768}, {"projector", 1920, 1080}}, "two");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    TwoScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "two_screens_test.moc"
