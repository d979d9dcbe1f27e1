/*
 * Tests a fixed-size push button painted flat. The checks read its fill and border at fixed pixels
 * of a grab and count the dark pixels of its caption. They cover a fill colour used only while the
 * button has focus, the rule that neither a click nor Tab gives it focus so no key can trigger it,
 * and its tag property and clicked signal.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "FlatButton.h"

namespace {
// Fill reads (4, 4), inside the border; Edge reads x 0 at row 13, the left border half way down
// the 26-pixel height.
QColor Fill(FlatButton& b) { return b.grab().toImage().pixelColor(4, 4); }
QColor Edge(FlatButton& b) { return b.grab().toImage().pixelColor(0, 13); }
}  // namespace

class FlatButtonTest : public QObject {
    Q_OBJECT
private slots:
    void lookOfTheRow() {
        FlatButton b(QStringLiteral("开始"));
        // The button takes 85 × 26 by itself, with no layout involved.
        QCOMPARE(b.size(), QSize(85, 26));
        QCOMPARE(Fill(b), QColor(166, 202, 240));
        QCOMPARE(Edge(b), QColor(93, 158, 228));
        // Pressing does not change the fill, so a held button looks the same as a released one.
        b.setDown(true);  // pressed keeps the colour
        QCOMPARE(Fill(b), QColor(166, 202, 240));
    }

    void captionIsDrawn() {
        FlatButton b(QStringLiteral("下一阶段"));
        const QImage img = b.grab().toImage();
        int dark = 0;
        // A 2-pixel margin is skipped so the border never counts; a pixel with lightness under 100
        // counts as caption ink.
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 2; x < img.width() - 2; ++x)
                dark += img.pixelColor(x, y).lightness() < 100;
        QVERIFY2(dark > 20, "no caption pixels");
    }

    void focusColour_data() {
        QTest::addColumn<QColor>("focusColour");
        QTest::addColumn<QColor>("expected");
        // An invalid QColor as the focus colour leaves the focused fill equal to the normal one.
        QTest::newRow("ordinary button") << QColor() << QColor(166, 202, 240);
        // Only a button given a valid focus colour, such as kGradientActiveCaption, changes its
        // fill to 185, 209, 234 while it has focus.
        QTest::newRow("cmdstop") << FlatButton::kGradientActiveCaption << QColor(185, 209, 234);
    }
    void focusColour() {
        QFETCH(QColor, focusColour);
        QFETCH(QColor, expected);
        QWidget window;
        auto* other = new FlatButton(QStringLiteral("开始"), &window);
        auto* b = new FlatButton(QStringLiteral("停止"), &window);
        b->move(100, 0);
        b->setFocusedColor(focusColour);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus goes to the other button first, so the first comparison sees the unfocused fill.
        other->setFocus();
        QCOMPARE(b->currentFillColor(), QColor(166, 202, 240));
        b->setFocus();
        QVERIFY(b->hasFocus());
        QCOMPARE(b->currentFillColor(), expected);
        // Fill checks the painted pixels as well as the value that currentFillColor reports.
        QCOMPARE(Fill(*b), expected);
    }

    // Neither a click nor Tab gives a button the keyboard, so no key can press one.
    void keysPressNoButton() {
        QWidget window;
        auto* first = new FlatButton(QStringLiteral("开始"), &window);
        auto* stop = new FlatButton(QStringLiteral("停止"), &window);
        stop->move(100, 0);
        QSignalSpy firstClicked(first, &QAbstractButton::clicked);
        QSignalSpy stopClicked(stop, &QAbstractButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The mouse click fires clicked but must leave focus elsewhere.
        QTest::mouseClick(stop, Qt::LeftButton);
        QCOMPARE(stopClicked.count(), 1);
        QVERIFY(!stop->hasFocus());
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter,
                            Qt::Key_Backtab, Qt::Key_Space}) {
            // After the click there may be no focus widget at all; the keys then go to the window
            // so that each one is still delivered.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
            QTest::keyClick(target, key);
            QVERIFY(!first->hasFocus());
            QVERIFY(!stop->hasFocus());
        }
        // After all six keys no click was added to either button.
        QCOMPARE(firstClicked.count(), 0);
        QCOMPARE(stopClicked.count(), 1);
    }

    void clickAndTag() {
        FlatButton b(QStringLiteral("清零"));
        // setProperty returns true only for a declared Q_PROPERTY, so tag is a real property that
        // tag() reads back as 3.
        QVERIFY(b.setProperty("tag", 3));
        QCOMPARE(b.tag(), 3);
        QSignalSpy clicked(&b, &QAbstractButton::clicked);
        QTest::mouseClick(&b, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // A disabled button ignores the click and emits nothing.
        b.setEnabled(false);
        QTest::mouseClick(&b, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(FlatButtonTest)
#include "flat_button_test.moc"
