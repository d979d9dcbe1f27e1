// The alarm and time-out looks drawn ahead: at the cue the clock and its tenths digit show the
// picture drawn in the second before, which is the one a fresh drawing would give, and a look
// stored anew in between is the one shown.
#include "AALabel.h"
#include "DebateClock.h"
#include "TickAdapter.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;

namespace {

QImage Drawn(AALabel* label) {
    return label->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What a label that never drew ahead shows for the same caption and look.
QImage FreshlyDrawn(const AALabel* label) {
    AALabel fresh;
    fresh.setLook(label->look());
    fresh.setCaption(label->caption());
    return Drawn(&fresh);
}

void Tick(TfrmMain& m, int count) {
    for (int i = 0; i < count; ++i) m.Engine().Timer1Timer();
}

// The window draws ahead a moment after the tick that announces the cue; on a busy machine
// that moment can come late.
void LetItDrawAhead(const TfrmMain& m) {
    QTRY_VERIFY(m.lbl->aheadCount() > 0 && m.l_ms_a->aheadCount() > 0);
}

}  // namespace

class CueLookTest : public QObject {
    Q_OBJECT
private slots:
    void cueShowsThePictureDrawnAhead_data();
    void cueShowsThePictureDrawnAhead();
    void lookStoredAfterDrawingAheadIsShown();
};

void CueLookTest::cueShowsThePictureDrawnAhead_data() {
    QTest::addColumn<int>("show");
    QTest::addColumn<int>("ticksBefore");  // from the start to the tick that announces the cue
    QTest::addColumn<int>("ticksToCue");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("bold");
    // 0:03 with the alarm at 0:02: announced from the first tick, reached at the tenth.
    QTest::newRow("alarm, two clocks, emphasised") << 2 << 1 << 9 << u"ALARM"_s << true;
    QTest::newRow("alarm, one clock") << 0 << 1 << 9 << u"ALARM"_s << false;
    // Announced at 0:01.0, reached at 0:00.0.
    QTest::newRow("time-out, two clocks") << 2 << 20 << 10 << u"Over"_s << false;
    QTest::newRow("time-out, one clock") << 0 << 20 << 10 << u"Over"_s << false;
}

void CueLookTest::cueShowsThePictureDrawnAhead() {
    QFETCH(int, show);
    QFETCH(int, ticksBefore);
    QFETCH(int, ticksToCue);
    QFETCH(QString, section);
    QFETCH(bool, bold);
    WindowUnderTest w([&](SettingsFile& s) {
        s.WriteText("Group", "Time1", "00:03");
        s.WriteText("Group", "Alarm1", "00:02");
        s.WriteNumber("Group", "Show1", show);
        s.WriteNumber("TIMELABEL", "Bold", 1);
        s.WriteNumber("TimeLabel", "FontSize", 60);
        s.WriteNumber("TimeLabel", "Shadow", 1);
        const std::string cue = section.toStdString();
        s.WriteNumber(cue, "FontSize", 72);
        s.WriteNumber(cue, "FontColor", 255);
        s.WriteNumber(cue, "Shadow", 1);
        s.WriteNumber(cue, "ShadowBlur", 8);
        s.WriteText(cue, "FontStyle", "[]");
    });
    TfrmMain& m = *w.window;
    m.cmdStartClick();
    m.Ticks().setEnabled(Side::A, false);  // ticked by hand
    Tick(m, ticksBefore);
    LetItDrawAhead(m);
    const int clockRenders = m.lbl->renderCount();
    const int tenthsRenders = m.l_ms_a->renderCount();
    const LabelLook before = m.lbl->look();

    Tick(m, ticksToCue - 1);
    // Nor does the cue's tick lay a caption out: each label takes its new look once, at the
    // size worked out ahead, never at a size it does not keep.
    const int clockLayouts = m.lbl->layoutCount();
    const int tenthsLayouts = m.l_ms_a->layoutCount();
    Tick(m, 1);
    QCOMPARE(m.lbl->layoutCount(), clockLayouts);
    QCOMPARE(m.l_ms_a->layoutCount(), tenthsLayouts);
    QVERIFY(!(m.lbl->look() == before));
    QCOMPARE(m.lbl->fontSize(), 72);
    QCOMPARE(bool(m.lbl->fontStyle() & fsBold), bold);
    QCOMPARE(m.l_ms_a->caption(), u"0"_s);
    QCOMPARE(m.l_ms_a->fontSize(), 36);
    const QImage clock = Drawn(m.lbl);
    const QImage tenths = Drawn(m.l_ms_a);
    QCOMPARE(m.lbl->renderCount(), clockRenders);
    QCOMPARE(m.l_ms_a->renderCount(), tenthsRenders);
    QCOMPARE(clock, FreshlyDrawn(m.lbl));
    QCOMPARE(tenths, FreshlyDrawn(m.l_ms_a));
    m.Action_stopExecute();
}

// The stored alarm look changes after the window drew it ahead: the cue reads the file again
// and shows the look stored now, drawn at the cue.
void CueLookTest::lookStoredAfterDrawingAheadIsShown() {
    WindowUnderTest w([](SettingsFile& s) {
        s.WriteText("Group", "Time1", "00:03");
        s.WriteText("Group", "Alarm1", "00:02");
        s.WriteNumber("ALARM", "FontSize", 72);
        s.WriteNumber("ALARM", "FontColor", 255);
    });
    TfrmMain& m = *w.window;
    m.cmdStartClick();
    m.Ticks().setEnabled(Side::A, false);
    Tick(m, 1);
    LetItDrawAhead(m);
    m.Settings().WriteNumber("ALARM", "FontColor", 0xFF0000);
    m.Settings().WriteNumber("ALARM", "FontSize", 80);
    Tick(m, 9);
    QCOMPARE(m.lbl->look().FontColor, StoredColor(0xFF0000));
    QCOMPARE(m.lbl->fontSize(), 80);
    QCOMPARE(m.l_ms_a->fontSize(), 40);
    QCOMPARE(Drawn(m.lbl), FreshlyDrawn(m.lbl));
    QCOMPARE(Drawn(m.l_ms_a), FreshlyDrawn(m.l_ms_a));
    m.Action_stopExecute();
}

ZANDREL_WINDOW_TEST_MAIN(CueLookTest, 1920, 1080)
#include "cue_look_test.moc"
