// The record of runs when its file cannot be written: the debate goes on, the operator is told,
// and the turns reach the file, in order, once it can be written again.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <filesystem>

#include "DebateClock.h"
#include "FakeOpener.h"
#include "OperatorConsole.h"
#include "RunRecord.h"
#include "TickAdapter.h"
#include "window_fixture.h"

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

// Stage 1: both sides thirty seconds.
void TwoClocks(SettingsFile& s) { WriteStage(s, 1, "自由辩论", "00:30", 2); }

int64_t Tenths(const ClockTime& c) { return (int64_t{c.Minutes} * 60 + c.Seconds) * 10 + c.Tenths; }

// True while some process holds the lock on `path`.
bool LockedElsewhere(const QString& path) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return busy;
}

// The record's lines after the header, each without its date and time.
QStringList RecordLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeFirst();  // the header
    lines.removeAll(QString());
    for (QString& line : lines) line = line.section(QLatin1Char(','), 1);
    return lines;
}

}  // namespace

class RunRecordTest : public QObject {
    Q_OBJECT
private slots:
    // Another program holds the record's lock through a switch: the clocks keep time with the
    // wall, and the turn is written once the lock is free.
    void lockHeldElsewhereDoesNotStopTheClock() {
        WindowUnderTest w(TwoClocks);
        TfrmMain& main = *w.window;
        const QString csv = w.Path(QString::fromUtf8(runrecord::kFileName));
        QProcess holder;
        holder.start(QStringLiteral("flock"), {csv, QStringLiteral("sleep"), QStringLiteral("3")});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY(LockedElsewhere(csv));

        QElapsedTimer wall;
        wall.start();
        main.cmdStartClick();
        QTest::qWait(1000);
        main.cmdStartClick();  // side A's turn ends while the file is locked
        QVERIFY(main.Engine().Timer2Enabled());
        QVERIFY2(LockedElsewhere(csv), "the switch waited for the lock");
        QTest::qWait(1000);
        const qint64 elapsed = wall.elapsed();
        const ClockState& s = main.Engine().State();
        const qint64 shown = (2 * 300 - Tenths(s.ClockA) - Tenths(s.ClockB)) * 100;
        // Each clock may hold up to a tenth not yet shown; a busy machine may be later still.
        QVERIFY2(elapsed - shown >= 0 && elapsed - shown < 500,
                 qPrintable(QStringLiteral("wall %1 ms, clocks %2 ms").arg(elapsed).arg(shown)));
        QVERIFY(!main.RecordTag->isHidden());
        QVERIFY(RecordLines(csv).isEmpty());

        QVERIFY(holder.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(main.RecordTag->isHidden(), 5000);
        main.Action_stopExecute();
        const QStringList lines = RecordLines(csv);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral("1,自由辩论,正方,0:30,")) &&
                     lines[0].endsWith(QStringLiteral(",切换")),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("1,自由辩论,反方,0:30,")) &&
                     lines[1].endsWith(QStringLiteral(",停止")),
                 qPrintable(lines[1]));
    }

    // At a time-out the turn's line goes to the disk once the tick is done (a slow flush must not
    // hold back the time-out's picture), and it does get there.
    void timeOutLineReachesTheFile() {
        WindowUnderTest w([](SettingsFile& s) { WriteStage(s, 1, "正方一辩", "00:01", 0); });
        TfrmMain& main = *w.window;
        const QString csv = w.Path(QString::fromUtf8(runrecord::kFileName));
        main.cmdStartClick();
        main.Ticks().setEnabled(Side::A, false);  // ticked by hand
        for (int i = 0; i < 10; ++i) main.Engine().Tick(Side::A);
        QVERIFY(!main.Engine().Timer1Enabled());
        // Nothing of the disk in the tick that ran out and stopped the run.
        QCOMPARE(RecordLines(csv).size(), 0);
        QTRY_COMPARE(RecordLines(csv).size(), 1);
        QVERIFY2(RecordLines(csv)[0].endsWith(QStringLiteral(",超时")),
                 qPrintable(RecordLines(csv)[0]));

        // Closed before the write came round: the line is written all the same.
        main.cmdStartClick();  // 清零
        main.cmdStartClick();
        for (int i = 0; i < 10; ++i) main.Engine().Tick(Side::A);
        w.window.reset();
        QCOMPARE(RecordLines(csv).size(), 2);
    }

    // A record that is a folder: the mark shows beside "静音" and on the console, "计时记录"
    // says why, and the turn goes in once the folder is gone.
    void unwritableRecordIsMarkedAndExplained() {
        WindowUnderTest w(TwoClocks);
        TfrmMain& main = *w.window;
        w.Show();
        FakeOpener opener;
        const QString csv = w.Path(QString::fromUtf8(runrecord::kFileName));
        QVERIFY(QDir().mkdir(csv));
        main.SetMuted(true);

        main.cmdStartClick();
        main.cmdStartClick();
        QVERIFY(main.Engine().Timer2Enabled());
        QVERIFY(main.RecordTag->isVisible());
        QCOMPARE(main.RecordTag->text(), QStringLiteral("记录失败"));
        QVERIFY(main.RecordTag->geometry().right() < main.MuteTag->geometry().left());
        QCOMPARE(main.RecordTag->y(), main.MuteTag->y());
        QCOMPARE(OperatorConsole::Read(main).record, QStringLiteral("记录失败"));

        main.Action_record->trigger();
        QCOMPARE(w.boxes.size(), size_t{1});
        QCOMPARE(w.boxes[0].caption, QStringLiteral("错误"));
        QVERIFY2(w.boxes[0].text.contains(QStringLiteral("这是一个文件夹，不是文件")) &&
                     w.boxes[0].text.contains(QStringLiteral("有 1 条记录还没有写入")),
                 qPrintable(w.boxes[0].text));
        QVERIFY(opener.Opened().isEmpty());

        QVERIFY(QDir().rmdir(csv));
        QTRY_VERIFY_WITH_TIMEOUT(main.RecordTag->isHidden(), 5000);
        QCOMPARE(OperatorConsole::Read(main).record, QString());
        QCOMPARE(RecordLines(csv).size(), 1);
        main.Action_record->trigger();
        QCOMPARE(w.boxes.size(), size_t{1});
        QTRY_COMPARE(opener.Opened(), QStringList{csv});
        main.Action_stopExecute();
    }
};

ZANDREL_WINDOW_TEST_MAIN(RunRecordTest, kW, kH)
#include "run_record_test.moc"
