// The label widget: its size follows caption and look, it shows what lies behind it, and its
// mouse events reach the window as signals without falling through to the background.
#include "AALabel.h"

#include <QSignalSpy>
#include <QtTest>

#include "DesignLooks.h"
#include "LabelRenderer.h"

using namespace Qt::StringLiterals;

namespace {

// A background that records the mouse events that reach it.
class Backdrop : public QWidget {
public:
    int presses = 0;
    int doubleClicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
};

LabelLook ClockLook(int points) {
    LabelLook look;
    look.FontName = "WenQuanYi Micro Hei";
    look.FontSize = points;
    look.FontColor = 0xFFFFFF;
    return look;
}

}  // namespace

class AALabelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<QMouseEvent*>(); }
    void sizeFollowsCaptionAndLook();
    void showsWhatLiesBehindIt();
    void opaqueLabelFillsItsBox();
    void drawsTheRenderedLabel();
    void preparedCaptionIsNotShownUntilSet();
    void preparedLookIsUsedWhenWorn();
    void preparedLookGivesWayToAnotherLook();
    void roundOfTenthsStaysDrawn();
    void mouseEventsBecomeSignals();
    void tooWideCaptionIsDrawnSmaller();
};

void AALabelTest::sizeFollowsCaptionAndLook() {
    AALabel label;
    label.setLook(ClockLook(72));
    label.setCaption(u"9:59"_s);
    const QSize short_ = label.size();
    QCOMPARE(short_, LabelSize(u"9:59"_s, label.look()));
    QCOMPARE(label.sizeHint(), short_);

    label.setCaption(u"10:00"_s);
    QVERIFY(label.width() > short_.width());
    QCOMPARE(label.height(), short_.height());

    label.setFontSize(36);  // the tenths digit takes half the clock's size
    QCOMPARE(label.fontSize(), 36);
    QVERIFY(label.height() < short_.height());
    QCOMPARE(label.size(), LabelSize(u"10:00"_s, label.look()));

    LabelLook turned = label.look();
    turned.Effect.Angle = 90;
    const QSize flat = label.size();
    label.setLook(turned);
    QCOMPARE(label.size(), flat.transposed());

    LabelLook shadowed = ClockLook(36);
    shadowed.Effect.Shadow = true;
    shadowed.Effect.ShadowBlur = 0;
    shadowed.Effect.ShadowOffsetX = 15;
    shadowed.Effect.ShadowOffsetY = 0;
    label.setLook(shadowed);
    QCOMPARE(label.width(), flat.width() + 15);

    label.setFontStyle(fsBold | fsUnderline);
    QCOMPARE(label.look().FontStyle, FontStyleSet(fsBold | fsUnderline));
    QCOMPARE(label.size(), LabelSize(u"10:00"_s, label.look()));
}

void AALabelTest::showsWhatLiesBehindIt() {
    Backdrop window;
    window.resize(600, 300);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(10, 120, 30));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    AALabel label(&window);
    label.setLook(ClockLook(72));
    label.setCaption(u"4:00"_s);
    label.move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage shot = window.grab().toImage();
    // Between the glyphs the backdrop shows; on them the label's white.
    QCOMPARE(shot.pixelColor(label.x() + 1, label.y() + 1), QColor(10, 120, 30));
    bool white = false;
    for (int y = label.y(); y < label.geometry().bottom() && !white; ++y)
        for (int x = label.x(); x < label.geometry().right() && !white; ++x)
            white = shot.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(white);
}

void AALabelTest::opaqueLabelFillsItsBox() {
    Backdrop window;
    window.resize(400, 200);
    AALabel label(&window);
    label.setCaption(u"0"_s);
    QVERIFY(label.isTransparent());
    label.setTransparent(false);
    label.setBackColor(QColor(1, 2, 3));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    QCOMPARE(shot.pixelColor(label.x(), label.y()), QColor(1, 2, 3));
}

void AALabelTest::drawsTheRenderedLabel() {
    AALabel label;
    label.setLook(DesignLook());
    label.setCaption(u"标题"_s);
    const QImage drawn =
        label.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage rendered = RenderLabel(u"标题"_s, DesignLook(), drawn.devicePixelRatio());
    QCOMPARE(drawn.size(), rendered.size());
    QCOMPARE(drawn, rendered);
}

void AALabelTest::preparedCaptionIsNotShownUntilSet() {
    AALabel label;
    label.setLook(DesignLook());
    label.setCaption(u"3:00"_s);
    const QSize shownSize = label.size();
    label.prepareCaption(u"2:59"_s);
    QCOMPARE(label.caption(), QString(u"3:00"_s));
    QCOMPARE(label.size(), shownSize);
    const QImage stillShown =
        label.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(stillShown, RenderLabel(u"3:00"_s, DesignLook(), stillShown.devicePixelRatio()));

    label.setCaption(u"2:59"_s);
    const QImage next = label.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(next, RenderLabel(u"2:59"_s, DesignLook(), next.devicePixelRatio()));

    // A look changed after the preparation must not show the old look's picture.
    label.prepareCaption(u"2:58"_s);
    LabelLook red = DesignLook();
    red.FontColor = MakeStoredColor(255, 0, 0);
    red.Effect.Gradual = false;
    label.setLook(red);
    label.setCaption(u"2:58"_s);
    const QImage relooked =
        label.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(relooked, RenderLabel(u"2:58"_s, red, relooked.devicePixelRatio()));
}

namespace {

QImage Drawn(AALabel& label) {
    return label.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

LabelLook AlarmLook() {
    LabelLook look = DesignLook();
    look.FontColor = MakeStoredColor(255, 40, 0);
    look.Effect.Gradual = false;
    look.Effect.Shadow = true;
    look.Effect.ShadowBlur = 6;
    look.Effect.ShadowOffsetX = 4;
    look.Effect.ShadowOffsetY = 4;
    return look;
}

}  // namespace

// A cue sets a new look on a caption drawn ahead in it: the label shows that picture without
// drawing again, and it is the one a fresh label would draw. The picture also survives a look
// set on the way (the stored look first, then the emphasis) and is used once only.
void AALabelTest::preparedLookIsUsedWhenWorn() {
    AALabel label;
    label.setLook(DesignLook());
    label.setCaption(u"0:30"_s);
    Drawn(label);
    const QSize shownSize = label.size();

    LabelLook alarm = AlarmLook();
    alarm.FontStyle = fsBold;
    label.prepareLook(alarm, u"0:30"_s);
    QCOMPARE(label.look(), DesignLook());
    QCOMPARE(label.size(), shownSize);
    QCOMPARE(Drawn(label), RenderLabel(u"0:30"_s, DesignLook(), label.devicePixelRatioF()));

    const int renders = label.renderCount();
    LabelLook unemphasised = alarm;
    unemphasised.FontStyle = 0;
    label.setLook(unemphasised);
    label.setFontStyle(fsBold);
    const QImage atCue = Drawn(label);
    QCOMPARE(label.renderCount(), renders);
    AALabel fresh;
    fresh.setLook(alarm);
    fresh.setCaption(u"0:30"_s);
    QCOMPARE(atCue, Drawn(fresh));
    QCOMPARE(label.size(), fresh.size());

    // A caption prepared in one look and shown in it, shown again after another look came
    // between, is drawn anew: pictures of a look that was left are not kept.
    label.setLook(DesignLook());
    Drawn(label);
    label.setLook(alarm);
    const int again = label.renderCount();
    QCOMPARE(Drawn(label), atCue);
    QCOMPARE(label.renderCount(), again + 1);
}

// The stored look changed between the drawing ahead and the cue: the cue's look is shown, never
// the picture prepared in the old one.
void AALabelTest::preparedLookGivesWayToAnotherLook() {
    AALabel label;
    label.setLook(DesignLook());
    label.setCaption(u"0:00"_s);
    label.prepareLook(AlarmLook(), u"0:00"_s);
    LabelLook changed = AlarmLook();
    changed.FontColor = MakeStoredColor(0, 0, 255);
    label.setLook(changed);
    QCOMPARE(Drawn(label), RenderLabel(u"0:00"_s, changed, label.devicePixelRatioF()));

    // Prepared for another caption than the one shown at the cue: drawn for the caption shown.
    label.prepareLook(AlarmLook(), u"0:01"_s);
    label.setLook(AlarmLook());
    QCOMPARE(Drawn(label), RenderLabel(u"0:00"_s, AlarmLook(), label.devicePixelRatioF()));
}

// A tenths digit comes back every second: the ten of a round stay drawn, even at the size of a
// magnified lone clock's digit (about 200 × 260 pixels with its shadow), so that no tick draws
// one again.
void AALabelTest::roundOfTenthsStaysDrawn() {
    AALabel label;
    LabelLook look = AlarmLook();
    look.FontSize = 233;
    label.setLook(look);
    auto round = [&] {
        for (int digit = 9; digit >= 0; --digit) {
            label.setCaption(QString::number(digit));
            Drawn(label);
        }
    };
    round();
    QVERIFY(label.width() * label.height() >= 200 * 250);
    const int renders = label.renderCount();
    round();
    QCOMPARE(label.renderCount(), renders);
}

void AALabelTest::mouseEventsBecomeSignals() {
    Backdrop window;
    window.resize(400, 200);
    AALabel label(&window);
    label.setCaption(u"正方"_s);
    label.move(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QSignalSpy pressed(&label, &AALabel::mousePressed);
    QSignalSpy moved(&label, &AALabel::mouseMoved);
    QSignalSpy doubled(&label, &AALabel::doubleClicked);
    QSignalSpy left(&label, &AALabel::mouseLeft);

    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).value<AALabel*>(), &label);
    QTest::mouseMove(&label, QPoint(8, 8));
    QVERIFY(moved.count() >= 1);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseDClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(doubled.count(), 1);
    // The background's own double click (it drives the clock) must not fire for a label's.
    QCOMPARE(window.doubleClicks, 0);
    QCOMPARE(window.presses, 0);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(left.count(), 1);
    QCOMPARE(left.at(0).at(0).value<AALabel*>(), &label);
}

QTEST_MAIN(AALabelTest)
// Under a width limit a caption too wide is drawn at the largest size that fits, and the look
// keeps its own size; a caption that fits, or no limit, draws as ever.
void AALabelTest::tooWideCaptionIsDrawnSmaller() {
    AALabel label;
    label.setLook(ClockLook(120));
    label.setCaption(u"3:00"_s);
    const QSize full = label.size();
    label.setMaxWidth(full.width());
    QCOMPARE(label.size(), full);
    QCOMPARE(label.shownFontSize(), 120);

    label.setCaption(u"+59:59"_s);
    QVERIFY(label.naturalWidth() > full.width());
    QVERIFY(label.width() <= full.width());
    QCOMPARE(label.look().FontSize, 120);
    const int shown = label.shownFontSize();
    QVERIFY(shown < 120);
    LabelLook atShown = label.look();
    atShown.FontSize = shown;
    QCOMPARE(label.size(), LabelSize(u"+59:59"_s, atShown));
    atShown.FontSize = shown + 1;
    QVERIFY(LabelSize(u"+59:59"_s, atShown).width() > full.width());
    QCOMPARE(Drawn(label).size(), label.size() * label.devicePixelRatioF());

    // A caption drawn ahead under the limit is drawn at the size it will be shown at.
    label.prepareCaption(u"+59:58"_s);
    label.setCaption(u"+59:58"_s);
    QVERIFY(label.width() <= full.width());
    QCOMPARE(Drawn(label).size(), label.size() * label.devicePixelRatioF());

    label.setMaxWidth(0);
    QCOMPARE(label.size(), LabelSize(u"+59:58"_s, label.look()));
    QCOMPARE(label.shownFontSize(), 120);
}

#include "aalabel_test.moc"
