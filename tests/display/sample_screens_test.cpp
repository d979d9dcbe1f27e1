#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTest>

#include "AALabel.h"
#include "DebateClock.h"
#include "FlatButton.h"
#include "Fonts.h"
#include "GifAnimator.h"
#include "Keys.h"
#include "OffscreenScreen.h"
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
        m.label_title1, m.label_title2, m.lbl_Group, m.label_true, m.Label_false,
        m.lbl,          m.l_ms_a,       m.lbl1,      m.l_ms_b,     m.lbl_limitA,
        m.lbl_limitB,   m.GIFAnimator,  m.cmdStart,  m.cmdstop,    m.cmdPause,
        m.cmdNextTime,  m.cmdPriTime,   m.cmdSet,    m.cmdQuit};
    for (QWidget* w : widgets)
        if (!w->isHidden()) out.push_back({w->objectName(), w->geometry()});
    return out;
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
        for (const OffscreenScreen& s : kScreens)
            QTest::newRow(s.name.c_str()) << QString::fromStdString(s.name);
    }

    void everyStageFitsEveryScreen() {
        QFETCH(QString, screen);
        WindowUnderTest w([&](SettingsFile& s) {
            QVERIFY(QFile::copy(SamplePath(), QString::fromStdString(s.FileName())));
            s.WriteText(keys::system::kSection, keys::system::kScreen, screen.toStdString());
        });
        TfrmMain& m = *w.window;
        QVERIFY(w.boxes.empty());
        QCOMPARE(m.screen()->name(), screen);
        const QSize size = m.screen()->geometry().size();
        QCOMPARE(m.size(), size);
        const QRect whole(QPoint(0, 0), size);

        // The stages of the sample; the next-stage command after the last comes back to 1.
        const int stages = 11;
        for (int stage = 1; stage <= stages; ++stage) {
            QCOMPARE(m.Engine().State().CurrentStage, stage);
            const std::vector<Element> elements = VisibleElements(m);
            for (const Element& e : elements) {
                QVERIFY2(whole.contains(e.rect),
                         qPrintable(QStringLiteral("stage %1: %2 is off the screen")
                                        .arg(stage)
                                        .arg(Describe(e))));
            }
            for (size_t i = 0; i < elements.size(); ++i)
                for (size_t j = i + 1; j < elements.size(); ++j)
                    QVERIFY2(!elements[i].rect.intersects(elements[j].rect),
                             qPrintable(QStringLiteral("stage %1: %2 overlaps %3")
                                            .arg(stage)
                                            .arg(Describe(elements[i]), Describe(elements[j]))));

            // The clocks take the room there is: with two clocks, each clock and its tenths
            // fill most of their half of the screen, and a single clock is as large.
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
};

int main(int argc, char** argv) {
    UseOffscreenScreens(kScreens, "sample");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    SampleScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sample_screens_test.moc"
