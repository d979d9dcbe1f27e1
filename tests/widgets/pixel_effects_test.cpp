// The pixel effects on their own: what each does to a small premultiplied image.
#include <QTest>

#include "PixelEffects.h"

namespace {

// Fills with a raw premultiplied value, so the default 0 makes every pixel fully transparent;
// callers that want colour pass an opaque qRgb or an already premultiplied qRgba.
QImage Blank(int w, int h, QRgb fill = 0) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// Every pixel different and opaque, so that a moved pixel shows where it came from.
QImage Distinct(int w, int h) {
    // Each pixel's red is x × 8 and its green is y × 8, so dividing a channel by 8 recovers the
    // pixel's source column or row. This stays exact while both sides are at most 31.
    QImage image = Blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(x * 8, y * 8, 100, 255));
    return image;
}

// Totals coverage over the whole image. The blur comparisons use it because the exact per-pixel
// values may differ by rounding but the total should not drift much.
long AlphaSum(const QImage& image) {
    long sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
    return sum;
}

// In premultiplied form no colour channel can exceed alpha. A channel above alpha means an effect
// mixed straight and premultiplied values or overflowed a channel.
bool PremultipliedValid(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int a = qAlpha(p);
            if (qRed(p) > a || qGreen(p) > a || qBlue(p) > a) return false;
        }
    return true;
}

}  // namespace

class PixelEffectsTest : public QObject {
    Q_OBJECT
private slots:
    // A white dot: blurred, it spreads evenly over at most 3 × radius each way, brightest in
    // the middle.
    void blur_data() {
        QTest::addColumn<int>("radius");
        QTest::newRow("radius 0 leaves the dot") << 0;
        QTest::newRow("radius 1") << 1;
        QTest::newRow("radius 3") << 3;
        QTest::newRow("radius 6") << 6;
    }
    // The 41 × 41 image leaves 20 pixels on each side of the dot. At radius 6 the reach is 18, so
    // the spread never meets the border and the symmetry checks are not skewed by the transparent
    // outside.
    void blur() {
        QFETCH(int, radius);
        QImage image = Blank(41, 41);
        image.setPixel(20, 20, qRgba(255, 255, 255, 255));
        const QImage before = image;
        Blur(image, radius);
        QVERIFY(PremultipliedValid(image));
        if (radius == 0) {
            QCOMPARE(image, before);
            return;
        }
        // Uses the larger of the two axis distances, so the allowed reach is a square of side 6 ×
        // radius + 1 around the dot, not a circle.
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x)
                if (std::max(std::abs(x - 20), std::abs(y - 20)) > 3 * radius)
                    QCOMPARE(image.pixel(x, y), QRgb(0));
        // Along each axis the two sides must match, and alpha must never rise moving outward from
        // the centre.
        for (int d = 1; d <= 3 * radius; ++d) {
            QCOMPARE(image.pixel(20 - d, 20), image.pixel(20 + d, 20));
            QCOMPARE(image.pixel(20, 20 - d), image.pixel(20, 20 + d));
            QVERIFY(qAlpha(image.pixel(20 + d - 1, 20)) >= qAlpha(image.pixel(20 + d, 20)));
        }
        // The dot's coverage must have been spread out, while the pixel one radius away still has
        // to receive some of it.
        QVERIFY(qAlpha(image.pixel(20, 20)) < 255);
        QVERIFY(qAlpha(image.pixel(20 + radius, 20)) > 0);
    }

    // A flat area stays flat; at the border, outside counts as transparent.
    void blurKeepsAFlatAreaAndFadesAtTheBorder() {
        // With radius 2 the reach is 6. Pixel (15, 15) is far from every border, and (6, 20) is
        // exactly 6 from the left edge, so its window still ends at column 0 and stays fully
        // inside.
        QImage image = Blank(30, 30, qRgba(255, 255, 255, 255));
        Blur(image, 2);
        QCOMPARE(image.pixel(15, 15), qRgba(255, 255, 255, 255));
        QCOMPARE(image.pixel(6, 20), qRgba(255, 255, 255, 255));
        // A corner has transparent outside on two sides and an edge pixel on one, so the corner
        // must fade more than the edge.
        const int corner = qAlpha(image.pixel(0, 0));
        const int edge = qAlpha(image.pixel(0, 15));
        QVERIFY(corner > 0 && corner < edge && edge < 255);
    }

    void blurOfOneChannelPlane() {
        // The shadow's plane: one byte a pixel, with a stride wider than the row.
        std::vector<uchar> plane(16 * 9, 0);
        // The only lit byte is at column 5 of row 4.
        plane[4 * 16 + 5] = 255;
        Blur(plane.data(), 11, 9, 16, 1, 1);
        long sum = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 16; ++x) {
                // Columns 11 to 15 are stride padding beyond the 11-pixel row and must be left at
                // zero.
                if (x >= 11) QCOMPARE(plane[static_cast<size_t>(y * 16 + x)], uchar(0));
                sum += plane[static_cast<size_t>(y * 16 + x)];
            }
        // The lone 255 should keep roughly its total after spreading. The 20 either way allows for
        // rounding in each pass.
        QVERIFY2(sum >= 235 && sum <= 275, QByteArray::number(static_cast<qlonglong>(sum)));
        // The neighbours to the left and right of the lit byte must get equal shares.
        QCOMPARE(plane[4 * 16 + 4], plane[4 * 16 + 6]);
    }

    // Every sprayed pixel is one from within the distance, or transparent from beyond the edge.
    void spray_data() {
        QTest::addColumn<int>("distance");
        QTest::addColumn<uint>("seed");
        QTest::newRow("distance 0 leaves the image") << 0 << 7u;
        QTest::newRow("distance 1") << 1 << 7u;
        QTest::newRow("distance 3") << 3 << 7u;
        QTest::newRow("distance 3, other seed") << 3 << 12345u;
    }
    void spray() {
        QFETCH(int, distance);
        QFETCH(uint, seed);
        // The 24 × 20 size keeps red and green below 256, so each sprayed pixel can be traced back
        // to its source.
        const QImage source = Distinct(24, 20);
        QImage image = source;
        Spray(image, distance, seed);
        if (distance == 0) {
            QCOMPARE(image, source);
            return;
        }
        int moved = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                const QRgb p = image.pixel(x, y);
                // Transparent pixels only appear where the source is transparent outside the
                // image, and that can only be reached within distance of a border.
                if (p == 0) {
                    // Only where the scatter can reach past an edge.
                    QVERIFY(x < distance || y < distance || x >= 24 - distance ||
                            y >= 20 - distance);
                    continue;
                }
                const int sx = qRed(p) / 8, sy = qGreen(p) / 8;
                // The decoded source must lie within distance on both axes, so the scatter is
                // bounded by a square.
                QVERIFY(std::abs(sx - x) <= distance && std::abs(sy - y) <= distance);
                moved += sx != x || sy != y;
            }
        // More than half of the 480 pixels must come from somewhere else.
        QVERIFY(moved > 24 * 20 / 2);
        // The same seed must give the same scatter, and the next seed must give a different one.
        QImage again = source;
        Spray(again, distance, seed);
        QCOMPARE(again, image);
        QImage otherSeed = source;
        Spray(otherSeed, distance, seed + 1);
        QVERIFY(otherSeed != image);
    }

    // The grain moves a covered pixel's channels together, scaled by its coverage and kept
    // within it; it never touches alpha or a transparent pixel.
    void noise_data() {
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("alpha");
        QTest::newRow("amount 0 leaves the image") << 0 << 255;
        QTest::newRow("amount 1, opaque") << 1 << 255;
        QTest::newRow("amount 40, opaque") << 40 << 255;
        QTest::newRow("amount 40, half covered") << 40 << 128;
        QTest::newRow("amount 255 is clamped to the coverage") << 255 << 200;
    }
    void noise() {
        QFETCH(int, amount);
        QFETCH(int, alpha);
        // Starting at half the coverage leaves room for the grain to go both up and down before
        // clamping to 0 or alpha.
        const int grey = alpha / 2;
        QImage source = Blank(32, 8, qRgba(grey, grey, grey, alpha));
        for (int x = 0; x < 32; ++x) source.setPixel(x, 0, 0);  // a transparent row
        QImage image = source;
        Noise(image, amount, 99);
        QSet<int> shifts;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb p = image.pixel(x, y);
                if (y == 0) {
                    QCOMPARE(p, QRgb(0));
                    continue;
                }
                QCOMPARE(qAlpha(p), alpha);
                const int d = qRed(p) - grey;
                QCOMPARE(qGreen(p) - grey, d);
                QCOMPARE(qBlue(p) - grey, d);
                // The bound scales with coverage. With amount 40 and alpha 128 the shift may be at
                // most 40 × 128 / 255 = 20. With amount 255 and alpha 200 it may reach 200, and
                // then only the clamp to 0..alpha holds it.
                QVERIFY(std::abs(d) <= amount * alpha / 255);
                QVERIFY(qRed(p) >= 0 && qRed(p) <= alpha);
                shifts.insert(d);
            }
        if (amount == 0) QCOMPARE(image, source);
        // At amount 40 and above, the 224 covered pixels must show more than 10 distinct shifts,
        // so the grain is not a constant offset.
        if (amount >= 40) QVERIFY(shifts.size() > 10);
    }

    void coverageBounds_data() {
        QTest::addColumn<QList<QPoint>>("covered");
        QTest::addColumn<QRect>("expected");
        // With nothing covered the expected result is the null QRect.
        QTest::newRow("nothing covered") << QList<QPoint>{} << QRect();
        QTest::newRow("one pixel") << QList<QPoint>{{3, 4}} << QRect(3, 4, 1, 1);
        // The two corners span the whole 12 × 10 image. This QRect takes inclusive corners, giving
        // width 12 and height 10.
        QTest::newRow("two corners")
            << QList<QPoint>{{0, 9}, {11, 0}} << QRect(QPoint(0, 0), QPoint(11, 9));
        QTest::newRow("faint pixels count")
            << QList<QPoint>{{5, 5}, {6, 7}} << QRect(QPoint(5, 5), QPoint(6, 7));
    }
    void coverageBounds() {
        QFETCH(QList<QPoint>, covered);
        QFETCH(QRect, expected);
        QImage image = Blank(12, 10);
        // Alpha 1 is the faintest possible coverage and must still count.
        for (const QPoint& p : covered) image.setPixel(p, qRgba(0, 0, 0, 1));
        QCOMPARE(CoverageBounds(image), expected);
    }

    // An opaque 4 × 4 red layer over an opaque blue image of 8 × 8.
    void compose_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QRect>("covered");
        QTest::addColumn<QRgb>("inside");
        QTest::newRow("opaque, inside")
            << QPoint(2, 2) << 255 << QRect(2, 2, 4, 4) << qRgb(255, 0, 0);
        // At 128 the layer contributes 255 × 128 / 255 = 128 red, and the blue underneath keeps
        // 255 × 127 / 255 = 127.
        QTest::newRow("half opacity mixes")
            << QPoint(2, 2) << 128 << QRect(2, 2, 4, 4) << qRgb(128, 0, 127);
        QTest::newRow("opacity 0 leaves the image")
            << QPoint(2, 2) << 0 << QRect() << qRgb(0, 0, 255);
        // Placed at (-2, -3), the 4 × 4 layer spans columns -2..1 and rows -3..0, so only columns
        // 0..1 of row 0 land on the image.
        QTest::newRow("clipped at the top left")
            << QPoint(-2, -3) << 255 << QRect(0, 0, 2, 1) << qRgb(255, 0, 0);
        // At (6, 7) the layer spans columns 6..9 and rows 7..10, which clips to columns 6..7 of
        // row 7.
        QTest::newRow("clipped at the bottom right")
            << QPoint(6, 7) << 255 << QRect(6, 7, 2, 1) << qRgb(255, 0, 0);
        // At x = 8 the layer starts just past the last column, so nothing changes.
        QTest::newRow("wholly outside") << QPoint(8, 0) << 255 << QRect() << qRgb(0, 0, 255);
    }
    void compose() {
        QFETCH(QPoint, at);
        QFETCH(int, opacity);
        QFETCH(QRect, covered);
        QFETCH(QRgb, inside);
        QImage image = Blank(8, 8, qRgb(0, 0, 255));
        Compose(image, Blank(4, 4, qRgb(255, 0, 0)), at, opacity);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(image.pixel(x, y), covered.contains(x, y) ? inside : qRgb(0, 0, 255));
    }

    void composeOverTransparentKeepsTheLayer() {
        QImage image = Blank(4, 4);
        const QRgb half = qRgba(60, 30, 0, 128);
        // Over a transparent pixel, the result must equal the layer pixel exactly.
        Compose(image, Blank(2, 2, half), QPoint(1, 1), 255);
        QCOMPARE(image.pixel(1, 1), half);
        QCOMPARE(image.pixel(0, 0), QRgb(0));
        // Over a half-covered pixel the coverage adds up.
        Compose(image, Blank(2, 2, half), QPoint(1, 1), 255);
        // Source-over adds the new coverage scaled by what is left: 128 + 128 × 127 / 255 ≈ 64,
        // giving 192.
        QCOMPARE(qAlpha(image.pixel(2, 2)), 128 + 64);
    }

    // The layer holds an opaque 4 × 4 square at (6, 6) of a 16 × 16 layer placed at (2, 2).
    void shadow_data() {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<int>("pass");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QColor>("color");
        QTest::newRow("sharp, down right") << QPoint(3, 2) << 0 << 100 << QColor(Qt::black);
        QTest::newRow("sharp, up left") << QPoint(-5, -4) << 0 << 100 << QColor(Qt::black);
        // Opacity 50 maps to alpha (255 × 128) >> 8 = 127, using the same computation as the test
        // below.
        QTest::newRow("sharp, half opacity") << QPoint(1, 1) << 0 << 50 << QColor(0, 0, 200);
        QTest::newRow("sharp, opacity 0") << QPoint(1, 1) << 0 << 0 << QColor(Qt::red);
        QTest::newRow("sharp, opacity above 100 is 100")
            << QPoint(2, 0) << 0 << 255 << QColor(Qt::green);
        // The shifted square lands at 48..51, outside the 24 × 24 image, so every pixel must stay
        // transparent.
        QTest::newRow("off the image") << QPoint(40, 40) << 0 << 100 << QColor(Qt::black);
    }
    void shadow() {
        QFETCH(QPoint, delta);
        QFETCH(int, pass);
        QFETCH(int, opacity);
        QFETCH(QColor, color);
        QImage layer = Blank(16, 16);
        for (int y = 6; y < 10; ++y)
            for (int x = 6; x < 10; ++x) layer.setPixel(x, y, qRgb(255, 255, 255));
        QImage image = Blank(24, 24);
        PaintShadow(image, layer, QPoint(2, 2), delta, pass, false, color, opacity);
        // The square sits at 6..9 in the layer, and the layer sits at (2, 2), so before the shift
        // the shadow covers 8..11 in the image.
        const QRect square = QRect(8, 8, 4, 4).translated(delta);
        // Opacity is clamped to 100, scaled to 0..256, applied to 255 and shifted down by 8. At
        // 100 this gives 255, and at 0 it gives 0.
        const int a = (255 * (std::min(opacity, 100) * 256 / 100)) >> 8;
        const QRgb shade = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const QRgb p = image.pixel(x, y);
                // With alpha 0 no pixel may be painted at all, so that case falls through to the
                // transparent check.
                if (square.contains(x, y) && a > 0) {
                    QCOMPARE(qAlpha(p), a);
                    // Each channel may differ by one from the premultiplied shade to allow for
                    // rounding.
                    QVERIFY(std::abs(qRed(p) - qRed(shade)) <= 1);
                    QVERIFY(std::abs(qGreen(p) - qGreen(shade)) <= 1);
                    QVERIFY(std::abs(qBlue(p) - qBlue(shade)) <= 1);
                } else {
                    QCOMPARE(p, QRgb(0));
                }
            }
    }

    // Blurred, the shadow spreads around the square; worked out at half size it comes out
    // close to the full-size one (an odd pass is rounded up there, so even ones are compared).
    void blurredShadow_data() {
        QTest::addColumn<int>("pass");
        QTest::newRow("pass 2") << 2;
        QTest::newRow("pass 4") << 4;
        QTest::newRow("pass 6") << 6;
    }
    void blurredShadow() {
        QFETCH(int, pass);
        QImage layer = Blank(40, 40);
        for (int y = 14; y < 26; ++y)
            for (int x = 14; x < 26; ++x) layer.setPixel(x, y, qRgb(255, 255, 255));
        QImage full = Blank(64, 64);
        QImage half = Blank(64, 64);
        // The layer's 12 × 12 square at 14..25, placed at (12, 12), covers 26..37 of the image.
        // The two calls differ only in the half-size flag.
        PaintShadow(full, layer, QPoint(12, 12), QPoint(0, 0), pass, false, Qt::black, 100);
        PaintShadow(half, layer, QPoint(12, 12), QPoint(0, 0), pass, true, Qt::black, 100);
        // The square covers 26 to 37 of the image.
        QVERIFY(qAlpha(full.pixel(37 + pass, 32)) > 0);  // spread past the square's edge
        // Nothing may appear beyond 3 × pass past the square's edge.
        QCOMPARE(full.pixel(37 + 3 * pass + 1, 32), QRgb(0));
        for (int x = 0; x < 64; ++x)  // darkest in the middle
            QVERIFY(qAlpha(full.pixel(x, 32)) <= qAlpha(full.pixel(31, 32)));
        QVERIFY(PremultipliedValid(full));
        const long fullSum = AlphaSum(full);
        const long halfSum = AlphaSum(half);
        // The half-size total must be within a tenth of the full-size total.
        QVERIFY2(std::abs(fullSum - halfSum) * 10 < fullSum,
                 QByteArray::number(static_cast<qlonglong>(fullSum)) + " vs " +
                     QByteArray::number(static_cast<qlonglong>(halfSum)));
        // Down the middle column, each pixel may differ by less than 48 in alpha, which allows for
        // the coarser half-size result.
        for (int y = 0; y < 64; ++y)
            QVERIFY(std::abs(qAlpha(full.pixel(32, y)) - qAlpha(half.pixel(32, y))) < 48);
    }
};

QTEST_GUILESS_MAIN(PixelEffectsTest)
#include "pixel_effects_test.moc"
