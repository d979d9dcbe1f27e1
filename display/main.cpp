/*
 * The hall's frameless full-screen window. The constructor makes the settings file, the media
 * player, the DebateClock engine and the TickAdapter, which turns real time into engine ticks,
 * then builds the labels and buttons, then the actions and menu, and finally loads appearance and
 * positions in FormCreate. Commands from buttons, keys and the menu are forwarded to the engine.
 * The engine draws back through the DisplayPort methods here: captions, looks, visibility and
 * timer changes, with looks and captions drawn ahead a few milliseconds later. Command and mouse
 * handlers run through Guarded, so a thrown std::exception becomes a message box.
 */
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <chrono>
#include <optional>
#include <vector>

#include "AALabel.h"
#include "AboutBox.h"
#include "Background.h"
#include "DataDirs.h"
#include "DebateClock.h"
#include "DesignLooks.h"
#include "FlatButton.h"
#include "GifAnimator.h"
#include "Help.h"
#include "KeyTable.h"
#include "Keys.h"
#include "Layout.h"
#include "MediaPlayer.h"
#include "MessageBox.h"
#include "NetworkLink.h"
#include "OperatorConsole.h"
#include "ProgressBar.h"
#include "QtText.h"
#include "RoomLink.h"
#include "RunRecord.h"
#include "SettingsFile.h"
#include "StoredFont.h"
#include "TextHelpers.h"
#include "TickAdapter.h"
#include "U_Config.h"

namespace {

// What the second title reads before anyone has set it.
constexpr const char* kSecondTitleDefault = "辩论赛计时";

// The window's own tooltip. While either timer runs, eventFilter swallows every tooltip of this
// window, so the hall never sees one.
constexpr const char* kWindowHint = "右键更多选项...\n双击空白处 开始/切换";

// The object name is not cosmetic: DragElement tells which label was dragged by its lower-cased
// name.
AALabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                   const LabelLook& look) {
    auto* label = new AALabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setLook(look);
    label->setCaption(caption);
    label->setToolTip(hint);
    return label;
}

// The command's keys from the key table. The menu shows a single key by itself and a list of
// them after a tab in the caption.
void BindKeys(QWidget* window, QAction* action, KeyCommand command) {
    const QList<QKeySequence> keys = KeysFor(command);
    // All keys of the command are set at once, so any of them triggers the action.
    action->setShortcuts(keys);
    // The keys must work with the button row hidden and whatever child has focus.
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    if (keys.size() > 1) action->setText(action->text() + u'\t' + KeysText(command));
    // A shortcut works only for an action added to a widget. The window's action list is also what
    // CommandKeyInMenu searches when a key arrives in an open menu.
    window->addAction(action);
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Zandrel"));

    // The settings file, sounds and pictures are resolved against this directory; the executable's
    // directory is kept separately for fonts.
    programDir_ =
        SettingsDir(QDir::currentPath(), QCoreApplication::applicationDirPath()).toStdString();
    exeDir_ = ExeDir();
    opener_ = new DesktopOpener([this] { return DialogParent(); }, this);
    helpDocuments_ = HelpDocuments();
    settings_ = std::make_unique<SettingsFile>(programDir_ + "/kvora.ini");
    OrvoPlayer = std::make_unique<MediaPlayer>();
    engine_ = std::make_unique<DebateClock>(*settings_, *this, *OrvoPlayer, programDir_);
    // Every tick goes through Guarded, so an exception in one tick is shown and the adapter's
    // catch-up loop goes on with the next tenth.
    ticks_ = std::make_unique<TickAdapter>(
        [this](Side timer) { Guarded([&] { engine_->Tick(timer); }); });
    // The feed's anchor for a side is the start of its current tenth. It is turned into a
    // steady_clock time point, which matches because the adapter's default clock counts
    // steady_clock nanoseconds since its epoch.
    engine_->SetFeed(this, [this](Side timer) {
        return std::chrono::steady_clock::time_point(
            std::chrono::nanoseconds(ticks_->tenthStartNs(timer)));
    });
    // OpenSettings calls this function and reloads afterwards, whatever it did.
    dialogRunner_ = [](TfrmMain& window) { window.MakeSettingsDialog()->exec(); };

    // The order matters: FormCreate fills the labels made by BuildElements and reads N_Button and
    // the menu made by BuildActions.
    BuildElements();
    BuildActions();
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

std::unique_ptr<TfrmConfig> TfrmMain::MakeSettingsDialog() {
    ConfigTargets targets;
    targets.label_title1 = label_title1;
    targets.label_title2 = label_title2;
    targets.lbl = lbl;
    targets.lbl1 = lbl1;
    targets.label_true = label_true;
    targets.Label_false = Label_false;
    targets.lbl_Group = lbl_Group;
    targets.lbl_limitA = lbl_limitA;
    targets.lbl_limitB = lbl_limitB;
    targets.OrvoPlayer = OrvoPlayer.get();
    // The dialog gets a way to read the stored, unscaled font size of a label, not the one it is
    // shown at.
    targets.storedFontSize = [this](const AALabel* label) { return StoredFontSize(label); };
    return std::make_unique<TfrmConfig>(*settings_, targets, exeDir_, DialogParent());
}

// Only std::exception is caught here; anything else goes on to the application's notify handler.
void TfrmMain::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowMessageBox(DialogParent(), QStringLiteral("Zandrel"), QString::fromUtf8(e.what()),
                       MessageIcon::Error);
    }
}

// ---------------------------------------------------------------------------------------------
// Composition

void TfrmMain::BuildElements() {
    QPalette pal = palette();
    // The flat colour under the background picture.
    pal.setColor(QPalette::Window, QColor(166, 202, 240));  // sky blue
    setPalette(pal);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    setFont(font);
    setToolTip(QString::fromUtf8(kWindowHint));
    // The window itself holds the keyboard: no child may take it (the buttons are for the mouse).
    setFocusPolicy(Qt::StrongFocus);
    // The filter is installed on the whole application, so eventFilter sees tooltips and key
    // presses of every object, the menu's popup windows included.
    qApp->installEventFilter(this);

    RzBK = new Background(this);
    RzBK->setObjectName(QStringLiteral("RzBK"));
    // A double click on the background does what the start button does.
    connect(RzBK, &Background::doubleClicked, this, [this] { Guarded([&] { cmdStartClick(); }); });

    const LabelLook look = DesignLook();
    const QString dragHint = QStringLiteral("左键上下拖动");
    label_title1 = MakeLabel(this, "label_title1", QStringLiteral("标题1\u3000"),
                             QStringLiteral("双击居中"), DesignLookTitle1());
    label_title2 = MakeLabel(this, "label_title2", QStringLiteral("标题2"),
                             QStringLiteral("双击居中"), DesignLookTitle2());
    lbl_Group = MakeLabel(this, "lbl_Group", QStringLiteral("开篇立论"), {}, look);
    label_true = MakeLabel(this, "label_true", QStringLiteral("正方论点"), dragHint, look);
    Label_false = MakeLabel(this, "Label_false", QStringLiteral("反方论点"), dragHint, look);
    lbl = MakeLabel(this, "lbl", QStringLiteral("4:00"), {}, look);
    l_ms_a = MakeLabel(this, "l_ms_a", QStringLiteral("0"), {}, look);
    lbl1 = MakeLabel(this, "lbl1", QStringLiteral("3:00"), {}, look);
    l_ms_b = MakeLabel(this, "l_ms_b", QStringLiteral("0"), {}, look);
    lbl_limitA = MakeLabel(this, "lbl_limitA", QStringLiteral("10"), dragHint, look);
    lbl_limitB = MakeLabel(this, "lbl_limitB", QStringLiteral("20"), dragHint, look);

    // These labels can be dragged. lbl_limitB and the tenths digits are left out: the second
    // counter is mirrored from the first, and each digit is placed beside its clock.
    for (AALabel* label :
         {label_title1, label_title2, lbl_Group, label_true, Label_false, lbl, lbl1, lbl_limitA}) {
        connect(label, &AALabel::mousePressed, this, [this](AALabel* l, QMouseEvent* e) {
            Guarded([&] { lblMouseDown(l, e->button(), e->globalPosition().toPoint()); });
        });
        connect(label, &AALabel::mouseMoved, this, [this](AALabel* l, QMouseEvent* e) {
            Guarded([&] { lblMouseMove(l, e->buttons(), e->globalPosition().toPoint()); });
        });
    }
    // Only the two clocks report the mouse leaving.
    for (AALabel* label : {lbl, lbl1}) {
        connect(label, &AALabel::mouseLeft, this,
                [this](AALabel*) { Guarded([&] { lblMouseLeave(); }); });
    }
    connect(label_title1, &AALabel::doubleClicked, this,
            [this](AALabel*) { Guarded([&] { label_title1DblClick(); }); });
    connect(label_title2, &AALabel::doubleClicked, this,
            [this](AALabel*) { Guarded([&] { label_title2DblClick(); }); });

    GIFAnimator = new GifAnimator(this);
    GIFAnimator->setObjectName(QStringLiteral("GIFAnimator"));
    GIFAnimator->setToolTip(QStringLiteral("左键拖动"));
    connect(GIFAnimator, &GifAnimator::mousePressed, this, [this](GifAnimator* g, QMouseEvent* e) {
        Guarded([&] { lblMouseDown(g, e->button(), e->globalPosition().toPoint()); });
    });
    connect(GIFAnimator, &GifAnimator::mouseMoved, this, [this](GifAnimator* g, QMouseEvent* e) {
        Guarded([&] { lblMouseMove(g, e->buttons(), e->globalPosition().toPoint()); });
    });

    // One row per button; `member` receives the created button, so the fields are set by the loop
    // below.
    struct ButtonRow {
        FlatButton** member;
        const char* name;
        const char* caption;
        std::vector<const char*> later;  // the captions the clock gives it in a run
    };
    const ButtonRow rows[] = {
        {&cmdStart, "cmdStart", "开始", {"切换", "清零"}},
        {&cmdstop, "cmdstop", "停止", {}},
        {&cmdPause, "cmdPause", "暂停", {"继续"}},
        {&cmdNextTime, "cmdNextTime", "下一阶段", {}},
        {&cmdPriTime, "cmdPriTime", "上一阶段", {}},
        {&cmdSet, "cmdSet", "设置", {}},
        {&cmdQuit, "cmdQuit", "退出", {}},
    };
    for (const ButtonRow& row : rows) {
        auto* button = new FlatButton(QString::fromUtf8(row.caption), this);
        button->setObjectName(QString::fromLatin1(row.name));
        button->resize(FlatButton::kWidth, FlatButton::kHeight);
        *row.member = button;
        // Once the window is up, out of any tick: "清零" first appears at a time-out.
        for (const char* caption : row.later) {
            // Each later caption is drawn ahead once the event loop runs. With the button as the
            // context, the call is dropped if the button is gone.
            QTimer::singleShot(0, button, [button, caption = QString::fromUtf8(caption)] {
                button->prepareCaption(caption);
            });
        }
    }
    cmdstop->setFocusedColor(FlatButton::kGradientActiveCaption);
    // Each button runs the same engine command as its menu action, through Guarded.
    connect(cmdStart, &FlatButton::clicked, this, [this] { Guarded([&] { cmdStartClick(); }); });
    connect(cmdstop, &FlatButton::clicked, this,
            [this] { Guarded([&] { Action_stopExecute(); }); });
    connect(cmdPause, &FlatButton::clicked, this,
            [this] { Guarded([&] { Action_pauseExecute(); }); });
    connect(cmdNextTime, &FlatButton::clicked, this,
            [this] { Guarded([&] { Action_NextTimeExecute(); }); });
    connect(cmdPriTime, &FlatButton::clicked, this,
            [this] { Guarded([&] { Action_PriTimeExecute(); }); });
    connect(cmdSet, &FlatButton::clicked, this, [this] { Guarded([&] { Action_setExecute(); }); });
    connect(cmdQuit, &FlatButton::clicked, this,
            [this] { Guarded([&] { Action_QUitExecute(); }); });
    BuildHallLooks();
}

void TfrmMain::BuildActions() {
    // Every action is owned by the window and triggers through Guarded. Keys are bound only when a
    // command is given, which also adds the action to the window's list.
    auto makeAction = [this](const char* name, const char* caption, std::optional<KeyCommand> keys,
                             std::function<void()> run) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        if (keys) BindKeys(this, action, *keys);
        connect(action, &QAction::triggered, this, [this, run] { Guarded(run); });
        return action;
    };
    Action_start =
        makeAction("Action_start", "开始/切换", KeyCommand::Start, [this] { cmdStartClick(); });
    // Forward goes straight to the engine; the engine picks start, switch or the next stage by its
    // own state.
    Action_forward = makeAction("Action_forward", "开始/切换/下一阶段", KeyCommand::Forward,
                                [this] { engine_->StartSwitchOrNextStage(); });
    Action_pause =
        makeAction("Action_pause", "暂停", KeyCommand::Pause, [this] { Action_pauseExecute(); });
    Action_stop =
        makeAction("Action_stop", "停止", KeyCommand::Stop, [this] { Action_stopExecute(); });
    Action_PriTime = makeAction("Action_PriTime", "上一阶段", KeyCommand::PreviousStage,
                                [this] { Action_PriTimeExecute(); });
    Action_NextTime = makeAction("Action_NextTime", "下一阶段", KeyCommand::NextStage,
                                 [this] { Action_NextTimeExecute(); });
    // Settings, about, help, record and quit have no keys; they are reached through the menu or
    // the buttons.
    Action_set = makeAction("Action_set", "设置", {}, [this] { Action_setExecute(); });
    Action_about = makeAction("Action_about", "关于", {}, [this] { Action_aboutExecute(); });
    Action_help = makeAction("Action_help", "帮助", {}, [this] { Action_helpExecute(); });
    Action_record = makeAction("Action_record", "计时记录", {}, [this] { Action_recordExecute(); });
    Action_QUit = makeAction("Action_QUit", "退出", {}, [this] { Action_QUitExecute(); });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // A closed menu can leave no window active (a platform that activates popups): the keys
    // would reach nothing. A dialog opened from the menu keeps the keyboard it took.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { menuHolder_ = KeyboardHolder(); });
    connect(PopupMenu, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!QApplication::activeWindow()) GiveKeyboardBack(menuHolder_);
        });
    });
    PopupMenu->addAction(Action_start);
    PopupMenu->addAction(Action_forward);
    PopupMenu->addAction(Action_stop);
    PopupMenu->addAction(Action_pause);
    PopupMenu->addSeparator();
    PopupMenu->addAction(Action_PriTime);
    PopupMenu->addAction(Action_NextTime);
    N_ChooseGroup = PopupMenu->addMenu(QStringLiteral("选择阶段"));
    N_ChooseGroup->setObjectName(QStringLiteral("N_ChooseGroup"));
    // One item per possible stage, made once. SetStageMenuItem later gives each its caption and
    // shows or hides it.
    for (int k = 1; k <= kMaxStages; ++k) {
        auto* item = N_ChooseGroup->addAction(QString::number(k));
        // Item k is named "N" + k + "1": item 1 is "N11" and item 12 is "N121".
        item->setObjectName(QStringLiteral("N") + QString::number(k) + QStringLiteral("1"));
        item->setData(k);  // the stage number, as the item's Tag
        // The stage number is read back from the item's data when it is triggered, not captured in
        // the handler.
        connect(item, &QAction::triggered, this,
                [this, item] { Guarded([&] { N11Click(item->data().toInt()); }); });
        StageItems[k - 1] = item;
    }
    PopupMenu->addSeparator();
    PopupMenu->addAction(Action_set);
    PopupMenu->addAction(Action_record);
    BuildSoundActions();
    BuildRecordTag();
    PopupMenu->addSeparator();
    // Checked by default; FormCreate sets the tick from the stored ShowButtons flag.
    N_Button = PopupMenu->addAction(QStringLiteral("按钮显示"));
    N_Button->setObjectName(QStringLiteral("N_Button"));
    N_Button->setCheckable(true);
    N_Button->setChecked(true);
    // The menu has already inverted the tick when this runs.
    connect(N_Button, &QAction::triggered, this,
            [this] { Guarded([&] { ApplyButtonVisibility(); }); });
    N10 = PopupMenu->addAction(QStringLiteral("最小化"));
    N10->setObjectName(QStringLiteral("N10"));
    connect(N10, &QAction::triggered, this, [this] { Guarded([&] { N10Click(); }); });
    PopupMenu->addSeparator();
    PopupMenu->addAction(Action_about);
    PopupMenu->addAction(Action_help);
    PopupMenu->addAction(Action_QUit);
    BuildScreenActions();
    BuildNetworkActions();
    // The room link is made only when the broker client exists; FormCreate loads its settings.
    if (RoomLink::Available()) room_ = new RoomLink(*this);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TfrmMain::FormCreate() {
    // Without any screen, the window falls back to 1024×768 at the origin, and screenName_ stays
    // empty.
    QScreen* screen = AudienceScreen();
    screenName_ = screen ? screen->name() : QString();
    if (screen) setScreen(screen);
    const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    screen_ = geometry.size();

    // A start is refused only when both width and height are small: 1280×720 passes because its
    // width reaches 1024. The constructor still builds everything, and main returns without
    // showing the window.
    if (ScreenWidth() < 1024 && ScreenHeight() < 768) {
        ShowMessageBox(this, QStringLiteral("提示"),
                       QStringLiteral("为了保证效果，本软件至少要在1024*768分辨率下运行!"
                                      "请手工调整后重新运行。"),
                       MessageIcon::Information);
        startupRefused_ = true;
    }

    setGeometry(geometry);
    // The background covers the whole window and is sent below every label.
    RzBK->setGeometry(0, 0, ScreenWidth(), ScreenHeight());
    RzBK->lower();

    // A bad value in the settings file (a malformed stage time) is shown, and the window still
    // comes up with everything else in place.
    Guarded([&] { LoadAppearance(); });
    Guarded([&] { engine_->PreloadSounds(); });
    LayoutButtons();
    N_Button->setChecked(
        !settings_->ReadFlag(keys::system::kSection, keys::system::kShowButtons, true));
    N_ButtonClick();
    RestorePositions();
    Guarded([&] { engine_->SelectFirstStage(); });
    // A refused start opens no network connection. Both loads are guarded, so a thrown error
    // becomes a box.
    if (!startupRefused_ && network_) Guarded([&] { network_->LoadSettings(); });
    if (!startupRefused_ && room_) Guarded([&] { room_->LoadSettings(); });
}

void TfrmMain::ReadLook(AALabel* label, const char* section) {
    LabelLook look = label->look();
    ReadStoredFont(*settings_, look, section, exeDir_);
    // The stored size is scaled to the screen first, then by the clock's percentage with integer
    // division. Example: 60 points at 150 % gives 90, and 61 at 33 % gives 20.
    look.FontSize = ScreenFontSize(label, look.FontSize) * ClockPercent(label) / 100;
    label->setLook(look);
}

// Straight at the size it is shown at, half its clock's: read at the stored size, the digit
// would be laid out once more, at a size never shown, in the cue's tick.
void TfrmMain::ReadTenthsLook(AALabel* tenths, const AALabel* clock, const char* section) {
    LabelLook look = tenths->look();
    ReadStoredFont(*settings_, look, section, exeDir_);
    // The return value is ignored; the call is made only so the stored size is remembered.
    ScreenFontSize(tenths, look.FontSize);  // remembered for a change of screen, as ReadLook does
    // The digit's size follows the clock's size as already applied, not its own stored one.
    look.FontSize = layout::TenthsFontSize(clock->fontSize());
    tenths->setLook(look);
}

LabelLook TfrmMain::StoredLook(const AALabel* label, const char* section) const {
    LabelLook look = label->look();
    ReadStoredFont(*settings_, look, section, exeDir_);
    // Works out the look ReadLook would give without applying it, using the current layout scale
    // rather than ScreenFontSize. DrawNextLook uses it to draw a cue's look ahead.
    look.FontSize = CurrentLayoutScale().FontSize(look.FontSize) * ClockPercent(label) / 100;
    return look;
}

void TfrmMain::LoadAppearance() {
    SettingsFile& s = *settings_;
    label_title1->setCaption(
        ToQString(s.ReadText(keys::system::kSection, keys::system::kTopTitle, "Brenwick")));
    label_title2->setCaption(ToQString(
        s.ReadText(keys::system::kSection, keys::system::kTopTitle1, kSecondTitleDefault)));
    ReadLook(label_title1, keys::look::kTitle1);
    ReadLook(label_title2, keys::look::kTitle2);

    // The player's file list is cleared before the engine loads the cue sounds again.
    OrvoPlayer->MediaFilesClear();
    engine_->LoadAppearance();  // cue sounds and AddZero
    LoadSoundLevel();
    // Done after the engine has loaded its cues and the volume is set, so every cue file is known.
    PrepareCueSounds();

    ReadLook(lbl, keys::look::kTimeLabel);
    ReadLook(lbl1, keys::look::kTimeLabel);
    // The tenths wear their clock's look from the start, not the design-time one: the first
    // stage load dresses only one side, and a dark red digit beside a white clock is unreadable.
    ReadLook(l_ms_a, keys::look::kTimeLabel);
    ReadLook(l_ms_b, keys::look::kTimeLabel);
    ReadLook(label_true, keys::look::kSideNames);
    ReadLook(Label_false, keys::look::kSideNames);
    label_true->setCaption(
        ToQString(s.ReadText(keys::system::kSection, keys::system::kNameTrue, "正方")));
    Label_false->setCaption(
        ToQString(s.ReadText(keys::system::kSection, keys::system::kNameFalse, "反方")));
    ReadLook(lbl_Group, keys::look::kGroup);

    // The counters keep their design-time look until the dialog has stored one for them.
    if (!s.ReadText(keys::look::kLimit, keys::font::kFontName, "").empty() ||
        s.ReadNumber(keys::look::kLimit, keys::font::kFontSize, -1) != -1) {
        ReadLook(lbl_limitA, keys::look::kLimit);
        ReadLook(lbl_limitB, keys::look::kLimit);
    }
    lbl_Group->setVisible(s.ReadFlag(keys::system::kSection, keys::system::kShowGroupName, true));
    // The stage title wears the stage name's look.
    ReadLook(lbl_StageTitle, keys::look::kGroup);
    barsOn_ = s.ReadFlag(keys::system::kSection, keys::system::kProgressBar, false);

    // Background, animation and hall style come last, after every label has its font.
    LoadBackground();
    LoadGif();
    LoadHallStyle();

    update();
    // The buttons are repainted so they show the new looks at once.
    for (FlatButton* button : Buttons()) button->update();
}

// A MIDI cue would load its synthesiser on the tick of its first cue: it is made on the
// player's worker now, while nothing counts.
void TfrmMain::PrepareCueSounds() {
    std::vector<std::string> files;
    // The seven cue keys are read in a fixed order, unset ones included, and all are handed to the
    // player in one call.
    for (const char* key :
         {keys::sound::kStart, keys::sound::kAlarm, keys::sound::kCountdown, keys::sound::kOver,
          keys::sound::kLimitA, keys::sound::kLimitB, keys::sound::kOvertime}) {
        files.push_back(
            ResolveFileName(settings_->ReadText(keys::sound::kSection, key, ""), programDir_));
    }
    OrvoPlayer->PrepareMidi(files);
}

void TfrmMain::LoadBackground() {
    SettingsFile& s = *settings_;
    const std::string name =
        ResolveFileName(s.ReadText(keys::system::kSection, keys::system::kBkFile, ""), programDir_);
    const QString file = ToQString(name);
    // The picture is tried only when the resolved name is not empty and names a regular file.
    if (!name.empty() && QFileInfo(file).isFile()) {
        const int style = s.ReadNumber(keys::system::kSection, keys::system::kBkStyle, 3);
        RzBK->setPictureStyle(style);  // a value outside 0..4 keeps the style in force
        RzBK->setPictureVisible(true);
        // A file that is no readable picture leaves the flat colour showing.
        if (RzBK->loadPicture(file)) return;
    }
    RzBK->setPictureVisible(false);
    // Reached for a missing, unset or unreadable picture: the picture is hidden and the stored
    // flat colour is used.
    RzBK->setStoredFlatColor(
        s.ReadNumber(keys::system::kSection, keys::system::kBkColor, 16762052));
}

void TfrmMain::LoadGif() {
    // An empty, missing or unplayable file shows the built-in animation.
    const std::string name =
        settings_->ReadText(keys::system::kSection, keys::system::kGifFile, "");
    // An empty setting is passed as an empty name rather than resolved against the program's
    // directory.
    GIFAnimator->setFileName(name.empty() ? QString()
                                          : ToQString(ResolveFileName(name, programDir_)));
    // Scaled with the layout like the labels, so it keeps its share of the screen.
    const screenfit::LayoutScale scale = CurrentLayoutScale();
    // The same ratio as the fonts, so the animation keeps its size relative to the text. Resizing
    // to the new size hint applies it.
    GIFAnimator->setScale(scale.IsIdentity() ? 1.0 : scale.FontRatio());
    GIFAnimator->resize(GIFAnimator->sizeHint());
}

// ---------------------------------------------------------------------------------------------
// Commands

void TfrmMain::cmdStartClick() { engine_->StartSwitchOrReset(); }
void TfrmMain::Action_stopExecute() { engine_->StopRun(); }
void TfrmMain::Action_pauseExecute() { engine_->TogglePause(); }
void TfrmMain::Action_NextTimeExecute() { engine_->NextStage(); }
void TfrmMain::Action_PriTimeExecute() { engine_->PreviousStage(); }
void TfrmMain::N11Click(int tag) { engine_->ChooseStage(tag); }

void TfrmMain::OpenSettings() {
    // While the engine forbids settings (a run is going on), the call does nothing.
    if (!engine_->SettingsAllowed()) return;
    QWidget* holder = KeyboardHolder();
    // The dialog shows and stores the clock at its own size, not magnified as a lone clock.
    LoneClockAtOwnSize();
    // The reload runs whatever the dialog did, also when it failed.
    try {
        if (dialogRunner_) dialogRunner_(*this);
    } catch (...) {
        LoadAppearance();
        RestorePositions();
        engine_->SelectFirstStage();
        GiveKeyboardBack(holder);
        throw;
    }
    LoadAppearance();
    RestorePositions();
    engine_->SelectFirstStage();
    GiveKeyboardBack(holder);
}

void TfrmMain::OpenRecord() {
    // Joined as text: a std::filesystem::path made from UTF-8 is read in the ANSI code page on
    // Windows, which would garble the Chinese names.
    const QString name = QFileInfo(ToQString(settings_->FileName()))
                             .absoluteDir()
                             .filePath(QString::fromUtf8(runrecord::kFileName));
    // When writing fails, the warning comes first. If the file is also missing, the method stops
    // there instead of showing a second box.
    if (RecordFailing()) {
        ShowMessageBox(DialogParent(), QStringLiteral("错误"),
                       QStringLiteral("计时记录写不进去：%1\n%2\n\n有 %3 条记录还没有写入，"
                                      "暂时保存在程序里，能写入时会按顺序补上。"
                                      "退出程序前请排除问题，否则这些记录会丢失。")
                           .arg(recordError_, QDir::toNativeSeparators(name))
                           .arg(recordWaiting_),
                       MessageIcon::Warning);
        if (!QFileInfo(name).isFile()) return;
    }
    if (!QFileInfo(name).isFile()) {
        ShowMessageBox(DialogParent(), QStringLiteral("提示"),
                       QStringLiteral("还没有计时记录：\n%1\n\n每次计时结束后会在这里添加一行。")
                           .arg(QDir::toNativeSeparators(name)),
                       MessageIcon::Information);
        return;
    }
    // The opener shows the given message when no program can open the file.
    opener_->Open(name, QStringLiteral("无法打开计时记录：\n%1\n\n没有找到能打开它的程序。"
                                       "请安装 xdg-utils 和表格程序，或直接打开这个文件。"));
}

void TfrmMain::OpenHelp() {
    // The current directory is searched first, then the documents installed with the program; an
    // empty result means neither has one.
    const QString document = FindHelpDocument(QDir::currentPath(), helpDocuments_);
    if (document.isEmpty()) {
        ShowMessageBox(DialogParent(), QStringLiteral("提示"),
                       QStringLiteral("找不到帮助文档：当前目录没有“帮助.chm”，"
                                      "随程序安装的帮助文档也不在。"),
                       MessageIcon::Warning);
        return;
    }
    opener_->Open(document,
                  QStringLiteral("无法打开帮助文档：\n%1\n\n没有找到能打开它的程序。"
                                 "请安装 xdg-utils 和网页浏览器，或用浏览器直接打开这个文件。"));
}

void TfrmMain::ShowAbout() {
    QWidget* holder = KeyboardHolder();
    {
        // The box is destroyed before the keyboard is given back.
        AboutBox box(DialogParent());
        box.exec();
    }
    GiveKeyboardBack(holder);
}

void TfrmMain::Minimise() { showMinimized(); }

void TfrmMain::closeEvent(QCloseEvent* event) {
    // A close that has already been accepted is not asked about again; a second close goes
    // straight through.
    if (closed_) {
        event->accept();
        return;
    }
    // The engine may refuse the close, for example to ask the user first; the window then stays
    // open.
    if (!engine_->FormCloseQuery()) {
        event->ignore();
        return;
    }
    closed_ = true;
    // The timers are stopped first, so no tick runs while positions are saved and the player shuts
    // down.
    ticks_->setEnabled(Side::A, false);
    ticks_->setEnabled(Side::B, false);
    // A refused start leaves the settings file as it was.
    if (!startupRefused_) {
        // A failed write must not keep the window open: the user asked to quit.
        Guarded([&] {
            SavePositions();
            settings_->WriteFlag(keys::system::kSection, keys::system::kShowButtons,
                                 N_Button->isChecked());
        });
    }
    // The player is shut down whether or not saving succeeded.
    OrvoPlayer->Shutdown();
    event->accept();
}

void TfrmMain::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // The Menu key opens the menu in the middle of the window, over the clock: while a clock
    // counts the hall must not see it. The console, when open, takes it instead.
    const bool consoleShown = console_ && console_->isVisible();
    // Only the Menu key is held back; a right click opens the menu at any time.
    if (event->reason() == QContextMenuEvent::Keyboard && Counting() && !consoleShown) return;
    PopupMenuAt(event->globalPos());
}

void TfrmMain::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double clicks that children pass on (the background signals its own) must not count twice.
    event->accept();
    // childAt gives null only over the bare window; the background reports its own double clicks.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()))
        Guarded([&] { cmdStartClick(); });
}

// ---------------------------------------------------------------------------------------------
// Clock presentation

namespace {

const char* CueSection(Cue cue) {
    // Any cue other than alarm and time-out, Start included, uses the ordinary clock look.
    return cue == Cue::Alarm     ? keys::look::kAlarm
           : cue == Cue::TimeOut ? keys::look::kOver
                                 : keys::look::kTimeLabel;
}

}  // namespace

void TfrmMain::ApplyClockFont(Cue cue, Side side, bool emphasize, const ActiveSide& active) {
    const char* section = CueSection(cue);
    // Captions drawn ahead in the old look are gone with it: the next ones are drawn again.
    ForgetPrepared();
    // The time-out blinks for a while; any other look shows steadily.
    const int channel = side == Side::A ? 0 : 1;
    if (cue == Cue::TimeOut)
        flasher_->start(channel, FlashMs());
    else
        flasher_->stop(channel);
    if (side == Side::A) {
        ReadLook(lbl, section);
        ReadTenthsLook(l_ms_a, lbl, section);
        // A Start cue on side A also restyles side B when it is shown, so both clocks begin a
        // two-clock stage in the same look.
        if (cue == Cue::Start && !lbl1->isHidden()) {
            ReadLook(lbl1, section);
            ReadTenthsLook(l_ms_b, lbl1, section);
            PlaceTenthsB();
        }
        PlaceTenthsA();
    } else {
        ReadLook(lbl1, section);
        ReadTenthsLook(l_ms_b, lbl1, section);
        PlaceTenthsB();
    }
    // The bars are recoloured after the looks change. The emphasis comes last, so its style stays
    // on top of the look.
    UpdateBarColors();
    if (emphasize) EmphasizeActiveSide(active);
}

void TfrmMain::EmphasizeActiveSide(const ActiveSide& active) {
    // Emphasis applies only with both clocks shown and a side counting.
    if (lbl1->isHidden() || !active.counting) return;
    ApplyDim(&active);
    ForgetPrepared();
    const bool bold = settings_->ReadFlag(keys::timelabel::kSection, keys::timelabel::kBold, false);
    const bool underline =
        settings_->ReadFlag(keys::timelabel::kSection, keys::timelabel::kUnderLine, false);
    AALabel* emphasised = active.side == Side::A ? lbl : lbl1;
    AALabel* other = active.side == Side::A ? lbl1 : lbl;
    // The other clock gets otherStyle as given. The active clock keeps its current style, with
    // bold and underline added when set and never taken away here.
    other->setFontStyle(active.otherStyle);
    FontStyleSet styles = emphasised->fontStyle();
    if (bold) styles |= fsBold;
    if (underline) styles |= fsUnderline;
    emphasised->setFontStyle(styles);
}

void TfrmMain::ArrangeStageLabels(int show, bool singleClock, StageArrangement kind) {
    // Blinking and dimming from the last stage are ended before the new stage is arranged.
    flasher_->stopAll();
    ApplyDim(nullptr);
    // A lone clock means one clock on a timed stage; an untimed stage is never magnified.
    loneClock_ = singleClock && kind != StageArrangement::Untimed;
    FitLoneClock();
    // The clocks take their sizes for their halves first, so they are centred as drawn.
    const int W = width();
    // The third argument picks the half by a point in it: 0 falls in the left half, W in the
    // right. With one clock the span is the whole width.
    FitClock(lbl, l_ms_a, layout::ClockSpan(W, !singleClock, 0));
    if (!singleClock) FitClock(lbl1, l_ms_b, layout::ClockSpan(W, true, W));
    const layout::StageLabelPlaces places = layout::ArrangeStageLabelPlaces(
        W, show, singleClock,
        {label_true->width(), Label_false->width(), lbl->width(), lbl1->width()});
    label_true->move(places.labelTrueLeft, label_true->y());
    Label_false->move(places.labelFalseLeft, Label_false->y());
    // A neutral stage belongs to no side; an untimed one shows its name alone.
    const bool sides = kind == StageArrangement::Sides;
    label_true->setVisible(sides && places.labelTrueVisible);
    Label_false->setVisible(sides && places.labelFalseVisible);
    lbl->setVisible(kind != StageArrangement::Untimed);
    l_ms_a->setVisible(kind != StageArrangement::Untimed);
    lbl1->setVisible(places.lbl1Visible);
    lbl->move(places.lblLeft, lbl->y());
    // A hidden second clock is not moved.
    if (places.lbl1Visible) lbl1->move(places.lbl1Left, lbl1->y());
    PlaceTenthsA();
    PlaceTenthsB();
    // The second digit follows its clock: shown only when lbl1 is.
    l_ms_b->setVisible(!lbl1->isHidden());
    PlaceStageTitle(kind == StageArrangement::Untimed);
    PlaceBars();
    UpdateBarColors();
    KeepGifClear();
}

// A clock's caption may be far wider than the one it was laid out with ("+59:59" after "3:00",
// or a stage time read from a file): it is drawn smaller rather than cut at the screen's edge.
void TfrmMain::FitClock(AALabel* clock, AALabel* tenths, layout::Span span) {
    // The digit is sized first, because its width comes off the room left for the clock. Example:
    // span 0..960 with a 40-pixel digit leaves 920 minus the gap. The limit is 0 when the natural
    // width fits, and at least 1 when it does not.
    tenths->setFontSize(layout::TenthsFontSize(clock->fontSize()));
    tenths->resize(tenths->sizeHint());
    const int room = span.right - span.left - layout::kTenthsGap - tenths->width();
    clock->setMaxWidth(clock->naturalWidth() > room ? std::max(room, 1) : 0);
}

void TfrmMain::PlaceTenthsBeside(AALabel* clock, AALabel* tenths) {
    const layout::Span span =
        layout::ClockSpan(width(), !lbl1->isHidden(), clock->x() + clock->width() / 2);
    FitClock(clock, tenths, span);
    const int row = clock->width() + layout::kTenthsGap + tenths->width();
    // The clock is moved so that the whole row, clock, gap and digit, stays inside its span.
    clock->move(layout::KeepRowInside(clock->x(), row, span), clock->y());
    const layout::LabelPos pos = layout::PlaceTenths(clock->x(), clock->y(), clock->width(),
                                                     clock->height(), tenths->height());
    tenths->move(pos.left, pos.top);
    // The bars are placed after the clock, because they follow its final place.
    PlaceBars();
}

void TfrmMain::PlaceTenthsA() { PlaceTenthsBeside(lbl, l_ms_a); }
void TfrmMain::PlaceTenthsB() { PlaceTenthsBeside(lbl1, l_ms_b); }

void TfrmMain::PlaceBothTenths() {
    PlaceTenthsA();
    PlaceTenthsB();
}

// ---------------------------------------------------------------------------------------------
// Layout and positions

void TfrmMain::LayoutButtons() {
    const layout::ButtonLayout row =
        layout::LayoutButtons(ScreenWidth(), ScreenHeight(), cmdStart->width());
    const auto buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->move(row.lefts[i], row.top);
}

void TfrmMain::ToggleButtonRow() {
    N_Button->setChecked(!N_Button->isChecked());
    ApplyButtonVisibility();
}

void TfrmMain::ApplyButtonVisibility() {
    // With the console open the operator has the buttons there: the hall does not see them.
    const bool console = console_ && console_->isVisible();
    // A button is shown only when the menu tick is on and the console is not open.
    for (FlatButton* button : Buttons()) button->setVisible(N_Button->isChecked() && !console);
}

void TfrmMain::RestorePositions() {
    const SettingsFile& settings = *settings_;
    // Every stored position passes through StoredPosition: a hand-edited 2147483647 must not
    // wrap around when a height or a margin is added to it.
    struct {
        const SettingsFile& file;
        int ReadNumber(const char* section, const char* key, int defaultValue) const {
            return layout::StoredPosition(file.ReadNumber(section, key, defaultValue));
        }
    } s{settings};
    const int W = width();
    const int H = height();

    // The clock's top defaults to half the screen height; the second clock always takes the
    // first's top.
    lbl->move(lbl->x(),
              s.ReadNumber(keys::timelabel::kSection, keys::timelabel::kTop, ScreenHeight() / 2));
    lbl1->move(lbl1->x(), lbl->y());

    auto restoreTitle = [&](AALabel* label, const char* topKey, int topDefault, const char* leftKey,
                            int leftDefault) {
        // The top is set, then the left, then both are clamped so neither is negative.
        label->move(label->x(), s.ReadNumber(keys::system::kSection, topKey, topDefault));
        label->move(s.ReadNumber(keys::system::kSection, leftKey, leftDefault), label->y());
        label->move(layout::NotBelowZero(label->x()), layout::NotBelowZero(label->y()));
    };
    // The order matters: each title's default top is 50 pixels below the element restored before
    // it.
    restoreTitle(label_title1, keys::system::kTop1, 50, keys::system::kLeft1,
                 layout::CentreLeft(W, label_title1->width()));
    restoreTitle(label_title2, keys::system::kTop2, label_title1->y() + label_title1->height() + 50,
                 keys::system::kLeft2, layout::CentreLeft(W, label_title2->width()));
    restoreTitle(lbl_Group, keys::system::kTop3, label_title2->y() + label_title2->height() + 50,
                 keys::system::kLeft3, 10);

    int lableTop =
        s.ReadNumber(keys::system::kSection, keys::system::kLableTop, lbl->y() + 2 * lbl->height());
    // The default is two clock heights below the clock's top, and it is corrected against the
    // window height, the label's height and the top of the button row.
    lableTop = layout::CorrectLableTop(lableTop, H, label_true->height(), cmdStart->y());
    label_true->move(label_true->x(), lableTop);
    Label_false->move(Label_false->x(), label_true->y());

    lbl_limitA->move(s.ReadNumber(keys::system::kSection, keys::system::kLimitLeft, 0),
                     s.ReadNumber(keys::system::kSection, keys::system::kLimitTop, 0));
    // The second counter is the first one mirrored across the screen width.
    lbl_limitB->move(layout::MirrorLeft(ScreenWidth(), lbl_limitA->x(), lbl_limitA->width()),
                     lbl_limitA->y());

    const int gifTop =
        layout::CorrectGifCoord(s.ReadNumber(keys::system::kSection, keys::system::kGifTop, 0), H);
    const int gifLeft =
        layout::CorrectGifCoord(s.ReadNumber(keys::system::kSection, keys::system::kGifLeft, 0), W);
    GIFAnimator->move(gifLeft, gifTop);
    // The fit to the screen comes last, once every place has been read.
    FitPositionsToScreen();
}

void TfrmMain::SavePositions() {
    SettingsFile& s = *settings_;
    // Written at every mouse move of a drag: one file replacement for all of them.
    SettingsFile::WriteGroup group(s);
    s.WriteNumber(keys::timelabel::kSection, keys::timelabel::kTop, lbl->y());
    s.WriteNumber(keys::system::kSection, keys::system::kLableTop, label_true->y());
    s.WriteNumber(keys::system::kSection, keys::system::kTop1, label_title1->y());
    s.WriteNumber(keys::system::kSection, keys::system::kTop2, label_title2->y());
    s.WriteNumber(keys::system::kSection, keys::system::kTop3, lbl_Group->y());
    s.WriteNumber(keys::system::kSection, keys::system::kLeft1, label_title1->x());
    s.WriteNumber(keys::system::kSection, keys::system::kLeft2, label_title2->x());
    s.WriteNumber(keys::system::kSection, keys::system::kLeft3, lbl_Group->x());
    s.WriteNumber(keys::system::kSection, keys::system::kLimitTop, lbl_limitA->y());
    s.WriteNumber(keys::system::kSection, keys::system::kLimitLeft, lbl_limitA->x());
    s.WriteNumber(keys::system::kSection, keys::system::kGifTop, GIFAnimator->y());
    s.WriteNumber(keys::system::kSection, keys::system::kGifLeft, GIFAnimator->x());
    WriteLayoutKeys();
    group.Commit();
}

void TfrmMain::BeginDrag(QWidget* element, Qt::MouseButton button, QPoint globalPos) {
    // Only the left button starts a drag; the cursor and the element's place are recorded at the
    // press.
    if (button != Qt::LeftButton) return;
    dragStart_ = {globalPos, element->x(), element->y()};
}

void TfrmMain::DragElement(QWidget* element, Qt::MouseButtons buttons, QPoint globalPos) {
    if (!(buttons & Qt::LeftButton)) return;
    // The new place is the recorded origin plus the cursor's travel. Example: origin (100, 200),
    // pressed at (500, 500), cursor now at (520, 480), which gives (120, 180).
    const int top = dragStart_.top + globalPos.y() - dragStart_.cursor.y();
    const int left = dragStart_.left + globalPos.x() - dragStart_.cursor.x();
    element->move(element->x(), top);
    element->move(left, element->y());

    // Names are compared in lower case: "Label_false" matches "label_false" and "lbl_limitA"
    // matches "lbl_limita".
    const QString name = element->objectName().toLower();
    // The two clocks share a top, so dragging one moves the other vertically. Once an element has
    // been dragged, its hint is removed.
    if (name == QLatin1String("lbl")) {
        lbl1->move(lbl1->x(), lbl->y());
        lbl->setToolTip({});
        lbl1->setToolTip({});
    } else if (name == QLatin1String("lbl1")) {
        lbl->move(lbl->x(), lbl1->y());
        lbl->setToolTip({});
        lbl1->setToolTip({});
        PlaceTenthsB();
    } else if (name == QLatin1String("label_true")) {
        Label_false->move(Label_false->x(), label_true->y());
        label_true->setToolTip({});
        Label_false->setToolTip({});
        // The side names move only vertically: the left is put back to where the drag began.
        label_true->move(dragStart_.left, label_true->y());
    } else if (name == QLatin1String("label_false")) {
        label_true->move(label_true->x(), Label_false->y());
        label_true->setToolTip({});
        Label_false->setToolTip({});
        Label_false->move(dragStart_.left, Label_false->y());
    } else if (name == QLatin1String("lbl_limita")) {
        lbl_limitB->move(layout::MirrorLeft(ScreenWidth(), lbl_limitA->x(), lbl_limitA->width()),
                         lbl_limitA->y());
        lbl_limitA->setToolTip({});
        lbl_limitB->setToolTip({});
    }
    // The layout now counts as arranged on this screen, and it is saved at every move of the drag.
    laidOutHere_ = true;
    SavePositions();
}

void TfrmMain::CentreTitle(AALabel* title) {
    title->move(layout::CentreLeft(ScreenWidth(), title->width()), title->y());
    // The centred place is saved with the others at the next SavePositions.
    laidOutHere_ = true;
}

// ---------------------------------------------------------------------------------------------
// DisplayPort

AALabel* TfrmMain::Label(ClockLabel label) const {
    switch (label) {
        case ClockLabel::lbl:
            return lbl;
        case ClockLabel::lbl1:
            return lbl1;
        case ClockLabel::l_ms_a:
            return l_ms_a;
        case ClockLabel::l_ms_b:
            return l_ms_b;
        case ClockLabel::lbl_Group:
            return lbl_Group;
        case ClockLabel::lbl_limitA:
            return lbl_limitA;
        case ClockLabel::lbl_limitB:
            return lbl_limitB;
    }
    // Reached only for a value outside the enumeration.
    return lbl;
}

void TfrmMain::SetLabelText(ClockLabel label, const std::string& text) {
    AALabel* target = Label(label);
    const QString caption = ToQString(text);
    // An unchanged caption does nothing. The width is compared so the tenths digit is re-placed
    // only when the clock's width changes.
    if (caption == target->caption()) return;
    const int width = target->width();
    target->setCaption(caption);
    // A clock text of another width ("+0:07" after "0:00") takes its tenths digit along.
    if (target->width() == width) return;
    if (label == ClockLabel::lbl) PlaceTenthsA();
    if (label == ClockLabel::lbl1) PlaceTenthsB();
}

// Drawn a moment later, so that a cue's new look (given right after the text) is the one drawn.
// The engine repeats it at every tick of the same second: one drawing per new caption.
void TfrmMain::PrepareNextCaption(ClockLabel label, const std::string& text) {
    const QString next = ToQString(text);
    // lbl1 uses side B's slot and every other label uses side A's, so the engine repeating the
    // same caption draws it only once.
    QString& last = label == ClockLabel::lbl1 ? preparedB_ : preparedA_;
    if (next == last) return;
    last = next;
    // The QPointer drops the call if the label is gone when the 30 ms are up.
    QTimer::singleShot(30, this, [target = QPointer<AALabel>(Label(label)), next] {
        if (target) target->prepareCaption(next);
    });
}

// The engine repeats it at every tick of the second before the cue: one drawing per change.
void TfrmMain::PrepareNextLook(Cue cue, Side side, bool emphasize, const ActiveSide& active,
                               const std::string& caption) {
    // Every argument goes into the key, so only a repeat that is identical in all of them is
    // skipped. ForgetPrepared clears the key, so after a look change the same prediction is drawn
    // again.
    const std::string key =
        std::to_string(static_cast<int>(cue)) + ' ' + std::to_string(static_cast<int>(side)) + ' ' +
        std::to_string(emphasize) + ' ' + std::to_string(static_cast<int>(active.side)) + ' ' +
        std::to_string(active.counting) + ' ' + std::to_string(active.otherStyle) + ' ' + caption;
    if (key == preparedLook_) return;
    preparedLook_ = key;
    QTimer::singleShot(30, this, [this, cue, side, emphasize, active, next = ToQString(caption)] {
        Guarded([&] { DrawNextLook(cue, side, emphasize, active, next); });
    });
}

// Works out what ApplyClockFont, and the emphasis after it, will leave on the cue's clock and
// tenths digit, and draws those pictures now.
void TfrmMain::DrawNextLook(Cue cue, Side side, bool emphasize, const ActiveSide& active,
                            const QString& caption) {
    AALabel* clock = side == Side::A ? lbl : lbl1;
    AALabel* tenths = side == Side::A ? l_ms_a : l_ms_b;
    const char* section = CueSection(cue);
    // Both looks come from StoredLook, the same stored fonts and scaling that ApplyClockFont's
    // ReadLook will apply.
    LabelLook clockLook = StoredLook(clock, section);
    LabelLook tenthsLook = StoredLook(tenths, section);
    // The digit's size follows the clock's, as ReadTenthsLook sets it.
    tenthsLook.FontSize = layout::TenthsFontSize(clockLook.FontSize);
    const LabelLook stored = clockLook;
    // These are the same three conditions EmphasizeActiveSide checks: the active clock gains bold
    // or underline, and the other takes otherStyle outright.
    if (emphasize && !lbl1->isHidden() && active.counting) {
        if (side == active.side) {
            if (settings_->ReadFlag(keys::timelabel::kSection, keys::timelabel::kBold, false))
                clockLook.FontStyle |= fsBold;
            if (settings_->ReadFlag(keys::timelabel::kSection, keys::timelabel::kUnderLine, false))
                clockLook.FontStyle |= fsUnderline;
        } else {
            clockLook.FontStyle = active.otherStyle;
        }
    }
    clock->prepareLook(clockLook, caption);
    // The clock wears the stored look for a moment before the emphasis goes on.
    if (!(stored == clockLook)) clock->prepareSize(stored, caption);
    tenths->prepareLook(tenthsLook, QStringLiteral("0"));
    // The cue's look comes while the digit still shows the tenth before the whole second.
    tenths->prepareSize(tenthsLook, QStringLiteral("1"));
}

void TfrmMain::SetLabelVisible(ClockLabel label, bool visible) {
    Label(label)->setVisible(visible);
}

// isHidden reflects only an explicit hide, so a label counts as visible even before the window is
// shown.
bool TfrmMain::LabelVisible(ClockLabel label) const { return !Label(label)->isHidden(); }

void TfrmMain::SetStartButton(const std::string& caption, bool enabled) {
    cmdStart->setText(ToQString(caption));
    cmdStart->setEnabled(enabled);
}

void TfrmMain::RunReset() {
    // Called on every way into Ready: the tick remainders are cleared, blinking and dimming end,
    // and the captions drawn ahead are forgotten.
    ticks_->clearCarry();
    flasher_->stopAll();
    ApplyDim(nullptr);
    ForgetPrepared();
}

void TfrmMain::ForgetPrepared() {
    preparedA_.clear();
    preparedB_.clear();
    preparedLook_.clear();
}

void TfrmMain::SetPauseCaption(const std::string& caption) {
    cmdPause->setText(ToQString(caption));
}

FontStyleSet TfrmMain::ClockFontStyle(ClockLabel label) const { return Label(label)->fontStyle(); }

void TfrmMain::SetClockFontStyle(ClockLabel label, FontStyleSet styles) {
    Label(label)->setFontStyle(styles);
}

void TfrmMain::SetStageMenuItem(int k, const std::string& caption, bool visible) {
    // Numbers outside 1..kMaxStages are ignored.
    if (k < 1 || k > kMaxStages) return;
    StageItems[k - 1]->setText(ToQString(caption));
    StageItems[k - 1]->setVisible(visible);
}

void TfrmMain::TimerEnabledChanged(Side timer, bool enabled) {
    // Recorded for eventFilter, which suppresses tooltips while either timer runs. A tooltip
    // already showing is hidden as a timer starts. The adapter is told last.
    timerOn_[timer == Side::A ? 0 : 1] = enabled;
    if (enabled) QToolTip::hideText();
    ticks_->setEnabled(timer, enabled);
}

void TfrmMain::ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon) {
    ShowMessageBox(DialogParent(), ToQString(caption), ToQString(text), icon);
}

// ---------------------------------------------------------------------------------------------
// Sound in the hall, keyboard and tooltips

void TfrmMain::BuildSoundActions() {
    struct CueItem {
        const char* caption;
        const char* key;
    };
    // The cues by the names the settings dialog gives them.
    const CueItem cues[] = {
        {"开始", keys::sound::kStart},        {"报警", keys::sound::kAlarm},
        {"倒计时", keys::sound::kCountdown},  {"超时", keys::sound::kOver},
        {"攻辩正方", keys::sound::kLimitA},   {"攻辩反方", keys::sound::kLimitB},
        {"超时计时", keys::sound::kOvertime},
    };
    N_PreviewCues = PopupMenu->addMenu(QStringLiteral("试听提示音"));
    N_PreviewCues->setObjectName(QStringLiteral("N_PreviewCues"));
    for (const CueItem& cue : cues) {
        QAction* item = N_PreviewCues->addAction(QString::fromUtf8(cue.caption));
        // The settings key rides in the item's data, so RefreshPreviewMenu can read it back for
        // each item.
        item->setData(QString::fromLatin1(cue.key));
        const char* key = cue.key;
        connect(item, &QAction::triggered, this,
                [this, key] { Guarded([&] { engine_->PreviewCue(key); }); });
    }
    // A second handler on the menu's opening, so the items are brought up to date each time the
    // menu shows.
    connect(PopupMenu, &QMenu::aboutToShow, this,
            [this] { Guarded([&] { RefreshPreviewMenu(); }); });

    N_Mute = PopupMenu->addAction(QStringLiteral("静音"));
    N_Mute->setObjectName(QStringLiteral("N_Mute"));
    N_Mute->setCheckable(true);
    BindKeys(this, N_Mute, KeyCommand::Mute);
    // The menu or the key has already inverted the tick when this runs.
    connect(N_Mute, &QAction::triggered, this,
            [this](bool checked) { Guarded([&] { SetMuted(checked); }); });

    MuteTag = new QLabel(QStringLiteral("静音"), this);
    MuteTag->setObjectName(QStringLiteral("MuteTag"));
    // Clicks pass through the tag to the window below it.
    MuteTag->setAttribute(Qt::WA_TransparentForMouseEvents);
    MuteTag->setStyleSheet(
        QStringLiteral("QLabel { color: #a00000; background: #fff0f0;"
                       " border: 1px solid #a00000; padding: 1px 4px; font-size: 12px; }"));
    MuteTag->adjustSize();
    MuteTag->hide();
}

void TfrmMain::RefreshPreviewMenu() {
    // Only while no run is going on; the engine checks it again when an item is chosen.
    N_PreviewCues->menuAction()->setEnabled(engine_->SettingsAllowed());
    for (QAction* item : N_PreviewCues->actions()) {
        const std::string key = item->data().toString().toStdString();
        // An item is enabled only when its stored file name is not blank after trimming; the
        // overtime bell is also hidden while unset.
        const bool set = !TrimText(settings_->ReadText(keys::sound::kSection, key, "")).empty();
        item->setEnabled(set);
        // The overtime bell is offered once one is chosen.
        if (key == keys::sound::kOvertime) item->setVisible(set);
    }
}

void TfrmMain::LoadSoundLevel() {
    // The volume defaults to 100. The mute state is applied to the player, the engine, the menu
    // tick and the tag alike, but not written back.
    OrvoPlayer->SetVolume(settings_->ReadNumber(keys::sound::kSection, keys::sound::kVolume, 100));
    muted_ = settings_->ReadFlag(keys::sound::kSection, keys::sound::kMute, false);
    OrvoPlayer->SetMuted(muted_);
    engine_->SetMuted(muted_);
    N_Mute->setChecked(muted_);
    MuteTag->setVisible(muted_);
    PlaceMuteTag();
}

void TfrmMain::SetMuted(bool muted) {
    muted_ = muted;
    OrvoPlayer->SetMuted(muted);
    engine_->SetMuted(muted);
    N_Mute->setChecked(muted);
    MuteTag->setVisible(muted);
    PlaceMuteTag();
    // Unlike LoadSoundLevel, a change made here is saved at once.
    settings_->WriteFlag(keys::sound::kSection, keys::sound::kMute, muted);
}

// The top right corner, small and above everything: the operator sees it, the layout is untouched.
void TfrmMain::PlaceMuteTag() {
    // Example: in a 1920-wide window, a 40-pixel tag goes to x 1876, 4 pixels from the right edge
    // and 4 from the top.
    MuteTag->move(width() - MuteTag->width() - 4, 4);
    MuteTag->raise();
    // The record tag is made after the mute tag, so a call before BuildRecordTag places only the
    // mute tag.
    if (!RecordTag) return;
    // The record tag sits left of the mute tag while muted, and takes the corner when not.
    const int right = MuteTag->isHidden() ? width() : MuteTag->x();
    RecordTag->move(right - RecordTag->width() - 4, 4);
    RecordTag->raise();
}

void TfrmMain::BuildRecordTag() {
    RecordTag = new QLabel(QStringLiteral("记录失败"), this);
    RecordTag->setObjectName(QStringLiteral("RecordTag"));
    RecordTag->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shares the mute tag's style sheet, so the two corner tags match.
    RecordTag->setStyleSheet(MuteTag->styleSheet());
    RecordTag->adjustSize();
    RecordTag->hide();
    recordRetry_ = new QTimer(this);
    // Retried once a second, and only while writing fails; RecordFailed starts and stops the
    // timer.
    recordRetry_->setInterval(1000);
    connect(recordRetry_, &QTimer::timeout, this,
            [this] { Guarded([&] { engine_->RetryRecord(); }); });
}

bool TfrmMain::WriteRecordSoon() {
    // After the time-out's picture has been painted, well before the next tick.
    QTimer::singleShot(10, this, [this] { Guarded([&] { engine_->RetryRecord(); }); });
    // The write is always scheduled, so the answer is always true.
    return true;
}

void TfrmMain::RecordFailed(const std::string& error, size_t waiting) {
    recordError_ = ToQString(error);
    recordWaiting_ = waiting;
    // The tag and the retry timer both follow RecordFailing: shown and retrying while it holds,
    // hidden and stopped once it does not.
    RecordTag->setVisible(RecordFailing());
    PlaceMuteTag();
    if (!RecordFailing())
        recordRetry_->stop();
    else if (!recordRetry_->isActive())
        recordRetry_->start();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The corner tags are re-placed after every resize.
    PlaceMuteTag();
}

void TfrmMain::TakeKeyboard() {
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

QWidget* TfrmMain::KeyboardHolder() const {
    // The console counts as the holder only while it is visible and the active window; otherwise
    // the main window does.
    if (console_ && console_->isVisible() && QApplication::activeWindow() == console_)
        return console_;
    return const_cast<TfrmMain*>(this);
}

void TfrmMain::GiveKeyboardBack(QWidget* holder) {
    // After the close is accepted, no window is activated.
    if (closed_) return;
    // A null or hidden holder falls back to the main window; if that is hidden too, nothing is
    // done.
    QWidget* target = holder && holder->isVisible() ? holder : this;
    if (!target->isVisible()) return;
    if (QApplication::activeWindow() != target) target->activateWindow();
    target->setFocus(Qt::ActiveWindowFocusReason);
}

namespace {

// The right-click menu and its submenus (each a window of its own).
bool InMenu(const QObject* object, const QMenu* menu) {
    // Submenus are children of the menu, so walking up the parents finds the root menu from any of
    // them.
    for (; object; object = object->parent())
        if (object == menu) return true;
    return false;
}

}  // namespace

bool TfrmMain::CommandKeyInMenu(QObject* watched, QEvent* event) {
    // Only key presses on the right-click menu or its submenus are looked at.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QMenu*>(watched) ||
        !InMenu(watched, PopupMenu))
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad modifier is dropped, so a keypad key matches a shortcut bound to the plain key.
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key->key())));
    // Only the window's own actions are searched; each one with keys was added to it by BindKeys.
    for (QAction* action : actions()) {
        if (!action->shortcuts().contains(pressed)) continue;
        // An open menu would otherwise swallow the clicker's keys, or take Space and Right for
        // its own: the command acts as it does with the menu closed.
        for (int i = 0; i < 4; ++i) {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup || !InMenu(popup, PopupMenu)) break;
            popup->close();
        }
        // The command runs only once the menu is closed, and the key is consumed so the menu does
        // not act on it as well.
        action->trigger();
        return true;
    }
    return false;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Only widgets of this window lose their tooltips while a timer runs; the console and other
    // windows keep theirs.
    if (event->type() == QEvent::ToolTip && (timerOn_[0] || timerOn_[1])) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) return true;
    }
    if (CommandKeyInMenu(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}
