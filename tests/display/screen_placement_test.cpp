#include <QTest>

#include "ScreenPlacement.h"

using namespace screenfit;

Q_DECLARE_METATYPE(std::vector<ScreenEntry>)

class ScreenPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void scalesPlacesAndFonts_data() {
        QTest::addColumn<QSize>("layout");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QPoint>("scaled");
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("scaledFont");
        QTest::newRow("same size: as stored") << QSize(1920, 1080) << QSize(1920, 1080)
                                              << QPoint(240, 828) << QPoint(240, 828) << 240 << 240;
        QTest::newRow("no layout size: as stored")
            << QSize() << QSize(1366, 768) << QPoint(240, 828) << QPoint(240, 828) << 240 << 240;
        QTest::newRow("zero layout size: as stored")
            << QSize(0, 1080) << QSize(1366, 768) << QPoint(240, 828) << QPoint(240, 828) << 240
            << 240;
        // 828 × 768 / 1080 = 588.8; fonts by 768 / 1080 = 0.711, truncated.
        QTest::newRow("1366 × 768: rounded places, truncated fonts")
            << QSize(1920, 1080) << QSize(1366, 768) << QPoint(240, 828) << QPoint(171, 589) << 240
            << 170;
        // Narrower than the layout in proportion: fonts follow the width, the smaller ratio.
        QTest::newRow("1024 × 768: fonts by the width")
            << QSize(1920, 1080) << QSize(1024, 768) << QPoint(240, 828) << QPoint(128, 589) << 240
            << 128;
        QTest::newRow("3840 × 2160: doubled")
            << QSize(1920, 1080) << QSize(3840, 2160) << QPoint(240, 828) << QPoint(480, 1656)
            << 240 << 480;
        QTest::newRow("a tiny font never vanishes")
            << QSize(3840, 2160) << QSize(1024, 768) << QPoint(0, 0) << QPoint(0, 0) << 2 << 1;
        QTest::newRow("negative places scale too")
            << QSize(1920, 1080) << QSize(960, 540) << QPoint(-20, -41) << QPoint(-10, -21) << 48
            << 24;
    }
    void scalesPlacesAndFonts() {
        QFETCH(QSize, layout);
        QFETCH(QSize, screen);
        QFETCH(QPoint, place);
        QFETCH(QPoint, scaled);
        QFETCH(int, font);
        QFETCH(int, scaledFont);
        const LayoutScale scale(layout, screen);
        QCOMPARE(QPoint(scale.X(place.x()), scale.Y(place.y())), scaled);
        QCOMPARE(scale.FontSize(font), scaledFont);
    }

    // A place shown scaled and written back comes home, or within one pixel of it, and stays
    // there from the next round on: no drift over many sessions on another screen.
    void placesRoundTripWithoutDrift() {
        const LayoutScale scale(QSize(1920, 1080), QSize(1366, 768));
        for (int v = -50; v <= 2000; ++v) {
            const int once = scale.UnY(scale.Y(v));
            QVERIFY2(std::abs(once - v) <= 1, qPrintable(QString::number(v)));
            QCOMPARE(scale.UnY(scale.Y(once)), once);
            const int onceX = scale.UnX(scale.X(v));
            QVERIFY2(std::abs(onceX - v) <= 1, qPrintable(QString::number(v)));
            QCOMPARE(scale.UnX(scale.X(onceX)), onceX);
        }
    }

    void clampsInside_data() {
        QTest::addColumn<QRect>("element");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("reachable");
        QTest::newRow("on the screen: untouched")
            << QRect(100, 200, 300, 100) << QPoint(100, 200) << QPoint(100, 200);
        // The counters of a 1080-high layout on a 768-high screen: 8 of 124 pixels showed.
        QTest::newRow("below the bottom")
            << QRect(240, 760, 90, 124) << QPoint(240, 644) << QPoint(240, 768 - 42);
        QTest::newRow("past the right edge")
            << QRect(1360, 10, 90, 60) << QPoint(1276, 10) << QPoint(1366 - 30, 10);
        // A clock 20 pixels above the top is mostly seen: kept where it was stored.
        QTest::newRow("a little above the top")
            << QRect(300, -20, 400, 250) << QPoint(300, 0) << QPoint(300, -20);
        QTest::newRow("far above and left")
            << QRect(-500, -900, 90, 60) << QPoint(0, 0) << QPoint(-60, -40);
        // Small elements keep at least 16 pixels, or all of themselves, on the screen.
        QTest::newRow("small, far out")
            << QRect(5000, 5000, 10, 30) << QPoint(1356, 738) << QPoint(1356, 752);
        QTest::newRow("larger than the screen")
            << QRect(-100, 50, 2000, 900) << QPoint(0, 0) << QPoint(-100, 50);
    }
    void clampsInside() {
        QFETCH(QRect, element);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, reachable);
        const QSize screen(1366, 768);
        QCOMPARE(ClampInside(element, screen), inside);
        QCOMPARE(KeepReachable(element, screen), reachable);
    }

    void centredElementsStayCentred_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("oldWidth");
        QTest::addColumn<int>("newWidth");
        QTest::addColumn<int>("expected");
        // Centred on 1920: (1920 − 462) / 2 = 729; on 1366 at 70% width it is centred again.
        QTest::newRow("whole width") << 729 << 462 << 323 << (1366 - 323) / 2;
        // Centred in the right half: 960 + (960 − 462) / 2 = 1209 → the right half of 1366.
        QTest::newRow("right half") << 1209 << 462 << 323 << 683 + (683 - 323) / 2;
    }
    // Within a pixel: the centre is rounded.
    void centredElementsStayCentred() {
        QFETCH(int, left);
        QFETCH(int, oldWidth);
        QFETCH(int, newWidth);
        QFETCH(int, expected);
        QVERIFY(std::abs(ScaleCentredLeft(left, oldWidth, newWidth, 1920, 1366) - expected) <= 1);
    }

    void extentHoldsEveryElement() {
        QCOMPARE(ExtentOf({}, QSize(1366, 768)), QSize(1366, 768));
        // Two clocks too wide for their halves reach past both sides.
        QCOMPARE(ExtentOf({QRect(-30, 300, 700, 200), QRect(650, 300, 760, 200)}, QSize(1366, 768)),
                 QSize(1440, 768));
        QCOMPARE(ExtentOf({QRect(10, 10, 100, 100), QRect(240, 760, 90, 124)}, QSize(1366, 768)),
                 QSize(1366, 884));
        QCOMPARE(ExtentOf({QRect(1300, -40, 200, 50)}, QSize(1366, 768)), QSize(1500, 808));
    }

    // A layout of unknown size is taken as made for the smallest screen of this one's shape that
    // holds it: larger or smaller than this one, as its own extent says.
    void screenHoldingALayout_data() {
        QTest::addColumn<QSize>("need");
        QTest::addColumn<QSize>("shape");
        QTest::addColumn<QSize>("holding");
        // The sample's elements, made for 1080 lines, above the button row (1034 = 930 × 10 / 9).
        QTest::newRow("made for less: smaller than a 4K screen")
            << QSize(1700, 1034) << QSize(3840, 2160) << QSize(1839, 1034);
        QTest::newRow("wide: the width decides")
            << QSize(1920, 500) << QSize(3840, 2160) << QSize(1920, 1080);
        QTest::newRow("more than the screen: larger")
            << QSize(1366, 884) << QSize(1366, 768) << QSize(1573, 884);
        QTest::newRow("nothing to hold: the screen")
            << QSize(0, 0) << QSize(1366, 768) << QSize(1366, 768);
    }
    void screenHoldingALayout() {
        QFETCH(QSize, need);
        QFETCH(QSize, shape);
        QFETCH(QSize, holding);
        QCOMPARE(ScreenHolding(need, shape), holding);
    }

    // A font shown scaled and taken back gives the size it was shown from.
    void fontSizesTakenBack() {
        for (const QSize screen : {QSize(1024, 768), QSize(1366, 768), QSize(3840, 2160)}) {
            const LayoutScale scale(QSize(1920, 1080), screen);
            for (int points = 1; points <= 400; ++points) {
                const int shown = scale.FontSize(points);
                QCOMPARE(scale.FontSize(scale.UnFontSize(shown)), shown);
            }
        }
        QCOMPARE(LayoutScale(QSize(1920, 1080), QSize(1024, 768)).UnFontSize(128), 240);
        QCOMPARE(LayoutScale().UnFontSize(128), 128);
    }

    void choosesScreens_data() {
        QTest::addColumn<std::vector<ScreenEntry>>("screens");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<int>("primary");
        QTest::addColumn<int>("audience");
        QTest::addColumn<int>("operatorScreen");
        const std::vector<ScreenEntry> two = {
            {QStringLiteral("eDP-1"), QRect(0, 0, 1366, 768)},
            {QStringLiteral("HDMI-1"), QRect(1366, 0, 1920, 1080)}};
        const std::vector<ScreenEntry> one = {{QStringLiteral("eDP-1"), QRect(0, 0, 1366, 768)}};
        QTest::newRow("nothing stored: the primary")
            << two << QStringList{QString()} << 0 << 0 << 1;
        QTest::newRow("stored projector")
            << two << QStringList{QStringLiteral("HDMI-1")} << 0 << 1 << 0;
        QTest::newRow("stored screen gone: the primary")
            << one << QStringList{QStringLiteral("HDMI-1")} << 0 << 0 << -1;
        QTest::newRow("stored gone, current kept")
            << two << QStringList{QStringLiteral("DP-3"), QStringLiteral("HDMI-1")} << 0 << 1 << 0;
        QTest::newRow("primary is the second screen")
            << two << QStringList{QStringLiteral("unknown")} << 1 << 1 << 0;
        QTest::newRow("no primary known: the first") << two << QStringList{} << -1 << 0 << 1;
        QTest::newRow("no screens")
            << std::vector<ScreenEntry>{} << QStringList{} << -1 << -1 << -1;
    }
    void choosesScreens() {
        QFETCH(std::vector<ScreenEntry>, screens);
        QFETCH(QStringList, preferred);
        QFETCH(int, primary);
        QFETCH(int, audience);
        QFETCH(int, operatorScreen);
        const int chosen = ChooseAudienceScreen(screens, preferred, primary);
        QCOMPARE(chosen, audience);
        QCOMPARE(ChooseOperatorScreen(screens, chosen), operatorScreen);
    }

    void captionNamesSize() {
        QCOMPARE(ScreenCaption({QStringLiteral("HDMI-1"), QRect(1366, 0, 1920, 1080)}),
                 QStringLiteral("HDMI-1 (1920 × 1080)"));
    }
};

QTEST_APPLESS_MAIN(ScreenPlacementTest)
#include "screen_placement_test.moc"
