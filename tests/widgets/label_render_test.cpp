// Properties of rendered labels: where the shadow falls, which colours the gradient ends carry,
// what mirroring, rotation, opacity, outline and texture do to the picture.
#include <QBuffer>
#include <QPainter>
#include <QtTest>

#include "DesignLooks.h"
#include "Fonts.h"
#include "LabelRenderer.h"

using namespace Qt::StringLiterals;

namespace {

// A StoredColor keeps red in its lowest byte and blue in its third, so 0x0000FF is red and
// 0xFF0000 is blue.
constexpr StoredColor kRed = 0x0000FF;
constexpr StoredColor kBlue = 0xFF0000;
constexpr StoredColor kGreen = 0x00FF00;

// A heavy face that the install scripts bring, so that glyph stems are thick.
LabelLook PlainLook(int points = 72) {
    LabelLook look;
    look.FontName = "WenQuanYi Micro Hei";
    look.FontSize = points;
    look.FontStyle = fsBold;
    // FontColor 0 is black, so the plain look draws black bold glyphs.
    look.FontColor = 0;
    return look;
}

QRect Coverage(const QImage& image, int minAlpha = 1) {
    // The box starts empty, and the first matching pixel sets it to that pixel. It stays empty
    // when no pixel reaches minAlpha, which callers test with isEmpty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= minAlpha) box |= QRect(x, y, 1, 1);
    return box;
}

QColor Unpremultiplied(const QImage& image, int x, int y) {
    // The rendered pixels are treated as premultiplied; qUnpremultiply recovers the colour so that
    // partly covered pixels can be compared with pure colours.
    return QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
}

bool Near(const QColor& a, const QColor& b, int tolerance) {
    // Only red, green and blue are compared; alpha is ignored.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Mean colour of the nearly opaque pixels on one column or row of the image.
QColor MeanOpaque(const QImage& image, bool column, int index) {
    long r = 0, g = 0, b = 0, n = 0;
    const int length = column ? image.height() : image.width();
    for (int i = 0; i < length; ++i) {
        const int x = column ? index : i;
        const int y = column ? i : index;
        // Pixels below alpha 250 are skipped, so the anti-aliased edges do not pull the mean away
        // from the ink colour.
        if (qAlpha(image.pixel(x, y)) < 250) continue;
        const QColor c = Unpremultiplied(image, x, y);
        r += c.red();
        g += c.green();
        b += c.blue();
        ++n;
    }
    // An invalid QColor signals that no pixel qualified, and callers check isValid.
    if (n == 0) return QColor();
    return QColor(int(r / n), int(g / n), int(b / n));
}

QByteArray Jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 keeps the flat colours close enough that the tolerance of 12 used with textures
    // holds.
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

std::shared_ptr<const std::vector<unsigned char>> Bytes(const QByteArray& data) {
    // Each call makes a new shared vector. textureIsDecodedOncePerPicture shows that the
    // renderer's decoded textures follow this object: copies of a look share it, and new bytes
    // mean a new decode.
    return std::make_shared<const std::vector<unsigned char>>(data.begin(), data.end());
}

}  // namespace

class LabelRenderTest : public QObject {
    Q_OBJECT
private slots:
    void shadowFallsAtItsOffsetInItsColour_data();
    void shadowFallsAtItsOffsetInItsColour();
    void blurredShadowStaysAroundItsOffset();
    void gradientEndsCarryStartAndEndColours_data();
    void gradientEndsCarryStartAndEndColours();
    void mirroredLabelIsTheFlippedImage_data();
    void mirroredLabelIsTheFlippedImage();
    void quarterTurnSwapsWidthAndHeight_data();
    void quarterTurnSwapsWidthAndHeight();
    void halfAlphaHalvesOpacity();
    void figureBoxHoldsTheDigitsAndNoMore_data();
    void figureBoxHoldsTheDigitsAndNoMore();
    void outlineLeavesInsideOfThickGlyphEmpty();
    void textureColoursFillTheGlyphs_data();
    void textureColoursFillTheGlyphs();
    void textureIsDecodedOncePerPicture();
    void aRendererDrawsAsTheOneOffFormsDo();
    void noiseAndSprayAreTheSameAtEveryRender();
    void pixelRatioScalesTheImage();
    void badValuesStayWithinBounds_data();
    void badValuesStayWithinBounds();
    void brokenOrHugeTexturesAreRefused();
    void designLooks();
    void boldShowsInEveryFace_data();
    void boldShowsInEveryFace();
};

void LabelRenderTest::shadowFallsAtItsOffsetInItsColour_data() {
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("right and down") << 4 << 6;
    QTest::newRow("left and down") << -5 << 3;
    QTest::newRow("straight up") << 0 << -7;
    QTest::newRow("far up left") << -20 << -20;
}

// With the text invisible only the shadow is left; with the shadow invisible only the text, at the
// same place. The first must be the second moved by the offset.
void LabelRenderTest::shadowFallsAtItsOffsetInItsColour() {
    QFETCH(int, dx);
    QFETCH(int, dy);
    LabelLook look = PlainLook();
    look.Effect.Shadow = true;
    look.Effect.ShadowBlur = 0;
    look.Effect.ShadowColor = kRed;
    look.Effect.ShadowAlpha = 100;
    // Every offset in the rows lies within the range of int8_t, so the casts keep the values.
    look.Effect.ShadowOffsetX = static_cast<int8_t>(dx);
    look.Effect.ShadowOffsetY = static_cast<int8_t>(dy);

    LabelLook shadowOnly = look;
    // Alpha 0 hides the glyphs and leaves the shadow, and ShadowAlpha 0 does the reverse. Both
    // looks come from the same look, so they lay out identically.
    shadowOnly.Effect.Alpha = 0;
    LabelLook textOnly = look;
    textOnly.Effect.ShadowAlpha = 0;
    const QImage shadow = RenderLabel(u"H8"_s, shadowOnly);
    const QImage text = RenderLabel(u"H8"_s, textOnly);
    // Equal sizes mean the image makes room for the shadow's offset whichever part is visible.
    QCOMPARE(shadow.size(), text.size());

    const QRect textBox = Coverage(text);
    QVERIFY(!textBox.isEmpty());
    // With ShadowBlur 0 the shadow's ink box is exactly the text's box moved by the offset, which
    // can be negative.
    QCOMPARE(Coverage(shadow), textBox.translated(dx, dy));
    int checked = 0;
    for (int y = textBox.top(); y <= textBox.bottom(); ++y) {
        for (int x = textBox.left(); x <= textBox.right(); ++x) {
            const int a = qAlpha(text.pixel(x, y));
            // With ShadowAlpha 100 the shadow is as opaque as the glyph at every pixel, so the
            // alpha values must match one for one.
            QCOMPARE(qAlpha(shadow.pixel(x + dx, y + dy)), a);
            if (a == 255) {
                // A tolerance of 2 allows for rounding when the premultiplied red is recovered.
                QVERIFY(Near(Unpremultiplied(shadow, x + dx, y + dy), Qt::red, 2));
                ++checked;
            }
        }
    }
    // Requiring more than 100 opaque pixels keeps a nearly empty render from passing.
    QVERIFY(checked > 100);
}

void LabelRenderTest::blurredShadowStaysAroundItsOffset() {
    LabelLook look = PlainLook(120);
    look.Effect.Shadow = true;
    // Blur 40 at 120 points spreads the shadow far enough for the softness checks below.
    look.Effect.ShadowBlur = 40;
    look.Effect.ShadowColor = kBlue;
    look.Effect.ShadowAlpha = 100;
    look.Effect.ShadowOffsetX = 10;
    look.Effect.ShadowOffsetY = 10;
    LabelLook shadowOnly = look;
    shadowOnly.Effect.Alpha = 0;
    LabelLook textOnly = look;
    textOnly.Effect.ShadowAlpha = 0;
    const QImage shadow = RenderLabel(u"H"_s, shadowOnly);
    const QImage text = RenderLabel(u"H"_s, textOnly);

    // The boxes at alpha 128 cover the half-strength area; a blur that spreads evenly leaves their
    // centres in the same place.
    const QRectF textBox = Coverage(text, 128);
    const QRectF shadowBox = Coverage(shadow, 128);
    // A blurred shadow is softer but its middle stays at the offset.
    QVERIFY(std::abs(shadowBox.center().x() - textBox.center().x() - 10) <= 1.5);
    QVERIFY(std::abs(shadowBox.center().y() - textBox.center().y() - 10) <= 1.5);
    // and it is soft: its edge has pixels of every strength.
    QVERIFY(Coverage(shadow, 1).width() > Coverage(shadow, 250).width() + 10);
    // The search starts at (0, 0); the strict comparison keeps the first of several equal maxima.
    QPoint darkest;
    for (int y = 0; y < shadow.height(); ++y)
        for (int x = 0; x < shadow.width(); ++x)
            if (qAlpha(shadow.pixel(x, y)) > qAlpha(shadow.pixel(darkest))) darkest = QPoint(x, y);
    // The core of the blurred shadow stays above alpha 200 and carries the shadow colour within 3.
    QVERIFY(qAlpha(shadow.pixel(darkest)) > 200);
    QVERIFY(Near(Unpremultiplied(shadow, darkest.x(), darkest.y()), Qt::blue, 3));
}

void LabelRenderTest::gradientEndsCarryStartAndEndColours_data() {
    QTest::addColumn<int>("style");
    QTest::newRow("0 left to right") << 0;
    QTest::newRow("1 right to left") << 1;
    QTest::newRow("2 top to bottom") << 2;
    QTest::newRow("3 bottom to top") << 3;
    QTest::newRow("4 centre to left and right") << 4;
    QTest::newRow("5 centre to top and bottom") << 5;
}

void LabelRenderTest::gradientEndsCarryStartAndEndColours() {
    QFETCH(int, style);
    LabelLook look = PlainLook(96);
    look.FontColor = kGreen;  // must not show anywhere
    look.Effect.Gradual = true;
    look.Effect.GradualStartColor = kRed;
    look.Effect.GradualEndColor = kBlue;
    look.Effect.GradualStyle = static_cast<uint8_t>(style);
    // Three H: the middle one's bar crosses the centre column.
    const QImage image = RenderLabel(u"HHH"_s, look);
    // Only pixels at alpha 250 or more bound the ink, so the end columns or rows hold real stroke
    // colour.
    const QRect ink = Coverage(image, 250);
    QVERIFY(!ink.isEmpty());

    // Styles 2, 3 and 5 vary down the image, so rows are sampled; the others vary across it, so
    // MeanOpaque gets column = true.
    const bool vertical = style == 2 || style == 3 || style == 5;
    const int first = vertical ? ink.top() : ink.left();
    const int last = vertical ? ink.bottom() : ink.right();
    // For example, ink spanning x 10 to 310 puts the middle sample at x 160.
    const int middle = (first + last) / 2;
    const QColor atFirst = MeanOpaque(image, !vertical, first);
    const QColor atLast = MeanOpaque(image, !vertical, last);
    const QColor atMiddle = MeanOpaque(image, !vertical, middle);
    QVERIFY(atFirst.isValid() && atLast.isValid() && atMiddle.isValid());

    const QColor red(Qt::red), blue(Qt::blue);
    // A tolerance of 16 allows for the colour change across the width of a stroke at the very
    // first and last lines.
    const int tolerance = 16;
    switch (style) {
        case 0:
        case 2:
            QVERIFY2(Near(atFirst, red, tolerance), qPrintable(atFirst.name()));
            QVERIFY2(Near(atLast, blue, tolerance), qPrintable(atLast.name()));
            break;
        case 1:
        case 3:
            QVERIFY2(Near(atFirst, blue, tolerance), qPrintable(atFirst.name()));
            QVERIFY2(Near(atLast, red, tolerance), qPrintable(atLast.name()));
            break;
        // Styles 4 and 5 put the start colour in the middle and the end colour at both ends.
        default:
            QVERIFY2(Near(atFirst, blue, tolerance), qPrintable(atFirst.name()));
            QVERIFY2(Near(atLast, blue, tolerance), qPrintable(atLast.name()));
            QVERIFY2(Near(atMiddle, red, tolerance), qPrintable(atMiddle.name()));
            break;
    }
    if (style < 4) {
        // Half way the colour is half way.
        QVERIFY2(Near(atMiddle, QColor(128, 0, 128), tolerance), qPrintable(atMiddle.name()));
    }
}

void LabelRenderTest::mirroredLabelIsTheFlippedImage_data() {
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("gradient");
    QTest::newRow("left to right") << true << false << 0 << false;
    QTest::newRow("top to bottom") << false << true << 0 << false;
    QTest::newRow("both") << true << true << 0 << false;
    QTest::newRow("left to right, turned, gradient") << true << false << 30 << true;
}

void LabelRenderTest::mirroredLabelIsTheFlippedImage() {
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    QFETCH(int, angle);
    QFETCH(bool, gradient);
    LabelLook look = PlainLook();
    look.Effect.Angle = static_cast<int16_t>(angle);
    look.Effect.Gradual = gradient;
    look.Effect.GradualStartColor = kRed;
    look.Effect.GradualEndColor = kBlue;
    look.Effect.Noise = 30;  // the grain is mirrored with the rest
    const QImage plain = RenderLabel(u"Rg4"_s, look);
    look.Effect.HorzMirror = horizontal;
    look.Effect.VertMirror = vertical;
    const QImage mirrored = RenderLabel(u"Rg4"_s, look);
    // Exact equality means that mirroring flips the finished image, rotation, gradient and grain
    // included.
    QCOMPARE(mirrored, plain.mirrored(horizontal, vertical));
}

void LabelRenderTest::quarterTurnSwapsWidthAndHeight_data() {
    QTest::addColumn<int>("angle");
    QTest::newRow("90") << 90;
    QTest::newRow("-90") << -90;
    QTest::newRow("270") << 270;
    QTest::newRow("450 (stored beyond a full turn)") << 450;
}

void LabelRenderTest::quarterTurnSwapsWidthAndHeight() {
    QFETCH(int, angle);
    LabelLook look = PlainLook();
    // Blur 20 adds a margin, and the swap of width and height must hold with it.
    look.Effect.Blur = 20;
    const QString caption = u"12:34"_s;
    const QSize flat = LabelSize(caption, look);
    QVERIFY(flat.width() > flat.height());
    look.Effect.Angle = static_cast<int16_t>(angle);
    // −90, 270 and 450 all give the same size as 90, so the angle is taken modulo a full turn.
    QCOMPARE(LabelSize(caption, look), flat.transposed());
    const QImage turned = RenderLabel(caption, look);
    QCOMPARE(turned.size(), flat.transposed());
    // The 128 threshold leaves out the blur's faint fringe, so the box shows the turned digits
    // standing upright.
    const QRect ink = Coverage(turned, 128);
    QVERIFY(ink.height() > ink.width());
}

void LabelRenderTest::halfAlphaHalvesOpacity() {
    LabelLook look = PlainLook();
    const QImage full = RenderLabel(u"W"_s, look);
    // Alpha 50 must halve the alpha of every pixel, with 1 of rounding allowed.
    look.Effect.Alpha = 50;
    const QImage half = RenderLabel(u"W"_s, look);
    QCOMPARE(half.size(), full.size());
    int opaque = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            const int a = qAlpha(full.pixel(x, y));
            QVERIFY(std::abs(qAlpha(half.pixel(x, y)) - a / 2.0) <= 1.0);
            if (a == 255) ++opaque;
        }
    }
    QVERIFY(opaque > 100);
}

void LabelRenderTest::figureBoxHoldsTheDigitsAndNoMore_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("onlyDigits");
    QTest::newRow("clock") << u"3:00"_s << true;
    QTest::newRow("overtime") << u"+12:34"_s << true;
    // A descender reaches below the digits: the box grows rather than cut it.
    QTest::newRow("descender") << u"1g"_s << false;
}

void LabelRenderTest::figureBoxHoldsTheDigitsAndNoMore() {
    QFETCH(QString, caption);
    QFETCH(bool, onlyDigits);
    const LabelLook look = PlainLook(150);
    // Two renderers draw the same caption, one of them with the figure box, so the two heights can
    // be compared.
    LabelRenderer line;
    LabelRenderer figures;
    figures.SetFigureBox(true);
    const QImage full = line.Render(caption, look);
    const QImage trimmed = figures.Render(caption, look);
    // The figure box trims only the height; the width is unchanged.
    QCOMPARE(trimmed.width(), full.width());
    const QRect fullInk = Coverage(full);
    const QRect ink = Coverage(trimmed);
    // Every inked row is still there (give or take the rounding of where the glyphs fall), and
    // none touches the edge.
    QVERIFY2(std::abs(ink.height() - fullInk.height()) <= 1 && ink.width() == fullInk.width(),
             qPrintable(u"%1 rows of ink, %2 before"_s.arg(ink.height()).arg(fullInk.height())));
    // No ink row touches the top or bottom edge, so the trim never cuts a glyph.
    QVERIFY(ink.top() > 0 && ink.bottom() < trimmed.height() - 1);
    if (onlyDigits) {
        // Little beyond the digits' own height is left of the font's line.
        QVERIFY2(trimmed.height() - ink.height() <= 8,
                 qPrintable(u"%1 px for %2 px of ink"_s.arg(trimmed.height()).arg(ink.height())));
        // The trimmed image must be under three quarters of the full line's height, so the trim
        // removes a real share of it.
        QVERIFY(trimmed.height() * 4 < full.height() * 3);
        // Every caption of digits has the same height, so a running clock does not jump.
        QCOMPARE(trimmed.height(), figures.Size(u"0"_s, look).height());
    } else {
        // The descender makes "1g" taller than the digit-only height given by Size of "0".
        QVERIFY(trimmed.height() > figures.Size(u"0"_s, look).height());
    }
}

void LabelRenderTest::outlineLeavesInsideOfThickGlyphEmpty() {
    LabelLook look = PlainLook(200);
    const QImage filled = RenderLabel(u"I"_s, look);
    look.Effect.Outline = true;
    const QImage outlined = RenderLabel(u"I"_s, look);

    // The stem's middle, found in the filled glyph; both are centred on the same point.
    const QRect fillInk = Coverage(filled, 128);
    const QRect lineInk = Coverage(outlined, 128);
    const QPoint fillMid = fillInk.center();
    const QPoint lineMid = lineInk.center();
    // The centre of the filled stem is fully opaque, while the same place in the outlined glyph is
    // empty.
    QCOMPARE(qAlpha(filled.pixel(fillMid)), 255);
    QCOMPARE(qAlpha(outlined.pixel(lineMid)), 0);
    // The edge is drawn: on the middle row there are opaque pixels left and right of the hole.
    int opaqueLeft = 0, opaqueRight = 0;
    for (int x = 0; x < outlined.width(); ++x) {
        // Only pixels at alpha 250 or more count, so the anti-aliased edges are not counted as
        // drawn outline.
        if (qAlpha(outlined.pixel(x, lineMid.y())) < 250) continue;
        (x < lineMid.x() ? opaqueLeft : opaqueRight)++;
    }
    QVERIFY(opaqueLeft > 0 && opaqueRight > 0);
    // The outline is the glyph's edge: no wider than the glyph plus the pen.
    QVERIFY(std::abs(lineInk.width() - fillInk.width()) <= 12);
}

void LabelRenderTest::textureColoursFillTheGlyphs_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("everywhere");
    // A 16-pixel picture tiled or stretched covers every glyph; an 80-pixel picture centred or at
    // its normal place covers only part, and 1200 pixels centred covers all.
    QTest::newRow("tiled, small picture") << 0 << 16 << true;
    QTest::newRow("stretched, small picture") << 1 << 16 << true;
    QTest::newRow("centred, small picture") << 2 << 80 << false;
    QTest::newRow("normal, small picture") << 3 << 80 << false;
    QTest::newRow("centred, big picture") << 2 << 1200 << true;
}

void LabelRenderTest::textureColoursFillTheGlyphs() {
    QFETCH(int, mode);
    QFETCH(int, side);
    QFETCH(bool, everywhere);
    QImage picture(side, side, QImage::Format_RGB32);
    // The picture is green and the font colour red, so each opaque pixel can be sorted as texture
    // or as font colour.
    picture.fill(QColor(0, 200, 0));
    LabelLook look = PlainLook(120);
    look.FontColor = kRed;
    look.TextureJpeg = Bytes(Jpeg(picture));
    look.Effect.Texture = true;
    look.Effect.TextureMode = static_cast<uint8_t>(mode);
    const QImage image = RenderLabel(u"MW"_s, look);

    const QColor green(0, 200, 0);
    int greenPixels = 0, redPixels = 0;
    QPointF greenSum;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only fully opaque pixels are sorted, so edge blending cannot produce false matches.
            if (qAlpha(image.pixel(x, y)) < 255) continue;
            const QColor c = Unpremultiplied(image, x, y);
            // A tolerance of 12 absorbs JPEG coding error on the flat green.
            if (Near(c, green, 12)) {
                ++greenPixels;
                greenSum += QPointF(x, y);
            } else if (Near(c, Qt::red, 12)) {
                ++redPixels;
            }
        }
    }
    QVERIFY(greenPixels > 50);
    if (everywhere) {
        // With full cover no pixel keeps the red font colour.
        QCOMPARE(redPixels, 0);
    } else {
        // With partial cover most of the ink stays red, and the green pixels' centroid shows where
        // the picture sits.
        QVERIFY(redPixels > greenPixels);
        const QPointF centroid = greenSum / greenPixels;
        const QRectF ink = Coverage(image, 255);
        if (mode == 2) {
            // A centred picture puts the green centroid within 30 pixels of the ink's centre
            // across.
            QVERIFY(std::abs(centroid.x() - ink.center().x()) < 30);
        } else {
            // Mode 3 places the picture at the top-left, so the green centroid lies above and to
            // the left of the ink's centre.
            QVERIFY(centroid.x() < ink.center().x());
            QVERIFY(centroid.y() < ink.center().y());
        }
    }

    // A picture held while the texture is off changes nothing.
    look.Effect.Texture = false;
    LabelLook without = look;
    without.TextureJpeg.reset();
    QCOMPARE(RenderLabel(u"MW"_s, look), RenderLabel(u"MW"_s, without));
}

void LabelRenderTest::textureIsDecodedOncePerPicture() {
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    LabelLook look = PlainLook();
    look.TextureJpeg = Bytes(Jpeg(picture));
    LabelRenderer renderer;
    // Texture returns the decoded picture; an equal cacheKey means the same decoded image data,
    // not just equal pixels.
    const QImage first = renderer.Texture(look);
    QVERIFY(!first.isNull());
    LabelLook copy = look;  // a copy shares the picture
    QCOMPARE(renderer.Texture(copy).cacheKey(), first.cacheKey());
    // The same bytes read again from a file are another picture, decoded afresh but equal.
    LabelLook reread = look;
    reread.TextureJpeg = Bytes(Jpeg(picture));
    const QImage second = renderer.Texture(reread);
    QVERIFY(second.cacheKey() != first.cacheKey());
    QCOMPARE(second, first);
    // What a renderer keeps is its own: another one decodes for itself, and after Clear() this one
    // decodes again.
    LabelRenderer other;
    QVERIFY(other.Texture(look).cacheKey() != first.cacheKey());
    renderer.Clear();
    QVERIFY(renderer.Texture(look).cacheKey() != first.cacheKey());
    // After Clear() the picture is decoded again and comes out pixel for pixel equal to the first.
    QCOMPARE(renderer.Texture(look), first);
}

void LabelRenderTest::aRendererDrawsAsTheOneOffFormsDo() {
    // The kept layouts must not change what is drawn, whatever the order of the requests.
    LabelLook shadowed = PlainLook(40);
    shadowed.Effect.Shadow = true;
    shadowed.Effect.Blur = 20;
    LabelRenderer renderer;
    // Two rounds, with "1:00" repeated, make later requests find what the renderer kept from
    // earlier ones, while the two looks alternate.
    for (int round = 0; round < 2; ++round) {
        for (const QString& caption : {u"1:00"_s, u"0:59"_s, u"1:00"_s}) {
            QCOMPARE(renderer.Size(caption, shadowed), LabelSize(caption, shadowed));
            // Rendering at pixel ratio 2.0 must match the one-off RenderLabel at the same ratio.
            QCOMPARE(renderer.Render(caption, shadowed, 2.0), RenderLabel(caption, shadowed, 2.0));
            QCOMPARE(renderer.Render(caption, PlainLook()), RenderLabel(caption, PlainLook()));
        }
    }
}

void LabelRenderTest::noiseAndSprayAreTheSameAtEveryRender() {
    LabelLook look = PlainLook();
    // A mid grey lets the noise shift shades both lighter and darker.
    look.FontColor = 0x808080;
    look.Effect.Noise = 80;
    look.Effect.Spray = 30;
    const QImage a = RenderLabel(u"12:34"_s, look);
    // A second render of the same caption must be identical, so the grain does not change from one
    // render to the next.
    QCOMPARE(RenderLabel(u"12:34"_s, look), a);
    // The grain belongs to the place, not the caption: when only the last digit changes, the
    // others keep theirs, so a running clock does not shimmer.
    const QImage b = RenderLabel(u"12:35"_s, look);
    QCOMPARE(b.size(), a.size());
    const QImage plain = RenderLabel(u"12:34"_s, PlainLook());
    const QRect ink = Coverage(plain);
    const int keep = ink.left() + ink.width() * 3 / 5;  // "12:" and most of "3"
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < keep; ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    QCOMPARE(differing, 0);
    // And it does show: noise gives the flat grey many shades.
    QSet<QRgb> shades;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(a.pixel(x, y)) == 255) shades.insert(a.pixel(x, y));
    // More than 20 distinct opaque colours show that the noise really varies the flat grey.
    QVERIFY(shades.size() > 20);
}

void LabelRenderTest::pixelRatioScalesTheImage() {
    LabelLook look = PlainLook();
    look.Effect.Shadow = true;
    const QImage one = RenderLabel(u"4:00"_s, look, 1.0);
    const QImage two = RenderLabel(u"4:00"_s, look, 2.0);
    // Ratio 2 doubles each side and records 2.0 on the image.
    QCOMPARE(two.devicePixelRatio(), 2.0);
    QCOMPARE(two.size(), one.size() * 2);
    // LabelSize reports the size at ratio 1.
    QCOMPARE(LabelSize(u"4:00"_s, look), one.size());
}

void LabelRenderTest::badValuesStayWithinBounds_data() {
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("blur");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<int>("captionLength");
    QTest::newRow("FontSize 100000") << 100000 << 0 << 0 << 2 << 5;
    QTest::newRow("FontSize -5") << -5 << 0 << 0 << 2 << 5;
    QTest::newRow("FontSize 0") << 0 << 0 << 0 << 2 << 5;
    // 255 is the largest value Blur can hold, and 9999 and −9999 fit an int16_t, so the values
    // reach the renderer unchanged.
    QTest::newRow("Blur 255") << 72 << 255 << 0 << 2 << 5;
    QTest::newRow("Angle 9999") << 72 << 0 << 9999 << 2 << 5;
    QTest::newRow("ShadowOffsetX -128") << 72 << 0 << 0 << -128 << 5;
    QTest::newRow("all at once") << 100000 << 255 << -9999 << -128 << 5;
    QTest::newRow("a caption of 100000 characters") << 72 << 0 << 0 << 2 << 100000;
}

void LabelRenderTest::badValuesStayWithinBounds() {
    QFETCH(int, fontSize);
    QFETCH(int, blur);
    QFETCH(int, angle);
    QFETCH(int, offsetX);
    QFETCH(int, captionLength);
    LabelLook look = PlainLook();
    look.FontSize = fontSize;
    // The casts keep each row's value: −128 is the lowest int8_t, and 255 fits a uint8_t.
    look.Effect.Blur = static_cast<uint8_t>(blur);
    look.Effect.Angle = static_cast<int16_t>(angle);
    look.Effect.Shadow = true;
    look.Effect.ShadowBlur = 255;
    look.Effect.ShadowAlpha = 255;
    look.Effect.Alpha = 255;
    look.Effect.Spray = 255;
    look.Effect.ShadowOffsetX = static_cast<int8_t>(offsetX);
    // The caption is captionLength copies of '8', so one row tests a very long caption.
    const QString caption = QString(captionLength, QLatin1Char('8'));

    const QSize size = LabelSize(caption, look);
    const QImage image = RenderLabel(caption, look, 2.0);
    QVERIFY(!image.isNull());
    // Even FontSize 0 or −5 must give a size of at least 1 × 1.
    QVERIFY(size.width() >= 1 && size.height() >= 1);
    for (const QSize s : {size, image.size()}) {
        QVERIFY(s.width() <= LabelBounds::kMaxImageSide &&
                s.height() <= LabelBounds::kMaxImageSide);
        // kMaxImagePixels × 11 / 10 leaves 10% slack over the pixel cap.
        QVERIFY(qint64(s.width()) * s.height() <= LabelBounds::kMaxImagePixels * 11 / 10);
    }
    // The bounds shrink the drawing; they must not leave it empty.
    QVERIFY(!Coverage(image).isEmpty());
    // The stored values themselves are not touched by drawing.
    QCOMPARE(look.FontSize, fontSize);
    // blur & 0xFF equals blur for every row, since all of them lie within 0 to 255.
    QCOMPARE(int(look.Effect.Blur), blur & 0xFF);
}

void LabelRenderTest::brokenOrHugeTexturesAreRefused() {
    LabelLook look = PlainLook();
    look.FontColor = kRed;
    look.Effect.Texture = true;

    // Not a picture at all: the glyphs keep their colour.
    look.TextureJpeg = Bytes(QByteArray("\xFF\xD8\xFF\xE0") + " this is not a picture");
    // TextureImage returns a null image for bytes that are not a picture, and the glyph keeps its
    // red font colour at the ink's centre.
    QVERIFY(TextureImage(look).isNull());
    const QImage image = RenderLabel(u"H"_s, look);
    const QRect ink = Coverage(image, 255);
    QVERIFY(Near(Unpremultiplied(image, ink.center().x(), ink.center().y()), Qt::red, 2));

    // A real picture cut off half way.
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QByteArray whole = Jpeg(picture);
    look.TextureJpeg = Bytes(whole.left(whole.size() / 2));
    // The result is not checked; rendering with truncated picture data only has to return.
    RenderLabel(u"H"_s, look);

    // A header claiming 20000 × 20000 pixels: decoded small or not at all, never at full size.
    QByteArray huge = whole;
    // Under the JPEG standard a baseline frame header holds the marker, two length bytes and one
    // precision byte, then height and width as big-endian 16-bit numbers. So sof + 5 and + 6 are
    // the height and sof + 7 and + 8 the width: 20000 >> 8 = 78 and 20000 & 0xFF = 32, and 78 ×
    // 256 + 32 = 20000.
    const qsizetype sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
    QVERIFY(sof > 0);
    huge[sof + 5] = char(20000 >> 8);
    huge[sof + 6] = char(20000 & 0xFF);
    huge[sof + 7] = char(20000 >> 8);
    huge[sof + 8] = char(20000 & 0xFF);
    look.TextureJpeg = Bytes(huge);
    const QImage texture = TextureImage(look);
    // The decoder may refuse the picture and return null; if it does not, each side is kept within
    // kMaxTextureSide.
    if (!texture.isNull()) {
        QVERIFY(texture.width() <= LabelBounds::kMaxTextureSide);
        QVERIFY(texture.height() <= LabelBounds::kMaxTextureSide);
    }
    // Whatever happens to the texture, the label is still drawn.
    QVERIFY(!RenderLabel(u"H"_s, look).isNull());
}

void LabelRenderTest::designLooks() {
    const LabelLook look = DesignLook();
    QCOMPARE(look.FontName, std::string("楷体_GB2312"));
    QCOMPARE(look.FontSize, 36);
    // A pixel size of 48 matches 36 × 96 / 72.
    QCOMPARE(FontForLook(look).pixelSize(), 48);
    QCOMPARE(look.FontStyle, FontStyleSet(0));
    QVERIFY(look.Effect.Shadow && look.Effect.Gradual);
    QCOMPARE(ColorFromStored(look.Effect.GradualStartColor), QColor(64, 0, 0));
    QCOMPARE(ColorFromStored(look.Effect.GradualEndColor), QColor(128, 0, 128));
    QCOMPARE(int(look.Effect.TextureMode), 2);
    // TextureMode is set, yet the design look holds no picture bytes, so HasTexture is false.
    QVERIFY(!look.HasTexture());

    const LabelLook title1 = DesignLookTitle1();
    QCOMPARE(ColorFromStored(title1.Effect.GradualStartColor), QColor(0, 0, 128));  // navy
    QCOMPARE(ColorFromStored(title1.Effect.GradualEndColor), QColor(128, 0, 0));    // maroon
    QCOMPARE(int(title1.Effect.Noise), 1);
    // Title 1 keeps the design look's horizontal shadow offset.
    QCOMPARE(int(title1.Effect.ShadowOffsetX), int(look.Effect.ShadowOffsetX));

    const LabelLook title2 = DesignLookTitle2();
    QCOMPARE(int(title2.Effect.ShadowOffsetX), 1);
    QCOMPARE(int(title2.Effect.ShadowOffsetY), 3);
    // Title 2 starts its gradient with the same stored colour as the design look.
    QCOMPARE(title2.Effect.GradualStartColor, look.Effect.GradualStartColor);
}

// The faces settings files name have no bold member; bold must still carry more ink.
void LabelRenderTest::boldShowsInEveryFace_data() {
    QTest::addColumn<QString>("face");
    for (const char* face : {"黑体", "楷体_GB2312", "宋体", "WenQuanYi Micro Hei", "DejaVu Sans"})
        QTest::newRow(face) << QString::fromUtf8(face);
}

void LabelRenderTest::boldShowsInEveryFace() {
    QFETCH(QString, face);
    // The substitutions are registered for each row, so that Windows face names resolve to
    // installed fonts before rendering.
    RegisterFontSubstitutions();
    LabelLook look = PlainLook(72);
    look.FontName = face.toStdString();
    auto ink = [](const QImage& image) {
        long n = 0;
        // Pixels at alpha 128 or more count as ink.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) >= 128;
        return n;
    };
    look.FontStyle = 0;
    const long plain = ink(RenderLabel(u"正方 1:30"_s, look));
    look.FontStyle = fsBold;
    const long bold = ink(RenderLabel(u"正方 1:30"_s, look));
    QVERIFY(plain > 0);
    // Bold must add more than 10% ink; plain × 11 / 10 uses integer division.
    QVERIFY2(bold > plain * 11 / 10, qPrintable(u"plain %1, bold %2"_s.arg(plain).arg(bold)));
}

QTEST_MAIN(LabelRenderTest)
#include "label_render_test.moc"
