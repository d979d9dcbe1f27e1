/*
 * Qt Test cases for the pure layout arithmetic behind the display window: the button row,
 * centring, where side names and clocks sit for each stage arrangement, where tenths digits go,
 * which span a clock row must stay inside, mirrored counters, and the corrections applied to
 * stored positions. Each function takes plain integers and is checked against worked values, so no
 * widget is built. Data-driven cases pair a *_data slot that declares columns and rows with a slot
 * of the same name that fetches them by column name.
 */
#include "Layout.h"

#include <QTest>

using namespace layout;

using Lefts = std::array<int, kButtonCount>;
// The array and the places struct must be registered as metatypes, or addColumn and QFETCH cannot
// carry them through the test table.
Q_DECLARE_METATYPE(Lefts)
Q_DECLARE_METATYPE(layout::StageLabelPlaces)

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    // The expected rows fit margin = w / 7 and gap = (w - 2·margin - 7·85) / 6, both truncated
    // toward zero. Each left is one 85-pixel button plus the gap past the one before, and top is
    // 90% of the height, truncated.
    void buttonRow_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("gap");
        QTest::addColumn<Lefts>("lefts");
        QTest::addColumn<int>("top");
        // At 1024 wide the margin is 1024 / 7 = 146 and the gap is (1024 - 292 - 595) / 6 = 137 /
        // 6 = 22, so the second left is 146 + 85 + 22 = 253; the top is 768 · 0.9 = 691.
        QTest::newRow("1024x768") << 1024 << 768 << 146 << 22
                                  << Lefts{146, 253, 360, 467, 574, 681, 788} << 691;
        QTest::newRow("1366x768") << 1366 << 768 << 195 << 63
                                  << Lefts{195, 343, 491, 639, 787, 935, 1083} << 691;
        // At 1920 wide the margin is 274 and the gap is (1920 - 548 - 595) / 6 = 777 / 6 = 129;
        // the top is 1080 · 0.9 = 972, the same row the real-window test expects.
        QTest::newRow("1920x1080")
            << 1920 << 1080 << 274 << 129 << Lefts{274, 488, 702, 916, 1130, 1344, 1558} << 972;
        // Too narrow: the gap goes negative and neighbours overlap by 3 pixels.
        QTest::newRow("800x768 overlaps")
            << 800 << 768 << 114 << -3 << Lefts{114, 196, 278, 360, 442, 524, 606} << 691;
    }
    void buttonRow() {
        QFETCH(int, w);
        QFETCH(int, h);
        // Only the width and height go in; margin, gap, lefts and top are all outputs, compared
        // one by one below.
        const ButtonLayout row = LayoutButtons(w, h);
        QFETCH(int, margin);
        QCOMPARE(row.margin, margin);
        QFETCH(int, gap);
        QCOMPARE(row.gap, gap);
        QFETCH(Lefts, lefts);
        QCOMPARE(row.lefts, lefts);
        QFETCH(int, top);
        QCOMPARE(row.top, top);
    }

    // Negative numerators truncate toward zero, as the window arithmetic expects.
    void centreLeft_data() {
        QTest::addColumn<int>("avail");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("left");
        // (1024 - 99) / 2 = 925 / 2 = 462, with the half pixel dropped.
        QTest::newRow("odd remainder") << 1024 << 99 << 462;
        // (100 - 105) / 2 = -5 / 2 = -2, not -3, because integer division truncates toward zero.
        QTest::newRow("wider than avail, odd") << 100 << 105 << -2;
        // (512 - 98) / 2 = 207 with no remainder.
        QTest::newRow("exact") << 512 << 98 << 207;
    }
    void centreLeft() {
        QFETCH(int, avail);
        QFETCH(int, width);
        QFETCH(int, left);
        QCOMPARE(CentreLeft(avail, width), left);
    }

    // Shown alone, a name is centred on the whole 1024-pixel window: side A's at (1024 - 120) / 2
    // = 452, side B's at (1024 - 140) / 2 = 442. The single clock sits at (1024 - 98) / 2 = 463.
    void stagePlaces_data() {
        QTest::addColumn<int>("show");
        QTest::addColumn<bool>("single");
        QTest::addColumn<StageLabelPlaces>("expected");
        // Widths below: label_true 120, Label_false 140, lbl 98, lbl1 98, window 1024.
        QTest::newRow("show 0: side A alone")
            << 0 << true << StageLabelPlaces{452, 442, true, false, 463, 0, false};
        QTest::newRow("show 1: side B alone, with lbl")
            << 1 << true << StageLabelPlaces{452, 442, false, true, 463, 0, false};
        // Two clocks halve the window. Side A's name goes to (512 - 120) / 2 = 196 and side B's to
        // 196 + 512 = 708. Clock A goes to (512 - 98) / 2 = 207 and clock B to 207 + 512 = 719.
        QTest::newRow("show 2: two clocks")
            << 2 << false << StageLabelPlaces{196, 708, true, true, 207, 719, true};
        // With a single clock, show 2 keeps the names in their halves but centres one clock at 463
        // and hides clock B.
        QTest::newRow("show 2: shared time, one clock")
            << 2 << true << StageLabelPlaces{196, 708, true, true, 463, 0, false};
        // Show values outside 0 and 1, here 7 and below -1, place everything as show 2 does with
        // one clock.
        QTest::newRow("show 7: both names, one clock")
            << 7 << true << StageLabelPlaces{196, 708, true, true, 463, 0, false};
        QTest::newRow("show -1: both names, one clock")
            << -1 << true << StageLabelPlaces{196, 708, true, true, 463, 0, false};
    }
    void stagePlaces() {
        QFETCH(int, show);
        QFETCH(bool, single);
        QFETCH(StageLabelPlaces, expected);
        // The lefts of a hidden name or a hidden clock B are not compared, so those columns only
        // matter for visible labels; clock A's left is always checked.
        const StageLabelPlaces p = ArrangeStageLabelPlaces(1024, show, single, {120, 140, 98, 98});
        QCOMPARE(p.labelTrueVisible, expected.labelTrueVisible);
        QCOMPARE(p.labelFalseVisible, expected.labelFalseVisible);
        QCOMPARE(p.lbl1Visible, expected.lbl1Visible);
        if (p.labelTrueVisible) QCOMPARE(p.labelTrueLeft, expected.labelTrueLeft);
        if (p.labelFalseVisible) QCOMPARE(p.labelFalseLeft, expected.labelFalseLeft);
        QCOMPARE(p.lblLeft, expected.lblLeft);
        if (p.lbl1Visible) QCOMPARE(p.lbl1Left, expected.lbl1Left);
    }

    // Label_false takes label_true's offset in the right half, not its own width's.
    void sideBNameUsesSideAWidth() {
        // The window is 1000 wide, so each half is 500. Side A's name sits at (500 - 100) / 2 =
        // 200 and side B's at 200 + 500 = 700; its own width of 300 would have given 600. Clock B
        // sits at (500 - 60) / 2 + 500 = 720.
        const StageLabelPlaces p = ArrangeStageLabelPlaces(1000, 2, false, {100, 300, 50, 60});
        QCOMPARE(p.labelTrueLeft, 200);
        QCOMPARE(p.labelFalseLeft, 700);
        QCOMPARE(p.lbl1Left, 720);  // each clock by its own width
    }

    // Two 98-pixel clocks on a 1024-pixel window, and their tenths digits.
    void tenthsBesideClocks() {
        const StageLabelPlaces p = ArrangeStageLabelPlaces(1024, 2, false, {120, 120, 98, 98});
        // Clock A is at 207 and 98 wide, so its tenths go to 207 + 98 + 5 = 310. With the clock's
        // top at 300, its height 60 and tenths 30 high, the bottoms align at 300 + 60 - 30 = 330.
        QCOMPARE(PlaceTenths(p.lblLeft, 300, 98, 60, 30), (LabelPos{310, 330}));
        // Clock B at 719 puts its tenths at 719 + 98 + 5 = 822, at the same height.
        QCOMPARE(PlaceTenths(p.lbl1Left, 300, 98, 60, 30), (LabelPos{822, 330}));
        // Tenths taller than the clock rise above its top: -20 + 60 - 80 = -40, with the left at
        // 10 + 98 + 5 = 113.
        QCOMPARE(PlaceTenths(10, -20, 98, 60, 80), (LabelPos{113, -40}));
    }

    // Where a clock's row (clock, gap, tenths) keeps within: its half, or the whole width.
    void clockRowsKeepInside_data() {
        // The span is picked from the row's centre, left + width / 2; with two clocks a centre
        // below 960 keeps the row in the left half. For B past the edge, the centre 1116 + 468 =
        // 1584 picks the right half, and the end 2052 passes 1920, so the row moves back to 1920 -
        // 936 = 984.
        QTest::addColumn<bool>("twoClocks");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("kept");
        // Side B's "+0:04" with its tenths reached 1912 + tenths on a 1920 screen.
        QTest::newRow("B past the right edge") << true << 1116 << 936 << 1920 - 936;
        // The centre 1500 picks the right half, and the end 1800 fits inside it, so the left stays
        // 1200.
        QTest::newRow("B inside its half") << true << 1200 << 600 << 1200;
        // The centre 587 picks the left half; the end 1019 passes 960, giving 960 - 863 = 97.
        QTest::newRow("A across the middle") << true << 156 << 863 << 960 - 863;
        // A row wider than its 960-pixel half cannot fit and is pinned to the half's left edge, 0.
        QTest::newRow("A wider than its half") << true << 100 << 1000 << 0;
        QTest::newRow("one clock: the whole width") << false << 156 << 863 << 156;
        QTest::newRow("one clock past the right edge") << false << 1500 << 863 << 1920 - 863;
        // A row starting left of its span moves to the span's left edge.
        QTest::newRow("one clock off the left edge") << false << -40 << 863 << 0;
    }
    void clockRowsKeepInside() {
        QFETCH(bool, twoClocks);
        QFETCH(int, left);
        QFETCH(int, width);
        QFETCH(int, kept);
        const Span span = ClockSpan(1920, twoClocks, left + width / 2);
        QCOMPARE(KeepRowInside(left, width, span), kept);
    }

    void clockSpans() {
        // With one clock the span is the whole screen, wherever the centre lies.
        QCOMPARE(ClockSpan(1920, false, 1500), (Span{0, 1920}));
        // Centres below half the width pick the left half; a centre of exactly 960 already picks
        // the right half.
        QCOMPARE(ClockSpan(1920, true, 959), (Span{0, 960}));
        QCOMPARE(ClockSpan(1920, true, 960), (Span{960, 1920}));
        // An odd width of 1025 splits at 1025 / 2 = 512, so a centre of 900 gets {512, 1025}.
        QCOMPARE(ClockSpan(1025, true, 900), (Span{512, 1025}));
    }

    void tenthsFontSize_data() {
        QTest::addColumn<int>("clock");
        QTest::addColumn<int>("tenths");
        // Tenths take half the clock's point size, truncated: 37 / 2 = 18, and 1 / 2 = 0.
        QTest::newRow("37 pt") << 37 << 18;
        QTest::newRow("72 pt") << 72 << 36;
        QTest::newRow("1 pt") << 1 << 0;
    }
    void tenthsFontSize() {
        QFETCH(int, clock);
        QFETCH(int, tenths);
        QCOMPARE(TenthsFontSize(clock), tenths);
    }

    void mirror_data() {
        QTest::addColumn<int>("screenW");
        QTest::addColumn<int>("leftA");
        QTest::addColumn<int>("widthA");
        QTest::addColumn<int>("leftB");
        // B's left is screenW - leftA - widthA: 1920 - 0 - 60 = 1860.
        QTest::newRow("A at 0: B flush right") << 1920 << 0 << 60 << 1860;
        QTest::newRow("A inset") << 1024 << 30 << 50 << 944;
        // A negative left mirrors past the right edge: 1024 + 10 - 50 = 984.
        QTest::newRow("A off screen") << 1024 << -10 << 50 << 984;
    }
    void mirror() {
        QFETCH(int, screenW);
        QFETCH(int, leftA);
        QFETCH(int, widthA);
        QFETCH(int, leftB);
        QCOMPARE(MirrorLeft(screenW, leftA, widthA), leftB);
        // B's right edge is as far from the right as A's left edge from the left.
        QCOMPARE(screenW - (leftB + widthA), leftA);
    }

    void corrections_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        // Titles only lose negatives: -20 becomes 0, and a large value like 5000 is kept.
        QTest::newRow("title Top -20") << "title" << -20 << 0;
        QTest::newRow("title Top 0") << "title" << 0 << 0;
        QTest::newRow("title Left 5000 kept") << "title" << 5000 << 5000;
        // Window 768 high, label 60 high, buttons at 691.
        QTest::newRow("LableTop at the limit kept") << "lable" << 708 << 708;
        // One pixel further, the label would overflow the window, so it goes to 100 above the
        // button row: 691 - 100 = 591.
        QTest::newRow("LableTop 1 below the limit") << "lable" << 709 << 591;
        QTest::newRow("LableTop negative kept") << "lable" << -50 << -50;
        // GIF in a window of extent 1024.
        QTest::newRow("gif -1") << "gif" << -1 << 0;
        QTest::newRow("gif 0") << "gif" << 0 << 0;
        QTest::newRow("gif at extent kept") << "gif" << 1024 << 1024;
        QTest::newRow("gif past extent") << "gif" << 1025 << 0;
    }
    void corrections() {
        QFETCH(QString, kind);
        QFETCH(int, value);
        QFETCH(int, expected);
        int got = 0;
        // The kind column picks which correction runs; any kind other than title or lable falls
        // through to the GIF correction.
        if (kind == QLatin1String("title"))
            got = NotBelowZero(value);
        else if (kind == QLatin1String("lable"))
            got = CorrectLableTop(value, 768, 60, 691);
        else
            got = CorrectGifCoord(value, 1024);
        QCOMPARE(got, expected);
    }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
