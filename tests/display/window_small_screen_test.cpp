#include "window_fixture.h"

// 800 x 600 is below 1024 x 768 in both dimensions: the window refuses to run.
class SmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void refusesAndWritesNothing() {
        WindowUnderTest w;
        TfrmMain& m = *w.window;
        QVERIFY(m.StartupRefused());
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("提示"));
        QCOMPARE(w.boxes[0].text, QStringLiteral("为了保证效果，本软件至少要在1024*768分辨率下运行!"
                                                 "请手工调整后重新运行。"));
        QCOMPARE(w.boxes[0].icon, MessageIcon::Information);
        // Even a close, which would otherwise store the positions, writes nothing.
        m.close();
        QVERIFY(!w.IniExists());
    }
};

ZANDREL_WINDOW_TEST_MAIN(SmallScreenTest, 800, 600)
#include "window_small_screen_test.moc"
