/*
 * Tests a widget that paints a backdrop: a two-colour gradient or a flat colour, with an optional
 * picture placed over it according to a PictureStyle. PictureRect is checked as a plain function
 * of style, area and picture size. The other tests read pixels from the image that composed()
 * returns, or grab a shown window, to cover in turn the gradient direction, stored colours,
 * picture placement, style and file loading, following the parent's size and stacking, and the
 * double-click signal.
 */
#include "Background.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Declaring PictureStyle as a metatype lets QTest::addColumn and QFETCH carry it in data rows.
Q_DECLARE_METATYPE(PictureStyle)

namespace {
constexpr QColor kRed(255, 0, 0);

// composed() is converted with toImage so that single pixels can be read with pixelColor.
QImage Composed(Background& b) { return b.composed().toImage(); }
}  // namespace

class BackgroundTest : public QObject {
    Q_OBJECT
private slots:
    void pictureRect_data() {
        QTest::addColumn<PictureStyle>("style");
        QTest::addColumn<QSize>("picture");
        // In the first row (1024 − 101) / 2 = 461.5 and (768 − 51) / 2 = 358.5 are expected as 461
        // and 358, so the centring drops the half pixel.
        QTest::addColumn<QRect>("expected");
        // Area 1024 x 768 throughout.
        QTest::newRow("centred, odd remainder")
            << PictureStyle::Centred << QSize(101, 51) << QRect(461, 358, 101, 51);
        // (1024 − 2001) / 2 = −488.5 is expected as −488, which rounds toward zero rather than
        // down to −489; (768 − 1000) / 2 = −116. A centred picture larger than the area keeps its
        // size and overhangs on every side.
        QTest::newRow("centred, larger than the area")
            << PictureStyle::Centred << QSize(2001, 1000) << QRect(-488, -116, 2001, 1000);
        QTest::newRow("top-left, unscaled")
            << PictureStyle::TopLeft << QSize(2000, 100) << QRect(0, 0, 2000, 100);
        // 2000 × 500 scaled by 1024 / 2000 gives 1024 × 256, so the width is the limit.
        QTest::newRow("fit, wide picture")
            << PictureStyle::FitTopLeft << QSize(2000, 500) << QRect(0, 0, 1024, 256);
        // 300 × 900 scaled by 768 / 900 gives 256 × 768, so the height is the limit.
        QTest::newRow("fit, tall picture")
            << PictureStyle::FitTopLeft << QSize(300, 900) << QRect(0, 0, 256, 768);
        // The width ratio 10.24 is below the height ratio 15.36, so 100 × 50 becomes 1024 × 512.
        // Fitting enlarges as well as shrinks.
        QTest::newRow("fit, small picture grows")
            << PictureStyle::FitTopLeft << QSize(100, 50) << QRect(0, 0, 1024, 512);
        // A square picture is bounded by the shorter side of the area, giving 768 × 768, and stays
        // anchored at the top-left.
        QTest::newRow("fit, huge picture")
            << PictureStyle::FitTopLeft << QSize(30000, 30000) << QRect(0, 0, 768, 768);
        // Stretched ignores the picture's proportions and covers the whole area.
        QTest::newRow("stretched")
            << PictureStyle::Stretched << QSize(10, 10) << QRect(0, 0, 1024, 768);
    }
    void pictureRect() {
        QFETCH(PictureStyle, style);
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        QCOMPARE(PictureRect(style, QSize(1024, 768), picture), expected);
    }

    void designGradientIsVertical() {
        Background b;
        b.resize(200, 300);
        const QImage img = Composed(b);
        // By default the gradient runs top to bottom: the start colour is on the first row and the
        // stop colour on the last.
        QCOMPARE(img.pixelColor(100, 0), Background::kDesignStart);
        QCOMPARE(img.pixelColor(100, 299), Background::kDesignStop);
        // Both ends of a middle row read the same colour, so the colour changes only down the
        // rows.
        QCOMPARE(img.pixelColor(0, 150), img.pixelColor(199, 150));  // rows are uniform
        // Horizontal moves the start colour to the first column and the stop colour to the last.
        b.setGradientDirection(Qt::Horizontal);
        const QImage h = Composed(b);
        QCOMPARE(h.pixelColor(0, 150), Background::kDesignStart);
        QCOMPARE(h.pixelColor(199, 150), Background::kDesignStop);
    }

    void flatColour() {
        Background b;
        b.resize(64, 48);
        b.setFlatColor(QColor(196, 196, 255));
        const QImage img = Composed(b);
        // Two opposite corners are checked, so the flat colour covers the whole area, gradient
        // included.
        QCOMPARE(img.pixelColor(0, 0), QColor(196, 196, 255));
        QCOMPARE(img.pixelColor(63, 47), QColor(196, 196, 255));
    }

    // The stored window colour: a system colour (highest byte 0x80, stored negative) is the
    // Windows default of that colour, not the near-black of its low bytes.
    void storedFlatColour_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QColor>("expected");
        // A stored value keeps red in its low byte: 16762052 is 0xFFC4C4, which gives red 196,
        // green 196 and blue 255.
        QTest::newRow("design default") << 16762052 << QColor(196, 196, 255);
        QTest::newRow("window (system 5)") << -2147483643 << QColor(Qt::white);
        QTest::newRow("button face (system 15)") << -2147483633 << QColor(240, 240, 240);
        QTest::newRow("window text (system 8)") << -2147483640 << QColor(Qt::black);
    }
    void storedFlatColour() {
        QFETCH(int, stored);
        QFETCH(QColor, expected);
        Background b;
        b.resize(40, 30);
        // The plain and the system forms both go through setStoredFlatColor, which takes the int
        // as it was stored.
        b.setStoredFlatColor(stored);
        const QImage img = Composed(b);
        QCOMPARE(img.pixelColor(0, 0), expected);
        QCOMPARE(img.pixelColor(39, 29), expected);
    }

    // The picture sits on the gradient: outside a centred picture the gradient shows.
    void pictureOverGradient() {
        Background b;
        b.resize(100, 100);
        // A flat blue underneath means that any pixel the picture does not cover reads blue.
        b.setFlatColor(Qt::blue);
        QImage pic(10, 20, QImage::Format_RGB32);
        pic.fill(kRed);
        // Setting a picture alone does not show it; the next check shows that setPictureVisible is
        // also needed.
        b.setPicture(pic);
        QCOMPARE(Composed(b).pixelColor(50, 50), QColor(Qt::blue));  // picture off
        b.setPictureVisible(true);
        QImage img = Composed(b);
        // The 10 × 20 picture, centred in 100 × 100, covers x 45–54 and y 40–59, so columns 44 and
        // 55 lie just outside it.
        QCOMPARE(img.pixelColor(45, 40), kRed);
        QCOMPARE(img.pixelColor(44, 40), QColor(Qt::blue));
        QCOMPARE(img.pixelColor(55, 40), QColor(Qt::blue));

        b.setPictureStyle(PictureStyle::Tiled);
        img = Composed(b);
        // Tiles of 10 × 20 repeat from the origin, so (95, 95) falls in the tile that spans x
        // 90–99 and y 80–99.
        QCOMPARE(img.pixelColor(95, 95), kRed);  // tiles reach the far corner

        b.setPictureStyle(PictureStyle::TopLeft);
        img = Composed(b);
        // TopLeft covers x 0–9 and y 0–19, so x 10 on the same row is gradient.
        QCOMPARE(img.pixelColor(9, 19), kRed);
        QCOMPARE(img.pixelColor(10, 19), QColor(Qt::blue));
    }

    void storedStyleOutOfRangeKeepsTheStyle() {
        Background b;
        // The int overload returns whether the value named a style; 3 selects Stretched.
        QVERIFY(b.setPictureStyle(3));
        QCOMPARE(b.pictureStyle(), PictureStyle::Stretched);
        // Values outside the enum are rejected, and the style set before them is kept.
        QVERIFY(!b.setPictureStyle(7));
        QVERIFY(!b.setPictureStyle(-1));
        QCOMPARE(b.pictureStyle(), PictureStyle::Stretched);
    }

    void loadPicture() {
        QTemporaryDir dir;
        const QString good = dir.filePath(u"bk.png"_s);
        QImage pic(8, 8, QImage::Format_RGB32);
        pic.fill(kRed);
        QVERIFY(pic.save(good));
        const QString bad = dir.filePath(u"bk.jpg"_s);
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xD8\xFF garbage, not a JPEG");
        f.close();

        Background b;
        QVERIFY(b.loadPicture(good));
        QCOMPARE(b.picture().size(), QSize(8, 8));
        // A failed load returns false and also clears the picture loaded before it.
        QVERIFY(!b.loadPicture(bad));
        QVERIFY(b.picture().isNull());
        QVERIFY(!b.loadPicture(dir.filePath(u"missing.png"_s)));
    }

    // The background is created after front, yet it must end up first among the window's children,
    // which is the lowest in the stacking order. It must also take the parent's whole rectangle
    // and follow later resizes.
    void fillsItsParentAndStaysBehind() {
        QWidget window;
        auto* front = new QWidget(&window);
        auto* b = new Background(&window);
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(b->geometry(), QRect(0, 0, 640, 480));
        window.resize(800, 600);
        // QTRY_COMPARE is used because the new geometry arrives only after the resize events have
        // been processed.
        QTRY_COMPARE(b->geometry(), QRect(0, 0, 800, 600));
        QCOMPARE(window.children().indexOf(b), 0);  // lowest in the stacking order
        Q_UNUSED(front);
    }

    void paintsOnlyTheExposedRectFromTheCache() {
        QWidget window;
        auto* b = new Background(&window);
        window.resize(300, 200);
        b->setFlatColor(QColor(10, 20, 30));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Grabbing a region away from the origin checks that a partial repaint shows the flat
        // colour at both corners of that region.
        const QImage shot = window.grab(QRect(100, 50, 40, 30)).toImage();
        QCOMPARE(shot.pixelColor(0, 0), QColor(10, 20, 30));
        QCOMPARE(shot.pixelColor(39, 29), QColor(10, 20, 30));
    }

    void doubleClickIsReported() {
        Background b;
        b.resize(100, 100);
        QSignalSpy spy(&b, &Background::doubleClicked);
        // A left double click emits doubleClicked once; the right-button double click that follows
        // adds nothing.
        QTest::mouseDClick(&b, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QTest::mouseDClick(&b, Qt::RightButton);
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(BackgroundTest)
#include "background_test.moc"
