// The hall's looks, read from the rendered pixels of the sample on a 1920 × 1080 screen: the
// waiting side dimmed, the bars of time left, the time-out blinking, and the cue colours'
// contrast with the background.
#include <QFile>
#include <cmath>
#include <map>

#include "AALabel.h"
#include "DebateClock.h"
#include "ProgressBar.h"
#include "StoredColor.h"
#include "StoredFont.h"
#include "window_fixture.h"

namespace {

QString SamplePath() {
    return QString::fromUtf8(ZANDREL_SOURCE_DIR) + QStringLiteral("/resources/examples/kvora.ini");
}

// The sample, with `edit` applied.
template <typename Edit>
auto Sample(Edit edit) {
    return [edit](SettingsFile& s) {
        QVERIFY(QFile::copy(SamplePath(), QString::fromStdString(s.FileName())));
        QFile::setPermissions(QString::fromStdString(s.FileName()),
                              QFile::ReadOwner | QFile::WriteOwner);
        edit(s);
    };
}

// The sample without the keys of the hall's looks, as an older file has it.
void WithoutHallKeys(SettingsFile& s) {
    QFile f(QString::fromStdString(s.FileName()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray kept;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.startsWith("SingleClockScale=") && !line.startsWith("DimInactive=") &&
            !line.startsWith("ProgressBar=") && !line.startsWith("FlashTimeOut="))
            kept += line + '\n';
    f.close();
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kept.chopped(1));
}

QImage Pixels(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The brightest opaque pixel of a label's picture (r + g + b).
int Brightest(QWidget* label) {
    const QImage image = Pixels(label);
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 200) best = std::max(best, c.red() + c.green() + c.blue());
        }
    return best;
}

// Opaque pixels of a label's picture: none when it is blank.
int Ink(QWidget* label) {
    const QImage image = Pixels(label);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 128;
    return n;
}

// Columns of the bar's middle row drawn solid (the unfilled track is faint).
int FilledColumns(ProgressBar* bar) {
    const QImage image = Pixels(bar);
    int n = 0;
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) == 255;
    return n;
}

double Luminance(QColor c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

double Contrast(QColor a, QColor b) {
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// The most frequent colour of the window under the clock, and the most frequent one that stands
// well apart from it: the background and the digits' fill as the hall sees them.
std::pair<QColor, QColor> BackgroundAndInk(TfrmMain& m) {
    const QImage image = m.grab(m.lbl->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++count[image.pixel(x, y)];
    QRgb bg = 0;
    for (const auto& [rgb, n] : count)
        if (n > count[bg]) bg = rgb;
    QRgb ink = bg;
    int inkCount = 0;
    for (const auto& [rgb, n] : count) {
        const int apart = std::abs(qRed(rgb) - qRed(bg)) + std::abs(qGreen(rgb) - qGreen(bg)) +
                          std::abs(qBlue(rgb) - qBlue(bg));
        if (apart > 150 && n > inkCount) {
            ink = rgb;
            inkCount = n;
        }
    }
    return {QColor(bg), QColor(ink)};
}

void GoToStage(TfrmMain& m, int stage) {
    m.N11Click(stage);
    QCOMPARE(m.Engine().State().CurrentStage, stage);
}

void TickA(TfrmMain& m, int count) {
    for (int i = 0; i < count; ++i) m.Engine().Tick(Side::A);
}

}  // namespace

class HallLooksTest : public QObject {
    Q_OBJECT
private slots:
    void waitingSideIsDimmedAndSwapsAtTheSwitch();
    void barsShowTheTimeLeft();
    void timeOutBlinksForTheStoredTime();
    void cueColoursStandOutFromTheBackground_data();
    void cueColoursStandOutFromTheBackground();
    void fileWithoutTheKeysLooksAsBefore();
};

void HallLooksTest::waitingSideIsDimmedAndSwapsAtTheSwitch() {
    WindowUnderTest w(Sample([](SettingsFile&) {}));
    TfrmMain& m = *w.window;
    GoToStage(m, 9);  // 自由辩论: both clocks
    QVERIFY(!m.lbl1->isHidden());
    // Before the run nobody speaks: both at full strength.
    QCOMPARE(Brightest(m.lbl), Brightest(m.lbl1));
    m.cmdStartClick();  // side A speaks
    const int a = Brightest(m.lbl);
    const int b = Brightest(m.lbl1);
    QVERIFY2(b * 100 <= a * 55, qPrintable(QStringLiteral("A %1, B %2").arg(a).arg(b)));
    QVERIFY(Brightest(m.Label_false) * 100 <= Brightest(m.label_true) * 55);
    QVERIFY(Brightest(m.l_ms_b) * 100 <= Brightest(m.l_ms_a) * 55);
    m.cmdStartClick();  // switch: side B speaks
    QCOMPARE(Brightest(m.lbl1), a);
    QCOMPARE(Brightest(m.lbl), b);
    QVERIFY(Brightest(m.label_true) * 100 <= Brightest(m.Label_false) * 55);
    // A pause keeps who has the turn; a stop and reset brings both back.
    m.Action_pauseExecute();
    QCOMPARE(Brightest(m.lbl), b);
    m.Action_stopExecute();
    m.cmdStartClick();
    QCOMPARE(Brightest(m.lbl), Brightest(m.lbl1));
}

void HallLooksTest::barsShowTheTimeLeft() {
    WindowUnderTest w(Sample([](SettingsFile& s) {
        WriteStage(s, 1, "正方一辩", "03:00", 0);
        WriteStage(s, 2, "反方一辩", "00:03", 2);
        s.WriteFlag(keys::group::kSection, keys::group::StageKey(keys::group::kOvertime, 2), true);
    }));
    TfrmMain& m = *w.window;
    // One clock: one bar across the screen.
    QVERIFY(!m.BarA->isHidden());
    QVERIFY(m.BarB->isHidden());
    QVERIFY(m.BarA->width() >= m.width() * 8 / 10);
    QCOMPARE(FilledColumns(m.BarA), m.BarA->width());
    m.cmdStartClick();
    struct Case {
        int ticks;       // since the start
        double leftOf1;  // share of 3:00 left
    };
    int ticked = 0;
    for (const Case c : {Case{1, 1799 / 1800.0}, Case{450, 0.75}, Case{1237, 563 / 1800.0},
                         Case{1799, 1 / 1800.0}}) {
        TickA(m, c.ticks - ticked);
        ticked = c.ticks;
        const int filled = FilledColumns(m.BarA);
        const double expected = c.leftOf1 * m.BarA->width();
        QVERIFY2(std::abs(filled - expected) <= m.BarA->width() / 100.0,
                 qPrintable(QStringLiteral("after %1 ticks: %2 of %3 filled, %4 expected")
                                .arg(c.ticks)
                                .arg(filled)
                                .arg(m.BarA->width())
                                .arg(expected)));
    }
    // In the alarm look the bar takes the alarm colour.
    QCOMPARE(m.BarA->color(), ColorFromStored(m.lbl->look().FontColor));
    m.Action_stopExecute();

    // Two clocks, each with its own bar; overtime shows the bar full in the time-out colour.
    m.N11Click(2);
    QVERIFY(!m.BarA->isHidden() && !m.BarB->isHidden());
    QVERIFY(m.BarA->geometry().right() < m.width() / 2);
    QVERIFY(m.BarB->x() >= m.width() / 2);
    // Under clocks centred in their halves the bars mirror each other.
    QCOMPARE(m.BarA->x(), m.width() - 1 - m.BarB->geometry().right());
    QCOMPARE(m.BarA->width(), m.BarB->width());
    const int barTop = m.BarB->y();
    m.cmdStartClick();
    m.cmdStartClick();  // side B's turn
    for (int i = 0; i < 15; ++i) m.Engine().Tick(Side::B);
    QVERIFY(std::abs(FilledColumns(m.BarB) - m.BarB->width() / 2) <= m.BarB->width() / 100 + 1);
    QCOMPARE(FilledColumns(m.BarA), m.BarA->width());
    for (int i = 0; i < 25; ++i) m.Engine().Tick(Side::B);
    QVERIFY(m.lbl1->caption().startsWith(u'+'));
    // The wider overtime caption is drawn smaller; the bar stays where it was.
    QCOMPARE(m.BarB->y(), barTop);
    LabelLook over;
    ReadStoredFont(m.Settings(), over, keys::look::kOver, "");
    QCOMPARE(m.BarB->color(), ColorFromStored(over.FontColor));
    QCOMPARE(FilledColumns(m.BarB), m.BarB->width());
    m.Action_stopExecute();
}

void HallLooksTest::timeOutBlinksForTheStoredTime() {
    WindowUnderTest w(Sample([](SettingsFile& s) {
        WriteStage(s, 1, "正方一辩", "00:02", 0);
        s.WriteFlag(keys::group::kSection, keys::group::StageKey(keys::group::kOvertime, 1), true);
        s.WriteNumber(keys::system::kSection, keys::system::kFlashTimeOut, 2);
        s.WriteNumber(keys::system::kSection, keys::system::kOvertimeBell, 3);
    }));
    TfrmMain& m = *w.window;
    int64_t now = 1'000'000;
    m.SetFlashClock([&now] { return now; });
    m.cmdStartClick();
    TickA(m, 19);
    QVERIFY(!m.Flash().blinking(0));
    QVERIFY(Ink(m.lbl) > 0);
    TickA(m, 1);  // 0:00.0: the time-out
    QCOMPARE(m.lbl->caption(), QStringLiteral("0:00"));
    QVERIFY(m.Flash().blinking(0));
    const QTimer& timer = m.Flash().timer();
    // Shown, blank, shown ... a quarter second each, for two seconds; the window's own timer is
    // due at each change.
    for (int quarter = 0; quarter < 8; ++quarter) {
        const bool shown = quarter % 2 == 0;
        QVERIFY2((Ink(m.lbl) > 0) == shown && (Ink(m.l_ms_a) > 0) == shown,
                 qPrintable(QStringLiteral("quarter %1").arg(quarter)));
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 250);
        now += 250;
        // What the timer does when it fires.
        m.Flash().poll();
    }
    // Then the time-out look stays.
    QVERIFY(Ink(m.lbl) > 0);
    QVERIFY(!m.Flash().blinking(0));
    QVERIFY(!timer.isActive());

    // In overtime: one second of blinking at each bell (every 3 s here).
    TickA(m, 29);
    QVERIFY(!m.Flash().blinking(0));
    TickA(m, 1);
    QVERIFY(m.Flash().blinking(0));
    now += 250;
    m.Flash().poll();
    QCOMPARE(Ink(m.lbl), 0);
    now += 750;
    m.Flash().poll();
    QVERIFY(Ink(m.lbl) > 0);
    QVERIFY(!m.Flash().blinking(0));
    m.Action_stopExecute();
}

void HallLooksTest::cueColoursStandOutFromTheBackground_data() {
    QTest::addColumn<int>("cue");
    QTest::newRow("normal") << static_cast<int>(Cue::Start);
    QTest::newRow("alarm") << static_cast<int>(Cue::Alarm);
    QTest::newRow("time-out") << static_cast<int>(Cue::TimeOut);
}

void HallLooksTest::cueColoursStandOutFromTheBackground() {
    QFETCH(int, cue);
    WindowUnderTest w(Sample([](SettingsFile&) {}));
    TfrmMain& m = *w.window;
    w.Show();
    m.ApplyClockFont(static_cast<Cue>(cue), Side::A, false, {});
    const auto [bg, ink] = BackgroundAndInk(m);
    const double ratio = Contrast(bg, ink);
    std::printf("%s on %s: %.2f:1\n", qPrintable(ink.name()), qPrintable(bg.name()), ratio);
    QCOMPARE(bg, ColorFromStored(m.Settings().ReadNumber("SYSTEM", "BKColor", 0)));
    QVERIFY2(ratio >= 7.0, qPrintable(QString::number(ratio)));
}

void HallLooksTest::fileWithoutTheKeysLooksAsBefore() {
    WindowUnderTest w(Sample(WithoutHallKeys));
    TfrmMain& m = *w.window;
    QCOMPARE(m.LoneClockPercent(), 100);
    QCOMPARE(m.lbl->fontSize(), m.StoredFontSize(m.lbl));
    QVERIFY(!m.lbl->figureBox() && !m.l_ms_a->figureBox());
    QVERIFY(m.BarA->isHidden() && m.BarB->isHidden());
    GoToStage(m, 9);
    m.cmdStartClick();
    QCOMPARE(Brightest(m.lbl), Brightest(m.lbl1));
    QCOMPARE(m.lbl1->dim(), 100);
    m.Action_stopExecute();
    m.cmdStartClick();
    GoToStage(m, 1);
    m.Settings().WriteText(keys::group::kSection, "Time1", "00:01");
    m.N11Click(1);
    m.cmdStartClick();
    TickA(m, 10);
    QVERIFY(!m.Flash().blinking(0));
    QVERIFY(!m.Flash().timer().isActive());
}

ZANDREL_WINDOW_TEST_MAIN(HallLooksTest, 1920, 1080)

#include "hall_looks_test.moc"
