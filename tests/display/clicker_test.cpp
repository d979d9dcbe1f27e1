// A debate run from a presenter clicker: the keys, the keys of a stray hand, the sound in the
// hall (mute, volume, the cue previews) and no tooltips on the projected screen.
#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QToolTip>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AALabel.h"
#include "DebateClock.h"
#include "FlatButton.h"
#include "GifAnimator.h"
#include "KeyTable.h"
#include "Keys.h"
#include "MediaPlayer.h"
#include "OperatorConsole.h"
#include "window_fixture.h"

using namespace std::chrono_literals;

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

// One single-clock speech of five seconds, and a second stage for F12 to reach.
void OneSpeech(SettingsFile& s) {
    WriteStage(s, 1, "opening", "00:05", 0);
    WriteStage(s, 2, "rebuttal", "00:03", 0);
}

// Every kind of stage, each a second or two long.
void ShortProgramme(SettingsFile& s) {
    WriteStage(s, 1, "single clock", "00:02", 0);
    WriteStage(s, 2, "two clocks", "00:01", 2);
    s.WriteText("Group", "Name3", "cross-examination, separate times");
    s.WriteText("Group", "Time3", "00:01");
    s.WriteText("Group", "F3", "00:02");
    s.WriteNumber("Group", "Show3", 2);
    s.WriteFlag("Group", "Limit3", true);
    WriteStage(s, 4, "cross-examination, shared time", "00:02", 2);
    s.WriteFlag("Group", "Limit4", true);
    s.WriteFlag("Group", "Share4", true);
    s.WriteText("Group", "Name5", "side B first");
    s.WriteText("Group", "Time5", "00:01");
    s.WriteText("Group", "F5", "00:01");
    s.WriteNumber("Group", "Show5", 2);
    s.WriteFlag("Group", "Limit5", true);
    s.WriteFlag("Group", "Bfirst5", true);
}

// A key as the keyboard delivers it: to whatever has the focus, else to the active window.
void Press(QWidget* window, QKeyCombination key) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

// Runs the engine's ticks as the timers would, one tenth each, while a timer is on; returns how
// many ran. The real timers never fire: the test does not spin the event loop meanwhile.
int TickWhileCounting(DebateClock& engine, int most) {
    int ticks = 0;
    while (ticks < most && (engine.Timer1Enabled() || engine.Timer2Enabled())) {
        engine.Tick(engine.Timer1Enabled() ? Side::A : Side::B);
        ++ticks;
    }
    return ticks;
}

// The left channel of what SDL's disk driver wrote (16-bit stereo).
int Peak(const std::filesystem::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    int peak = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                            (static_cast<uint8_t>(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
}

std::string SoundFile(const char* name) {
    return std::string(ZANDREL_SOURCE_DIR) + "/resources/sounds/" + name;
}

}  // namespace

class ClickerTest : public QObject {
    Q_OBJECT
private slots:
    void oneTableForTheKeys() {
        QSet<QKeySequence> seen;
        for (const KeyBinding& binding : KeyTable())
            for (const QKeySequence& key : binding.keys) {
                QVERIFY2(!seen.contains(key), qPrintable(key.toString()));
                seen.insert(key);
            }
        QCOMPARE(KeysFor(KeyCommand::Stop), QList<QKeySequence>{QKeySequence(Qt::Key_F7)});

        WindowUnderTest w;
        TfrmMain& m = *w.window;
        const std::pair<QAction*, KeyCommand> actions[] = {
            {m.Action_start, KeyCommand::Start},
            {m.Action_forward, KeyCommand::Forward},
            {m.Action_pause, KeyCommand::Pause},
            {m.Action_stop, KeyCommand::Stop},
            {m.Action_PriTime, KeyCommand::PreviousStage},
            {m.Action_NextTime, KeyCommand::NextStage},
            {m.N_Mute, KeyCommand::Mute},
        };
        for (const auto& [action, command] : actions) {
            QCOMPARE(action->shortcuts(), KeysFor(command));
            QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
            QVERIFY(m.actions().contains(action));
            // The menu shows a lone key by itself, a list after the caption's tab.
            QVERIFY(action->isShortcutVisibleInContextMenu());
            if (KeysFor(command).size() > 1)
                QCOMPARE(action->text().section(u'\t', 1), KeysText(command));
        }
        QCOMPARE(KeysText(KeyCommand::Pause), QStringLiteral("F6, PgUp, Left, B, ."));
        for (FlatButton* b : m.Buttons()) QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    }

    // The keyboard goes to the window as it appears, never to a button.
    void windowTakesTheKeyboardWhenShown() {
        WindowUnderTest w(OneSpeech);
        TfrmMain& m = *w.window;
        m.show();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&m));
        Press(&m, Qt::Key_PageDown);
        QVERIFY(m.Engine().Timer1Enabled());
    }

    // A five-second speech keeps counting through every clicker key and every stray key, and
    // ends in its time-out after exactly fifty tenths.
    void strayKeysNeverEndASpeech_data() {
        QTest::addColumn<bool>("buttonsShown");
        QTest::newRow("button row shown") << true;
        QTest::newRow("button row hidden") << false;
    }
    void strayKeysNeverEndASpeech() {
        QFETCH(bool, buttonsShown);
        WindowUnderTest w(OneSpeech);
        TfrmMain& m = *w.window;
        DebateClock& engine = m.Engine();
        w.Show();
        if (!buttonsShown) m.N_ButtonClick();
        QCOMPARE(m.cmdStart->isHidden(), !buttonsShown);
        if (buttonsShown) {
            // A click on a button leaves the keyboard with the window.
            QTest::mouseClick(m.cmdNextTime, Qt::LeftButton);
            QTest::mouseClick(m.cmdPriTime, Qt::LeftButton);
            QCOMPARE(engine.State().CurrentStage, 1);
        }

        Press(&m, Qt::Key_PageDown);
        QVERIFY(engine.Timer1Enabled());
        int ticks = TickWhileCounting(engine, 1);

        // Keys that must leave a counting single clock alone: the forward keys (F5 does nothing
        // while it counts), a stray hand's, the stage keys, a clicker's "start slideshow".
        const QKeyCombination singles[] = {
            Qt::Key_PageDown, Qt::Key_Right,     Qt::Key_Space,  Qt::Key_F5,
            Qt::Key_Tab,      Qt::Key_Backtab,   Qt::Key_Return, Qt::Key_Enter,
            Qt::Key_Escape,   Qt::Key_F9,        Qt::Key_F12,    Qt::SHIFT | Qt::Key_F5,
            Qt::Key_Up,       Qt::Key_Down,      Qt::Key_Home,   Qt::Key_End,
            Qt::Key_Delete,   Qt::Key_Backspace, Qt::Key_S,      Qt::Key_Q,
            Qt::Key_X,        Qt::Key_F4,        Qt::Key_F8,     Qt::Key_F10,
            Qt::Key_F11,      Qt::Key_Minus,     Qt::Key_Comma,
        };
        for (const QKeyCombination key : singles) {
            Press(&m, key);
            const QByteArray name = QKeySequence(key).toString().toUtf8();
            QVERIFY2(engine.Timer1Enabled(), name.constData());
            QVERIFY2(engine.GetRunState() != RunState::Stopped, name.constData());
            QVERIFY2(!engine.Paused(), name.constData());
            ticks += TickWhileCounting(engine, 1);
        }
        // Pause keys come in pairs, as a clicker's black-screen key does: pause, then continue.
        const std::pair<Qt::Key, Qt::Key> pairs[] = {
            {Qt::Key_PageUp, Qt::Key_PageUp}, {Qt::Key_Left, Qt::Key_Left},
            {Qt::Key_B, Qt::Key_B},           {Qt::Key_Period, Qt::Key_Period},
            {Qt::Key_F6, Qt::Key_PageUp},     {Qt::Key_B, Qt::Key_Period},
        };
        for (const auto& [pause, resume] : pairs) {
            Press(&m, pause);
            QVERIFY(engine.Paused());
            QVERIFY(!engine.Timer1Enabled());
            QCOMPARE(m.cmdPause->text(), QStringLiteral("继续"));
            Press(&m, resume);
            QVERIFY(!engine.Paused());
            QVERIFY(engine.Timer1Enabled());
            ticks += TickWhileCounting(engine, 1);
        }
        // Mute on and off on the way: the run does not notice.
        Press(&m, Qt::Key_M);
        QVERIFY(m.Muted());
        Press(&m, Qt::Key_M);
        QVERIFY(!m.Muted());
        QVERIFY(engine.Timer1Enabled());
        QVERIFY(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == &m);

        ticks += TickWhileCounting(engine, 1000);
        // Fifty tenths from the one start: nothing restarted or stopped the speech on the way.
        QCOMPARE(ticks, 50);
        QCOMPARE(engine.GetRunState(), RunState::Stopped);
        QVERIFY(engine.State().ClockA.IsZero());
        QCOMPARE(m.cmdStart->text(), QStringLiteral("清零"));
        QVERIFY(w.boxes.empty());
    }

    // PageDown starts, switches and, after each stop, goes on; PageUp pauses and continues.
    void wholeProgrammeWithPageDownAndPageUp() {
        WindowUnderTest w(ShortProgramme);
        TfrmMain& m = *w.window;
        DebateClock& engine = m.Engine();
        w.Show();
        m.N_ButtonClick();  // the row hidden, as on a projected screen

        QList<int> stages;
        for (int stage = 1; stage <= 5; ++stage) {
            stages << engine.State().CurrentStage;
            Press(&m, Qt::Key_PageDown);  // start
            QVERIFY(engine.Timer1Enabled() || engine.Timer2Enabled());
            TickWhileCounting(engine, 3);
            Press(&m, Qt::Key_PageUp);
            QVERIFY(engine.Paused());
            Press(&m, Qt::Key_PageUp);
            QVERIFY(!engine.Paused());
            // Each side speaks until its time runs out, then PageDown hands the turn over.
            for (int turns = 0; engine.GetRunState() != RunState::Stopped && turns < 6; ++turns) {
                TickWhileCounting(engine, 1000);
                if (engine.GetRunState() != RunState::Stopped) Press(&m, Qt::Key_PageDown);
            }
            QCOMPARE(engine.GetRunState(), RunState::Stopped);
            Press(&m, Qt::Key_PageDown);  // on to the next stage
            QCOMPARE(engine.GetRunState(), RunState::Ready);
        }
        QCOMPARE(stages, (QList<int>{1, 2, 3, 4, 5}));
        // After the last named stage the programme begins again.
        QCOMPARE(engine.State().CurrentStage, 1);
        QVERIFY(w.boxes.empty());
    }

    // A forward key on a paused speech lets it go on; it never starts it again from the top.
    // Five seconds from the one start to the time-out, however often it was paused.
    void forwardKeysContinueAPausedSpeech() {
        WindowUnderTest w(OneSpeech);
        TfrmMain& m = *w.window;
        DebateClock& engine = m.Engine();
        w.Show();
        Press(&m, Qt::Key_PageDown);
        int ticks = TickWhileCounting(engine, 5);
        for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_Space, Qt::Key_Right}) {
            Press(&m, Qt::Key_PageUp);
            QVERIFY(engine.Paused());
            Press(&m, key);
            const QByteArray name = QKeySequence(key).toString().toUtf8();
            QVERIFY2(!engine.Paused(), name.constData());
            QVERIFY2(engine.Timer1Enabled(), name.constData());
            QCOMPARE(m.cmdPause->text(), QStringLiteral("暂停"));
            ticks += TickWhileCounting(engine, 5);
        }
        ticks += TickWhileCounting(engine, 1000);
        QCOMPARE(ticks, 50);
        QCOMPARE(engine.GetRunState(), RunState::Stopped);
    }

    // The 19-stage format opens with three untimed stages (title, judges, speakers) and ends
    // with one (the verdict): the two clicker keys alone take it from the first stage round to
    // the first again. The timed stages are cut to a second so the clocks run out quickly.
    void nineteenStagesWithTheClickerAlone() {
        WindowUnderTest w([](SettingsFile& s) {
            const std::filesystem::path preset = std::filesystem::path(ZANDREL_SOURCE_DIR) /
                                                 "resources/presets/four_a_side_19_stages.ini";
            std::filesystem::copy_file(preset, s.FileName(),
                                       std::filesystem::copy_options::overwrite_existing);
            for (int n = 1; n <= 19; ++n) {
                const std::string time = keys::group::StageKey(keys::group::kTime, n);
                if (s.ReadText(keys::group::kSection, time, "").empty()) continue;
                s.WriteText(keys::group::kSection, time, "00:01");
                s.WriteText(keys::group::kSection, keys::group::StageKey(keys::group::kAlarm, n),
                            "00:00");
            }
        });
        TfrmMain& m = *w.window;
        DebateClock& engine = m.Engine();
        w.Show();

        QList<int> stages;
        QList<int> untimed;
        for (int step = 0; step < 19; ++step) {
            const int stage = engine.State().CurrentStage;
            stages << stage;
            if (m.lbl->isHidden()) {
                untimed << stage;
                Press(&m, Qt::Key_PageDown);  // on past a stage with no clock
                QVERIFY(!engine.Timer1Enabled() && !engine.Timer2Enabled());
                continue;
            }
            Press(&m, Qt::Key_PageDown);  // start
            for (int turns = 0; engine.GetRunState() != RunState::Stopped && turns < 6; ++turns) {
                TickWhileCounting(engine, 1000);
                if (engine.GetRunState() != RunState::Stopped) Press(&m, Qt::Key_PageDown);
            }
            QCOMPARE(engine.GetRunState(), RunState::Stopped);
            Press(&m, Qt::Key_PageDown);  // on to the next stage
        }
        QList<int> all;
        for (int n = 1; n <= 19; ++n) all << n;
        QCOMPARE(stages, all);
        QCOMPARE(untimed, (QList<int>{1, 2, 3, 19}));
        QCOMPARE(engine.State().CurrentStage, 1);
        QVERIFY(w.boxes.empty());
    }

    // The Menu key asks for the menu in the middle of the window, over the clock: while the
    // clock counts the hall sees nothing; paused, or with a right click, the menu opens.
    void menuKeyOpensNothingWhileTheClockCounts() {
        WindowUnderTest w(OneSpeech);
        TfrmMain& m = *w.window;
        w.Show();
        auto menuKey = [&] {
            const QPoint centre = m.rect().center();
            QContextMenuEvent key(QContextMenuEvent::Keyboard, centre, m.mapToGlobal(centre));
            QApplication::sendEvent(&m, &key);
        };
        menuKey();
        QTRY_VERIFY(m.PopupMenu->isVisible());  // nothing counts yet
        m.PopupMenu->close();

        Press(&m, Qt::Key_PageDown);
        QVERIFY(m.Engine().Timer1Enabled());
        menuKey();
        QTest::qWait(50);
        QVERIFY(!m.PopupMenu->isVisible());

        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(40, 40),
                                m.mapToGlobal(QPoint(40, 40)));
        QApplication::sendEvent(&m, &click);
        QTRY_VERIFY(m.PopupMenu->isVisible());  // the operator's own right click
        m.PopupMenu->close();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&m));

        Press(&m, Qt::Key_PageUp);
        QVERIFY(m.Engine().Paused());
        menuKey();
        QTRY_VERIFY(m.PopupMenu->isVisible());
        m.PopupMenu->close();
    }

    // With the menu or one of its submenus open, every command key closes it and acts once, as
    // it does with the menu closed; Space and Right are no longer the menu's own.
    void commandKeysActWithAMenuOpen() {
        WindowUnderTest w([](SettingsFile& s) {
            WriteStage(s, 1, "free debate", "00:05", 2);
            WriteStage(s, 2, "closing", "00:03", 0);
        });
        TfrmMain& m = *w.window;
        DebateClock& engine = m.Engine();
        w.Show();
        auto pressInMenu = [&](Qt::Key key, bool submenu) {
            m.PopupMenu->popup(m.mapToGlobal(QPoint(100, 100)));
            QVERIFY(QTest::qWaitForWindowExposed(m.PopupMenu));
            QWidget* target = m.PopupMenu;
            if (submenu) {
                m.N_ChooseGroup->popup(m.mapToGlobal(QPoint(300, 100)));
                QVERIFY(QTest::qWaitForWindowExposed(m.N_ChooseGroup));
                target = m.N_ChooseGroup;
            }
            QTest::keyClick(target, key);
            QTRY_VERIFY(!m.PopupMenu->isVisible());
            QVERIFY(!m.N_ChooseGroup->isVisible());
        };

        pressInMenu(Qt::Key_PageDown, false);
        QVERIFY(engine.Timer1Enabled());
        pressInMenu(Qt::Key_Space, true);  // the switch
        QVERIFY(engine.Timer2Enabled());
        pressInMenu(Qt::Key_B, false);
        QVERIFY(engine.Paused());  // paused once, not paused and continued
        pressInMenu(Qt::Key_Right, true);
        QVERIFY(!engine.Paused());
        QVERIFY(engine.Timer2Enabled());
        pressInMenu(Qt::Key_M, false);
        QVERIFY(m.Muted());
        pressInMenu(Qt::Key_F7, true);
        QCOMPARE(engine.GetRunState(), RunState::Stopped);
        pressInMenu(Qt::Key_F12, false);
        QCOMPARE(engine.State().CurrentStage, 2);

        // Other keys are still the menu's: Escape closes it and nothing else happens.
        m.PopupMenu->popup(m.mapToGlobal(QPoint(100, 100)));
        QVERIFY(QTest::qWaitForWindowExposed(m.PopupMenu));
        QTest::keyClick(m.PopupMenu, Qt::Key_Escape);
        QTRY_VERIFY(!m.PopupMenu->isVisible());
        QCOMPARE(engine.GetRunState(), RunState::Ready);
        QCOMPARE(engine.State().CurrentStage, 2);
    }

    // F5 itself keeps resetting a stopped stage; only the clicker's forward keys go on.
    void f5AfterAStopResetsTheStage() {
        WindowUnderTest w(OneSpeech);
        TfrmMain& m = *w.window;
        w.Show();
        Press(&m, Qt::Key_F5);
        Press(&m, Qt::Key_F7);
        QCOMPARE(m.Engine().GetRunState(), RunState::Stopped);
        Press(&m, Qt::Key_F5);
        QCOMPARE(m.Engine().GetRunState(), RunState::Ready);
        QCOMPARE(m.Engine().State().CurrentStage, 1);
    }

    void consoleTakesTheSameKeys() {
        WindowUnderTest w(OneSpeech);
        TfrmMain& m = *w.window;
        w.Show();
        auto* console = new OperatorConsole(m);
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console));
        console->activateWindow();
        QApplication::setActiveWindow(console);
        QTRY_VERIFY(console->isActiveWindow());

        Press(console, Qt::Key_PageDown);
        QVERIFY(m.Engine().Timer1Enabled());
        Press(console, Qt::Key_B);
        QVERIFY(m.Engine().Paused());
        Press(console, Qt::Key_Period);
        QVERIFY(!m.Engine().Paused());
        Press(console, Qt::Key_Space);
        Press(console, Qt::Key_Escape);
        Press(console, Qt::Key_Return);
        QVERIFY(m.Engine().Timer1Enabled());
        Press(console, Qt::Key_M);
        QVERIFY(m.Muted());
        console->Refresh();
        QCOMPARE(console->Shown().mute, QStringLiteral("静音"));
        Press(console, Qt::Key_F7);
        QCOMPARE(m.Engine().GetRunState(), RunState::Stopped);
    }

    // Mute and volume are kept in the settings file and come back with the next start.
    void muteAndVolumeSurviveARestart() {
        WindowUnderTest w([](SettingsFile& s) {
            s.WriteNumber(keys::sound::kSection, keys::sound::kVolume, 35);
        });
        TfrmMain& m = *w.window;
        QCOMPARE(m.OrvoPlayer->Volume(), 35);
        QVERIFY(!m.Muted());
        QVERIFY(m.MuteTag->isHidden());
        w.Show();

        m.N_Mute->trigger();
        QVERIFY(m.Muted());
        QVERIFY(m.OrvoPlayer->Muted());
        QVERIFY(m.N_Mute->isChecked());
        QVERIFY(m.MuteTag->isVisible());
        // A small tag in the top right corner, above everything else.
        QVERIFY(m.MuteTag->width() < 80 && m.MuteTag->height() < 40);
        QCOMPARE(m.MuteTag->geometry().right(), kW - 5);
        QCOMPARE(m.MuteTag->y(), 4);
        // Clicks and double clicks pass through to what lies beneath.
        QVERIFY(m.childAt(m.MuteTag->geometry().center()) != m.MuteTag);
        {
            SettingsFile s(w.IniPath());
            QVERIFY(s.ReadFlag(keys::sound::kSection, keys::sound::kMute, false));
        }

        // The window of the next start, on the same file.
        m.close();
        w.window = std::make_unique<TfrmMain>();
        TfrmMain& again = *w.window;
        QVERIFY(again.Muted());
        QVERIFY(again.OrvoPlayer->Muted());
        QVERIFY(again.N_Mute->isChecked());
        QVERIFY(!again.MuteTag->isHidden());
        QCOMPARE(again.OrvoPlayer->Volume(), 35);

        again.N_Mute->trigger();
        QVERIFY(!again.Muted());
        QVERIFY(!again.OrvoPlayer->Muted());
        QVERIFY(again.MuteTag->isHidden());
    }

    // A volume the dialog stored is in force once it closes, also over a preview's volume.
    void volumeAfterTheSettingsDialog() {
        WindowUnderTest w;
        TfrmMain& m = *w.window;
        QCOMPARE(m.OrvoPlayer->Volume(), 100);
        m.SetSettingsDialogRunner([](TfrmMain& window) {
            window.OrvoPlayer->SetVolume(90);  // a preview in the dialog
            window.Settings().WriteNumber(keys::sound::kSection, keys::sound::kVolume, 40);
        });
        m.Action_setExecute();
        QCOMPARE(m.OrvoPlayer->Volume(), 40);
    }

    // The previews go through the engine's cue path: the file named in the settings, resolved as
    // a run resolves it, played by the media player; a failure shows the run's box. Only while
    // no run is going on. What the mixer played lands in a file through SDL's disk driver.
    void previewsPlayThroughTheCuePath() {
        const QTemporaryDir out;
        const std::filesystem::path raw = (out.path() + QStringLiteral("/out.raw")).toStdString();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        WindowUnderTest w([](SettingsFile& s) {
            OneSpeech(s);
            s.WriteText(keys::sound::kSection, keys::sound::kLimitB, SoundFile("limit_b.wav"));
            s.WriteText(keys::sound::kSection, keys::sound::kAlarm, "broken.wav");
        });
        TfrmMain& m = *w.window;
        { std::ofstream(w.Path(QStringLiteral("broken.wav")).toStdString()) << "RIFF....WAVEjunk"; }
        w.Show();
        auto itemFor = [&](const char* key) -> QAction* {
            for (QAction* item : m.N_PreviewCues->actions())
                if (item->data().toString() == QLatin1String(key)) return item;
            return nullptr;
        };
        auto playAndRecord = [&](const char* key) {
            std::filesystem::remove(raw);
            itemFor(key)->trigger();
            for (int i = 0; i < 200 && m.OrvoPlayer->IsPlaying(); ++i)
                std::this_thread::sleep_for(20ms);
            std::this_thread::sleep_for(150ms);
            m.OrvoPlayer->Shutdown();  // the file is complete
            return Peak(raw);
        };

        m.RefreshPreviewMenu();
        QVERIFY(m.N_PreviewCues->menuAction()->isEnabled());
        QVERIFY(itemFor(keys::sound::kLimitB)->isEnabled());
        QVERIFY(!itemFor(keys::sound::kStart)->isEnabled());  // nothing chosen
        QVERIFY(!itemFor(keys::sound::kOvertime)->isVisible());

        const int full = playAndRecord(keys::sound::kLimitB);
        QVERIFY2(full > 3000, qPrintable(QString::number(full)));

        m.OrvoPlayer->SetVolume(50);
        const int half = playAndRecord(keys::sound::kLimitB);
        QVERIFY2(std::abs(2 * half - full) < full / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(half).arg(full)));
        m.OrvoPlayer->SetVolume(100);

        m.SetMuted(true);
        QCOMPARE(playAndRecord(keys::sound::kLimitB), 0);
        m.SetMuted(false);

        // A file the player refuses: the box a run shows, once.
        QVERIFY(w.boxes.empty());
        itemFor(keys::sound::kAlarm)->trigger();
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("错误"));
        QVERIFY(w.boxes[0].text.startsWith(QStringLiteral("声音播放功能出错")));

        // The overtime bell is offered once one is chosen.
        m.Settings().WriteText(keys::sound::kSection, keys::sound::kOvertime,
                               SoundFile("alarm.wav"));
        m.RefreshPreviewMenu();
        QVERIFY(itemFor(keys::sound::kOvertime)->isVisible());

        // During a run: the submenu is off, and the engine refuses a preview all the same.
        Press(&m, Qt::Key_PageDown);
        m.RefreshPreviewMenu();
        QVERIFY(!m.N_PreviewCues->menuAction()->isEnabled());
        QVERIFY(!m.Engine().PreviewCue(keys::sound::kLimitB));
        std::filesystem::remove(raw);
        itemFor(keys::sound::kLimitB)->trigger();
        QVERIFY(!m.OrvoPlayer->IsPlaying());
        Press(&m, Qt::Key_F7);
        Press(&m, Qt::Key_F5);
        QVERIFY(m.Engine().PreviewCue(keys::sound::kLimitB));
        m.OrvoPlayer->Shutdown();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // While a clock counts no tooltip shows; paused or ready, the hints are there.
    void noTooltipWhileAClockCounts() {
        WindowUnderTest w(OneSpeech);
        TfrmMain& m = *w.window;
        w.Show();
        QWidget* hinted = m.label_title1;
        QVERIFY(!hinted->toolTip().isEmpty());
        auto askForTooltip = [&](QWidget* widget) {
            const QPoint at(5, 5);
            QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
            return QApplication::sendEvent(widget, &help);
        };
        auto tooltipShown = [&] { return QToolTip::isVisible(); };

        QVERIFY(askForTooltip(hinted));
        QTRY_VERIFY(tooltipShown());

        Press(&m, Qt::Key_PageDown);
        QVERIFY(m.Engine().Timer1Enabled());
        QTRY_VERIFY(!tooltipShown());  // the one already up goes away as the clock starts
        for (QWidget* widget :
             {hinted, static_cast<QWidget*>(&m), static_cast<QWidget*>(m.label_true),
              static_cast<QWidget*>(m.GIFAnimator)}) {
            askForTooltip(widget);
            QVERIFY(!tooltipShown());
        }

        Press(&m, Qt::Key_PageUp);  // paused
        QVERIFY(askForTooltip(hinted));
        QTRY_VERIFY(tooltipShown());
        QToolTip::hideText();
    }
};

ZANDREL_WINDOW_TEST_MAIN(ClickerTest, kW, kH)
#include "clicker_test.moc"
