#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "AALabel.h"
#include "DebateClock.h"
#include "LockHolder.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;

namespace {

int TotalTenths(const ClockTime& t) { return t.Minutes * 600 + t.Seconds * 10 + t.Tenths; }

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the clock has counted since `started` against the wall clock, in milliseconds.
qint64 ClockLagMs(const ClockTime& clock, int startTenths, const QElapsedTimer& started) {
    return started.elapsed() - qint64{startTenths - TotalTenths(clock)} * 100;
}

}  // namespace

class SettingsLockTest : public QObject {
    Q_OBJECT
private slots:
    // Another program holds the settings file's lock while a two-clock stage runs: the save of a
    // drag gives up after a short wait and says so, the file stays as it was, and the clocks
    // lose no time over it.
    void dragSaveUnderAForeignLockKeepsTheClockOnTime() {
        WindowUnderTest w([](SettingsFile& s) { WriteStage(s, 1, "free debate", "01:00", 2); });
        TfrmMain& m = *w.window;
        w.Show();
        const QString ini = w.Path(u"kvora.ini"_s);
        const QByteArray before = FileBytes(ini);
        const ClockState& state = m.Engine().State();

        QElapsedTimer wallA;
        m.cmdStartClick();
        wallA.start();
        QTest::qWait(300);
        {
            LockHolder other(w.Path(u".kvora.ini.lock"_s).toStdString());
            QVERIFY(other.Holding());
            Drag(m.lbl, QPoint(0, 20), Qt::LeftButton, 1);
            QCOMPARE(w.boxes.size(), size_t(1));
            QVERIFY2(w.boxes[0].text.startsWith(u"Unable to write to "_s + ini),
                     qPrintable(w.boxes[0].text));
            QVERIFY2(w.boxes[0].text.contains(u".kvora.ini.lock"_s), qPrintable(w.boxes[0].text));
            QCOMPARE(FileBytes(ini), before);
        }
        QTest::qWait(250);  // the timer's next timeout catches up on the tenths due
        qint64 lag = ClockLagMs(state.ClockA, 600, wallA);
        QVERIFY2(lag >= -100 && lag <= 250, qPrintable(QString::number(lag)));

        // The turn goes over; side B's clock counts from its own start.
        m.cmdStartClick();
        QElapsedTimer wallB;
        wallB.start();
        QTest::qWait(500);
        m.Action_pauseExecute();
        lag = ClockLagMs(state.ClockB, 600, wallB);
        QVERIFY2(lag >= -100 && lag <= 250, qPrintable(QString::number(lag)));
        m.Action_stopExecute();
    }
};

ZANDREL_WINDOW_TEST_MAIN(SettingsLockTest, 1920, 1080)
#include "settings_lock_test.moc"
