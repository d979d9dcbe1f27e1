/*
 * Tests an animation widget that plays a built-in animated picture by default and switches to a
 * user's GIF through setFileName. For any name that does not give a playable picture, setFileName
 * returns false and the widget goes back to the built-in animation, which keeps running. The
 * widget takes the size of what it plays and reports mouse presses and moves as signals.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "GifAnimator.h"

using namespace Qt::StringLiterals;

class GifAnimatorTest : public QObject {
    Q_OBJECT
private slots:
    void builtinIsAnAnimation() {
        GifAnimator a;
        // The object name is checked as a fixed string.
        QCOMPARE(a.objectName(), QStringLiteral("GIFAnimator"));
        QVERIFY(a.usingBuiltin());
        QCOMPARE(a.size(), QSize(250, 60));
        // More than one frame and the Running state show that an animation is loaded.
        QVERIFY(a.movie()->frameCount() > 1);
        QCOMPARE(a.movie()->state(), QMovie::Running);
        const int first = a.movie()->currentFrameNumber();
        // QTRY_VERIFY waits until the frame number changes, which proves the animation advances
        // and is not only loaded.
        QTRY_VERIFY(a.movie()->currentFrameNumber() != first);
    }

    void fallsBackToBuiltin_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty name") << "empty";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a picture") << "text";
        QTest::newRow("truncated GIF") << "truncated";
        QTest::newRow("a directory") << "dir";
    }
    void fallsBackToBuiltin() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString name;
        // The "empty" kind sets no name, so setFileName receives an empty QString.
        if (kind == u"missing"_s) name = dir.filePath(u"nothing.gif"_s);
        if (kind == u"dir"_s) name = dir.path();
        if (kind == u"text"_s || kind == u"truncated"_s) {
            name = dir.filePath(u"bad.gif"_s);
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == u"text"_s) {
                f.write("this is not a picture");
            } else {
                // kBuiltin is a name that QFile can open, so the test reads the real built-in
                // bytes.
                QFile builtin(GifAnimator::kBuiltin);
                QVERIFY(builtin.open(QIODevice::ReadOnly));
                // The first 20 bytes of a valid file give a recognisable start with no usable
                // picture after it.
                f.write(builtin.read(20));  // header and little else
            }
        }
        GifAnimator a;
        // Each bad name returns false, and the animator is left playing the built-in animation.
        QVERIFY(!a.setFileName(name));
        QVERIFY(a.usingBuiltin());
        QCOMPARE(a.movie()->state(), QMovie::Running);
    }

    // A user's GIF plays and the animator takes its size; a later bad name goes back.
    void playsAFileAndSizesToIt() {
        QTemporaryDir dir;
        const QString name = dir.filePath(u"own.gif"_s);
        // Qt writes no GIF: a one-pixel red GIF by hand.
        static const unsigned char kOnePixel[] = {
            'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0,   0,
            0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, 0x3B};
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The byte table is written exactly as it stands, with no encoder involved.
        f.write(reinterpret_cast<const char*>(kOnePixel), sizeof kOnePixel);
        f.close();
        GifAnimator a;
        QVERIFY(a.setFileName(name));
        QCOMPARE(a.playingFile(), name);
        // The widget takes the size of the user's GIF, here 1 × 1.
        QCOMPARE(a.size(), QSize(1, 1));
        QCOMPARE(a.grab().toImage().pixelColor(0, 0), QColor(255, 0, 0));
        // An empty name after a good file returns false and restores the built-in animation and
        // its 250 × 60 size.
        QVERIFY(!a.setFileName(QString()));
        QVERIFY(a.usingBuiltin());
        QCOMPARE(a.size(), QSize(250, 60));
    }

    void pressAndMoveAreReported() {
        QWidget window;
        auto* a = new GifAnimator(&window);
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy pressed(a, &GifAnimator::mousePressed);
        QSignalSpy moved(a, &GifAnimator::mouseMoved);
        // The press at (10, 10) is followed by a move to (30, 20); one press signal and at least
        // one move signal are expected.
        QTest::mousePress(a, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(a, QPoint(30, 20));
        QCOMPARE(pressed.count(), 1);
        QVERIFY(moved.count() >= 1);
        // Releasing the button ends the press before the window is destroyed.
        QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(30, 20));
    }
};

QTEST_MAIN(GifAnimatorTest)
#include "gif_animator_test.moc"
