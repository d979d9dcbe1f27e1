#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include "AALabel.h"
#include "DebateClock.h"
#include "FlatButton.h"
#include "Fonts.h"
#include "GifAnimator.h"
#include "Keys.h"
#include "LabelRenderer.h"
#include "OffscreenScreen.h"
#include "ProgressBar.h"
#include "StoredColor.h"
#include "U_Config.h"
#include "window_fixture.h"

// The sample programme on every screen size it is meant for, one offscreen screen per size: at
// every stage each element lies wholly on the screen and none overlaps another.
namespace {

const std::vector<OffscreenScreen> kScreens = {
    {"s1920x1080", 1920, 1080}, {"s1024x768", 1024, 768},   {"s1280x720", 1280, 720},
    {"s1366x768", 1366, 768},   {"s2560x1440", 2560, 1440}, {"s3840x2160", 3840, 2160},
};

QString SamplePath() {
    return QString::fromUtf8(ZANDREL_SOURCE_DIR) + QStringLiteral("/resources/examples/kvora.ini");
}

struct Element {
    QString name;
    QRect rect;
};

// Every element the hall sees at this moment, in window pixels.
std::vector<Element> VisibleElements(TfrmMain& m) {
    std::vector<Element> out;
    const std::vector<QWidget*> widgets = {
        m.label_title1, m.label_title2, m.lbl_Group, m.label_true,    m.Label_false, m.lbl,
        m.l_ms_a,       m.lbl1,         m.l_ms_b,    m.lbl_limitA,    m.lbl_limitB,  m.GIFAnimator,
        m.cmdStart,     m.cmdstop,      m.cmdPause,  m.cmdNextTime,   m.cmdPriTime,  m.cmdSet,
        m.cmdQuit,      m.BarA,         m.BarB,      m.lbl_StageTitle};
    for (QWidget* w : widgets)
        if (!w->isHidden()) out.push_back({w->objectName(), w->geometry()});
    return out;
}

// The sample as stored, with `edit` applied to it.
template <typename Edit>
auto Sample(const QString& screen, Edit edit) {
    return [screen, edit](SettingsFile& s) {
        QVERIFY(QFile::copy(SamplePath(), QString::fromStdString(s.FileName())));
        s.WriteText(keys::system::kSection, keys::system::kScreen, screen.toStdString());
        edit(s);
    };
}

QStringList Presets() {
    return QDir(QString::fromUtf8(ZANDREL_SOURCE_DIR) + QStringLiteral("/resources/presets"))
        .entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
}

// The sample's appearance with a preset's stages in place of its own, as the settings dialog
// leaves it after "载入赛制…" and OK: the stage keys are replaced, the looks stay.
void UsePreset(SettingsFile& s, const QString& preset) {
    QFile sample(QString::fromStdString(s.FileName()));
    QFile stages(QString::fromUtf8(ZANDREL_SOURCE_DIR) + QStringLiteral("/resources/presets/") +
                 preset);
    QVERIFY(sample.open(QIODevice::ReadOnly) && stages.open(QIODevice::ReadOnly));
    const QRegularExpression stageKey(QStringLiteral("^[A-Za-z_]+[0-9]+="));
    QByteArray out;
    QByteArray section;
    for (const QByteArray& line : sample.readAll().split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[')) section = t;
        if (section == "[Group]" && stageKey.match(QString::fromLatin1(t)).hasMatch()) continue;
        out += line + '\n';
        if (t == "[Group]") {
            QByteArray presetSection;
            for (const QByteArray& p : stages.readAll().split('\n')) {
                const QByteArray pt = p.trimmed();
                if (pt.startsWith('['))
                    presetSection = pt;
                else if (presetSection == "[Group]" && !pt.isEmpty())
                    out += pt + "\r\n";
            }
        }
    }
    sample.close();
    QVERIFY(sample.open(QIODevice::WriteOnly | QIODevice::Truncate));
    sample.write(out);
}

QByteArray Bytes(const WindowUnderTest& w) {
    QFile f(QString::fromStdString(w.IniPath()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every key of the file's sections, as text: section -> key -> value.
std::map<std::string, std::map<std::string, std::string>> Keys(const QByteArray& ini) {
    std::map<std::string, std::map<std::string, std::string>> out;
    std::string section;
    for (QByteArray line : ini.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            section = line.mid(1, line.size() - 2).toStdString();
        else if (const qsizetype eq = line.indexOf('='); eq > 0)
            out[section][line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return out;
}

// "section key: before → after" for every key that differs, or nothing.
QString Differences(const QByteArray& before, const QByteArray& after) {
    const auto a = Keys(before);
    const auto b = Keys(after);
    QStringList out;
    auto value = [](const auto& file, const std::string& section, const std::string& key) {
        const auto s = file.find(section);
        if (s == file.end()) return QStringLiteral("(none)");
        const auto k = s->second.find(key);
        return k == s->second.end() ? QStringLiteral("(none)") : QString::fromStdString(k->second);
    };
    for (const auto* file : {&a, &b})
        for (const auto& [section, entries] : *file)
            for (const auto& [key, unused] : entries) {
                const QString was = value(a, section, key);
                const QString is = value(b, section, key);
                const QString line =
                    QStringLiteral("%1 %2: %3 → %4")
                        .arg(QString::fromStdString(section), QString::fromStdString(key), was, is);
                if (was != is && !out.contains(line)) out << line;
            }
    return out.join(QStringLiteral("; "));
}

// The differences but for keys that were not there before.
QString Changed(const QByteArray& before, const QByteArray& after) {
    QStringList changed;
    for (const QString& d : Differences(before, after).split(QStringLiteral("; ")))
        if (!d.isEmpty() && !d.contains(QStringLiteral("(none) →"))) changed << d;
    return changed.join(QStringLiteral("; "));
}

// Rows of the label's picture that hold its font colour: the height of the digits as drawn.
int InkHeight(AALabel* label) {
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor ink = ColorFromStored(label->look().FontColor);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(row[x]);
            if (c.alpha() > 200 && std::abs(c.red() - ink.red()) < 24 &&
                std::abs(c.green() - ink.green()) < 24 && std::abs(c.blue() - ink.blue()) < 24) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

QString Describe(const Element& e) {
    return QStringLiteral("%1 (%2,%3 %4×%5)")
        .arg(e.name)
        .arg(e.rect.x())
        .arg(e.rect.y())
        .arg(e.rect.width())
        .arg(e.rect.height());
}

}  // namespace

class SampleScreensTest : public QObject {
    Q_OBJECT
private slots:
    void everyStageFitsEveryScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("preset");
        for (const OffscreenScreen& s : kScreens) {
            QTest::newRow(s.name.c_str()) << QString::fromStdString(s.name) << QString();
            for (const QString& preset : Presets())
                QTest::addRow("%s %s", s.name.c_str(), qPrintable(preset))
                    << QString::fromStdString(s.name) << preset;
        }
    }

    void everyStageFitsEveryScreen() {
        QFETCH(QString, screen);
        QFETCH(QString, preset);
        WindowUnderTest w(Sample(screen, [&](SettingsFile& s) {
            if (!preset.isEmpty()) UsePreset(s, preset);
        }));
        TfrmMain& m = *w.window;
        QVERIFY(w.boxes.empty());
        QCOMPARE(m.screen()->name(), screen);
        const QSize size = m.screen()->geometry().size();
        QCOMPARE(m.size(), size);
        const QRect whole(QPoint(0, 0), size);

        QVERIFY(!m.BarA->isHidden() || m.lbl->isHidden());

        // The stages; the next-stage command after the last comes back to 1.
        int stages = 0;
        while (stages < kMaxStages && m.StageItems[static_cast<size_t>(stages)]->isVisible())
            ++stages;
        QVERIFY(stages >= 5);
        for (int stage = 1; stage <= stages; ++stage) {
            QCOMPARE(m.Engine().State().CurrentStage, stage);
            auto checkLayout = [&](const QString& what) {
                const std::vector<Element> elements = VisibleElements(m);
                for (const Element& e : elements) {
                    QVERIFY2(whole.contains(e.rect),
                             qPrintable(QStringLiteral("stage %1%2: %3 is off the screen")
                                            .arg(stage)
                                            .arg(what, Describe(e))));
                }
                for (size_t i = 0; i < elements.size(); ++i)
                    for (size_t j = i + 1; j < elements.size(); ++j)
                        QVERIFY2(!elements[i].rect.intersects(elements[j].rect),
                                 qPrintable(
                                     QStringLiteral("stage %1%2: %3 overlaps %4")
                                         .arg(stage)
                                         .arg(what, Describe(elements[i]), Describe(elements[j]))));
            };
            checkLayout(QString());
            if (QTest::currentTestFailed()) return;
            if (m.lbl->isHidden()) {
                // An untimed stage: its name large in the clock's place.
                QVERIFY(!m.lbl_StageTitle->isHidden());
                QCOMPARE(m.lbl_StageTitle->caption(), m.lbl_Group->caption());
                QVERIFY(m.lbl_StageTitle->height() > m.lbl_Group->height());
                m.Action_NextTimeExecute();
                continue;
            }
            QVERIFY(m.lbl_StageTitle->isHidden());
            // The widest caption a clock comes to: overtime, on both clocks at once.
            const QString clockA = m.lbl->caption();
            const QString clockB = m.lbl1->caption();
            for (ClockLabel clock : {ClockLabel::lbl, ClockLabel::lbl1})
                m.SetLabelText(clock, "+12:34");
            for (ClockLabel tenths : {ClockLabel::l_ms_a, ClockLabel::l_ms_b})
                m.SetLabelText(tenths, "5");
            checkLayout(QStringLiteral(" in overtime"));
            if (QTest::currentTestFailed()) return;
            m.SetLabelText(ClockLabel::lbl, clockA.toStdString());
            m.SetLabelText(ClockLabel::lbl1, clockB.toStdString());
            m.SetLabelText(ClockLabel::l_ms_a, "0");
            m.SetLabelText(ClockLabel::l_ms_b, "0");
            if (!preset.isEmpty()) {
                m.Action_NextTimeExecute();
                continue;
            }

            // The clocks take the room there is: with two clocks, each clock and its tenths
            // fill most of their half of the screen, and a single clock is as large.
            if (m.lbl1->isHidden()) {
                const int digits = InkHeight(m.lbl);
                std::printf("%s stage %d: lone clock digits %d px = %.1f %% of %d\n",
                            qPrintable(screen), stage, digits, 100.0 * digits / size.height(),
                            size.height());
                QVERIFY2(
                    digits * 100 >= size.height() * 38,
                    qPrintable(
                        QStringLiteral("stage %1: lone digits %2 px high").arg(stage).arg(digits)));
            }
            const int clockRow = m.l_ms_a->geometry().right() - m.lbl->x();
            QVERIFY2(clockRow * 100 >= size.width() / 2 * 55,
                     qPrintable(QStringLiteral("stage %1: the clock row is %2 pixels wide")
                                    .arg(stage)
                                    .arg(clockRow)));
            QVERIFY2(m.lbl->height() * 100 >= size.height() * 20,
                     qPrintable(QStringLiteral("stage %1: the clock is %2 pixels high")
                                    .arg(stage)
                                    .arg(m.lbl->height())));
            m.Action_NextTimeExecute();
        }
        QCOMPARE(m.Engine().State().CurrentStage, 1);

        // Looking is not storing: the file keeps the layout it came with.
        SettingsFile stored(w.IniPath());
        QCOMPARE(stored.ReadNumber(keys::system::kSection, keys::system::kLayoutWidth, 0), 1920);
        QCOMPARE(stored.ReadNumber(keys::system::kSection, keys::system::kLayoutHeight, 0), 1080);
    }

    // Side B's overtime in a two-clock stage, and every other caption a clock can come to show,
    // with its tenths: inside the screen, and each clock's row inside its own half.
    void everyClockCaptionStaysOnTheScreen_data() { everyStageFitsEveryScreen_data(); }
    void everyClockCaptionStaysOnTheScreen() {
        QFETCH(QString, screen);
        WindowUnderTest w(Sample(screen, [](SettingsFile& s) {
            WriteStage(s, 2, "反方一辩 开篇立论", "00:03", 2);
            s.WriteFlag(keys::group::kSection, keys::group::StageKey(keys::group::kOvertime, 2),
                        true);
        }));
        TfrmMain& m = *w.window;
        const QSize size = m.size();
        auto row = [](const AALabel* clock, const AALabel* tenths) {
            return clock->geometry().united(tenths->geometry());
        };
        auto check = [&](const QString& what, bool twoClocks) {
            const QRect a = row(m.lbl, m.l_ms_a);
            const QRect b = row(m.lbl1, m.l_ms_b);
            const QRect left = twoClocks ? QRect(0, 0, size.width() / 2, size.height())
                                         : QRect(QPoint(0, 0), size);
            const QRect right(size.width() / 2, 0, size.width() - size.width() / 2, size.height());
            QVERIFY2(left.contains(QRect(a.x(), 0, a.width(), 1)),
                     qPrintable(QStringLiteral("%1: side A's clock at %2..%3")
                                    .arg(what)
                                    .arg(a.left())
                                    .arg(a.right())));
            if (twoClocks)
                QVERIFY2(right.contains(QRect(b.x(), 0, b.width(), 1)),
                         qPrintable(QStringLiteral("%1: side B's clock at %2..%3")
                                        .arg(what)
                                        .arg(b.left())
                                        .arg(b.right())));
        };

        // The stage as filed: side B runs out after 3 seconds and counts on to "+0:04".
        m.Action_NextTimeExecute();
        QCOMPARE(m.Engine().State().CurrentStage, 2);
        m.cmdStartClick();
        m.cmdStartClick();  // side B's turn
        for (int tick = 0; tick < 75; ++tick) m.Engine().Tick(Side::B);
        QCOMPARE(m.lbl1->caption(), QStringLiteral("+0:04"));
        check(QStringLiteral("+0:04"), true);
        m.Action_stopExecute();

        const QString captions[] = {QStringLiteral("+59:59"), QStringLiteral("-1:00"),
                                    QStringLiteral("+999:59"), QStringLiteral("88:88")};
        for (const QString& caption : captions) {
            for (ClockLabel clock : {ClockLabel::lbl, ClockLabel::lbl1})
                m.SetLabelText(clock, caption.toStdString());
            for (ClockLabel tenths : {ClockLabel::l_ms_a, ClockLabel::l_ms_b})
                m.SetLabelText(tenths, "9");
            check(caption, true);
        }
        // A short caption again takes the full size back.
        for (AALabel* clock : {m.lbl, m.lbl1}) {
            m.SetLabelText(clock == m.lbl ? ClockLabel::lbl : ClockLabel::lbl1, "0:03");
            QCOMPARE(clock->size(), LabelSize(QStringLiteral("0:03"), clock->look()));
        }

        // One clock, centred on the whole screen.
        m.Action_PriTimeExecute();
        QCOMPARE(m.Engine().State().CurrentStage, 1);
        for (const QString& caption : captions) {
            m.SetLabelText(ClockLabel::lbl, caption.toStdString());
            m.SetLabelText(ClockLabel::l_ms_a, "9");
            check(caption, false);
        }
    }

    // OK in the settings dialog with nothing changed, twice, changes no value of the file, also
    // where the sample is shown scaled. (OK writes every key: the first adds the stage options
    // the sample leaves at their defaults.)
    void settingsOkKeepsTheFile_data() { everyStageFitsEveryScreen_data(); }
    void settingsOkKeepsTheFile() {
        QFETCH(QString, screen);
        WindowUnderTest w(Sample(screen, [](SettingsFile&) {}));
        TfrmMain& m = *w.window;
        m.SetSettingsDialogRunner(
            [](TfrmMain& window) { window.MakeSettingsDialog()->btnokClick(); });
        const QByteArray before = Bytes(w);
        const int clock = m.lbl->fontSize();
        m.Action_setExecute();
        const QByteArray once = Bytes(w);
        m.Action_setExecute();
        QCOMPARE(Bytes(w), once);
        QCOMPARE(Changed(before, once), QString());
        QCOMPARE(m.lbl->fontSize(), clock);
    }

    // Starting and quitting moves nothing: every position comes back exactly as it was read
    // (a title's Left that was not stored is added).
    void quitWritesUnmovedPositionsAsRead_data() { everyStageFitsEveryScreen_data(); }
    void quitWritesUnmovedPositionsAsRead() {
        QFETCH(QString, screen);
        WindowUnderTest w(Sample(screen, [](SettingsFile&) {}));
        const QByteArray before = Bytes(w);
        w.window->close();
        QCOMPARE(Changed(before, Bytes(w)), QString());
    }

    // "适应屏幕" on a file without a layout size enlarges a layout made for a smaller screen,
    // and the size it records is the one the result is laid out for: the same file shows as
    // large on a 1920 × 1080 screen as the sample does there.
    void fitScreenEnlargesOntoALargeScreen() {
        const QString large = QStringLiteral("s3840x2160");
        auto withoutSize = [](SettingsFile& s) {
            QFile f(QString::fromStdString(s.FileName()));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray kept;
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.startsWith("LayoutWidth=") && !line.startsWith("LayoutHeight="))
                    kept += line + '\n';
            f.close();
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(kept.chopped(1));
        };
        QByteArray fitted;
        {
            WindowUnderTest w(Sample(large, withoutSize));
            TfrmMain& m = *w.window;
            QCOMPARE(m.StoredFontSize(m.lbl), 280);
            m.N_FitScreen->trigger();
            SettingsFile s(w.IniPath());
            QCOMPARE(s.ReadNumber(keys::system::kSection, keys::system::kLayoutWidth, 0), 3840);
            QCOMPARE(s.ReadNumber(keys::system::kSection, keys::system::kLayoutHeight, 0), 2160);
            const int clock = s.ReadNumber("TIMELABEL", "FontSize", 0);
            QVERIFY2(clock >= 400, qPrintable(QString::number(clock)));
            const QRect whole(QPoint(0, 0), m.size());
            for (int stage = 1; stage <= 11; ++stage) {
                for (const Element& e : VisibleElements(m))
                    QVERIFY2(whole.contains(e.rect),
                             qPrintable(QStringLiteral("stage %1: %2 is off the screen")
                                            .arg(m.Engine().State().CurrentStage)
                                            .arg(Describe(e))));
                m.Action_NextTimeExecute();
            }
            fitted = Bytes(w);
        }
        WindowUnderTest w(Sample(QStringLiteral("s1920x1080"), [&](SettingsFile& s) {
            QFile f(QString::fromStdString(s.FileName()));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(fitted);
            f.close();
            s.WriteText(keys::system::kSection, keys::system::kScreen, "s1920x1080");
        }));
        TfrmMain& m = *w.window;
        const int shown = m.lbl->fontSize() * 100 / m.LoneClockPercent();
        QVERIFY2(shown >= 252 && shown <= 308, qPrintable(QString::number(shown)));
    }
};

int main(int argc, char** argv) {
    UseOffscreenScreens(kScreens, "sample");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    SampleScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sample_screens_test.moc"
