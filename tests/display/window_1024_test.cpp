#include "AALabel.h"
#include "FlatButton.h"
#include "window_fixture.h"

// The smallest screen that passes the start-up check, where the layout numbers are tightest.
class Window1024Test : public QObject {
    Q_OBJECT
private slots:
    void buttonRow() {
        WindowUnderTest w;
        QVERIFY(!w.window->StartupRefused());
        QVERIFY(w.boxes.empty());
        const int lefts[] = {146, 253, 360, 467, 574, 681, 788};
        int i = 0;
        for (FlatButton* b : w.window->Buttons()) QCOMPARE(b->pos(), QPoint(lefts[i++], 691));
    }

    // Two clocks 98 pixels wide on a window 1024 wide.
    void twoClocksOf98Pixels() {
        WindowUnderTest w([](SettingsFile& s) {
            s.WriteText("Group", "Time1", "04:00");
            s.WriteNumber("Group", "Show1", 2);
        });
        TfrmMain& m = *w.window;
        m.lbl->resize(98, m.lbl->height());
        m.lbl1->resize(98, m.lbl1->height());
        m.ArrangeStageLabels(2, false, StageArrangement::Sides);
        QCOMPARE(m.lbl->x(), 207);
        QCOMPARE(m.lbl1->x(), 719);
        QCOMPARE(m.l_ms_a->x(), 310);
        QCOMPARE(m.l_ms_b->x(), 822);
    }
};

ZANDREL_WINDOW_TEST_MAIN(Window1024Test, 1024, 768)
#include "window_1024_test.moc"
