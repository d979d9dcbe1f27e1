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
        // A failed open makes QVERIFY return from Write only, so the calling test keeps running,
        // but the failure is still recorded against it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    // Each row's TREE is later swapped for a real temporary folder's path; a path with /moved
    // added names a folder that was never made, so no tree should be reported.
    void sourceTreeNamedBesideTheProgram_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("found");
        QTest::newRow("the tree, as the build writes it") << QByteArray("TREE\n") << true;
        QTest::newRow("without a line end") << QByteArray("TREE") << true;
        QTest::newRow("a tree that is gone") << QByteArray("TREE/moved\n") << false;
        // An empty file names nothing, so the expected result is an empty string.
        QTest::newRow("empty") << QByteArray() << false;
    }
    void sourceTreeNamedBesideTheProgram() {
        QFETCH(QByteArray, content);
        QFETCH(bool, found);
        QTemporaryDir tree, program;
        // encodeName writes the path in the local file-name encoding, as bytes on disk, rather
        // than as a QString.
        content.replace("TREE", QFile::encodeName(tree.path()));
        Write(program.filePath(QString::fromLatin1(kSourceTreeFile)), content);
        // The result must equal the tree path exactly, so a trailing line end has to be dropped;
        // when nothing is found, an empty QString is expected.
        QCOMPARE(BuildSourceTree(program.path()), found ? tree.path() : QString());
    }

    void installedProgramHasNoSourceTree() {
        QTemporaryDir bin;
        // A folder with no source-tree file and an empty program path both give an empty string.
        QCOMPARE(BuildSourceTree(bin.path()), QString());
        QCOMPARE(BuildSourceTree(QString()), QString());
    }

    // The installation comes first, then the unpacked zip's folder beside the program; this test
    // program was built, so the source tree follows.
    void installationThenBesideProgramThenSourceTree() {
        // From /opt/z/bin the installation entry is built on its parent, /opt/z, giving
        // /opt/z/share/zandrel/presets.
        const QStringList dirs = DataDirs(QStringLiteral("/opt/z/bin"), QStringLiteral("presets"));
        QCOMPARE(dirs, (QStringList{QStringLiteral("/opt/z/share/zandrel/presets"),
                                    QStringLiteral("/opt/z/bin/presets"),
                                    QStringLiteral(ZANDREL_SOURCE_DIR "/resources/presets")}));
        // The third entry is also checked as an existing folder, not just as a matching string.
        QVERIFY(QFileInfo(dirs[2]).isDir());
    }

    // Taken together, the rows expect the current folder whenever it holds kvora.ini, the
    // program's folder only when that alone has one, and the current folder when neither has one.
    void settingsFolder_data() {
        QTest::addColumn<bool>("inCurrent");
        QTest::addColumn<bool>("besideProgram");
        QTest::addColumn<bool>("currentWins");
        QTest::newRow("started in its own folder") << true << true << true;
        QTest::newRow("started elsewhere") << false << true << false;
        QTest::newRow("a programme of its own where started") << true << false << true;
        QTest::newRow("none anywhere: made where started") << false << false << true;
    }
    void settingsFolder() {
        QFETCH(bool, inCurrent);
        QFETCH(bool, besideProgram);
        QFETCH(bool, currentWins);
        QTemporaryDir current, program;
        if (inCurrent) Write(current.filePath(QStringLiteral("kvora.ini")), "[System]\n");
        if (besideProgram) Write(program.filePath(QStringLiteral("kvora.ini")), "[System]\n");
        QCOMPARE(SettingsDir(current.path(), program.path()),
                 currentWins ? current.path() : program.path());
    }

    // A folder named kvora.ini is no settings file.
    void settingsFolderIgnoresADirectoryNamedLikeTheFile() {
        QTemporaryDir current, program;
        QVERIFY(QDir(current.path()).mkdir(QStringLiteral("kvora.ini")));
        Write(program.filePath(QStringLiteral("kvora.ini")), "[System]\n");
        QCOMPARE(SettingsDir(current.path(), program.path()), program.path());
    }
};

// QTEST_MAIN runs each private slot in turn, and every _data slot supplies the rows for the test
// of the same name.
QTEST_MAIN(DataDirsTest)
#include "data_dirs_test.moc"
