// Where the program finds its own data: the installation beside it, or the source tree that the
// file beside a build's program names. No build path is compiled in.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "DataDirs.h"

class DataDirsTest : public QObject {
    Q_OBJECT

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void sourceTreeNamedBesideTheProgram_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("found");
        QTest::newRow("the tree, as the build writes it") << QByteArray("TREE\n") << true;
        QTest::newRow("without a line end") << QByteArray("TREE") << true;
        QTest::newRow("a tree that is gone") << QByteArray("TREE/moved\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void sourceTreeNamedBesideTheProgram() {
        QFETCH(QByteArray, content);
        QFETCH(bool, found);
        QTemporaryDir tree, program;
        content.replace("TREE", QFile::encodeName(tree.path()));
        Write(program.filePath(QString::fromLatin1(kSourceTreeFile)), content);
        QCOMPARE(BuildSourceTree(program.path()), found ? tree.path() : QString());
    }

    void installedProgramHasNoSourceTree() {
        QTemporaryDir bin;
        QCOMPARE(BuildSourceTree(bin.path()), QString());
        QCOMPARE(BuildSourceTree(QString()), QString());
    }

    // The installation comes first; this test program was built, so the source tree follows.
    void installationThenSourceTree() {
        const QStringList dirs = DataDirs(QStringLiteral("/opt/z/bin"), QStringLiteral("presets"));
        QCOMPARE(dirs, (QStringList{QStringLiteral("/opt/z/share/zandrel/presets"),
                                    QStringLiteral(ZANDREL_SOURCE_DIR "/resources/presets")}));
        QVERIFY(QFileInfo(dirs[1]).isDir());
    }
};

QTEST_MAIN(DataDirsTest)
#include "data_dirs_test.moc"
