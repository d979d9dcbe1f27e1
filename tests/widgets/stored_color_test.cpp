// The one conversion between stored colours (red in the lowest byte, system colours with 0x80 in
// the highest byte) and screen colours.
#include <QTest>

#include "StoredColor.h"

class StoredColorTest : public QObject {
    Q_OBJECT
private slots:
    void readsStoredColours_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<bool>("system");
        QTest::newRow("black") << 0 << QColor(0, 0, 0) << false;
        QTest::newRow("red is the lowest byte") << 0x0000FF << QColor(255, 0, 0) << false;
        QTest::newRow("blue is the third byte") << 0xFF0000 << QColor(0, 0, 255) << false;
        // 16762052 is 0xFFC4C4, so red and green are 0xC4 = 196 and blue is 0xFF.
        QTest::newRow("window default 16762052") << 16762052 << QColor(196, 196, 255) << false;
        QTest::newRow("purple") << 0x800080 << QColor(128, 0, 128) << false;
        QTest::newRow("white") << 0xFFFFFF << QColor(255, 255, 255) << false;
        // Stray bits above the blue byte are not a system colour and do not leak into the colour.
        QTest::newRow("top byte 0x01") << 0x01102030 << QColor(0x30, 0x20, 0x10) << false;
        // Written as a subtraction because the literal 2147483648 does not fit in an int, so
        // negating it would not give an int. The value is 0x80000000, system index 0.
        QTest::newRow("scroll bar (system 0)") << -2147483647 - 1 << QColor(200, 200, 200) << true;
        QTest::newRow("window (system 5)") << -2147483643 << QColor(255, 255, 255) << true;
        QTest::newRow("window text (system 8)") << -2147483640 << QColor(0, 0, 0) << true;
        QTest::newRow("highlight (system 13)") << -2147483635 << QColor(51, 153, 255) << true;
        QTest::newRow("button face (system 15)") << -2147483633 << QColor(240, 240, 240) << true;
        QTest::newRow("info background (system 24)")
            << -2147483624 << QColor(255, 255, 225) << true;
        QTest::newRow("menu bar (system 30)") << -2147483618 << QColor(240, 240, 240) << true;
        // Indices with no known system colour read as black but still count as system colours.
        QTest::newRow("unknown system index 31") << -2147483617 << QColor(0, 0, 0) << true;
        QTest::newRow("unknown system index 255") << -2147483393 << QColor(0, 0, 0) << true;
        // -1 is 0xFFFFFFFF. Its top byte is 0xFF, not 0x80, so the low bytes are read as plain
        // white.
        QTest::newRow("-1 is no system colour") << -1 << QColor(255, 255, 255) << false;
    }
    void readsStoredColours() {
        QFETCH(int, stored);
        QFETCH(QColor, expected);
        QFETCH(bool, system);
        QCOMPARE(ColorFromStored(stored), expected);
        QCOMPARE(IsSystemColor(stored), system);
    }

    void writesScreenColoursRedFirst_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("stored");
        QTest::newRow("black") << QColor(0, 0, 0) << 0;
        QTest::newRow("window default") << QColor(196, 196, 255) << 16762052;
        // 15780518 is 0xF0CAA6: 0xA6 = 166 red, 0xCA = 202 green, 0xF0 = 240 blue.
        QTest::newRow("dialog default") << QColor(166, 202, 240) << 15780518;
        QTest::newRow("white") << QColor(255, 255, 255) << 0xFFFFFF;
        // Only red, green and blue are stored, so the alpha of 4 is lost.
        QTest::newRow("alpha is dropped") << QColor(1, 2, 3, 4) << 0x030201;
    }
    void writesScreenColoursRedFirst() {
        QFETCH(QColor, color);
        QFETCH(int, stored);
        QCOMPARE(StoredFromColor(color), stored);
        // Reading the value back must give the same colour made opaque, which is why it is
        // compared against color.rgb() rather than the colour itself.
        QCOMPARE(ColorFromStored(stored), QColor(color.rgb()));
    }
};

QTEST_GUILESS_MAIN(StoredColorTest)
#include "stored_color_test.moc"
