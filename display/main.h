#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DisplayPort.h"
#include "FeedPort.h"
#include "Flasher.h"
#include "LabelLook.h"
#include "Layout.h"
#include "NetServer.h"
#include "ScreenPlacement.h"

class AALabel;
class Background;
class DebateClock;
class DesktopOpener;
class FlatButton;
class GifAnimator;
class MediaPlayer;
class NetworkLink;
class RoomLink;
class OperatorConsole;
class ProgressBar;
class QAction;
class QLabel;
class QMenu;
class QScreen;
class QTimer;
class SettingsFile;
class TfrmConfig;
class TickAdapter;

// The main window: every display element, the menus and keys, the clock engine and its timers,
// the media player and the open settings file, for the window's whole life. The engine owns the
// run state and hands the window, through the DisplayPort, everything it draws; the window never
// reads the engine's state back.
//
// Components by name:
//   RzBK                       the background (picture or flat colour)
//   label_title1/2             the two titles at the top
//   lbl_Group                  the stage name
//   label_true, Label_false    the side names (side A, side B)
//   lbl, l_ms_a                side A's clock and its tenths digit
//   lbl1, l_ms_b               side B's clock and its tenths digit
//   lbl_limitA/B               the turn counters of a cross-examination stage
//   GIFAnimator                the animation
//   cmdStart ... cmdQuit       the button row (cmdStart: start/switch/reset; cmdstop, cmdPause,
//                              cmdNextTime, cmdPriTime, cmdSet, cmdQuit)
//   Timer1, Timer2             side A's and side B's 100 ms timers, run by the TickAdapter
//   OrvoPlayer                 the media player
//   PopupMenu                  the right-click menu; N_ChooseGroup its stage submenu with the
//                              items N11 ... N301 (StageItems), N_Button shows the button row,
//                              N10 minimises
//   Action_*                   the commands with their function keys
// Handlers keep their component names (N11Click, N10Click, Action_PriTimeExecute ...) and
// forward to a function whose name says what it does.
class TfrmMain : public QWidget, public DisplayPort, public FeedPort {
    Q_OBJECT
public:
    // Runs the start-up sequence (FormCreate). Check StartupRefused() before showing.
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The screen was below 1024 x 768 in both dimensions: the program must end unshown.
    bool StartupRefused() const { return startupRefused_; }

    const std::string& ProgramDir() const { return programDir_; }
    SettingsFile& Settings() { return *settings_; }
    DebateClock& Engine() { return *engine_; }
    TickAdapter& Ticks() { return *ticks_; }

    // The settings dialog on this window's labels and player.
    std::unique_ptr<TfrmConfig> MakeSettingsDialog();
    // Runs the settings dialog modally; replaceable so tests never block on it.
    using DialogRunner = std::function<void(TfrmMain&)>;
    void SetSettingsDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }
    void SetHelpDocuments(QStringList documents) { helpDocuments_ = std::move(documents); }

    // Start-up and reload steps.
    void FormCreate();
    void LoadAppearance();
    void LoadGif();
    void LayoutButtons();
    void RestorePositions();
    void SavePositions();
    void N_ButtonClick() { ToggleButtonRow(); }

    // Commands, by their handler names.
    void cmdStartClick();
    void Action_stopExecute();
    void Action_pauseExecute();
    void Action_NextTimeExecute();
    void Action_PriTimeExecute();
    void N11Click(int tag);
    void Action_setExecute() { OpenSettings(); }
    void Action_helpExecute() { OpenHelp(); }
    void Action_recordExecute() { OpenRecord(); }
    void Action_aboutExecute() { ShowAbout(); }
    void Action_QUitExecute() { close(); }
    void N10Click() { Minimise(); }

    // Clock presentation.
    void PlaceTenthsA();
    void PlaceTenthsB();
    void lblMouseLeave() { PlaceBothTenths(); }

    // Dragging; positions are global (screen) coordinates.
    void lblMouseDown(QWidget* element, Qt::MouseButton button, QPoint globalPos) {
        BeginDrag(element, button, globalPos);
    }
    void lblMouseMove(QWidget* element, Qt::MouseButtons buttons, QPoint globalPos) {
        DragElement(element, buttons, globalPos);
    }
    void label_title1DblClick() { CentreTitle(label_title1); }
    void label_title2DblClick() { CentreTitle(label_title2); }

    // DisplayPort.
    void SetLabelText(ClockLabel label, const std::string& text) override;
    void PrepareNextCaption(ClockLabel label, const std::string& text) override;
    void PrepareNextLook(Cue cue, Side side, bool emphasize, const ActiveSide& active,
                         const std::string& caption) override;
    void SetLabelVisible(ClockLabel label, bool visible) override;
    bool LabelVisible(ClockLabel label) const override;
    void SetStartButton(const std::string& caption, bool enabled) override;
    void SetPauseCaption(const std::string& caption) override;
    void RunReset() override;
    FontStyleSet ClockFontStyle(ClockLabel label) const override;
    void SetClockFontStyle(ClockLabel label, FontStyleSet styles) override;
    void ApplyClockFont(Cue cue, Side side, bool emphasize, const ActiveSide& active) override;
    void EmphasizeActiveSide(const ActiveSide& active) override;
    void ArrangeStageLabels(int show, bool singleClock, StageArrangement kind) override;
    void SetStageMenuItem(int k, const std::string& caption, bool visible) override;
    void TimerEnabledChanged(Side timer, bool enabled) override;
    void StageLoaded(int stage) override { currentStage_ = stage; }
    void RecordFailed(const std::string& error, size_t waiting) override;
    bool WriteRecordSoon() override;
    void RunPhaseChanged(RunPhase phase) override { runPhase_ = phase; }
    void ShowProgress(Side clock, int64_t left, int64_t total, bool overtime) override;
    void OvertimeBell(Side clock) override;
    void ShowMessage(const std::string& caption, const std::string& text,
                     MessageIcon icon) override;

    // The feed (MainNetwork.cpp): every change of what the hall sees, complete. The console
    // and the network views draw from it; the window itself stays on the display port.
    void SnapshotChanged(const ClockSnapshot& snapshot) override;
    const ClockSnapshot& LastSnapshot() const { return snapshot_; }
    // The ink of a look as the hall sees it (the middle of a gradient), and the colours and
    // font the network views dress in: both from the appearance load.
    QColor LookInk(ClockLook look) const;
    const HallStyle& Style() const { return hallStyle_; }
    // A command from the network, through the same actions as the keys and on this thread.
    // Refused (NotNow) while a dialog or box is open, or when it changes nothing.
    CommandResult RunNetworkCommand(const NetCommand& command);
    NetworkLink* Network() const { return network_; }
    RoomLink* Room() const { return room_; }
    QAction* N_Network = nullptr;      // "网络": the server on or off
    QAction* N_NetworkInfo = nullptr;  // the address, its QR code and the PIN

    // Screens. The window fills the audience screen ([SYSTEM] Screen); with a second screen the
    // operator console can open there, and then menus, dialogs and messages open on it.
    QWidget* DialogParent();
    OperatorConsole* Console() const { return console_; }
    // Menu "显示屏幕": move to the named screen and store it.
    void ChooseScreen(const QString& name);
    // Screens were added, removed or resized: stay on a screen that exists and fill it. The
    // list form takes the screens as given, so it can be driven without real hot-plugging.
    void ScreensChanged();
    void ScreensChanged(const std::vector<screenfit::ScreenEntry>& screens, int primary);
    // Menu "控制台" and "适应屏幕".
    void N_ConsoleClick();
    void N_FitScreenClick();
    // From the stored layout size to the screen the window fills now.
    screenfit::LayoutScale CurrentLayoutScale() const;
    // The size a label's look is stored at: as read when it is shown as read, else its shown
    // size taken back to the layout's screen.
    int StoredFontSize(const AALabel* label) const;
    // Mute ("静音", key M): every cue silent; kept as [SOUND] Mute. The console shows it.
    bool Muted() const { return muted_; }
    // The record of runs could not be written; the engine keeps the lines and tries again.
    bool RecordFailing() const { return !recordError_.isEmpty(); }
    // The stage loaded last, as the engine reported it.
    int CurrentStage() const { return currentStage_; }
    // Where the run stands, as the engine told it last.
    RunPhase Phase() const { return runPhase_; }
    void SetMuted(bool muted);
    // [SOUND] Volume and Mute into the media player: at appearance load.
    void LoadSoundLevel();
    // Menu "试听提示音": the item for each cue, with its [SOUND] key as data.
    void RefreshPreviewMenu();

    // Elements, by their component names.
    Background* RzBK = nullptr;
    AALabel* label_title1 = nullptr;
    AALabel* label_title2 = nullptr;
    AALabel* lbl_Group = nullptr;
    AALabel* label_true = nullptr;
    AALabel* Label_false = nullptr;
    AALabel* lbl = nullptr;
    AALabel* l_ms_a = nullptr;
    AALabel* lbl1 = nullptr;
    AALabel* l_ms_b = nullptr;
    AALabel* lbl_limitA = nullptr;
    AALabel* lbl_limitB = nullptr;
    GifAnimator* GIFAnimator = nullptr;
    FlatButton* cmdStart = nullptr;
    FlatButton* cmdstop = nullptr;
    FlatButton* cmdPause = nullptr;
    FlatButton* cmdNextTime = nullptr;
    FlatButton* cmdPriTime = nullptr;
    FlatButton* cmdSet = nullptr;
    FlatButton* cmdQuit = nullptr;
    std::array<FlatButton*, 7> Buttons() const {
        return {cmdStart, cmdstop, cmdPause, cmdNextTime, cmdPriTime, cmdSet, cmdQuit};
    }
    std::unique_ptr<MediaPlayer> OrvoPlayer;

    QMenu* PopupMenu = nullptr;
    QMenu* N_ChooseGroup = nullptr;
    std::array<QAction*, kMaxStages> StageItems{};  // N11, N21 ... N151, N161 ... N301
    QAction* N_Button = nullptr;
    QAction* N10 = nullptr;
    QMenu* N_Screens = nullptr;
    QAction* N_Console = nullptr;
    QAction* N_FitScreen = nullptr;
    QAction* Action_start = nullptr;
    QAction* Action_pause = nullptr;
    QAction* Action_stop = nullptr;
    QAction* Action_PriTime = nullptr;
    QAction* Action_NextTime = nullptr;
    QAction* Action_set = nullptr;
    QAction* Action_about = nullptr;
    QAction* Action_help = nullptr;
    QAction* Action_record = nullptr;
    QAction* Action_QUit = nullptr;
    QAction* Action_forward = nullptr;  // the clicker's forward keys
    QAction* N_Mute = nullptr;
    QMenu* N_PreviewCues = nullptr;
    QLabel* MuteTag = nullptr;    // the operator's sign that the hall hears nothing
    QLabel* RecordTag = nullptr;  // "记录失败": turns wait in memory for the record
    // The hall's looks (HallLooks.cpp): a bar under each clock that empties as its time is used
    // (one across the screen with one clock), and an untimed stage's name in the clock's place.
    ProgressBar* BarA = nullptr;
    ProgressBar* BarB = nullptr;
    AALabel* lbl_StageTitle = nullptr;
    // Blinks the clocks at the time-out (channel 0 for lbl, 1 for lbl1).
    Flasher& Flash() { return *flasher_; }
    // Replaces the flash's clock (milliseconds), so tests can step time by hand.
    void SetFlashClock(Flasher::Clock now);
    // The lone clock is drawn this many percent of its stored size ([SYSTEM] SingleClockScale,
    // less where it would not fit); 100 with two clocks.
    int LoneClockPercent() const { return loneClock_ ? lonePercent_ : 100; }

signals:
    void snapshotChanged(const ClockSnapshot& snapshot);

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Swallows tooltips of this window while a clock counts: the hall must not see them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenSettings();
    void OpenHelp();
    // Opens the record of runs with the help's opener.
    void OpenRecord();
    void ShowAbout();
    void Minimise();
    void ToggleButtonRow();
    void PlaceBothTenths();
    void PlaceTenthsBeside(AALabel* clock, AALabel* tenths);
    void FitClock(AALabel* clock, AALabel* tenths, layout::Span span);
    void BeginDrag(QWidget* element, Qt::MouseButton button, QPoint globalPos);
    void DragElement(QWidget* element, Qt::MouseButtons buttons, QPoint globalPos);
    void CentreTitle(AALabel* title);

    void BuildElements();
    void BuildHallLooks();
    // The waiting side drawn at [SYSTEM] DimInactive; null: both sides at full strength.
    void ApplyDim(const ActiveSide* active);
    // The percent a look read for `label` is drawn at beyond the layout's scale.
    int ClockPercent(const AALabel* label) const;
    // The lone clock at its magnified size, as large as fits above what stands below it.
    void FitLoneClock();
    // Back to the clock's own size and box, as the settings and the layout store them.
    void LoneClockAtOwnSize();
    void PlaceBars();
    void UpdateBarColors();
    void PlaceStageTitle(bool untimed);
    // Moves the animation off any title or other element it would cover.
    void KeepGifClear();
    int FlashMs() const;
    // A label's look size on this screen, before any magnification.
    int LayoutFontSize(const AALabel* label) const;
    void BuildActions();
    void LoadBackground();
    void PrepareCueSounds();
    void ApplyButtonVisibility();
    void ReadLook(AALabel* label, const char* section);
    // ReadLook for a clock's tenths digit, whose size follows the clock's.
    void ReadTenthsLook(AALabel* tenths, const AALabel* clock, const char* section);
    // The look ReadLook would give the label now, without giving it.
    LabelLook StoredLook(const AALabel* label, const char* section) const;
    // The next drawing ahead is made even when its caption or cue is the one drawn last.
    void ForgetPrepared();
    void DrawNextLook(Cue cue, Side side, bool emphasize, const ActiveSide& active,
                      const QString& caption);
    AALabel* Label(ClockLabel label) const;
    // Screens and layout sizes (MainScreens.cpp).
    void BuildScreenActions();
    void FillScreenMenu();
    QScreen* AudienceScreen() const;
    void PlaceOnScreen(const QRect& geometry, const QString& name);
    void FitPositionsToScreen();
    // The size a stored font is shown at on this screen; remembers the stored size on the label.
    int ScreenFontSize(AALabel* label, int storedSize);
    void WriteLayoutKeys();
    // A stored position: its key, and the element and axis it holds.
    struct StoredPlace {
        const char* section;
        const char* key;
        QWidget* element;
        bool vertical;
    };
    std::vector<StoredPlace> StoredPlaces() const;
    // A stored position as read and where it was shown, while the layout is shown scaled.
    struct RestoredPlace {
        const char* key;
        int shown;
        int stored;
    };
    std::vector<RestoredPlace> restoredPlaces_;
    // The positions were arranged on this screen: dragged, centred, or the defaults.
    bool laidOutHere_ = false;
    // Opens, moves or hides the console for the screens there are (the real ones when null).
    void UpdateConsole(const std::vector<screenfit::ScreenEntry>* screens = nullptr);
    // The console's screen among `screens`: one the hall does not see; -1 when there is none.
    int OperatorScreen(const std::vector<screenfit::ScreenEntry>& screens) const;
    void PopupMenuAt(QPoint globalPos);
    int ScreenWidth() const { return screen_.width(); }
    int ScreenHeight() const { return screen_.height(); }
    // Runs an event handler; any exception it raises is shown in a box and the loop goes on.
    void Guarded(const std::function<void()>& handler);

    QSize screen_;
    std::string programDir_;
    std::string exeDir_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<DebateClock> engine_;
    std::unique_ptr<TickAdapter> ticks_;
    DialogRunner dialogRunner_;
    DesktopOpener* opener_ = nullptr;  // the help document and the record, with their boxes
    QStringList helpDocuments_;
    QString preparedA_, preparedB_;  // the next captions last drawn ahead for lbl and lbl1
    int currentStage_ = 0;           // as the engine last reported it
    std::string preparedLook_;       // the cue look last drawn ahead, with its arguments
    bool startupRefused_ = false;
    bool closed_ = false;
    QString screenName_;
    OperatorConsole* console_ = nullptr;
    bool muted_ = false;
    RunPhase runPhase_ = RunPhase::Ready;
    QWidget* menuHolder_ = nullptr;  // had the keyboard when the menu opened
    std::array<bool, 2> timerOn_{};  // Timer1, Timer2 as the engine last pushed them
    std::unique_ptr<Flasher> flasher_;
    bool loneClock_ = false;  // the stage shows lbl alone
    bool barsOn_ = false;     // [SYSTEM] ProgressBar, as read at the appearance load
    int lonePercent_ = 100;
    struct Progress {
        int64_t left = 0;
        int64_t total = 0;
        bool overtime = false;
    };
    std::array<Progress, 2> progress_{};  // of lbl and lbl1, as the engine last pushed them
    void BuildSoundActions();
    void BuildNetworkActions();
    void LoadHallStyle();
    ClockSnapshot snapshot_;
    HallStyle hallStyle_;
    std::array<QColor, 4> inks_;
    NetworkLink* network_ = nullptr;
    RoomLink* room_ = nullptr;
    void PlaceMuteTag();
    void BuildRecordTag();
    QString recordError_;  // why the record cannot be written; empty while it can
    size_t recordWaiting_ = 0;
    QTimer* recordRetry_ = nullptr;
    void TakeKeyboard();
    // The window that has the keyboard now: the console when it has it, else this one.
    QWidget* KeyboardHolder() const;
    // After a window closed or moved: `holder`, or this window when the holder is gone from
    // the screen, takes the keyboard again. Without a window manager nobody else gives it back.
    void GiveKeyboardBack(QWidget* holder);
    // A command key pressed while one of the menus is open: closes the menus and runs it.
    bool CommandKeyInMenu(QObject* watched, QEvent* event);
    bool Counting() const { return timerOn_[0] || timerOn_[1]; }

    struct DragRecord {
        QPoint cursor;
        int left = 0;
        int top = 0;
    } dragStart_;
};
