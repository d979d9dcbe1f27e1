/*
 * Qt Test cases that build the real main display window on the 1920 by 1080 screen set up by the
 * test main at the end, then drive it as a user would: menu actions, keys, mouse drags, double
 * clicks, the stage menu and the engine's timer slots. Each case creates a WindowUnderTest,
 * optionally with a callback that writes settings before the window starts. It then reads back
 * widget positions, captions, fonts, the engine's state and the settings file. Message boxes the
 * window shows land in the fixture's boxes list for counting and inspection. A FakeOpener records
 * which files the window asks to open and can be told to report a failure status.
 */
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "AALabel.h"
#include "Background.h"
#include "DebateClock.h"
#include "FakeOpener.h"
#include "FlatButton.h"
#include "GifAnimator.h"
#include "Help.h"
#include "OperatorConsole.h"
#include "TickAdapter.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// These must match the screen size given to the test main at the end, since the window is expected
// to fill that screen.
constexpr int kW = 1920;
constexpr int kH = 1080;

// A programme with one stage of each arrangement.
void FiveStages(SettingsFile& s) {
    // WriteStage takes the stage number, name, time and show value. The show value picks the
    // arrangement: 0 for side A alone, 1 for side B alone, 2 for both.
    WriteStage(s, 1, "side A alone", "04:00", 0);
    WriteStage(s, 2, "side B alone", "03:00", 1);
    WriteStage(s, 3, "both sides", "02:00", 2);
    // Show 5 lies outside 0 to 2 and gives both names with one clock, like 7 and -1 in the layout
    // test.
    WriteStage(s, 4, "odd show value", "02:00", 5);
    WriteStage(s, 5, "shared cross-examination", "01:30", 2);
    // With these two flags on stage 5, arrangeStageLabels expects a single clock there even though
    // its show value is 2.
    s.WriteFlag("Group", "Limit5", true);
    s.WriteFlag("Group", "Share5", true);
}

// Builds a QStringList from UTF-8 literals so that non-ASCII captions compare exactly.
QStringList Utf8List(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) list << QString::fromUtf8(item);
    return list;
}

// Every position key a single left drag must leave in the file; Top lives in the TIMELABEL section
// and the rest in SYSTEM.
QStringList AllPositionKeys() {
    return Utf8List({"Top", "LableTop", "TOP1", "TOP2", "TOP3", "Left1", "Left2", "Left3",
                     "LimitTop", "LimitLeft", "GifTop", "GifLeft"});
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // With no settings written, the window must start without refusing, show no box, fill the
    // screen, show the default captions and stage 1, and show every button.
    void startsWithDefaultsWithoutSettingsFile() {
        WindowUnderTest w;
        TfrmMain& m = *w.window;
        QVERIFY(!m.StartupRefused());
        QVERIFY(w.boxes.empty());
        QCOMPARE(m.geometry(), QRect(0, 0, kW, kH));
        QCOMPARE(m.label_title1->caption(), QStringLiteral("Brenwick"));
        QCOMPARE(m.label_true->caption(), QStringLiteral("正方"));
        QCOMPARE(m.Label_false->caption(), QStringLiteral("反方"));
        QCOMPARE(m.lbl_Group->caption(), QStringLiteral("第1阶段"));
        QCOMPARE(m.Engine().State().CurrentStage, 1);
        QCOMPARE(m.cmdStart->text(), QStringLiteral("开始"));
        QVERIFY(m.N_Button->isChecked());
        for (FlatButton* b : m.Buttons()) QVERIFY2(!b->isHidden(), qPrintable(b->objectName()));

        // The flat colour shows wherever nothing else is drawn.
        const QImage bk = m.RzBK->grab().toImage();
        // This point, near the right edge and a third of the way down, lies under no label or
        // button, so it shows the background's flat colour.
        QCOMPARE(bk.pixelColor(kW - 3, kH / 3), QColor(196, 196, 255));

        // Elements by their component names, the stage items with their numbers.
        for (const char* name :
             {"label_title1", "label_title2", "lbl_Group",   "label_true", "Label_false",
              "lbl",          "l_ms_a",       "lbl1",        "l_ms_b",     "lbl_limitA",
              "lbl_limitB",   "RzBK",         "GIFAnimator", "cmdStart",   "cmdstop",
              "cmdPause",     "cmdNextTime",  "cmdPriTime",  "cmdSet",     "cmdQuit"})
            QVERIFY2(m.findChild<QWidget*>(QString::fromLatin1(name)), name);
        // Stage items are numbered from 1: index 14 is stage 15, named N151 and carrying 15 as its
        // action data.
        QCOMPARE(m.StageItems[14]->objectName(), QStringLiteral("N151"));
        QCOMPARE(m.StageItems[14]->data().toInt(), 15);
        // Only stages that exist have visible items; with no settings, only stage 1 does.
        QVERIFY(m.StageItems[0]->isVisible());
        QVERIFY(!m.StageItems[1]->isVisible());

        // Starting reads and writes nothing.
        QVERIFY(!w.IniExists());
    }

    void popupMenuInOrder() {
        WindowUnderTest w;
        QStringList texts;
        // Separators become "-", and any shortcut text after a tab is cut off, so only the
        // captions are compared, in menu order.
        for (QAction* a : w.window->PopupMenu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text().section(u'\t', 0, 0));
        QStringList expected;
        for (const char* text : {"开始/切换",
                                 "开始/切换/下一阶段",
                                 "停止",
                                 "暂停",
                                 "-",
                                 "上一阶段",
                                 "下一阶段",
                                 "选择阶段",
                                 "-",
                                 "设置",
                                 "计时记录",
                                 "试听提示音",
                                 "静音",
                                 "-",
                                 "显示屏幕",
                                 "控制台",
                                 "适应屏幕",
                                 "网络",
                                 "网络地址与配对码…",
                                 "-",
                                 "按钮显示",
                                 "最小化",
                                 "-",
                                 "关于",
                                 "帮助",
                                 "退出"})
            expected << QString::fromUtf8(text);
        QCOMPARE(texts, expected);
        // F5 and F12 are the same keys keysAndDoubleClickDriveTheEngine uses to start and to
        // change stage.
        QCOMPARE(w.window->Action_start->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(w.window->Action_NextTime->shortcut(), QKeySequence(Qt::Key_F12));
    }

    void buttonRowOnTheRealWindow() {
        WindowUnderTest w;
        // These are the lefts the layout test expects for 1920 by 1080; each button is 85 by 26 at
        // top 972.
        const int lefts[] = {274, 488, 702, 916, 1130, 1344, 1558};
        int i = 0;
        for (FlatButton* b : w.window->Buttons()) {
            QCOMPARE(b->geometry(), QRect(lefts[i++], 972, 85, 26));
        }
    }

    // Stage numbers refer to FiveStages; namesInHalves means each side name is centred in its own
    // half rather than on the whole window.
    void arrangeStageLabels_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("trueVisible");
        QTest::addColumn<bool>("falseVisible");
        QTest::addColumn<bool>("twoClocks");
        QTest::addColumn<bool>("namesInHalves");
        QTest::newRow("show 0: side A alone") << 1 << true << false << false << false;
        QTest::newRow("show 1: side B's name with lbl") << 2 << false << true << false << false;
        QTest::newRow("show 2: both, two clocks") << 3 << true << true << true << true;
        QTest::newRow("show 5: both names, one clock") << 4 << true << true << false << true;
        QTest::newRow("shared time: one clock") << 5 << true << true << false << true;
    }
    void arrangeStageLabels() {
        QFETCH(int, stage);
        WindowUnderTest w(FiveStages);
        TfrmMain& m = *w.window;
        // N11Click selects a stage by its number, as the stage menu items do.
        m.N11Click(stage);
        QCOMPARE(m.Engine().State().CurrentStage, stage);

        QFETCH(bool, trueVisible);
        QFETCH(bool, falseVisible);
        QFETCH(bool, twoClocks);
        QFETCH(bool, namesInHalves);
        // isHidden is used rather than isVisible because the window is never shown here, and
        // isVisible is false for every child of a window that is not shown.
        QCOMPARE(!m.label_true->isHidden(), trueVisible);
        QCOMPARE(!m.Label_false->isHidden(), falseVisible);
        QCOMPARE(!m.lbl1->isHidden(), twoClocks);
        QCOMPARE(!m.l_ms_b->isHidden(), twoClocks);

        const int half = kW / 2;
        if (namesInHalves) {
            // With the half at 960, side A's name is centred in the left half, and side B's sits
            // exactly one half to its right, using side A's width.
            QCOMPARE(m.label_true->x(), (half - m.label_true->width()) / 2);
            QCOMPARE(m.Label_false->x(), m.label_true->x() + half);
        } else {
            // Otherwise each name is centred on the full 1920 pixels by its own width.
            QCOMPARE(m.label_true->x(), (kW - m.label_true->width()) / 2);
            QCOMPARE(m.Label_false->x(), (kW - m.Label_false->width()) / 2);
        }
        if (twoClocks) {
            QCOMPARE(m.lbl->x(), (half - m.lbl->width()) / 2);
            QCOMPARE(m.lbl1->x(), (half - m.lbl1->width()) / 2 + half);
        } else {
            QCOMPARE(m.lbl->x(), (kW - m.lbl->width()) / 2);
        }
        // Tenths beside their clocks, bottoms aligned.
        QCOMPARE(m.l_ms_a->x(), m.lbl->x() + m.lbl->width() + 5);
        QCOMPARE(m.l_ms_a->y() + m.l_ms_a->height(), m.lbl->y() + m.lbl->height());
    }

    void tenthsOfA37PointClock() {
        // The callback's settings exist before the window reads them during construction.
        WindowUnderTest w([](SettingsFile& s) {
            s.WriteNumber("TimeLabel", "FontSize", 37);
            s.WriteText("TimeLabel", "FontName", "黑体");
            s.WriteNumber("TimeLabel", "FontColor", 255);
        });
        TfrmMain& m = *w.window;
        QCOMPARE(m.lbl->fontSize(), 37);
        // Both tenths wear the clock's look before any start, not the design-time one.
        for (AALabel* tenths : {m.l_ms_a, m.l_ms_b}) {
            // The tenths labels take the clock's font name and colour at start-up, before any run.
            QCOMPARE(tenths->look().FontName, std::string("黑体"));
            QCOMPARE(tenths->look().FontColor, 255);
        }
        // PlaceTenthsA gives the tenths half the clock's size, 37 / 2 = 18 points, and places them
        // 5 pixels right of the clock with the bottoms aligned.
        m.PlaceTenthsA();
        QCOMPARE(m.l_ms_a->fontSize(), 18);
        QCOMPARE(m.l_ms_a->x(), m.lbl->x() + m.lbl->width() + 5);
        QCOMPARE(m.l_ms_a->y() + m.l_ms_a->height(), m.lbl->y() + m.lbl->height());
        QVERIFY(m.l_ms_a->height() < m.lbl->height());
    }

    void leftDragWritesEveryKeyAndMovesThePairs() {
        WindowUnderTest w(FiveStages);
        TfrmMain& m = *w.window;
        // Stage 3 shows two clocks, so clock B is there to follow clock A's drag.
        m.N11Click(3);  // two clocks
        w.Show();

        const QPoint clockA = m.lbl->pos();
        const int lbl1Left = m.lbl1->x();
        // Drag comes from the fixture; the assertions expect the label to move by exactly the
        // given offset.
        Drag(m.lbl, QPoint(40, -30), Qt::LeftButton);
        QCOMPARE(m.lbl->pos(), clockA + QPoint(40, -30));
        // Clock B takes clock A's new height but keeps its own left.
        QCOMPARE(m.lbl1->y(), m.lbl->y());
        QCOMPARE(m.lbl1->x(), lbl1Left);
        QVERIFY(m.lbl->toolTip().isEmpty());

        {
            SettingsFile s(w.IniPath());
            for (const QString& key : AllPositionKeys()) {
                // Reading with -99999 as the default tells a missing key from a written one. Every
                // key must be present after one drag, not just the dragged clock's.
                const char* section = key == QLatin1String("Top") ? "TIMELABEL" : "SYSTEM";
                QVERIFY2(s.ReadNumber(section, key.toStdString(), -99999) != -99999,
                         qPrintable(key));
            }
            // The stored Top is the clock's new y.
            QCOMPARE(s.ReadNumber("TIMELABEL", "Top", 0), m.lbl->y());
        }

        // Side names move vertically only, together.
        const QPoint nameA = m.label_true->pos();
        // The 300-pixel horizontal part of this drag is ignored: both names move only vertically,
        // by 25.
        Drag(m.Label_false, QPoint(300, 25), Qt::LeftButton);
        QCOMPARE(m.label_true->pos(), nameA + QPoint(0, 25));
        QCOMPARE(m.Label_false->y(), m.label_true->y());
        QVERIFY(m.label_true->toolTip().isEmpty());
        QCOMPARE(SettingsFile(w.IniPath()).ReadNumber("SYSTEM", "LableTop", 0), m.label_true->y());

        // The second counter mirrors the first; a counter dragged to the left edge puts the
        // mirror's right edge on the screen's right edge.
        const QPoint limitA = m.lbl_limitA->pos();
        // Dragging counter A left by its own x puts it at 0, so its mirror ends on the right edge
        // at kW - width.
        Drag(m.lbl_limitA, QPoint(-limitA.x(), 60), Qt::LeftButton);
        QCOMPARE(m.lbl_limitA->x(), 0);
        QCOMPARE(m.lbl_limitB->y(), m.lbl_limitA->y());
        QCOMPARE(m.lbl_limitB->x(), kW - m.lbl_limitA->width());

        // Dragging clock B re-places its tenths at once; clock A's waits for the mouse to leave.
        const QPoint tenthsA = m.l_ms_a->pos();
        // Clock B's tenths are re-placed during its drag, while clock A's stay put until
        // lblMouseLeave runs.
        Drag(m.lbl1, QPoint(-50, 10), Qt::LeftButton);
        QCOMPARE(m.l_ms_b->x(), m.lbl1->x() + m.lbl1->width() + 5);
        QCOMPARE(m.l_ms_a->pos(), tenthsA);
        m.lblMouseLeave();
        QCOMPARE(m.l_ms_a->x(), m.lbl->x() + m.lbl->width() + 5);

        // The animation can be dragged, and its place is kept.
        const QPoint gif = m.GIFAnimator->pos();
        // Right after the drag, the file already holds the new GifLeft, the old left plus 100.
        Drag(m.GIFAnimator, QPoint(100, 80), Qt::LeftButton);
        QCOMPARE(m.GIFAnimator->pos(), gif + QPoint(100, 80));
        QCOMPARE(SettingsFile(w.IniPath()).ReadNumber("SYSTEM", "GifLeft", -1), gif.x() + 100);
    }

    void rightDragMovesNothing() {
        // Nothing has been written, so a right drag that stored a position would create the
        // settings file.
        WindowUnderTest w;
        w.Show();
        TfrmMain& m = *w.window;
        const QPoint title = m.label_title1->pos();
        Drag(m.label_title1, QPoint(60, 60), Qt::RightButton);
        QCOMPARE(m.label_title1->pos(), title);
        QVERIFY(!w.IniExists());
        // A move with only the right button down after a left press elsewhere moves nothing.
        QTest::mousePress(m.label_title2, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(m.label_title2, Qt::LeftButton, {}, QPoint(3, 3));
        m.lblMouseMove(m.label_title1, Qt::RightButton, QPoint(500, 500));
        QCOMPARE(m.label_title1->pos(), title);
    }

    // Neutral stages show no side name; an untimed one shows its name alone, and the next stage
    // brings everything back.
    void neutralAndUntimedStages() {
        WindowUnderTest w([](SettingsFile& s) {
            // Stage 1 has show 2 but is neutral, so no names appear and one clock is centred on
            // the whole width.
            WriteStage(s, 1, "休息", "05:00", 2);
            s.WriteFlag("Group", "Neutral1", true);
            // Stage 2 has a name and the neutral flag but no Time2; stage 3 is an ordinary
            // two-clock stage.
            s.WriteText("Group", "Name2", "评委点评");
            s.WriteFlag("Group", "Neutral2", true);
            WriteStage(s, 3, "自由辩论", "04:00", 2);
        });
        TfrmMain& m = *w.window;
        QVERIFY(m.label_true->isHidden());
        QVERIFY(m.Label_false->isHidden());
        QVERIFY(!m.lbl->isHidden());
        QVERIFY(!m.l_ms_a->isHidden());
        QVERIFY(m.lbl1->isHidden());
        QCOMPARE(m.lbl->x(), (kW - m.lbl->width()) / 2);

        // On stage 2 both clocks and their tenths hide, and only the stage name stays.
        m.N11Click(2);
        QVERIFY(m.lbl->isHidden());
        QVERIFY(m.l_ms_a->isHidden());
        QVERIFY(m.lbl1->isHidden());
        QVERIFY(m.l_ms_b->isHidden());
        QVERIFY(m.label_true->isHidden());
        QVERIFY(!m.lbl_Group->isHidden());
        QCOMPARE(m.lbl_Group->caption(), QStringLiteral("评委点评"));
        // Starting this stage does not enable the engine's timer.
        m.cmdStartClick();
        QVERIFY(!m.Engine().Timer1Enabled());

        // Stage 3 must bring back everything that stages 1 and 2 hid.
        m.N11Click(3);
        QVERIFY(!m.lbl->isHidden());
        QVERIFY(!m.l_ms_a->isHidden());
        QVERIFY(!m.lbl1->isHidden());
        QVERIFY(!m.label_true->isHidden());
        QVERIFY(!m.Label_false->isHidden());
    }

    // Overtime's "+0:07" is wider than the clock it replaces: the tenths digit moves along.
    void widerClockTextTakesItsTenthsAlong() {
        WindowUnderTest w(FiveStages);
        TfrmMain& m = *w.window;
        m.N11Click(3);
        // Each tuple pairs a clock with its tenths label and a text wider than the clock's current
        // text.
        for (auto [clock, tenths, text] : {std::tuple{ClockLabel::lbl, m.l_ms_a, "+10:07"},
                                           {ClockLabel::lbl1, m.l_ms_b, "+10:07"}}) {
            AALabel* label = clock == ClockLabel::lbl ? m.lbl : m.lbl1;
            const int before = label->width();
            // SetLabelText widens the clock to fit the text and moves the tenths along, 5 pixels
            // past the new right edge.
            m.SetLabelText(clock, text);
            QVERIFY(label->width() > before);
            QCOMPARE(tenths->x(), label->x() + label->width() + 5);
        }
    }

    void stageMenuHoldsThirty() {
        WindowUnderTest w([](SettingsFile& s) {
            // Only stages 1, 2 and 30 are named, yet the menu holds 30 items; the check below
            // finds item 16 among the hidden ones.
            s.WriteText("Group", "Name1", "a");
            s.WriteText("Group", "Name2", "b");
            s.WriteText("Group", "Name30", "last");
            s.WriteText("Group", "Time30", "01:00");
        });
        TfrmMain& m = *w.window;
        QCOMPARE(m.N_ChooseGroup->actions().size(), 30);
        QCOMPARE(m.StageItems[29]->objectName(), QStringLiteral("N301"));
        // An item's text is the stage number, a space and the stage name.
        QCOMPARE(m.StageItems[29]->text(), QStringLiteral("30 last"));
        QVERIFY(m.StageItems[29]->isVisible());
        QVERIFY(!m.StageItems[15]->isVisible());
        // Triggering the last item selects stage 30 and shows its name, although the stages in
        // between have no names.
        m.StageItems[29]->trigger();
        QCOMPARE(m.Engine().State().CurrentStage, 30);
        QCOMPARE(m.lbl_Group->caption(), QStringLiteral("last"));
    }

    void recordMenuItemOpensTheRecord() {
        // Declared before the window, the opener is destroyed after it.
        FakeOpener opener;
        WindowUnderTest w;
        TfrmMain& m = *w.window;
        // w.Path resolves names inside the fixture's directory, where the window looks for the
        // record.
        const QString record = w.Path(QStringLiteral("计时记录.csv"));
        // No run recorded yet: said, nothing opened.
        m.Action_record->trigger();
        // Without a record file, the action shows one information box and opens nothing.
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].icon, MessageIcon::Information);

        QVERIFY(QFile(record).open(QIODevice::WriteOnly));
        m.Action_record->trigger();
        // QTRY_COMPARE polls until the opener has seen the file, since the open request need not
        // have arrived when trigger returns.
        QTRY_COMPARE(opener.Opened(), QStringList{record});

        // xdg-open without a program for the file (no spreadsheet installed).
        opener.SetStatus("3");
        // With the opener now reporting status 3, the window shows an error box naming the file;
        // the open was still attempted, so two requests are recorded.
        m.Action_record->trigger();
        QTRY_COMPARE(w.boxes.size(), size_t(2));
        QCOMPARE(w.boxes[1].caption, QStringLiteral("错误"));
        QVERIFY(w.boxes[1].text.contains(record));
        QTRY_COMPARE(opener.Opened().size(), 2);
    }

    // Hand-edited positions at the integer limits: nothing wraps around to the other side.
    void positionsAtTheIntegerLimits() {
        WindowUnderTest w([](SettingsFile& s) {
            // These are the largest and smallest int values. The smallest is written as
            // -2147483647 - 1 because the literal 2147483648 does not fit in an int.
            s.WriteNumber("TIMELABEL", "Top", 2147483647);
            s.WriteNumber("SYSTEM", "TOP1", 2147483647);
            s.WriteNumber("SYSTEM", "LimitLeft", -2147483647 - 1);
            s.WriteNumber("SYSTEM", "LimitTop", 100);
            s.WriteNumber("SYSTEM", "LableTop", 2147483647);
        });
        TfrmMain& m = *w.window;
        // Lost beyond the bottom edge, the clock and titles are brought back within reach.
        QVERIFY2(m.lbl->y() > 0 && m.lbl->y() < kH, qPrintable(QString::number(m.lbl->y())));
        QVERIFY2(m.label_title1->y() > 0 && m.label_title1->y() < kH,
                 qPrintable(QString::number(m.label_title1->y())));
        // The second title's default lies below the first, not wrapped round to the top.
        QVERIFY2(
            m.label_title2->y() >= m.label_title1->y(),
            qPrintable(QStringLiteral("%1 %2").arg(m.label_title2->y()).arg(m.label_title1->y())));
        // Side A's counter far to the left is brought back; side B's mirrors it on the right.
        QVERIFY2(m.lbl_limitA->x() + m.lbl_limitA->width() > 0,
                 qPrintable(QString::number(m.lbl_limitA->x())));
        // B's left still follows kW - leftA - widthA after A has been corrected.
        QCOMPARE(m.lbl_limitB->x(), kW - m.lbl_limitA->x() - m.lbl_limitA->width());
        QVERIFY2(m.lbl_limitB->x() < kW, qPrintable(QString::number(m.lbl_limitB->x())));
    }

    void storedPositionsAreCorrected() {
        WindowUnderTest w([](SettingsFile& s) {
            // A negative clock Top is kept as stored, so the clock's y is -20 below.
            s.WriteNumber("TIMELABEL", "Top", -20);
            // Title positions lose negatives, so TOP1 -20 and Left1 -7 put the first title at (0,
            // 0).
            s.WriteNumber("SYSTEM", "TOP1", -20);
            s.WriteNumber("SYSTEM", "Left1", -7);
            s.WriteNumber("SYSTEM", "TOP3", 400);
            s.WriteNumber("SYSTEM", "Left3", 30);
            // LableTop 5000 would overflow the window, so it goes to 100 above the button row at
            // 972.
            s.WriteNumber("SYSTEM", "LableTop", 5000);
            // The counters' negative top is kept, and B mirrors A's left of 100.
            s.WriteNumber("SYSTEM", "LimitTop", -40);
            s.WriteNumber("SYSTEM", "LimitLeft", 100);
            s.WriteNumber("SYSTEM", "GifTop", 200);
            // GifLeft one past the screen width becomes 0, while GifTop 200 is kept.
            s.WriteNumber("SYSTEM", "GifLeft", kW + 1);
        });
        TfrmMain& m = *w.window;
        QCOMPARE(m.lbl->y(), -20);
        QCOMPARE(m.lbl1->y(), -20);
        QCOMPARE(m.label_title1->pos(), QPoint(0, 0));
        // The second title's default sits 50 below the corrected first one, centred.
        QCOMPARE(m.label_title2->y(), m.label_title1->height() + 50);
        QCOMPARE(m.label_title2->x(), (kW - m.label_title2->width()) / 2);
        QCOMPARE(m.lbl_Group->pos(), QPoint(30, 400));
        QCOMPARE(m.label_true->y(), 972 - 100);
        QCOMPARE(m.Label_false->y(), 972 - 100);
        QCOMPARE(m.lbl_limitA->pos(), QPoint(100, -40));
        QCOMPARE(m.lbl_limitB->pos(), QPoint(kW - 100 - m.lbl_limitA->width(), -40));
        QCOMPARE(m.GIFAnimator->pos(), QPoint(0, 200));
    }

    void defaultPositions() {
        WindowUnderTest w;
        TfrmMain& m = *w.window;
        // The defaults put the clock at half the height and the first title centred 50 from the
        // top. The stage name sits at x 10, 50 below the second title, and the side names two
        // clock heights below the clock's top.
        QCOMPARE(m.lbl->y(), kH / 2);
        QCOMPARE(m.label_title1->pos(), QPoint((kW - m.label_title1->width()) / 2, 50));
        QCOMPARE(m.lbl_Group->pos(),
                 QPoint(10, m.label_title2->y() + m.label_title2->height() + 50));
        QCOMPARE(m.label_true->y(), m.lbl->y() + 2 * m.lbl->height());
    }

    void keysAndDoubleClickDriveTheEngine() {
        WindowUnderTest w(FiveStages);
        TfrmMain& m = *w.window;
        DebateClock& engine = m.Engine();
        w.Show();
        // The keys work with the button row hidden.
        m.N_ButtonClick();
        QVERIFY(m.cmdStart->isHidden());

        QTest::keyClick(&m, Qt::Key_F12);
        QCOMPARE(engine.State().CurrentStage, 2);
        // F9 goes back one stage and stops at stage 1.
        QTest::keyClick(&m, Qt::Key_F9);
        QCOMPARE(engine.State().CurrentStage, 1);
        QTest::keyClick(&m, Qt::Key_F9);
        QCOMPARE(engine.State().CurrentStage, 1);

        QTest::keyClick(&m, Qt::Key_F5);
        QVERIFY(engine.Timer1Enabled());
        // Starting also sets side A's tick source running.
        QVERIFY(m.Ticks().isRunning(Side::A));
        QTest::keyClick(&m, Qt::Key_F12);  // no stage change during a run
        QCOMPARE(engine.State().CurrentStage, 1);

        // F6 pauses, relabels the pause button, and a second F6 resumes.
        QTest::keyClick(&m, Qt::Key_F6);
        QVERIFY(!engine.Timer1Enabled());
        QVERIFY(!m.Ticks().isRunning(Side::A));
        QCOMPARE(m.cmdPause->text(), QStringLiteral("继续"));
        QTest::keyClick(&m, Qt::Key_F6);
        QVERIFY(engine.Timer1Enabled());

        // F7 stops the run, and the start button then offers to clear.
        QTest::keyClick(&m, Qt::Key_F7);
        QCOMPARE(engine.GetRunState(), RunState::Stopped);
        QCOMPARE(m.cmdStart->text(), QStringLiteral("清零"));
        QVERIFY(!m.Ticks().isRunning(Side::A));

        // A double click on the background resets the stopped run, a second one starts it.
        QTest::mouseDClick(m.RzBK, Qt::LeftButton, {}, QPoint(kW - 20, kH / 3));
        // The double click lands on the background at the flat-colour point, away from every
        // label.
        QCOMPARE(engine.GetRunState(), RunState::Ready);
        QVERIFY(!engine.Timer1Enabled());
        QTest::mouseDClick(m.RzBK, Qt::LeftButton, {}, QPoint(kW - 20, kH / 3));
        QVERIFY(engine.Timer1Enabled());
    }

    void clockCountsInRealTime() {
        // A two-second stage: the clock reaches 00:01 within 2 s, and the run stops by itself
        // within 3 s more, leaving the clock and tenths at zero.
        WindowUnderTest w([](SettingsFile& s) { s.WriteText("Group", "Time1", "00:02"); });
        TfrmMain& m = *w.window;
        m.cmdStartClick();
        QTRY_COMPARE_WITH_TIMEOUT(m.lbl->caption(), QStringLiteral("00:01"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(m.Engine().GetRunState(), RunState::Stopped, 3000);
        QCOMPARE(m.lbl->caption(), QStringLiteral("00:00"));
        QCOMPARE(m.l_ms_a->caption(), QStringLiteral("0"));
    }

    // The clock that counts wears the cue's look and the stored emphasis; the other clock keeps
    // its look and goes back to the style it had at the start.
    void clockLooksFollowTheTurn() {
        WindowUnderTest w([](SettingsFile& s) {
            s.WriteText("Group", "Time1", "01:00");
            s.WriteText("Group", "Alarm1", "00:59");
            // Show1 2 gives two clocks. The clock size is 40 and the alarm size 50, and Bold 1 is
            // the stored emphasis that only the counting clock wears.
            s.WriteNumber("Group", "Show1", 2);
            s.WriteNumber("TimeLabel", "FontSize", 40);
            s.WriteNumber("ALARM", "FontSize", 50);
            s.WriteNumber("TIMELABEL", "Bold", 1);
        });
        TfrmMain& m = *w.window;
        DebateClock& engine = m.Engine();
        const FontStyleSet startA = m.lbl->fontStyle();
        const FontStyleSet startB = m.lbl1->fontStyle();
        // Neither clock is bold before any start.
        QVERIFY(!(startA & fsBold) && !(startB & fsBold));
        m.cmdStartClick();
        QVERIFY(m.lbl->fontStyle() & fsBold);
        QCOMPARE(m.lbl1->fontStyle(), startB);
        // Ten calls of Timer1Timer take side A from 1:00 to 0:59.0, its alarm time.
        for (int i = 0; i < 10; ++i) engine.Timer1Timer();  // 0:59.0, side A's alarm
        QCOMPARE(m.lbl->fontSize(), 50);
        // The tenths follow the alarm size: 50 / 2 = 25.
        QCOMPARE(m.l_ms_a->fontSize(), 25);
        QCOMPARE(m.lbl1->fontSize(), 40);

        // The second start switches to side B; clock A loses the emphasis but keeps the alarm size
        // of 50.
        m.cmdStartClick();  // side B's turn
        QCOMPARE(m.lbl->fontStyle(), startA);
        QVERIFY(m.lbl1->fontStyle() & fsBold);
        // Ten Timer2Timer calls bring side B to its own alarm at 0:59.
        for (int i = 0; i < 10; ++i) engine.Timer2Timer();
        QCOMPARE(m.lbl1->fontSize(), 50);
        QCOMPARE(m.lbl->fontSize(), 50);
        QCOMPARE(m.lbl->fontStyle(), startA);
        m.Action_stopExecute();
    }

    // Time carried over a pause survives a switch and is dropped when the run goes back to Ready.
    void carryLivesUntilTheRunIsReset() {
        WindowUnderTest w([](SettingsFile& s) {
            s.WriteText("Group", "Time1", "01:00");
            s.WriteNumber("Group", "Show1", 2);
        });
        TfrmMain& m = *w.window;
        m.cmdStartClick();
        // The waits give each side real elapsed time, so there is something to carry.
        QTest::qWait(150);
        m.cmdStartClick();  // switch: side A's part of a tenth is kept
        QVERIFY(m.Ticks().carryNs(Side::A) > 0);
        QTest::qWait(120);
        m.Action_pauseExecute();
        QVERIFY(m.Ticks().carryNs(Side::B) > 0);
        // Stopping keeps the carry; only the reset performed by the next start from Stopped clears
        // both sides to 0.
        m.Action_stopExecute();
        QVERIFY(m.Ticks().carryNs(Side::A) > 0);
        m.cmdStartClick();  // reset: Ready again
        QCOMPARE(m.Ticks().carryNs(Side::A), int64_t{0});
        QCOMPARE(m.Ticks().carryNs(Side::B), int64_t{0});
    }

    void closeRefusedWhileCountingAllowedWhilePaused() {
        WindowUnderTest w;
        TfrmMain& m = *w.window;
        w.Show();
        m.cmdStartClick();
        // close returns false while a run counts; the window stays up and nothing is written.
        QVERIFY(!m.close());
        QVERIFY(m.isVisible());
        QVERIFY(!w.IniExists());

        m.Action_pauseExecute();
        m.N_ButtonClick();  // hide the buttons: the choice is kept at close
        // Once paused, close succeeds and writes the settings: ShowButtons false and the current
        // positions.
        QVERIFY(m.close());
        SettingsFile s(w.IniPath());
        QCOMPARE(s.ReadFlag("SYSTEM", "ShowButtons", true), false);
        QCOMPARE(s.ReadNumber("TIMELABEL", "Top", -1), m.lbl->y());
        QCOMPARE(s.ReadNumber("SYSTEM", "Left1", -1), m.label_title1->x());
    }

    // The settings file cannot be replaced (a directory stands in its place): the error is
    // shown and the window closes all the same, since the user asked to quit.
    void closeWriteFailureIsShownAndTheWindowCloses() {
        WindowUnderTest w;
        // A directory with the settings file's name, in the fixture's directory, makes writing
        // that file fail.
        QVERIFY(QDir(w.Path({})).mkdir(QStringLiteral("kvora.ini")));
        TfrmMain& m = *w.window;
        w.Show();
        // close still returns true and the window hides, with exactly one error box whose text
        // starts with the write error.
        QVERIFY(m.close());
        QVERIFY(!m.isVisible());
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Zandrel"));
        QCOMPARE(w.boxes[0].icon, MessageIcon::Error);
        QVERIFY2(w.boxes[0].text.startsWith(QStringLiteral("Unable to write to")),
                 qPrintable(w.boxes[0].text));
    }

    void buttonsStartHiddenWhenStoredSo() {
        WindowUnderTest w([](SettingsFile& s) { s.WriteFlag("SYSTEM", "ShowButtons", false); });
        // A stored false unticks the menu item and hides every button from the start.
        QVERIFY(!w.window->N_Button->isChecked());
        for (FlatButton* b : w.window->Buttons()) QVERIFY(b->isHidden());
    }

    void titleCentredByDoubleClickIsStoredAtClose() {
        WindowUnderTest w([](SettingsFile& s) { s.WriteNumber("SYSTEM", "Left1", 3); });
        TfrmMain& m = *w.window;
        QCOMPARE(m.label_title1->x(), 3);
        // The double click centres the title at once, but the file keeps the old 3 until close
        // writes the new left.
        QTest::mouseDClick(m.label_title1, Qt::LeftButton, {}, QPoint(4, 4));
        const int centred = (kW - m.label_title1->width()) / 2;
        QCOMPARE(m.label_title1->x(), centred);
        QCOMPARE(SettingsFile(w.IniPath()).ReadNumber("SYSTEM", "Left1", 0), 3);
        QVERIFY(m.close());
        QCOMPARE(SettingsFile(w.IniPath()).ReadNumber("SYSTEM", "Left1", 0), centred);
    }

    void settingsCommandReloadsWhateverTheDialogDid() {
        WindowUnderTest w(FiveStages);
        TfrmMain& m = *w.window;
        int dialogs = 0;
        // A dialog that is cancelled after the file was changed behind it.
        m.SetSettingsDialogRunner([&](TfrmMain& window) {
            // The runner stands in for the dialog. It counts calls, writes a new title to the
            // settings and sets a preview caption, then returns without saving anything else.
            ++dialogs;
            window.Settings().WriteText("SYSTEM", "toptitle", "Final");
            window.label_title1->setCaption(QStringLiteral("preview only"));
        });
        m.N11Click(4);
        // After the runner returns, the window reloads from the file. The stage goes back from 4
        // to 1, and the title comes from the file, replacing the preview caption.
        m.Action_setExecute();
        QCOMPARE(dialogs, 1);
        QCOMPARE(m.Engine().State().CurrentStage, 1);
        QCOMPARE(m.lbl_Group->caption(), QStringLiteral("side A alone"));
        QCOMPARE(m.label_title1->caption(), QStringLiteral("Final"));

        // Refused while a run goes on and while it is stopped.
        m.cmdStartClick();
        // While a run counts, and again while it is stopped, the command does nothing, so the
        // runner count stays at 1.
        m.Action_setExecute();
        m.Action_stopExecute();
        m.Action_setExecute();
        QCOMPARE(dialogs, 1);
    }

    // The real dialog and the about box, closed from outside as a user would.
    void realDialogAndAboutBoxOpenModallyAndClose() {
        WindowUnderTest w(FiveStages);
        TfrmMain& m = *w.window;
        w.Show();
        m.N11Click(3);
        QStringList seen;
        // Each call arms a 200 ms timer before the modal call that follows. The timer fires inside
        // the modal loop, notes the active modal widget's class name and closes it.
        auto closeModal = [&] {
            QTimer::singleShot(200, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    seen << QString::fromLatin1(modal->metaObject()->className());
                    modal->close();
                }
            });
        };
        closeModal();
        m.Action_setExecute();
        closeModal();
        m.Action_aboutExecute();
        // The settings dialog and the about box each opened modally, in that order.
        QCOMPARE(seen, Utf8List({"TfrmConfig", "AboutBox"}));
        // Closing the real dialog also reloads, taking the stage from 3 back to 1.
        QCOMPARE(m.Engine().State().CurrentStage, 1);
    }

    void settingsReloadRunsAfterAFailingDialog() {
        WindowUnderTest w(FiveStages);
        TfrmMain& m = *w.window;
        // The runner throws a settings write error instead of showing a dialog.
        m.SetSettingsDialogRunner([](TfrmMain&) { throw SettingsWriteError("Unable to write"); });
        m.N11Click(3);
        // Through the menu action, as a user reaches it: the error is shown and the loop goes on.
        m.Action_set->trigger();
        // The reload still ran after the throw, and the error reached exactly one box.
        QCOMPARE(m.Engine().State().CurrentStage, 1);
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Zandrel"));
        QCOMPARE(w.boxes[0].icon, MessageIcon::Error);
    }

    void malformedStageTimeIsShownAndTheLoopGoesOn() {
        WindowUnderTest w([](SettingsFile& s) {
            s.WriteText("Group", "Name1", "one");
            s.WriteText("Group", "Name2", "two");
            // Stage 2's time has a non-numeric part before the colon.
            s.WriteText("Group", "Time2", "x:10");
        });
        TfrmMain& m = *w.window;
        // The first move to stage 2 shows one box with the conversion message. After a second try
        // the stage is still 1, so the failing stage is never taken.
        m.Action_NextTime->trigger();
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].text, QStringLiteral("'x' is not a valid integer value"));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Zandrel"));
        m.Action_NextTime->trigger();
        QCOMPARE(m.Engine().State().CurrentStage, 1);
    }

    void malformedFirstStageAtStartUpStillShowsTheWindow() {
        // Stage 1's time has nothing after the colon, so the failure happens during start-up
        // itself.
        WindowUnderTest w([](SettingsFile& s) { s.WriteText("Group", "Time1", "3:"); });
        TfrmMain& m = *w.window;
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].text, QStringLiteral("'' is not a valid integer value"));
        QCOMPARE(m.Engine().State().CurrentStage, 1);
        QCOMPARE(m.cmdStart->y(), 972);  // the rest of the start-up ran
        w.Show();
        QVERIFY(m.isVisible());
    }

    // "帮助": 帮助.chm in the current directory first, then the installed document, then the
    // source tree's; a box whenever nothing can be opened.
    void helpOpensTheFirstDocumentThatExists() {
        FakeOpener opener;
        WindowUnderTest w;
        TfrmMain& m = *w.window;
        // The candidate list has a missing path first and a real file second, so the existing one
        // is opened.
        QTemporaryDir installed;
        const QString document = installed.filePath(QStringLiteral("index.html"));
        QVERIFY(QFile(document).open(QIODevice::WriteOnly));
        m.SetHelpDocuments({installed.filePath(QStringLiteral("absent/index.html")), document});
        m.Action_help->trigger();
        QTRY_COMPARE(opener.Opened().size(), 1);
        // Once the .chm exists in the fixture's directory, it is opened in preference to the
        // installed document.
        QVERIFY(QFile(w.Path(QStringLiteral("帮助.chm"))).open(QIODevice::WriteOnly));
        m.Action_help->trigger();
        // Opened accumulates across triggers: first the installed document, then the local .chm.
        QTRY_COMPARE(opener.Opened(), (QStringList{document, w.Path(QStringLiteral("帮助.chm"))}));
        QVERIFY(w.boxes.empty());
    }

    void helpThatCannotBeOpenedIsReported() {
        FakeOpener opener;
        opener.SetStatus("3");  // xdg-utils without a browser, as a fresh install leaves it
        WindowUnderTest w;
        TfrmMain& m = *w.window;
        QVERIFY(QFile(w.Path(QStringLiteral("帮助.chm"))).open(QIODevice::WriteOnly));
        m.Action_help->trigger();
        // The failing open yields a single error box whose text names the file and mentions
        // xdg-utils.
        QTRY_COMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(opener.Opened().size(), 1);
        QCOMPARE(w.boxes[0].caption, QStringLiteral("错误"));
        QCOMPARE(w.boxes[0].icon, MessageIcon::Error);
        QVERIFY2(w.boxes[0].text.contains(w.Path(QStringLiteral("帮助.chm"))),
                 qPrintable(w.boxes[0].text));
        QVERIFY(w.boxes[0].text.contains(QStringLiteral("xdg-utils")));

        // No document anywhere: said without trying to open anything.
        QFile::remove(w.Path(QStringLiteral("帮助.chm")));
        // With the local file removed and only a nonexistent candidate left, a warning naming the
        // .chm appears at once, and nothing is opened.
        m.SetHelpDocuments({w.Path(QStringLiteral("share/zandrel/help/index.html"))});
        m.Action_help->trigger();
        QCOMPARE(w.boxes.size(), size_t(2));
        // The wait gives any late open request time to arrive before checking that none was made.
        QTest::qWait(100);
        QCOMPARE(opener.Opened().size(), 1);
        QCOMPARE(w.boxes[1].caption, QStringLiteral("提示"));
        QCOMPARE(w.boxes[1].icon, MessageIcon::Warning);
        QVERIFY(w.boxes[1].text.contains(QStringLiteral("帮助.chm")));
    }

    // A program run from its build directory has no installed document and uses the source's.
    void helpOfABuildIsTheSourceDocument() {
        QTemporaryDir empty;
        const QString found = FindHelpDocument(empty.path(), HelpDocuments());
        QCOMPARE(found, QStringLiteral(ZANDREL_SOURCE_DIR "/resources/help/index.html"));
    }

    void appearanceFromTheSettingsFile() {
        WindowUnderTest w([](SettingsFile& s) {
            s.WriteText("SYSTEM", "toptitle", "全国大学生辩论赛");
            s.WriteText("SYSTEM", "Name_True", "甲方");
            s.WriteText("SYSTEM", "Name_False", "乙方");
            // Colours are stored with red in the low byte, so 0x0000FF shows as QColor(255, 0, 0).
            s.WriteNumber("SYSTEM", "BKColor", 0x0000FF);  // red
            // The background file does not exist, so the flat colour stays visible.
            s.WriteText("SYSTEM", "BKfile", "missing.jpg");
            s.WriteFlag("SYSTEM", "ShowGroupName", false);
            s.WriteNumber("Limit", "FontSize", 20);
            // A relative sound path is resolved against the fixture's directory; an absolute one
            // is kept as written.
            s.WriteText("SOUND", "Sound_Start", "start.wav");
            s.WriteText("SOUND", "Sound_Over", "/abs/over.wav");
            // Without AddZero the clock reads 0:00 instead of 00:00.
            s.WriteFlag("TIMELABEL", "AddZero", false);
        });
        TfrmMain& m = *w.window;
        QCOMPARE(m.label_title1->caption(), QStringLiteral("全国大学生辩论赛"));
        QCOMPARE(m.label_true->caption(), QStringLiteral("甲方"));
        QCOMPARE(m.Label_false->caption(), QStringLiteral("乙方"));
        QCOMPARE(m.RzBK->grab().toImage().pixelColor(kW - 3, kH / 3), QColor(255, 0, 0));
        QVERIFY(m.lbl_Group->isHidden());
        QCOMPARE(m.lbl_limitA->fontSize(), 20);
        QCOMPARE(m.lbl_limitB->fontSize(), 20);
        const ClockState& st = m.Engine().State();
        QCOMPARE(QString::fromStdString(st.SoundStart), w.Path(QStringLiteral("start.wav")));
        QCOMPARE(st.SoundOver, std::string("/abs/over.wav"));
        QVERIFY(!st.AddZero);
        QCOMPARE(m.lbl->caption(), QStringLiteral("0:00"));
    }

    void backgroundPicture_data() {
        QTest::addColumn<QString>("storedStyle");  // empty: no key
        QTest::addColumn<int>("style");
        // No BKStyle key gives stretched, 0 gives centred and 4 gives tiled. 7 is not among them
        // and leaves the centred style the window started with.
        QTest::newRow("no style stored: stretched") << QString() << int(PictureStyle::Stretched);
        QTest::newRow("0 centred") << "0" << int(PictureStyle::Centred);
        QTest::newRow("4 tiled") << "4" << int(PictureStyle::Tiled);
        QTest::newRow("7 keeps the start-up style") << "7" << int(PictureStyle::Centred);
    }
    void backgroundPicture() {
        QFETCH(QString, storedStyle);
        WindowUnderTest w([&](SettingsFile& s) {
            s.WriteText("SYSTEM", "BKfile", "bk.jpg");
            if (!storedStyle.isEmpty()) s.WriteText("SYSTEM", "BKStyle", storedStyle.toStdString());
        });
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(w.Path(QStringLiteral("bk.jpg")), "JPEG"));
        w.window->LoadAppearance();  // the picture exists only now
        QVERIFY(w.window->RzBK->pictureVisible());
        QFETCH(int, style);
        QCOMPARE(int(w.window->RzBK->pictureStyle()), style);
    }

    void backgroundFileThatIsNoPictureShowsTheFlatColour() {
        WindowUnderTest w([](SettingsFile& s) {
            s.WriteText("SYSTEM", "BKfile", "bk.jpg");
            s.WriteNumber("SYSTEM", "BKColor", 0x00FF00);
        });
        QFile bad(w.Path(QStringLiteral("bk.jpg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // No image reader accepts these bytes, so the background shows the stored green flat
        // colour instead of a picture.
        bad.write("not a picture at all");
        bad.close();
        w.window->LoadAppearance();
        QCOMPARE(w.window->RzBK->grab().toImage().pixelColor(kW - 3, kH / 3), QColor(0, 255, 0));
    }

    // "控制台" on the one screen there is: a box says why nothing opens, the item stays ticked,
    // and the console opens as soon as a second screen is connected.
    void consoleOnOneScreenSaysWhy() {
        WindowUnderTest w;
        TfrmMain& m = *w.window;
        w.Show();
        // Ticking the item on one screen shows an information box, leaves the item ticked and
        // shows no console.
        m.N_Console->trigger();
        QVERIFY(m.N_Console->isChecked());
        QVERIFY(!m.Console() || !m.Console()->isVisible());
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("提示"));
        QCOMPARE(w.boxes[0].icon, MessageIcon::Information);
        QVERIFY(w.boxes[0].text.contains(QStringLiteral("第二块屏幕")));

        const QRect laptop(kW, 0, 1366, 768);
        // ScreensChanged receives two named screen rectangles and index 0. The laptop sits right
        // of the main screen, and the console opens with no further box.
        m.ScreensChanged(
            {{QStringLiteral("main"), QRect(0, 0, kW, kH)}, {QStringLiteral("laptop"), laptop}}, 0);
        QVERIFY(m.Console() && m.Console()->isVisible());
        QCOMPARE(w.boxes.size(), size_t(1));

        // Unticking says nothing.
        m.N_Console->trigger();
        QCOMPARE(w.boxes.size(), size_t(1));
    }
};

// Runs the cases on a screen of kW by kH.
ZANDREL_WINDOW_TEST_MAIN(MainWindowTest, 1920, 1080)
#include "main_window_test.moc"
