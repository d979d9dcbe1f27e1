/*
 * Checks that the main window's bottom-row buttons sit at y 691 on a 1366 by 768 offscreen screen,
 * with left edges 148 pixels apart from 195.
 */
#include "FlatButton.h"
#include "window_fixture.h"

class Window1366Test : public QObject {
    Q_OBJECT
private slots:
    void buttonRow() {
        WindowUnderTest w;
        const int lefts[] = {195, 343, 491, 639, 787, 935, 1083};
        int i = 0;
        for (FlatButton* b : w.window->Buttons()) QCOMPARE(b->pos(), QPoint(lefts[i++], 691));
    }
};

ZANDREL_WINDOW_TEST_MAIN(Window1366Test, 1366, 768)
#include "window_1366_test.moc"
