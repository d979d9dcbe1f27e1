#pragma once

// Shared by the main-window tests: an offscreen screen of a chosen size, a fresh working
// directory per window, and message boxes answered by a recorder instead of a user.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Fonts.h"
#include "Keys.h"
#include "MessageBox.h"
#include "OffscreenScreen.h"
#include "SettingsFile.h"
#include "main.h"

#define ZANDREL_WINDOW_TEST_MAIN(TestClass, width, height) \
    int main(int argc, char** argv) {                      \
        UseOffscreenScreen(width, height);                 \
        QApplication app(argc, argv);                      \
        RegisterFontSubstitutions();                       \
        TestClass test;                                    \
        return QTest::qExec(&test, argc, argv);            \
    }

struct RecordedBox {
    QString caption;
    QString text;
    MessageIcon icon;
};

// A window in its own temporary working directory; the directory is current while it lives.
class WindowUnderTest {
public:
    // `prepare` may fill the settings file before the window reads it.
    template <typename Prepare>
    explicit WindowUnderTest(Prepare prepare) {
        oldDir_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        previousHook_ = SetMessageBoxHook(
            [this](QWidget*, const QString& caption, const QString& text, MessageIcon icon) {
                boxes.push_back({caption, text, icon});
            });
        {
            SettingsFile settings(IniPath());
            prepare(settings);
        }
        window = std::make_unique<TfrmMain>();
    }
    WindowUnderTest() : WindowUnderTest([](SettingsFile&) {}) {}

    ~WindowUnderTest() {
        window.reset();
        SetMessageBoxHook(previousHook_);
        QDir::setCurrent(oldDir_);
    }

    std::string IniPath() const { return dir_.filePath(QStringLiteral("kvora.ini")).toStdString(); }
    bool IniExists() const { return QFile::exists(dir_.filePath(QStringLiteral("kvora.ini"))); }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Shows the window and waits until it is exposed, so keys and mouse reach it.
    void Show() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
    }

    std::unique_ptr<TfrmMain> window;
    std::vector<RecordedBox> boxes;

private:
    QTemporaryDir dir_;
    QString oldDir_;
    MessageBoxHook previousHook_;
};

// A left or right drag of `element` by `delta` in `steps` mouse moves: press, moves with the
// button held, release. Each position is given relative to where the element is at that moment,
// since the element moves under the cursor.
// Stage n of the programme: its name, its time and which clocks it shows (0 side A, 1 side B,
// 2 both).
inline void WriteStage(SettingsFile& s, int n, const std::string& name, const std::string& time,
                       int show) {
    namespace group = keys::group;
    s.WriteText(group::kSection, group::StageKey(group::kName, n), name);
    s.WriteText(group::kSection, group::StageKey(group::kTime, n), time);
    s.WriteNumber(group::kSection, group::StageKey(group::kShow, n), show);
}

inline void Drag(QWidget* element, QPoint delta, Qt::MouseButton button, int steps = 3) {
    const QPoint startGlobal = element->mapToGlobal(QPoint(5, 5));
    QTest::mousePress(element, button, Qt::NoModifier, QPoint(5, 5));
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(element, element->mapFromGlobal(startGlobal + delta * i / steps));
    QTest::mouseRelease(element, button, Qt::NoModifier,
                        element->mapFromGlobal(startGlobal + delta));
}
