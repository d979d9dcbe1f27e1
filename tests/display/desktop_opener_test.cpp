// The opener of the help document and the record: xdg-open's exit status decides the "错误" box,
// and the window never waits for it.

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <memory>
#include <vector>

#include "FakeOpener.h"
#include "Help.h"
#include "MessageBox.h"

class DesktopOpenerTest : public QObject {
    Q_OBJECT

    std::vector<QString> boxes_;
    MessageBoxHook previous_;

    static QString File() { return QStringLiteral("/tmp/帮助 文档/index.html"); }
    static QString Failure() { return QStringLiteral("无法打开：\n%1"); }
    static bool Done(const DesktopOpener& opener) {
        return opener.findChildren<QProcess*>().isEmpty();
    }

private slots:
    void init() {
        boxes_.clear();
        previous_ = SetMessageBoxHook(
            [this](QWidget*, const QString& caption, const QString& text, MessageIcon icon) {
                QCOMPARE(caption, QStringLiteral("错误"));
                QCOMPARE(icon, MessageIcon::Error);
                boxes_.push_back(text);
            });
    }
    void cleanup() { SetMessageBoxHook(previous_); }

    void exitStatusDecidesTheBox_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("box");
        QTest::newRow("opened") << QByteArray("0") << false;
        QTest::newRow("no program for the file (fresh install)") << QByteArray("3") << true;
        QTest::newRow("the program failed") << QByteArray("4") << true;
        QTest::newRow("killed") << QByteArray("kill") << true;
    }
    void exitStatusDecidesTheBox() {
        QFETCH(QByteArray, status);
        QFETCH(bool, box);
        FakeOpener fake;
        fake.SetStatus(status);
        DesktopOpener opener(nullptr);
        opener.Open(File(), Failure());
        QTRY_VERIFY(Done(opener));
        QCOMPARE(fake.Opened(), QStringList{File()});
        if (box) {
            QCOMPARE(boxes_, std::vector<QString>{Failure().arg(File())});
        } else {
            QVERIFY(boxes_.empty());
        }
    }

    void noOpenerInstalled() {
        QTemporaryDir empty;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(empty.path()));
        DesktopOpener opener(nullptr);
        opener.Open(File(), Failure());
        qputenv("PATH", path);
        QTRY_COMPARE(boxes_.size(), size_t(1));
        QVERIFY(boxes_[0].contains(File()));
    }

    // The opener may take its time (a browser it starts and waits for): the caller goes on at
    // once, and the box comes when the opener ends.
    void theCallerNeverWaits() {
        FakeOpener fake;
        fake.SetStatus("3");
        fake.Hold(true);
        DesktopOpener opener(nullptr);
        opener.Open(File(), Failure());
        QTest::qWait(50);
        QVERIFY(boxes_.empty());
        QVERIFY(!Done(opener));
        fake.Hold(false);
        QTRY_COMPARE(boxes_.size(), size_t(1));
    }

    // The window goes while its opener still runs: no box for a window that is gone.
    void noBoxAfterTheOwnerIsGone() {
        FakeOpener fake;
        fake.SetStatus("3");
        fake.Hold(true);
        auto opener = std::make_unique<DesktopOpener>(nullptr);
        opener->Open(File(), Failure());
        opener.reset();
        fake.Hold(false);
        QTest::qWait(300);
        QVERIFY(boxes_.empty());
        QVERIFY(fake.Opened().isEmpty());
    }
};

QTEST_MAIN(DesktopOpenerTest)
#include "desktop_opener_test.moc"
