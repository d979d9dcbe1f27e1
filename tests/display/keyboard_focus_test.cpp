// The keyboard comes back after a window closes or moves: the settings dialog, the about box, a
// message, a change of screens. Runs offscreen with the rest, and again on a bare X server
// (Xvfb, no window manager), where nobody but the program hands the keyboard back and keys are
// typed through the X server itself.
#include <QAction>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "DebateClock.h"
#include "Fonts.h"
#include "OffscreenScreen.h"
#include "OperatorConsole.h"
#include "window_fixture.h"

namespace {

const QRect kLaptop(0, 0, 1366, 768);
const QRect kProjector(1366, 0, 1920, 1080);

std::vector<screenfit::ScreenEntry> BothScreens() {
    return {{QStringLiteral("laptop"), kLaptop}, {QStringLiteral("projector"), kProjector}};
}

void Programme(SettingsFile& s) {
    WriteStage(s, 1, "opening", "03:00", 0);
    WriteStage(s, 2, "rebuttal", "02:00", 0);
    s.WriteText(keys::system::kSection, keys::system::kScreen, "projector");
}

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A key as a keyboard types it: to the window that has the keyboard, whichever that is.
void TypeKey(Qt::Key key) {
    if (OnX11()) {
        const QString name = key == Qt::Key_F5 ? QStringLiteral("F5") : QStringLiteral("F6");
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), name}), 0);
        QTest::qWait(300);  // the X server's event reaches the program
    } else if (QWindow* focus = QGuiApplication::focusWindow()) {
        QTest::keyClick(focus, key);
    }
}

// Closes the modal window (dialog or box) that will be open in a moment.
void CloseModalSoon() {
    QTimer::singleShot(300, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
}

// Message boxes come up for real and close themselves.
void RealBoxes() {
    SetMessageBoxHook(
        [](QWidget* parent, const QString& caption, const QString& text, MessageIcon) {
            QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
            QTimer::singleShot(300, &box, &QDialog::accept);
            box.exec();
        });
}

// The console's window counts as active while the main window is (it is its transient parent):
// wait for the application's own word.
void WaitActive(QWidget* window) {
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

}  // namespace

class KeyboardFocusTest : public QObject {
    Q_OBJECT
private slots:
    // Each closes a modal window over the main window; F5 then starts the stage.
    void mainWindowTakesTheKeyboardBack_data() {
        QTest::addColumn<QString>("closing");
        QTest::newRow("settings dialog") << QStringLiteral("settings");
        QTest::newRow("about box") << QStringLiteral("about");
        QTest::newRow("message box") << QStringLiteral("message");
    }
    void mainWindowTakesTheKeyboardBack() {
        QFETCH(QString, closing);
        WindowUnderTest w(Programme);
        TfrmMain& m = *w.window;
        w.Show();
        WaitActive(&m);
        RealBoxes();
        m.SetHelpDocuments({});  // "帮助" finds nothing and says so in a box
        if (closing == QLatin1String("settings")) {
            CloseModalSoon();
            m.Action_setExecute();
        } else if (closing == QLatin1String("about")) {
            CloseModalSoon();
            m.Action_aboutExecute();
        } else {
            m.Action_help->trigger();
        }
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&m));
        TypeKey(Qt::Key_F5);
        QTRY_VERIFY(m.Engine().Timer1Enabled());
        m.Action_stopExecute();
    }

    // The console had the keyboard: a message over it gives it back to the console; when the
    // console goes with its screen, the main window takes it.
    void consoleKeepsTheKeyboardAndPassesItOn() {
        WindowUnderTest w([](SettingsFile& s) {
            Programme(s);
            s.WriteFlag(keys::system::kSection, keys::system::kConsole, true);
        });
        TfrmMain& m = *w.window;
        w.Show();
        m.ScreensChanged(BothScreens(), 0);
        QTRY_VERIFY(m.Console() && m.Console()->isVisible());
        OperatorConsole* console = m.Console();
        WaitActive(console);

        RealBoxes();
        m.SetHelpDocuments({});
        m.Action_help->trigger();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(console));
        TypeKey(Qt::Key_F5);
        QTRY_VERIFY(m.Engine().Timer1Enabled());

        m.ScreensChanged({{QStringLiteral("projector"), kProjector}}, 0);
        QVERIFY(!console->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&m));
        TypeKey(Qt::Key_F6);
        QTRY_VERIFY(m.Engine().Paused());

        // The screen comes back: the window moves, the console opens, the keyboard stays.
        m.ScreensChanged(BothScreens(), 0);
        QTRY_VERIFY(console->isVisible());
        QTest::qWait(100);
        TypeKey(Qt::Key_F6);
        QTRY_VERIFY(!m.Engine().Paused());
        m.Action_stopExecute();
    }

    void cleanup() { SetMessageBoxHook({}); }
};

int main(int argc, char** argv) {
    // On X the screens are the server's; elsewhere a laptop and a projector.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.startsWith("xcb"))
        UseOffscreenScreens({{"laptop", 1366, 768}, {"projector", 1920, 1080}}, "focus");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    KeyboardFocusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "keyboard_focus_test.moc"
