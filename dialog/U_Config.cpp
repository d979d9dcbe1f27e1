/*
 * Edits the main settings file in a fixed-size dialog with two tabs. The general tab holds the
 * titles, the sound cues and their volume, the clock fonts and options, the side names and the
 * background. The stage tab holds up to thirty stage rows built from StageColumns, and each of its
 * controls is recorded in cells_ with its column and row. The constructor builds both pages and
 * then loads every value from the SettingsFile. OK first checks the time fields and bell lists,
 * then writes everything as one write group. Looks edited through RunLabelStyleDialog go straight
 * onto the main window's labels named in ConfigTargets, while three hidden samples carry the
 * alarm, time-out and txt looks. Stage rows can also be moved, loaded from preset or imported
 * programme files checked by ProgrammeFault, and exported.
 */
#include "U_Config.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <map>
#include <string_view>

#include "AALabel.h"
#include "ColorEdit.h"
#include "DataDirs.h"
#include "FileNameEdit.h"
#include "Keys.h"
#include "LabelStyleDialog.h"
#include "MediaPlayer.h"
#include "MessageBox.h"
#include "QtText.h"
#include "SettingsFile.h"
#include "StageColumns.h"
#include "StoredFont.h"
#include "TextHelpers.h"
#include "TimeEdit.h"

namespace {
const char* const kSoundFilter =
    "WAV Files(*.wav)|*.WAV|MIDI Files(*.mid)|*.MID|MIDI Files(*.midi)|*.MIDI";
const char* const kAppTitle = "Zandrel";

// Section of every stage key, both in the settings file and in programme files.
constexpr const char* kGroup = keys::group::kSection;
// Rows are 25 px apart and 21 px high, leaving 4 px between neighbouring controls. The number
// labels, the cells, the note and alignStageRows all place rows with these two values.
constexpr int kRowPitch = 25;
constexpr int kRowHeight = 21;

// A stage name wider than its narrow field shows its start, where the side is named
// ("正方一辩 …", "反方一辩 …"), not its end, which two rows often share.
void SetTextShownFromStart(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    // setText leaves the cursor at the end of the text, which would scroll a long name to its
    // tail; putting the cursor back at 0 shows the start.
    edit->setCursorPosition(0);
}

// One sound cue: the object name and caption of its file field, its key in the sound section, and
// its item in the play menu.
struct SoundRow {
    const char* objectName;
    const char* caption;
    const char* key;  // in section SOUND
    const char* menuName;
    const char* menuCaption;
};
// By preview kind 1..6, which is also the order of the play menu.
constexpr int kSoundKinds = 7;
// Kind k is kSoundRows[k - 1]. The menu item of kind k previews k, and PreviewSound and the save
// both read soundEdits_[k - 1].
const SoundRow kSoundRows[kSoundKinds] = {
    {"JvFilenameEdit_start", "开始", keys::sound::kStart, "N_Start", "开始"},
    {"JvFilenameEdit_alarm", "报警", keys::sound::kAlarm, "N_Alarm", "报警"},
    {"JvFilenameEdit_Djs", "倒计时", keys::sound::kCountdown, "N1", "倒计时"},
    {"JvFilenameEdit_Over", "超时", keys::sound::kOver, "N_timeout", "超时"},
    {"File_limitA", "攻辩\n正方", keys::sound::kLimitA, "N_limitA", "攻辩正方"},
    {"File_limitB", "攻辩\n反方", keys::sound::kLimitB, "N_limitB", "攻辩反方"},
    {"JvFilenameEdit_Overtime", "超时提醒", keys::sound::kOvertime, "N_overtime", "超时提醒"},
};

// The helpers below only add the object name to a plain construction; each widget is known by that
// name.
QPushButton* NewButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);  // no key is bound to a button of this dialog
    return b;
}

QLineEdit* NewEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox* NewCheck(const char* name, const QString& caption, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel* NewLabel(const QString& caption, QWidget* parent) { return new QLabel(caption, parent); }
}  // namespace

// The pages are built before anything reads them: the row buttons' visibility, the inner tab reset
// and the load all reach into widgets the pages create. The hidden samples are also made before
// LoadSettingsIntoDialog, which reads their looks.
TfrmConfig::TfrmConfig(SettingsFile& settings, const ConfigTargets& targets, std::string exeDir,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      targets_(targets),
      exeDir_(std::move(exeDir)) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("设置"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    // Fixed at 510 × 642 px; the thirty stage rows scroll inside the stage tab instead of growing
    // the dialog.
    setFixedSize(510, 642);

    vis_ = new QTabWidget(this);
    vis_->setObjectName(QStringLiteral("vis"));
    auto* tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    auto* tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    vis_->addTab(tab1, QStringLiteral("常规"));
    vis_->addTab(tab2, QStringLiteral("阶段设置"));
    buildGeneralPage(tab1);
    buildStagePage(tab2);

    btn_up_ = NewButton("btn_up", QStringLiteral("上移"), this);
    btn_up_->setProperty("tag", 0);
    btn_down_ = NewButton("btn_down", QStringLiteral("下移"), this);
    btn_down_->setProperty("tag", 1);
    btnok_ = NewButton("btnok", QStringLiteral("确   定"), this);
    btncancel_ = NewButton("btncancel", QStringLiteral("取   消"), this);
    // Shown only while the stage tab is current, which visChange keeps in step.
    btn_up_->hide();
    btn_down_->hide();
    // Up passes 0 and down passes 1. btn_upClick moves the selected row's contents to the row
    // before or after it.
    connect(btn_up_, &QPushButton::clicked, this, [this] { btn_upClick(0); });
    connect(btn_down_, &QPushButton::clicked, this, [this] { btn_upClick(1); });
    connect(btnok_, &QPushButton::clicked, this, &TfrmConfig::btnokClick);
    connect(btncancel_, &QPushButton::clicked, this, &TfrmConfig::btncancelClick);
    connect(vis_, &QTabWidget::currentChanged, this, &TfrmConfig::visChange);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_up_);
    buttons->addWidget(btn_down_);
    buttons->addSpacing(12);
    buttons->addWidget(btnok_);
    buttons->addWidget(btncancel_);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 8);
    top->addWidget(vis_, 1);
    top->addLayout(buttons);

    // Hidden sample labels: they only carry a stored look from the load to the save.
    AALabel_al_ = new AALabel(this);
    AALabel_al_->setObjectName(QStringLiteral("AALabel_al"));
    AALabel_Over_ = new AALabel(this);
    AALabel_Over_->setObjectName(QStringLiteral("AALabel_Over"));
    AALbl_txt_ = new AALabel(this);
    AALbl_txt_->setObjectName(QStringLiteral("AALbl_txt"));
    for (AALabel* sample : {AALabel_al_, AALabel_Over_, AALbl_txt_}) sample->hide();

    vis_->setCurrentIndex(0);
    // Both tab widgets start on their first page. The inner one exists only once buildStagePage
    // has run.
    RzPageControl2_->setCurrentIndex(0);

    // The player's volume when the dialog opened. A preview sets the spin box's volume, and the
    // destructor gives this value back.
    if (targets_.OrvoPlayer) playerVolume_ = targets_.OrvoPlayer->Volume();

    // FormCreate.
    LoadSettingsIntoDialog();
    // 0 means no row is selected, so btn_upClick asks for a double click on a row number first.
    selectedRow_ = 0;
}

TfrmConfig::~TfrmConfig() {
    // A preview's volume ends with the dialog; the main window applies the stored one.
    if (targets_.OrvoPlayer) targets_.OrvoPlayer->SetVolume(playerVolume_);
}

// Lays out the general tab from top to bottom. The first title and the two side names are applied
// to the main window's labels at each change, and the stage-name check box sets that label's
// visibility. Each of these signals also fires when the load sets a value that differs from the
// widget's start.
void TfrmConfig::buildGeneralPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(5);

    // Top titles.
    auto* titles = new QGroupBox(QStringLiteral("顶端标题"), page);
    auto* tg = new QGridLayout(titles);
    FlatEdit_toptitle_ = NewEdit("FlatEdit_toptitle", titles);
    FlatEdit_toptitle1_ = NewEdit("FlatEdit_toptitle1", titles);
    auto* topfont = NewButton("Btn_topfont", QStringLiteral("字体"), titles);
    auto* topfont1 = NewButton("Btn_topfont1", QStringLiteral("字体"), titles);
    for (auto* b : {topfont, topfont1}) b->setToolTip(QStringLiteral("设置顶端标题的字体"));
    tg->addWidget(NewLabel(QStringLiteral("1"), titles), 0, 0);
    tg->addWidget(FlatEdit_toptitle_, 0, 1);
    tg->addWidget(topfont, 0, 2);
    tg->addWidget(NewLabel(QStringLiteral("2"), titles), 1, 0);
    tg->addWidget(FlatEdit_toptitle1_, 1, 1);
    tg->addWidget(topfont1, 1, 2);
    tg->setColumnStretch(1, 1);
    connect(FlatEdit_toptitle_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // FlatEdit_toptitleChange: the untrimmed text, at every key.
        if (targets_.label_title1) targets_.label_title1->setCaption(text);
    });
    // FlatEdit_toptitle1Change shows nothing: the second title changes only on the reload.
    connect(topfont, &QPushButton::clicked, this, &TfrmConfig::Btn_topfontClick);
    connect(topfont1, &QPushButton::clicked, this, &TfrmConfig::Btn_topfont1Click);
    layout->addWidget(titles);

    // Sounds.
    auto* sounds = new QGroupBox(QStringLiteral("声音选择及设置"), page);
    auto* sg = new QGridLayout(sounds);
    sg->setVerticalSpacing(4);
    for (int i = 0; i < kSoundKinds; ++i) {
        const SoundRow& r = kSoundRows[i];
        auto* edit = new FileNameEdit(QString::fromLatin1(kSoundFilter),
                                      QStringLiteral("请选择要播放的文件(WAV)"), sounds);
        edit->setObjectName(QString::fromLatin1(r.objectName));
        soundEdits_[static_cast<size_t>(i)] = edit;
        auto* label = NewLabel(QString::fromUtf8(r.caption), sounds);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The first six sounds fill two column pairs of three rows each: kinds 1–3 on the left,
        // 4–6 on the right. The seventh goes to row 3 at the left, beside the volume row. For
        // example, i = 4 gives row 1 and column 2.
        const int row = i < 6 ? i % 3 : 3, col = i < 6 ? (i / 3) * 2 : 0;
        sg->addWidget(label, row, col);
        sg->addWidget(edit, row, col + 1);
    }
    sg->setColumnStretch(1, 1);
    sg->setColumnStretch(3, 1);
    auto* arrow = new QToolButton(sounds);
    arrow->setObjectName(QStringLiteral("ArrowButton"));
    arrow->setText(QStringLiteral("播放"));
    arrow->setToolTip(QStringLiteral("试听所选文件"));
    arrow->setAutoRaise(true);
    arrow->setPopupMode(QToolButton::InstantPopup);
    arrow->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(arrow);
    menu->setObjectName(QStringLiteral("PopupMenu"));
    for (int i = 0; i < kSoundKinds; ++i) {
        QAction* item = menu->addAction(QString::fromUtf8(kSoundRows[i].menuCaption));
        item->setObjectName(QString::fromLatin1(kSoundRows[i].menuName));
        // The kind is stored both as data and as the tag. The lambda captures it directly, so
        // neither of them is read here.
        item->setData(i + 1);
        item->setProperty("tag", i + 1);
        // N_StartClick and N1Click: both preview the item's kind.
        connect(item, &QAction::triggered, this, [this, kind = i + 1] { PreviewSound(kind); });
    }
    arrow->setMenu(menu);
    // One volume for every cue and preview.
    auto* volumeLabel = NewLabel(QStringLiteral("音量"), sounds);
    volumeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* volumeSlider = new QSlider(Qt::Horizontal, sounds);
    volumeSlider->setObjectName(QStringLiteral("slider_volume"));
    volumeSlider->setRange(0, 100);
    SE_Volume_ = new QSpinBox(sounds);
    SE_Volume_->setObjectName(QStringLiteral("SE_Volume"));
    SE_Volume_->setRange(0, 100);
    SE_Volume_->setSuffix(QStringLiteral(" %"));
    SE_Volume_->setToolTip(QStringLiteral("所有提示音与试听的音量"));
    // The slider and the spin box drive each other. The loop stops because each setter emits
    // valueChanged only when the value actually changes.
    connect(volumeSlider, &QSlider::valueChanged, SE_Volume_, &QSpinBox::setValue);
    connect(SE_Volume_, &QSpinBox::valueChanged, volumeSlider, &QSlider::setValue);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(volumeSlider, 1);
    volumeRow->addWidget(SE_Volume_);
    volumeRow->addWidget(arrow);
    sg->addWidget(volumeLabel, 3, 2);
    sg->addLayout(volumeRow, 3, 3);
    layout->addWidget(sounds);

    // Clock text.
    auto* clock = new QGroupBox(QStringLiteral("时间文字"), page);
    auto* cg = new QGridLayout(clock);
    auto* fTime = NewButton("btn_font_timelabel", QStringLiteral("正常字体"), clock);
    auto* fAlarm = NewButton("btn_font_Alarm", QStringLiteral("报警字体"), clock);
    auto* fOver = NewButton("btn_font_TimeOut", QStringLiteral("超时字体"), clock);
    auto* fLimit = NewButton("btn_limit_font", QStringLiteral("攻辩限时"), clock);
    CB_Bold_ = NewCheck("CB_Bold", QStringLiteral("活动时加粗"), clock);
    CB_UnderLine_ = NewCheck("CB_UnderLine", QStringLiteral("活动时加下划线"), clock);
    for (auto* c : {CB_Bold_, CB_UnderLine_}) c->setToolTip(QStringLiteral("只针对双计时器时"));
    cb_addZero_ = NewCheck("cb_addZero", QStringLiteral("9分以内补零"), clock);
    cg->addWidget(fTime, 0, 0);
    cg->addWidget(fAlarm, 0, 1);
    cg->addWidget(fOver, 0, 2);
    cg->addWidget(fLimit, 0, 3);
    cg->addWidget(CB_Bold_, 1, 0);
    cg->addWidget(CB_UnderLine_, 1, 1);
    cg->addWidget(cb_addZero_, 1, 2);
    SE_OvertimeBell_ = new QSpinBox(clock);
    SE_OvertimeBell_->setObjectName(QStringLiteral("SE_OvertimeBell"));
    // From 0 to an hour between reminders. 0 is shown as 不响 through the special value text.
    SE_OvertimeBell_->setRange(0, 3600);
    SE_OvertimeBell_->setSuffix(QStringLiteral(" 秒"));
    SE_OvertimeBell_->setSpecialValueText(QStringLiteral("不响"));
    SE_OvertimeBell_->setToolTip(QStringLiteral("超时计时时，每隔这么多秒响一次超时提醒声"));
    auto* bellLabel = NewLabel(QStringLiteral("超时提醒间隔"), clock);
    bellLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cb_Record_ = NewCheck("cb_Record", QStringLiteral("计时记录"), clock);
    cb_Record_->setToolTip(QStringLiteral("每次计时记入设置文件旁的“计时记录.csv”"));
    cg->addWidget(cb_Record_, 1, 3);
    cg->addWidget(bellLabel, 2, 0);
    cg->addWidget(SE_OvertimeBell_, 2, 1);
    connect(fTime, &QPushButton::clicked, this, &TfrmConfig::btn_font_timelabelClick);
    connect(fAlarm, &QPushButton::clicked, this, &TfrmConfig::btn_font_AlarmClick);
    connect(fOver, &QPushButton::clicked, this, &TfrmConfig::btn_font_TimeOutClick);
    connect(fLimit, &QPushButton::clicked, this, &TfrmConfig::btn_limit_fontClick);
    layout->addWidget(clock);

    // Sides and stage name, side by side.
    auto* pair = new QHBoxLayout;
    auto* sides = new QGroupBox(QStringLiteral("正反方"), page);
    auto* pg = new QGridLayout(sides);
    edt_True_ = NewEdit("edt_True", sides);
    edt_false_ = NewEdit("edt_false", sides);
    auto* fName = NewButton("btnfont_name", QStringLiteral("字体"), sides);
    pg->addWidget(NewLabel(QStringLiteral("正方名称"), sides), 0, 0);
    pg->addWidget(edt_True_, 0, 1);
    pg->addWidget(NewLabel(QStringLiteral("反方名称"), sides), 1, 0);
    pg->addWidget(edt_false_, 1, 1);
    pg->addWidget(fName, 0, 2);  // beside the names: the page has no row to spare
    connect(edt_True_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (targets_.label_true) targets_.label_true->setCaption(text);  // edt_TrueChange
    });
    connect(edt_false_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (targets_.Label_false) targets_.Label_false->setCaption(text);  // edt_falseChange
    });
    connect(fName, &QPushButton::clicked, this, &TfrmConfig::btnfont_nameClick);
    auto* group = new QGroupBox(QStringLiteral("阶段设置"), page);
    auto* gg = new QVBoxLayout(group);
    cb_Group_ = NewCheck("cb_Group", QStringLiteral("显示阶段名称"), group);
    auto* fGroup = NewButton("btn_font_group", QStringLiteral("字体"), group);
    gg->addWidget(cb_Group_);
    gg->addWidget(fGroup, 0, Qt::AlignLeft);
    gg->addStretch(1);
    // The handler reads isChecked, so the main window's stage name also follows the value the load
    // sets.
    connect(cb_Group_, &QCheckBox::toggled, this, &TfrmConfig::cb_GroupClick);
    connect(fGroup, &QPushButton::clicked, this, &TfrmConfig::btn_font_groupClick);
    pair->addWidget(sides, 3);
    pair->addWidget(group, 2);
    layout->addLayout(pair);

    // Background.
    auto* back = new QGroupBox(QStringLiteral("背景"), page);
    auto* bg = new QGridLayout(back);
    File_bk_ = new FileNameEdit(QStringLiteral("Image Files(*.jpg)|*.jpg;*.jpeg"),
                                QStringLiteral("请选择背景图片"), back);
    File_bk_->setObjectName(QStringLiteral("File_bk"));
    ColorEdit_BK_ = new ColorEdit(back);
    ColorEdit_BK_->setObjectName(QStringLiteral("ColorEdit_BK"));
    cb_image_style_ = new QComboBox(back);
    cb_image_style_->setObjectName(QStringLiteral("cb_image_style"));
    // The item index is what is stored as the background style, so the order of these five items
    // is the stored meaning.
    cb_image_style_->addItems({QStringLiteral("居中"), QStringLiteral("裁剪"),
                               QStringLiteral("填充"), QStringLiteral("拉伸"),
                               QStringLiteral("平铺")});
    File_gif_ = new FileNameEdit(QStringLiteral("Gif Files(*.gif)|*.gif"),
                                 QStringLiteral("请选择gif动画文件"), back);
    File_gif_->setObjectName(QStringLiteral("File_gif"));
    bg->addWidget(NewLabel(QStringLiteral("图片"), back), 0, 0);
    bg->addWidget(File_bk_, 0, 1, 1, 3);
    bg->addWidget(NewLabel(QStringLiteral("纯色"), back), 1, 0);
    bg->addWidget(ColorEdit_BK_, 1, 1);
    auto* styleLabel = NewLabel(QStringLiteral("图片风格"), back);
    styleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bg->addWidget(styleLabel, 1, 2);
    bg->addWidget(cb_image_style_, 1, 3);
    bg->addWidget(NewLabel(QStringLiteral("Gif"), back), 2, 0);
    bg->addWidget(File_gif_, 2, 1, 1, 3);
    bg->setColumnStretch(1, 1);
    bg->setColumnStretch(3, 1);
    layout->addWidget(back);
    layout->addStretch(1);
}

// Builds a page of fixed size inside a scroll area. The number labels and names sit on the page
// itself; the other columns sit on the three pages of an inner tab widget placed to their right.
// Each column entry adds one heading and one widget per row, named and tagged from the entry and
// recorded in cells_. Positions are first set in page coordinates, and alignStageRows later
// corrects the ones on inner pages.
void TfrmConfig::buildStagePage(QWidget* tab) {
    // Thirty rows do not fit the fixed dialog: the rows and their inner pages scroll together.
    auto* outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 4);
    outer->setSpacing(4);
    auto* scroll = new QScrollArea(tab);
    scroll->setObjectName(QStringLiteral("stageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("stageRows"));
    stagePage_ = page;
    stageScroll_ = scroll;
    QFont numberFont(QStringLiteral("宋体"));
    numberFont.setPixelSize(13);

    // Rows start below the inner tab bar and the two-line headings.
    rowTop_ = 4 + 24 + 34;
    const int contentHeight = rowTop_ + kStageRows * kRowPitch + 8;
    page->setFixedSize(472, contentHeight);

    RzPageControl2_ = new QTabWidget(page);
    RzPageControl2_->setObjectName(QStringLiteral("RzPageControl2"));
    // Starts at x 114, just right of the name column, which ends at 24 + 86 = 110.
    RzPageControl2_->setGeometry(114, 4, 356, contentHeight - 4);
    const char* pageNames[3] = {"TabSheet3", "TabSheet4", "TabSheet5"};
    const QString pageCaptions[3] = {QStringLiteral("常规"), QStringLiteral("攻辩"),
                                     QStringLiteral("选项")};
    for (int i = 0; i < 3; ++i) {
        innerPages_[i] = new QWidget;
        innerPages_[i]->setObjectName(QString::fromLatin1(pageNames[i]));
        RzPageControl2_->addTab(innerPages_[i], pageCaptions[i]);
        // Filtered so that a move or resize of an inner page, whose tab bar height the style
        // decides, realigns its rows.
        innerPages_[i]->installEventFilter(this);
    }

    for (int row = 1; row <= kStageRows; ++row) {
        auto* label = new QLabel(QString::number(row), page);
        label->setObjectName(QStringLiteral("lbl_%1").arg(row));
        label->setProperty("tag", row);
        label->setToolTip(QStringLiteral("双击选中"));
        label->setFont(numberFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(2, rowTop_ + (row - 1) * kRowPitch, 18, kRowHeight);
        // Filtered so that a double click on the number selects its row.
        label->installEventFilter(this);
        // rowLabels_ is indexed by row from 1 to kStageRows; index 0 is left unused.
        rowLabels_[static_cast<size_t>(row)] = label;
    }

    auto headingParent = [&](const StageColumn& c) -> QWidget* {
        switch (c.page) {
            case StagePage::Left:
                return page;
            case StagePage::General:
                return innerPages_[0];
            case StagePage::Cross:
                return innerPages_[1];
            case StagePage::Options:
                return innerPages_[2];
        }
        return page;
    };
    auto heading = [&](QWidget* parent, const QString& text, const QString& hint, int x, int w) {
        auto* h = new QLabel(text, parent);
        h->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        h->setToolTip(hint);
        // On the outer page a heading sits 32 px above the first row; on an inner page it starts
        // at 0, and alignStageRows later moves both. Each heading reaches 4 px past its column on
        // either side.
        h->setGeometry(x - 4, parent == page ? rowTop_ - 32 : 0, w + 8, 30);
        // The heading property marks this label for alignStageRows, which moves and raises it.
        h->setProperty("heading", true);
        return h;
    };

    for (const StageColumn& c : StageColumns()) {
        QWidget* parent = headingParent(c);
        const QString hint = QString::fromUtf8(c.hint);
        if (c.kind == StageKind::Radio) {
            // One 50 px heading over each of the three buttons. Each button is centred in its
            // heading: 17 + 16 / 2 = 25 of 50.
            heading(parent, QStringLiteral("显示正方"), hint, c.x, 50);
            heading(parent, QStringLiteral("反方"), hint, c.x + 50, 50);
            heading(parent, QStringLiteral("双方"), hint, c.x + 100, 50);
        } else {
            heading(parent, QString::fromUtf8(c.heading), hint, c.x, c.width);
        }
        for (int row = c.firstRow; row <= c.lastRow; ++row) {
            const QString name = ToQString(StageObjectName(c, row));
            const int tag = StageTag(c, row);
            // The column pointer stays valid because StageColumns returns a static vector that is
            // never changed.
            StageCell cell{&c, row, nullptr, nullptr};
            switch (c.kind) {
                case StageKind::Name:
                case StageKind::Text: {
                    auto* e = new QLineEdit(parent);
                    cell.widget = e;
                    break;
                }
                case StageKind::Time: {
                    auto* e = new TimeEdit(parent);
                    // Before loading: "00:00" in ST_1 only, every other field empty.
                    e->setTimeText(c.code == 1 && row == 1 ? QStringLiteral("00:00")
                                                           : QString::fromLatin1(TimeEdit::kBlank));
                    // Connected on every time field, not only the alarm ones: a field left holding
                    // no digit becomes 00:00.
                    connect(e, &TimeEdit::exited, this, &TfrmConfig::AL_1Exit);
                    cell.widget = e;
                    break;
                }
                case StageKind::Spin: {
                    auto* sp = new QSpinBox(parent);
                    sp->setRange(c.minimum, c.maximum);
                    sp->setSingleStep(1);
                    // 15 is the value only until the load. A missing key reads as 0, and the range
                    // then lifts it to the minimum, for example 5 for the side limits.
                    sp->setValue(15);
                    sp->setAlignment(Qt::AlignRight);
                    cell.widget = sp;
                    break;
                }
                case StageKind::Check: {
                    auto* b = new QCheckBox(parent);
                    cell.widget = b;
                    break;
                }
                case StageKind::Radio: {
                    auto* box = new QWidget(parent);
                    auto* group = new QButtonGroup(box);
                    group->setObjectName(name + QStringLiteral("_buttons"));
                    for (int i = 0; i < 3; ++i) {
                        auto* rb = new QRadioButton(box);
                        rb->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
                        rb->setGeometry(i * 50 + 17, 0, 16, kRowHeight);
                        // The button id 0..2 is the value stored for the row's display choice.
                        group->addButton(rb, i);
                    }
                    cell.widget = box;
                    cell.group = group;
                    break;
                }
            }
            // Named and tagged after the switch so that every kind gets both. The radio box
            // carries the name, and its buttons carry name_0 to name_2.
            cell.widget->setObjectName(name);
            cell.widget->setProperty("tag", tag);
            if (!hint.isEmpty()) cell.widget->setToolTip(hint);
            int x = c.x, w = c.width;
            // A check box keeps its 16 px width and is centred in its column; for example, x 2 and
            // width 30 give x = 2 + 7 = 9.
            if (c.kind == StageKind::Check) {
                x = c.x + (c.width - 16) / 2;
                w = 16;
            }
            cell.widget->setGeometry(x, rowTop_ + (row - 1) * kRowPitch, w, kRowHeight);
            // cells_ is in column order and then row order. The load, the save and the search for
            // unfinished fields all follow this order.
            cells_.push_back(cell);
        }
    }

    // The hand-over means something only with both clocks: the box follows the display choice.
    for (const StageCell& cell : cells_) {
        if (std::string_view(cell.column->stem) != keys::group::kAutoSwitch) continue;
        QButtonGroup* group = RadioGroup(cell.row);
        QWidget* autoSwitch = cell.widget;
        if (!group) continue;
        connect(group, &QButtonGroup::idToggled, autoSwitch, [group, autoSwitch](int, bool) {
            autoSwitch->setEnabled(group->checkedId() == 2);
        });
        // Set once for the start, when no button is checked yet, so the box is disabled. After
        // that, idToggled keeps it in step through the load and the user's choices.
        autoSwitch->setEnabled(group->checkedId() == 2);
    }

    auto* note = new QLabel(
        QStringLiteral("设置请参看帮助文件。\n\n也可将辩论规则发给作者，由作者帮您设定。"),
        innerPages_[1]);
    note->setObjectName(QStringLiteral("Label_note"));
    note->setWordWrap(true);
    // Placed at row 11, just below the 攻辩 rows 3 to 10. The noteRow property lets alignStageRows
    // keep it there.
    note->setGeometry(10, rowTop_ + 10 * kRowPitch + 10, 330, 60);
    note->setProperty("noteRow", 11);

    // One hidden, opaque strip for each holder. alignStageRows shows it behind the pinned headings
    // so that scrolled rows do not show through them.
    for (QWidget* holder : {page, innerPages_[0], innerPages_[1], innerPages_[2]}) {
        auto* strip = new QWidget(holder);
        strip->setProperty("headingStrip", true);
        strip->setAutoFillBackground(true);
        strip->hide();
    }

    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
    // Every scroll step moves the pinned headings and their strips.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TfrmConfig::alignStageRows);

    auto* programme = new QHBoxLayout;
    auto* presets = NewButton("btn_presets", QStringLiteral("载入赛制…"), tab);
    presets->setToolTip(QStringLiteral("用随程序提供的赛制填写各阶段"));
    presetMenu_ = new QMenu(presets);
    presetMenu_->setObjectName(QStringLiteral("presetMenu"));
    // Refilled at each opening, so preset files added while the dialog is open appear.
    connect(presetMenu_, &QMenu::aboutToShow, this, &TfrmConfig::fillPresetMenu);
    presets->setMenu(presetMenu_);
    auto* import = NewButton("btn_import", QStringLiteral("导入赛制…"), tab);
    auto* exportButton = NewButton("btn_export", QStringLiteral("导出赛制…"), tab);
    connect(import, &QPushButton::clicked, this, &TfrmConfig::btn_importClick);
    connect(exportButton, &QPushButton::clicked, this, &TfrmConfig::btn_exportClick);
    programme->addWidget(presets);
    programme->addWidget(import);
    programme->addWidget(exportButton);
    programme->addStretch(1);
    outer->addLayout(programme);
}

// The inner pages sit below the inner tab bar, whose height the style decides: their rows are
// moved so that they line up with the number labels and names outside.
void TfrmConfig::alignStageRows() {
    if (!stagePage_ || !innerPages_[0]) return;
    // Headings stay at the top of the scrolled view on an opaque strip, so the columns of row 30
    // are as labelled as those of row 1.
    const int scrolled = stageScroll_ ? stageScroll_->verticalScrollBar()->value() : 0;
    // The page y of the headings: their place above row 1 (rowTop_ − 32 = 30) until the view
    // scrolls past it, then 2 px below the view's top. For example, a scroll of 200 gives 202.
    const int headingTop = std::max(rowTop_ - 32, scrolled + 2);
    // The strips are shown only when the headings have left their resting place.
    const bool pinned = headingTop > rowTop_ - 32;
    auto place = [&](QWidget* page, int offset) {
        const QObjectList children = page->children();  // a copy: raise() reorders the list
        for (QObject* child : children) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w) continue;
            QVariant tag = w->property("tag");
            // On the inner pages, cells are found by their tag: tag % 100 is the row, so 803 gives
            // row 3. Subtracting offset turns the outer page's y into the inner page's own y.
            // Widgets on the outer page already have their rows from the build and are not moved.
            if (page != stagePage_ && tag.isValid()) {
                const int row = tag.toInt() % 100;
                w->move(w->x(), rowTop_ + (row - 1) * kRowPitch - offset);
            } else if (w->property("heading").toBool()) {
                w->move(w->x(), headingTop - offset);
                w->raise();
            } else if (w->property("headingStrip").toBool()) {
                w->setGeometry(0, headingTop - 2 - offset,
                               page == stagePage_ ? RzPageControl2_->x() : page->width(), 34);
                w->setVisible(pinned);
                w->raise();
            } else if (w->property("noteRow").isValid()) {
                w->move(w->x(), rowTop_ + 10 * kRowPitch + 10 - offset);
            }
        }
        // The headings above their strip.
        for (QObject* child : children)
            if (auto* w = qobject_cast<QWidget*>(child); w && w->property("heading").toBool())
                w->raise();
    };
    place(stagePage_, 0);
    for (QWidget* inner : innerPages_)
        if (inner) place(inner, inner->mapTo(stagePage_, QPoint(0, 0)).y());
}

// Returns null when the row has no radio cell; the radio column covers every row from 1 to
// kStageRows.
QButtonGroup* TfrmConfig::RadioGroup(int row) const {
    for (const StageCell& c : cells_)
        if (c.column->kind == StageKind::Radio && c.row == row) return c.group;
    return nullptr;
}

// -1 when no button is checked or there is no group; the save writes that -1.
int TfrmConfig::CheckedIndex(const QButtonGroup* group) { return group ? group->checkedId() : -1; }

void TfrmConfig::SetCheckedIndex(QButtonGroup* group, int index) {
    if (!group) return;
    if (index < 0) {
        // An exclusive group never lets its last button go: lift the rule for the moment.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons()) b->setChecked(false);
        group->setExclusive(true);
        return;
    }
    // Indexes above 2 select the third button, so a stored 5 shows as 双方.
    if (QAbstractButton* b = group->button(std::min(index, 2))) b->setChecked(true);
}

// Returns null when the column has no cell in that row, as with the 攻辩 columns outside rows 3 to
// 10.
TfrmConfig::StageCell* TfrmConfig::findCell(const StageColumn* column, int row) {
    for (StageCell& c : cells_)
        if (c.column == column && c.row == row) return &c;
    return nullptr;
}

void TfrmConfig::LoadSettingsIntoDialog() {
    namespace sys = keys::system;
    namespace tl = keys::timelabel;
    FlatEdit_toptitle_->setText(ToQString(settings_.ReadText(sys::kSection, sys::kTopTitle, "")));
    FlatEdit_toptitle1_->setText(ToQString(settings_.ReadText(sys::kSection, sys::kTopTitle1, "")));
    CB_Bold_->setChecked(settings_.ReadFlag(tl::kSection, tl::kBold, false));
    cb_addZero_->setChecked(settings_.ReadFlag(tl::kSection, tl::kAddZero, false));
    CB_UnderLine_->setChecked(settings_.ReadFlag(tl::kSection, tl::kUnderLine, false));
    for (int kind : {1, 2, 4, 3, 5, 6, 7}) {
        const SoundRow& r = kSoundRows[kind - 1];
        soundEdits_[static_cast<size_t>(kind - 1)]->setText(
            ToQString(settings_.ReadText(keys::sound::kSection, r.key, "")));
    }
    // The field's range brings a stored volume to the nearer bound.
    SE_Volume_->setValue(settings_.ReadNumber(keys::sound::kSection, keys::sound::kVolume, 100));
    LoadStageRows();
    edt_True_->setText(ToQString(settings_.ReadText(sys::kSection, sys::kNameTrue, "正方")));
    edt_false_->setText(ToQString(settings_.ReadText(sys::kSection, sys::kNameFalse, "反方")));
    cb_Group_->setChecked(settings_.ReadFlag(sys::kSection, sys::kShowGroupName, true));
    File_bk_->setText(ToQString(settings_.ReadText(sys::kSection, sys::kBkFile, "")));
    ColorEdit_BK_->setValue(settings_.ReadNumber(sys::kSection, sys::kBkColor, 15780518));
    const int style = settings_.ReadNumber(sys::kSection, sys::kBkStyle, 0);
    // A style the list does not hold shows the default, "居中", and is saved as it.
    cb_image_style_->setCurrentIndex(style >= 0 && style < cb_image_style_->count() ? style : 0);
    File_gif_->setText(ToQString(settings_.ReadText(sys::kSection, sys::kGifFile, "")));
    SE_OvertimeBell_->setValue(settings_.ReadNumber(sys::kSection, sys::kOvertimeBell, 30));
    cb_Record_->setChecked(settings_.ReadFlag(sys::kSection, sys::kRecord, true));
    const std::pair<AALabel*, const char*> samples[] = {{AALabel_al_, keys::look::kAlarm},
                                                        {AALabel_Over_, keys::look::kOver},
                                                        {AALbl_txt_, keys::look::kTxt}};
    // The stored font is read over the sample's current look, and the result is set back onto the
    // sample.
    for (const auto& [label, section] : samples) {
        LabelLook look = label->look();
        ReadStoredFont(settings_, look, section, exeDir_);
        label->setLook(look);
    }
}

namespace {
// Read with this default, a key tells whether it is in the file.
constexpr const char* kAbsent = "\x01";

// "6:00,1:00": minutes and seconds of time left, comma separated; blank for none.
bool IsBellList(const QString& text) {
    // Each item is one to three minute digits, a colon and seconds from 00 to 59, and full-width
    // commas count as commas. For example, 6:00，1:00 passes, while 6:60 and 6:00, fail; a blank
    // text passes.
    static const QRegularExpression form(
        QStringLiteral("^\\s*\\d{1,3}:[0-5]\\d\\s*(,\\s*\\d{1,3}:[0-5]\\d\\s*)*$"));
    const QString t = QString(text).replace(u'，', u',');
    return t.trimmed().isEmpty() || form.match(t).hasMatch();
}

// Stored with ASCII commas and no spaces, so " 6:00 ， 1:00" becomes "6:00,1:00".
QString StoredBells(const QString& text) { return QString(text).replace(u'，', u',').remove(u' '); }
}  // namespace

void TfrmConfig::LoadStageRows() {
    // Only this load from the settings file clears the record. An import only adds its rows to it.
    rowInFile_.fill(false);
    loadStageRowsFrom(settings_);
}

void TfrmConfig::loadStageRowsFrom(const SettingsFile& from) {
    for (StageCell& cell : cells_) {
        const StageColumn& c = *cell.column;
        const std::string key = keys::group::StageKey(c.stem, cell.row);
        // A row counts as in the file when any one of its keys is present.
        if (from.ReadText(kGroup, key, kAbsent) != kAbsent)
            rowInFile_[static_cast<size_t>(cell.row)] = true;
        switch (c.kind) {
            case StageKind::Name:
                SetTextShownFromStart(static_cast<QLineEdit*>(cell.widget),
                                      ToQString(from.ReadText(kGroup, key, "")));
                break;
            case StageKind::Text: {
                const QString text = ToQString(from.ReadText(kGroup, key, ""));
                SetTextShownFromStart(static_cast<QLineEdit*>(cell.widget), text);
                // The loaded text is the baseline for stageFieldsFinished: a bell list left as
                // loaded is not checked, even when it is malformed.
                cell.widget->setProperty("loaded", text);
                break;
            }
            case StageKind::Time:
                static_cast<TimeEdit*>(cell.widget)
                    ->setTimeText(ToQString(from.ReadText(kGroup, key, "")));
                break;
            case StageKind::Radio:
                // A missing key selects the first button.
                SetCheckedIndex(cell.group, from.ReadNumber(kGroup, key, 0));
                break;
            case StageKind::Check:
                static_cast<QCheckBox*>(cell.widget)->setChecked(from.ReadFlag(kGroup, key, false));
                break;
            case StageKind::Spin:
                // The field's range brings the value to the nearer bound.
                static_cast<QSpinBox*>(cell.widget)->setValue(from.ReadNumber(kGroup, key, 0));
                break;
        }
    }
}

// Rows 1 to 15 are always written. A later row is written only when the file had it or one of its
// names, texts, times or check boxes holds something; for example, row 20 with only 中立 checked is
// written. Spin values and the display choice alone never count, because a blank row already has
// them.
bool TfrmConfig::rowInUse(int row) {
    if (row <= kClassicStageRows || rowInFile_[static_cast<size_t>(row)]) return true;
    for (const StageCell& cell : cells_) {
        if (cell.row != row) continue;
        switch (cell.column->kind) {
            case StageKind::Name:
            case StageKind::Text:
                if (!static_cast<QLineEdit*>(cell.widget)->text().isEmpty()) return true;
                break;
            case StageKind::Time:
                if (!static_cast<TimeEdit*>(cell.widget)->holdsNoDigit()) return true;
                break;
            case StageKind::Check:
                if (static_cast<QCheckBox*>(cell.widget)->isChecked()) return true;
                break;
            case StageKind::Spin:
            case StageKind::Radio:
                break;  // a blank row's defaults
        }
    }
    return false;
}

void TfrmConfig::SaveStageRows() { saveStageRowsTo(settings_); }

void TfrmConfig::saveStageRowsTo(SettingsFile& to) {
    // Every row's verdict is taken before anything is written, because rowInUse reads the cells
    // and its verdict is needed row by row.
    std::array<bool, kStageRows + 1> written{};
    for (int row = 1; row <= kStageRows; ++row) written[static_cast<size_t>(row)] = rowInUse(row);
    for (StageCell& cell : cells_) {
        if (!written[static_cast<size_t>(cell.row)]) continue;
        const StageColumn& c = *cell.column;
        const std::string key = keys::group::StageKey(c.stem, cell.row);
        switch (c.kind) {
            case StageKind::Name:
                to.WriteText(kGroup, key,
                             ToStdString(static_cast<QLineEdit*>(cell.widget)->text()));
                break;
            case StageKind::Text:
                to.WriteText(
                    kGroup, key,
                    ToStdString(StoredBells(static_cast<QLineEdit*>(cell.widget)->text())));
                break;
            case StageKind::Time:
                // storedText keeps a stored time the user did not touch, even one the mask cannot
                // show.
                to.WriteText(kGroup, key,
                             ToStdString(static_cast<TimeEdit*>(cell.widget)->storedText()));
                break;
            case StageKind::Radio:
                to.WriteNumber(kGroup, key, CheckedIndex(cell.group));
                break;
            case StageKind::Check:
                to.WriteFlag(kGroup, key, static_cast<QCheckBox*>(cell.widget)->isChecked());
                break;
            case StageKind::Spin:
                to.WriteNumber(kGroup, key, static_cast<QSpinBox*>(cell.widget)->value());
                break;
        }
    }
}

// Returns true when nothing is unfinished. Otherwise it brings the first such field into view and
// refuses it. An unfinished field is a time field that was edited and is incomplete, or a bell
// list changed from its loaded text that is not a valid list. Hidden fields count as much as
// visible ones.
bool TfrmConfig::stageFieldsFinished() {
    // The focused field goes first, then the rows in order.
    QWidget* bad = nullptr;
    bool badIsTime = false;
    if (auto* field = qobject_cast<TimeEdit*>(QApplication::focusWidget()))
        if (field->window() == this && field->isUnfinished()) bad = field, badIsTime = true;
    for (StageCell& cell : cells_) {
        if (bad) break;
        if (cell.column->kind == StageKind::Time) {
            auto* field = static_cast<TimeEdit*>(cell.widget);
            if (field->isUnfinished()) bad = field, badIsTime = true;
        } else if (cell.column->kind == StageKind::Text) {
            // Like the time fields: only what the user changed is checked.
            auto* field = static_cast<QLineEdit*>(cell.widget);
            if (field->text() != cell.widget->property("loaded").toString() &&
                !IsBellList(field->text()))
                bad = field;
        }
    }
    if (!bad) return true;
    showStageField(bad);
    if (badIsTime) {
        // refuseExit does its own beep, focus and cursor placement, and shows its message later
        // from the event loop.
        static_cast<TimeEdit*>(bad)->refuseExit();
        return false;
    }
    bad->setFocus(Qt::OtherFocusReason);
    ShowMessageBox(this, QString::fromLatin1(kAppTitle),
                   QStringLiteral("提醒点应写成“分:秒”，多个之间用逗号分开，如 6:00,1:00"),
                   MessageIcon::Error);
    // The focus is set both before and after the message, so the field holds it whatever the box
    // did with it.
    bad->setFocus(Qt::OtherFocusReason);
    return false;
}

void TfrmConfig::SaveDialogSettings() {
    namespace sys = keys::system;
    namespace tl = keys::timelabel;
    namespace look = keys::look;
    // The titles are stored trimmed, while the side names below are stored as typed.
    settings_.WriteText(sys::kSection, sys::kTopTitle,
                        TrimText(ToStdString(FlatEdit_toptitle_->text())));
    settings_.WriteText(sys::kSection, sys::kTopTitle1,
                        TrimText(ToStdString(FlatEdit_toptitle1_->text())));
    settings_.WriteFlag(tl::kSection, tl::kBold, CB_Bold_->isChecked());
    settings_.WriteFlag(tl::kSection, tl::kUnderLine, CB_UnderLine_->isChecked());
    settings_.WriteFlag(tl::kSection, tl::kAddZero, cb_addZero_->isChecked());
    for (int kind = 1; kind <= kSoundKinds; ++kind) {
        const SoundRow& r = kSoundRows[kind - 1];
        settings_.WriteText(keys::sound::kSection, r.key,
                            ToStdString(soundEdits_[static_cast<size_t>(kind - 1)]->fileName()));
    }
    settings_.WriteNumber(keys::sound::kSection, keys::sound::kVolume, SE_Volume_->value());
    SaveStageRows();
    settings_.WriteText(sys::kSection, sys::kNameTrue, ToStdString(edt_True_->text()));
    settings_.WriteText(sys::kSection, sys::kNameFalse, ToStdString(edt_false_->text()));
    // Each pair's twin is not listed: label_true stands for both side names, lbl for both clocks
    // and lbl_limitA for both limits, since EditLabelStyle gives a twin the same look. Null
    // targets are skipped.
    const std::pair<AALabel*, const char*> fonts[] = {{targets_.label_title1, look::kTitle1},
                                                      {targets_.label_title2, look::kTitle2},
                                                      {targets_.lbl, look::kTimeLabel},
                                                      {targets_.label_true, look::kSideNames},
                                                      {AALabel_al_, look::kAlarm},
                                                      {AALbl_txt_, look::kTxt},
                                                      {AALabel_Over_, look::kOver},
                                                      {targets_.lbl_Group, look::kGroup},
                                                      {targets_.lbl_limitA, look::kLimit}};
    for (const auto& [label, section] : fonts) {
        if (!label) continue;
        LabelLook stored = label->look();
        // The main window's labels may be shown scaled, so the stored size comes from
        // StoredFontSize rather than from the look.
        stored.FontSize = StoredFontSize(label);
        WriteStoredFont(settings_, stored, section, exeDir_);
    }
    settings_.WriteFlag(sys::kSection, sys::kShowGroupName, cb_Group_->isChecked());
    settings_.WriteText(sys::kSection, sys::kBkFile, ToStdString(File_bk_->fileName()));
    settings_.WriteNumber(sys::kSection, sys::kBkColor, ColorEdit_BK_->value());
    settings_.WriteNumber(sys::kSection, sys::kBkStyle, cb_image_style_->currentIndex());
    settings_.WriteText(sys::kSection, sys::kGifFile, ToStdString(File_gif_->fileName()));
    settings_.WriteNumber(sys::kSection, sys::kOvertimeBell, SE_OvertimeBell_->value());
    settings_.WriteFlag(sys::kSection, sys::kRecord, cb_Record_->isChecked());
}

void TfrmConfig::btnokClick() {
    // No unfinished time or bell list is saved, hidden ones included: the first one is brought
    // forward and keeps the focus until it is completed or restored.
    if (!stageFieldsFinished()) return;
    try {
        // Several hundred keys: one replacement of the file, so a failed save leaves the
        // settings as they were instead of half written.
        SettingsFile::WriteGroup group(settings_);
        SaveDialogSettings();
        group.Commit();
    } catch (const std::exception& e) {
        ShowMessageBox(this, QString::fromLatin1(kAppTitle), QString::fromStdString(e.what()),
                       MessageIcon::Error);
        return;
    }
    // Closed only after the commit succeeded. On a failure the message is shown and the dialog
    // stays open with its edits.
    accept();
}

void TfrmConfig::btncancelClick() { reject(); }

void TfrmConfig::showStageField(QWidget* field) {
    vis_->setCurrentIndex(1);
    for (int i = 0; i < 3; ++i)
        if (innerPages_[i]->isAncestorOf(field)) RzPageControl2_->setCurrentIndex(i);
    // Scrolls the field into view with 10 px of margin to the sides and 30 px above and below.
    stageScroll_->ensureWidgetVisible(field, 10, 30);
}

namespace {
// The title a programme file carries for the preset menu; the stage keys stand in Group. The
// section ends the file with the number of stages and a closing line, so that a file cut short
// or mended by hand shows it.
constexpr const char* kProgrammeSection = "Programme";
constexpr const char* kProgrammeTitle = "Title";
constexpr const char* kProgrammeStages = "Stages";
constexpr const char* kProgrammeEnd = "End";

// Whether the text's last line is "End=1" in section [Programme].
bool EndsWithClosingLine(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    qsizetype last = lines.size() - 1;
    while (last >= 0 && lines[last].trimmed().isEmpty()) --last;
    static const QRegularExpression closing(QStringLiteral("^end\\s*=\\s*1$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (last < 0 || !closing.match(lines[last].trimmed()).hasMatch()) return false;
    for (qsizetype i = last - 1; i >= 0; --i) {
        const QString line = lines[i].trimmed();
        if (!line.startsWith(u'[')) continue;
        const qsizetype close = line.indexOf(u']');
        return close > 0 &&
               line.mid(1, close - 1)
                       .trimmed()
                       .compare(QLatin1String(kProgrammeSection), Qt::CaseInsensitive) == 0;
    }
    return false;
}

// Accepts a blank text, a lone colon (the blank time field trimmed), or one to three minute digits
// and one or two second digits whose tens are 0 to 5. For example, 100:5 passes and 1:75 fails.
bool IsProgrammeTime(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{1,3}:[0-5]?\\d$"));
    const QString t = text.trimmed();
    return t.isEmpty() || t == u":" || form.match(t).hasMatch();
}

// The text must read as an integer the way the settings file reads one, and lie within low..high.
bool IsNumberIn(const std::string& text, int low, int high) {
    int32_t value = 0;
    return ParseSettingsInteger(text, value) && value >= low && value <= high;
}

bool IsFlagText(const std::string& text) {
    int32_t value = 0;  // read as a number: any integer, non-zero is on
    return ParseSettingsInteger(text, value);
}

// Why the file is no programme the dialog can take, or empty when it is one.
QString ProgrammeFault(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("文件无法打开。");
    // At most 1 MiB (1 << 20 bytes) is read; a longer file is refused as not a programme.
    const QByteArray head = file.read(1 << 20);
    if (!file.atEnd()) return QStringLiteral("这不是赛制文件（INI 文本）。");
    // Read as the settings file is: with a byte-order mark, or in UTF-16, as editors save it.
    const QString text = ToQString(
        SettingsFileText(std::string_view(head.constData(), static_cast<size_t>(head.size()))));
    // A NUL left after decoding marks a binary file.
    if (text.contains(QChar(0))) return QStringLiteral("这不是赛制文件（INI 文本）。");
    static const QRegularExpression groupHeader(
        QStringLiteral("^\\s*\\[\\s*group\\s*\\]"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    if (!groupHeader.match(text).hasMatch())
        return QStringLiteral("文件中没有 [Group] 节，不是赛制文件。");
    if (!EndsWithClosingLine(text))
        return QStringLiteral(
            "文件不完整：最后一行不是 [Programme] 节的结尾行 "
            "End=1。文件可能在复制或下载时被截断了；"
            "早先版本导出的赛制文件没有这一行，请重新导出。");
    // Read again through SettingsFile, so the keys are seen exactly as a load would see them.
    const SettingsFile programme(path.toStdString());
    const std::string stagesText = programme.ReadText(kProgrammeSection, kProgrammeStages, kAbsent);
    int32_t stages = 0;
    if (stagesText == kAbsent)
        return QStringLiteral("[Programme] 节中没有阶段数 Stages=，无法核对文件是否完整。");
    if (!ParseSettingsInteger(stagesText, stages) || stages < 0 || stages > kStageRows)
        return QStringLiteral("[Programme] 节中的阶段数 Stages=%1 无效（应为 0 到 %2）。")
            .arg(ToQString(stagesText))
            .arg(kStageRows);
    int lastNamed = 0;
    bool anyStage = false;
    // Every key of every column and row is checked; keys that are absent are skipped.
    for (const StageColumn& c : StageColumns()) {
        for (int row = c.firstRow; row <= c.lastRow; ++row) {
            const std::string key = keys::group::StageKey(c.stem, row);
            const std::string value = programme.ReadText(kGroup, key, kAbsent);
            if (value == kAbsent) continue;
            anyStage = true;
            const QString v = ToQString(value);
            const QString where =
                QStringLiteral("第 %1 阶段的“%2”（%3）")
                    .arg(row)
                    .arg(QString::fromUtf8(c.heading).remove(u'\n'), ToQString(key));
            bool ok = true;
            switch (c.kind) {
                case StageKind::Name:
                    if (!value.empty()) lastNamed = std::max(lastNamed, row);
                    break;
                case StageKind::Time:
                    ok = IsProgrammeTime(v);
                    break;
                case StageKind::Text:
                    ok = IsBellList(v);
                    break;
                case StageKind::Check:
                    ok = IsFlagText(value);
                    break;
                case StageKind::Radio:
                    ok = IsNumberIn(value, 0, 2);
                    break;
                case StageKind::Spin:
                    // Checked against 0..maximum. A side limit of 2 therefore passes here and is
                    // raised to its minimum of 5 when it is loaded.
                    ok = IsNumberIn(value, 0, c.maximum);
                    break;
            }
            if (!ok) return QStringLiteral("%1的值“%2”无效。").arg(where, v);
        }
    }
    if (!anyStage) return QStringLiteral("文件中没有任何阶段（Name1、Time1 …）。");
    // The count must match the highest row with a name. For example, Stages=4 with a name in row 5
    // fails, and a file without names needs Stages=0.
    if (lastNamed != stages)
        return QStringLiteral(
                   "[Programme] 节写明 Stages=%1，但文件中最后一个有名称的阶段是第 %2 "
                   "阶段：文件与它的阶段数不符。")
            .arg(stages)
            .arg(lastNamed);
    return {};
}

const QString kProgrammeFilter = QStringLiteral("赛制文件 (*.ini *.INI)");
}  // namespace

QString TfrmConfig::ProgrammeTitle(const QString& path) {
    const SettingsFile file(path.toStdString());
    const QString title = ToQString(file.ReadText(kProgrammeSection, kProgrammeTitle, ""));
    // Without a title the file's base name is used, so Finals.v2.ini is listed as Finals.v2.
    return title.isEmpty() ? QFileInfo(path).completeBaseName() : title;
}

// The first data directory holding any .ini file wins, with its files sorted by name; later
// directories are not added.
QStringList TfrmConfig::PresetFiles() const {
    for (const QString& dir : DataDirs(ToQString(exeDir_), QStringLiteral("presets"))) {
        const QFileInfoList found =
            QDir(dir).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
        if (found.isEmpty()) continue;
        QStringList files;
        for (const QFileInfo& f : found) files << f.absoluteFilePath();
        return files;
    }
    return {};
}

void TfrmConfig::fillPresetMenu() {
    presetMenu_->clear();
    const QStringList files = PresetFiles();
    if (files.isEmpty()) {
        // A disabled placeholder item, so the menu never opens empty.
        presetMenu_->addAction(QStringLiteral("（没有找到赛制文件）"))->setEnabled(false);
        return;
    }
    for (const QString& file : files) {
        QAction* item = presetMenu_->addAction(ProgrammeTitle(file));
        item->setData(file);
        connect(item, &QAction::triggered, this, [this, file] { ImportProgramme(file); });
    }
}

bool TfrmConfig::ImportProgramme(const QString& path) {
    const QString fault = ProgrammeFault(path);
    if (!fault.isEmpty()) {
        ShowMessageBox(
            this, QString::fromLatin1(kAppTitle),
            QStringLiteral("无法导入赛制“%1”：\n%2").arg(QDir::toNativeSeparators(path), fault),
            MessageIcon::Warning);
        return false;
    }
    const SettingsFile programme(path.toStdString());
    // Every row is replaced; rows the file lacks become blank.
    for (StageCell& cell : cells_) clearCell(cell);
    // clearCell leaves the display choice as it was, so every row's choice is reset to the first
    // button here before the file is read.
    for (int row = 1; row <= kStageRows; ++row) SetCheckedIndex(RadioGroup(row), 0);
    // rowInFile_ is not cleared, so rows the settings file had stay written on OK even when the
    // programme lacks them.
    loadStageRowsFrom(programme);
    return true;
}

bool TfrmConfig::ExportProgramme(const QString& path) {
    // The same check as OK, so no unfinished field reaches the exported file.
    if (!stageFieldsFinished()) return false;
    try {
        // A fresh file: keys of an older programme in it would mix with this one.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw SettingsWriteError("Unable to write to " + ToStdString(path));
        SettingsFile programme(path.toStdString());
        SettingsFile::WriteGroup group(programme);
        // The rows follow the same rule as the settings file: rows 1 to 15 always, later rows only
        // when they are in use.
        saveStageRowsTo(programme);
        // Counted as the import counts them: by the names as they read back.
        int stages = 0;
        for (int row = 1; row <= kStageRows; ++row)
            if (!programme.ReadText(kGroup, keys::group::StageKey(keys::group::kName, row), "")
                     .empty())
                stages = row;
        programme.WriteText(kProgrammeSection, kProgrammeTitle,
                            ToStdString(QFileInfo(path).completeBaseName()));
        programme.WriteNumber(kProgrammeSection, kProgrammeStages, stages);
        programme.WriteText(kProgrammeSection, kProgrammeEnd, "1");
        group.Commit();
    } catch (const std::exception& e) {
        ShowMessageBox(this, QString::fromLatin1(kAppTitle), QString::fromStdString(e.what()),
                       MessageIcon::Error);
        return false;
    }
    return true;
}

void TfrmConfig::btn_importClick() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("导入赛制"), QString(), kProgrammeFilter);
    if (!path.isEmpty()) ImportProgramme(path);
}

void TfrmConfig::btn_exportClick() {
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("导出赛制"), QString(), kProgrammeFilter);
    if (path.isEmpty()) return;
    // A name without a suffix gets .ini, so rules becomes rules.ini; a name with another suffix is
    // kept as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".ini");
    ExportProgramme(path);
}

void TfrmConfig::PreviewSound(int kind) {
    QString name;
    if (kind >= 1 && kind <= kSoundKinds) name = soundEdits_[static_cast<size_t>(kind - 1)]->text();
    // One pair of enclosing quotes is taken off first, then any quote left inside, so "a.wav"
    // gives a.wav.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    name.remove(u'"');
    // Found as the debate will find it: Windows names included, beside the settings file.
    if (!name.isEmpty())
        name = ToQString(ResolveFileName(ToStdString(name), ToStdString(QDir::currentPath())));
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        ShowMessageBox(nullptr, QStringLiteral("提示"), QStringLiteral("声音文件不存在！"),
                       MessageIcon::Warning);
        return;
    }
    try {
        MediaPlayer* player = targets_.OrvoPlayer;
        // A missing player is reported like a failed play.
        if (!player) throw SoundError("no media player");
        // The preview plays at the spin box's volume; the destructor puts back the volume the
        // player had before.
        player->SetVolume(SE_Volume_->value());
        player->MediaFilesClear();
        player->MediaFilesAdd(ToStdString(name));
        player->SetMediaFileIndex(0);
        player->Open();
        player->Play();
    } catch (const std::exception&) {
        ShowMessageBox(
            nullptr, QStringLiteral("提示"),
            QStringLiteral("无法播放声音文件！\n请检查您的机器的音频设备是否安装或驱动是否正常！"),
            MessageIcon::Warning);
    }
}

// Returns false when there is no target or the user cancels. On OK the twin, if any, gets the same
// look as the target.
bool TfrmConfig::EditLabelStyle(AALabel* target, AALabel* twin) {
    if (!target) return false;
    const std::optional<LabelLook> chosen = RunLabelStyleDialog(target->look(), this);
    if (!chosen) return false;
    target->setLook(*chosen);
    if (twin) twin->setLook(*chosen);
    return true;
}

void TfrmConfig::Btn_topfontClick() { EditLabelStyle(targets_.label_title1, nullptr); }
void TfrmConfig::Btn_topfont1Click() { EditLabelStyle(targets_.label_title2, nullptr); }
void TfrmConfig::btn_font_timelabelClick() { EditLabelStyle(targets_.lbl, targets_.lbl1); }
void TfrmConfig::btnfont_nameClick() { EditLabelStyle(targets_.label_true, targets_.Label_false); }
void TfrmConfig::btn_limit_fontClick() { EditLabelStyle(targets_.lbl_limitA, targets_.lbl_limitB); }

void TfrmConfig::btn_font_groupClick() {
    AALabel* group = targets_.lbl_Group;
    if (!group) return;
    // The stage name is shown while its look is edited, then given back its own visibility.
    const bool wasVisible = !group->isHidden();
    group->setVisible(true);
    EditLabelStyle(group, nullptr);
    group->setVisible(wasVisible);
}

// The alarm and time-out looks are stored at the normal clock font's size, whatever was picked.
void TfrmConfig::btn_font_AlarmClick() {
    // Only after OK. The size is taken from the normal clock label as it would be stored, so a
    // scaled display does not change it.
    if (EditLabelStyle(AALabel_al_, nullptr) && targets_.lbl)
        AALabel_al_->setFontSize(StoredFontSize(targets_.lbl));
}

void TfrmConfig::btn_font_TimeOutClick() {
    if (EditLabelStyle(AALabel_Over_, nullptr) && targets_.lbl)
        AALabel_Over_->setFontSize(StoredFontSize(targets_.lbl));
}

int TfrmConfig::StoredFontSize(const AALabel* label) const {
    // The dialog's own samples are never scaled.
    const bool shown = label != AALabel_al_ && label != AALabel_Over_ && label != AALbl_txt_;
    // Falls back to the label's own size when the main window gave no size callback.
    return shown && targets_.storedFontSize ? targets_.storedFontSize(label) : label->fontSize();
}

void TfrmConfig::cb_GroupClick() {
    if (targets_.lbl_Group) targets_.lbl_Group->setVisible(cb_Group_->isChecked());
}

// Only the selected row's number is shown in bold.
void TfrmConfig::lbl_1DblClick(int row) {
    selectedRow_ = row;
    for (int r = 1; r <= kStageRows; ++r) {
        QFont f = rowLabels_[static_cast<size_t>(r)]->font();
        f.setBold(r == selectedRow_);
        rowLabels_[static_cast<size_t>(r)]->setFont(f);
    }
}

void TfrmConfig::copyCell(const StageCell& from, StageCell& to) {
    switch (from.column->kind) {
        case StageKind::Name:
        case StageKind::Text:
            SetTextShownFromStart(static_cast<QLineEdit*>(to.widget),
                                  static_cast<QLineEdit*>(from.widget)->text());
            break;
        case StageKind::Time:
            static_cast<TimeEdit*>(to.widget)->setTimeText(
                static_cast<TimeEdit*>(from.widget)->storedText());
            break;
        case StageKind::Spin:
            static_cast<QSpinBox*>(to.widget)->setValue(
                static_cast<QSpinBox*>(from.widget)->value());
            break;
        case StageKind::Check:
            static_cast<QCheckBox*>(to.widget)->setChecked(
                static_cast<QCheckBox*>(from.widget)->isChecked());
            break;
        case StageKind::Radio:
            SetCheckedIndex(to.group, CheckedIndex(from.group));
            break;
    }
}

void TfrmConfig::clearCell(StageCell& cell) {
    switch (cell.column->kind) {
        case StageKind::Name:
        case StageKind::Text:
            static_cast<QLineEdit*>(cell.widget)->clear();
            break;
        case StageKind::Time:
            static_cast<TimeEdit*>(cell.widget)->setTimeText(QString::fromLatin1(TimeEdit::kBlank));
            break;
        case StageKind::Spin:
            // The range turns 0 into its minimum, for example 5 for the side limits.
            static_cast<QSpinBox*>(cell.widget)->setValue(0);
            break;
        case StageKind::Check:
            static_cast<QCheckBox*>(cell.widget)->setChecked(false);
            break;
        case StageKind::Radio:
            break;  // the source keeps its choice
    }
}

// Moves rather than swaps. Each cell of the target row gets the selected row's value in the same
// column, and the selected row's cell is then cleared, except for the display choice, which is
// copied but kept. Whatever the target row held is overwritten.
void TfrmConfig::btn_upClick(int tag) {
    if (selectedRow_ == 0) {
        ShowMessageBox(this, QString::fromLatin1(kAppTitle), QStringLiteral("请先双击序号选中！"),
                       MessageIcon::Information);
        return;
    }
    const int target = tag == 0 ? selectedRow_ - 1 : selectedRow_ + 1;
    // Moving row 1 up or row 30 down does nothing.
    if (target < 1 || target > kStageRows) return;
    for (StageCell& cell : cells_) {
        if (cell.row != target) continue;
        StageCell* source = findCell(cell.column, selectedRow_);
        if (!source) continue;  // a "攻辩" column the selected row lacks: left as it is
        copyCell(*source, cell);
        clearCell(*source);
    }
    // Only the bold mark is cleared; selectedRow_ keeps its value.
    for (int r = 1; r <= kStageRows; ++r) {
        QFont f = rowLabels_[static_cast<size_t>(r)]->font();
        f.setBold(false);
        rowLabels_[static_cast<size_t>(r)]->setFont(f);
    }
}

void TfrmConfig::visChange() {
    btn_up_->setVisible(vis_->currentIndex() == 1);
    btn_down_->setVisible(!btn_up_->isHidden());
}

void TfrmConfig::AL_1Exit(TimeEdit* field) {
    // Leaving a time field holding no digit stores 00:00 instead of a blank time.
    if (field->holdsNoDigit()) field->setTimeText(QStringLiteral("00:00"));
}

void TfrmConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        // Centred on the owner window's frame, or else on the screen's available area.
        move(area.center() - rect().center());
    } else if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // Aligned once the dialog is shown, when the inner tab bar has its real height.
    alignStageRows();
}

void TfrmConfig::keyPressEvent(QKeyEvent* event) {
    // No key closes the dialog: it is left through its two buttons only.
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void TfrmConfig::closeEvent(QCloseEvent* event) {
    // The title bar has no close button; a window manager's close is refused like a key.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TfrmConfig::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int r = 1; r <= kStageRows; ++r)
            if (watched == rowLabels_[static_cast<size_t>(r)]) {
                lbl_1DblClick(rowLabels_[static_cast<size_t>(r)]->property("tag").toInt());
                // The double click selects the row and is not passed on.
                return true;
            }
    }
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        (watched == innerPages_[0] || watched == innerPages_[1] || watched == innerPages_[2]))
        alignStageRows();
    return QDialog::eventFilter(watched, event);
}
