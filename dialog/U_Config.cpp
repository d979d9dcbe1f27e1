#include "U_Config.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "AALabel.h"
#include "ColorEdit.h"
#include "FileNameEdit.h"
#include "Keys.h"
#include "LabelStyleDialog.h"
#include "MediaPlayer.h"
#include "MessageBox.h"
#include "SettingsFile.h"
#include "StageColumns.h"
#include "StoredFont.h"
#include "TextHelpers.h"
#include "TimeEdit.h"

namespace {
const char* const kSoundFilter =
    "WAV Files(*.wav)|*.WAV|MIDI Files(*.mid)|*.MID|MIDI Files(*.midi)|*.MIDI";
const char* const kAppTitle = "Zandrel";

constexpr const char* kGroup = keys::group::kSection;
constexpr int kRowPitch = 25;
constexpr int kRowHeight = 21;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

struct SoundRow {
    const char* objectName;
    const char* caption;
    const char* key;  // in section SOUND
    const char* menuName;
    const char* menuCaption;
};
// By preview kind 1..6, which is also the order of the play menu.
const SoundRow kSoundRows[6] = {
    {"JvFilenameEdit_start", "开始", keys::sound::kStart, "N_Start", "开始"},
    {"JvFilenameEdit_alarm", "报警", keys::sound::kAlarm, "N_Alarm", "报警"},
    {"JvFilenameEdit_Djs", "倒计时", keys::sound::kCountdown, "N1", "倒计时"},
    {"JvFilenameEdit_Over", "超时", keys::sound::kOver, "N_timeout", "超时"},
    {"File_limitA", "攻辩\n正方", keys::sound::kLimitA, "N_limitA", "攻辩正方"},
    {"File_limitB", "攻辩\n反方", keys::sound::kLimitB, "N_limitB", "攻辩反方"},
};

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
    btn_up_->hide();
    btn_down_->hide();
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
    RzPageControl2_->setCurrentIndex(0);

    // FormCreate.
    LoadSettingsIntoDialog();
    selectedRow_ = 0;
}

TfrmConfig::~TfrmConfig() = default;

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
    for (int i = 0; i < 6; ++i) {
        const SoundRow& r = kSoundRows[i];
        auto* edit = new FileNameEdit(QString::fromLatin1(kSoundFilter),
                                      QStringLiteral("请选择要播放的文件(WAV)"), sounds);
        edit->setObjectName(QString::fromLatin1(r.objectName));
        soundEdits_[i] = edit;
        auto* label = NewLabel(QString::fromUtf8(r.caption), sounds);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int row = i % 3, col = (i / 3) * 2;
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
    for (int i = 0; i < 6; ++i) {
        QAction* item = menu->addAction(QString::fromUtf8(kSoundRows[i].menuCaption));
        item->setObjectName(QString::fromLatin1(kSoundRows[i].menuName));
        item->setData(i + 1);
        item->setProperty("tag", i + 1);
        // N_StartClick and N1Click: both preview the item's kind.
        connect(item, &QAction::triggered, this, [this, kind = i + 1] { PreviewSound(kind); });
    }
    arrow->setMenu(menu);
    sg->addWidget(arrow, 3, 3, Qt::AlignRight);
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
    pg->addWidget(fName, 2, 1, Qt::AlignLeft);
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

void TfrmConfig::buildStagePage(QWidget* page) {
    stagePage_ = page;
    QFont numberFont(QStringLiteral("宋体"));
    numberFont.setPixelSize(13);

    RzPageControl2_ = new QTabWidget(page);
    RzPageControl2_->setObjectName(QStringLiteral("RzPageControl2"));
    RzPageControl2_->setGeometry(126, 4, 358, 546);
    const char* pageNames[2] = {"TabSheet3", "TabSheet4"};
    const QString pageCaptions[2] = {QStringLiteral("常规"), QStringLiteral("攻辩")};
    for (int i = 0; i < 2; ++i) {
        innerPages_[i] = new QWidget;
        innerPages_[i]->setObjectName(QString::fromLatin1(pageNames[i]));
        RzPageControl2_->addTab(innerPages_[i], pageCaptions[i]);
        innerPages_[i]->installEventFilter(this);
    }

    // Rows start below the inner tab bar and the two-line headings.
    rowTop_ = 4 + 24 + 34;
    for (int row = 1; row <= kStageRows; ++row) {
        auto* label = new QLabel(QString::number(row), page);
        label->setObjectName(QStringLiteral("lbl_%1").arg(row));
        label->setProperty("tag", row);
        label->setToolTip(QStringLiteral("双击选中"));
        label->setFont(numberFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(2, rowTop_ + (row - 1) * kRowPitch, 18, kRowHeight);
        label->installEventFilter(this);
        rowLabels_[row] = label;
    }

    auto headingParent = [&](const StageColumn& c) -> QWidget* {
        switch (c.page) {
            case StagePage::Left:
                return page;
            case StagePage::General:
                return innerPages_[0];
            case StagePage::Cross:
                return innerPages_[1];
        }
        return page;
    };
    auto heading = [&](QWidget* parent, const QString& text, const QString& hint, int x, int w) {
        auto* h = new QLabel(text, parent);
        h->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        h->setToolTip(hint);
        h->setGeometry(x - 4, parent == page ? rowTop_ - 32 : 0, w + 8, 30);
        h->setProperty("heading", true);
        return h;
    };

    for (const StageColumn& c : StageColumns()) {
        QWidget* parent = headingParent(c);
        const QString hint = QString::fromUtf8(c.hint);
        if (c.kind == StageKind::Radio) {
            heading(parent, QStringLiteral("显示正方"), hint, c.x, 50);
            heading(parent, QStringLiteral("反方"), hint, c.x + 50, 50);
            heading(parent, QStringLiteral("双方"), hint, c.x + 100, 50);
        } else {
            heading(parent, QString::fromUtf8(c.heading), hint, c.x, c.width);
        }
        for (int row = c.firstRow; row <= c.lastRow; ++row) {
            const QString name = Q(StageObjectName(c, row));
            const int tag = StageTag(c, row);
            StageCell cell{&c, row, nullptr, nullptr};
            switch (c.kind) {
                case StageKind::Name: {
                    auto* e = new QLineEdit(parent);
                    cell.widget = e;
                    break;
                }
                case StageKind::Time: {
                    auto* e = new TimeEdit(parent);
                    // Before loading: "00:00" in ST_1 only, every other field empty.
                    e->setTimeText(c.code == 1 && row == 1 ? QStringLiteral("00:00")
                                                           : QString::fromLatin1(TimeEdit::kBlank));
                    connect(e, &TimeEdit::exited, this, &TfrmConfig::AL_1Exit);
                    cell.widget = e;
                    break;
                }
                case StageKind::Spin: {
                    auto* s = new QSpinBox(parent);
                    s->setRange(c.minimum, c.maximum);
                    s->setSingleStep(1);
                    s->setValue(15);
                    s->setAlignment(Qt::AlignRight);
                    cell.widget = s;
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
                        group->addButton(rb, i);
                    }
                    cell.widget = box;
                    cell.group = group;
                    break;
                }
            }
            cell.widget->setObjectName(name);
            cell.widget->setProperty("tag", tag);
            if (!hint.isEmpty()) cell.widget->setToolTip(hint);
            int x = c.x, w = c.width;
            if (c.kind == StageKind::Check) {
                x = c.x + (c.width - 16) / 2;
                w = 16;
            }
            cell.widget->setGeometry(x, rowTop_ + (row - 1) * kRowPitch, w, kRowHeight);
            cells_.push_back(cell);
        }
    }

    auto* note = new QLabel(
        QStringLiteral("设置请参看帮助文件。\n\n也可将辩论规则发给作者，由作者帮您设定。"),
        innerPages_[1]);
    note->setObjectName(QStringLiteral("Label_note"));
    note->setWordWrap(true);
    note->setGeometry(10, rowTop_ + 10 * kRowPitch + 10, 330, 60);
    note->setProperty("noteRow", 11);
}

// The inner pages sit below the inner tab bar, whose height the style decides: their rows are
// moved so that they line up with the number labels and names outside.
void TfrmConfig::alignStageRows() {
    if (!stagePage_ || !innerPages_[0]) return;
    for (QWidget* inner : innerPages_) {
        const int offset = inner->mapTo(stagePage_, QPoint(0, 0)).y();
        for (QObject* child : inner->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w) continue;
            QVariant tag = w->property("tag");
            if (tag.isValid()) {
                const int row = tag.toInt() % 100;
                w->move(w->x(), rowTop_ + (row - 1) * kRowPitch - offset);
            } else if (w->property("heading").toBool()) {
                w->move(w->x(), rowTop_ - 32 - offset);
            } else if (w->property("noteRow").isValid()) {
                w->move(w->x(), rowTop_ + 10 * kRowPitch + 10 - offset);
            }
        }
    }
}

QButtonGroup* TfrmConfig::RadioGroup(int row) const {
    for (const StageCell& c : cells_)
        if (c.column->kind == StageKind::Radio && c.row == row) return c.group;
    return nullptr;
}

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
    if (QAbstractButton* b = group->button(std::min(index, 2))) b->setChecked(true);
}

TfrmConfig::StageCell* TfrmConfig::findCell(const StageColumn* column, int row) {
    for (StageCell& c : cells_)
        if (c.column == column && c.row == row) return &c;
    return nullptr;
}

void TfrmConfig::LoadSettingsIntoDialog() {
    namespace sys = keys::system;
    namespace tl = keys::timelabel;
    FlatEdit_toptitle_->setText(Q(settings_.ReadText(sys::kSection, sys::kTopTitle, "")));
    FlatEdit_toptitle1_->setText(Q(settings_.ReadText(sys::kSection, sys::kTopTitle1, "")));
    CB_Bold_->setChecked(settings_.ReadFlag(tl::kSection, tl::kBold, false));
    cb_addZero_->setChecked(settings_.ReadFlag(tl::kSection, tl::kAddZero, false));
    CB_UnderLine_->setChecked(settings_.ReadFlag(tl::kSection, tl::kUnderLine, false));
    for (int kind : {1, 2, 4, 3, 5, 6}) {
        const SoundRow& r = kSoundRows[kind - 1];
        soundEdits_[kind - 1]->setText(Q(settings_.ReadText(keys::sound::kSection, r.key, "")));
    }
    LoadStageRows();
    edt_True_->setText(Q(settings_.ReadText(sys::kSection, sys::kNameTrue, "正方")));
    edt_false_->setText(Q(settings_.ReadText(sys::kSection, sys::kNameFalse, "反方")));
    cb_Group_->setChecked(settings_.ReadFlag(sys::kSection, sys::kShowGroupName, true));
    File_bk_->setText(Q(settings_.ReadText(sys::kSection, sys::kBkFile, "")));
    ColorEdit_BK_->setValue(settings_.ReadNumber(sys::kSection, sys::kBkColor, 15780518));
    const int style = settings_.ReadNumber(sys::kSection, sys::kBkStyle, 0);
    // A style the list does not hold shows the default, "居中", and is saved as it.
    cb_image_style_->setCurrentIndex(style >= 0 && style < cb_image_style_->count() ? style : 0);
    File_gif_->setText(Q(settings_.ReadText(sys::kSection, sys::kGifFile, "")));
    const std::pair<AALabel*, const char*> samples[] = {{AALabel_al_, keys::look::kAlarm},
                                                        {AALabel_Over_, keys::look::kOver},
                                                        {AALbl_txt_, keys::look::kTxt}};
    for (const auto& [label, section] : samples) {
        LabelLook look = label->look();
        ReadStoredFont(settings_, look, section, exeDir_);
        label->setLook(look);
    }
}

void TfrmConfig::LoadStageRows() {
    for (StageCell& cell : cells_) {
        const StageColumn& c = *cell.column;
        const std::string key = keys::group::StageKey(c.stem, cell.row);
        switch (c.kind) {
            case StageKind::Name:
                static_cast<QLineEdit*>(cell.widget)
                    ->setText(Q(settings_.ReadText(kGroup, key, "")));
                break;
            case StageKind::Time:
                static_cast<TimeEdit*>(cell.widget)
                    ->setTimeText(Q(settings_.ReadText(kGroup, key, "")));
                break;
            case StageKind::Radio:
                SetCheckedIndex(cell.group, settings_.ReadNumber(kGroup, key, 0));
                break;
            case StageKind::Check:
                static_cast<QCheckBox*>(cell.widget)
                    ->setChecked(settings_.ReadFlag(kGroup, key, false));
                break;
            case StageKind::Spin:
                // The field's range brings the value to the nearer bound.
                static_cast<QSpinBox*>(cell.widget)->setValue(settings_.ReadNumber(kGroup, key, 0));
                break;
        }
    }
}

void TfrmConfig::SaveStageRows() {
    for (StageCell& cell : cells_) {
        const StageColumn& c = *cell.column;
        const std::string key = keys::group::StageKey(c.stem, cell.row);
        switch (c.kind) {
            case StageKind::Name:
                settings_.WriteText(kGroup, key, S(static_cast<QLineEdit*>(cell.widget)->text()));
                break;
            case StageKind::Time:
                settings_.WriteText(kGroup, key,
                                    S(static_cast<TimeEdit*>(cell.widget)->storedText()));
                break;
            case StageKind::Radio:
                settings_.WriteNumber(kGroup, key, CheckedIndex(cell.group));
                break;
            case StageKind::Check:
                settings_.WriteFlag(kGroup, key, static_cast<QCheckBox*>(cell.widget)->isChecked());
                break;
            case StageKind::Spin:
                settings_.WriteNumber(kGroup, key, static_cast<QSpinBox*>(cell.widget)->value());
                break;
        }
    }
}

void TfrmConfig::SaveDialogSettings() {
    namespace sys = keys::system;
    namespace tl = keys::timelabel;
    namespace look = keys::look;
    settings_.WriteText(sys::kSection, sys::kTopTitle, TrimText(S(FlatEdit_toptitle_->text())));
    settings_.WriteText(sys::kSection, sys::kTopTitle1, TrimText(S(FlatEdit_toptitle1_->text())));
    settings_.WriteFlag(tl::kSection, tl::kBold, CB_Bold_->isChecked());
    settings_.WriteFlag(tl::kSection, tl::kUnderLine, CB_UnderLine_->isChecked());
    settings_.WriteFlag(tl::kSection, tl::kAddZero, cb_addZero_->isChecked());
    for (int kind = 1; kind <= 6; ++kind) {
        const SoundRow& r = kSoundRows[kind - 1];
        settings_.WriteText(keys::sound::kSection, r.key, S(soundEdits_[kind - 1]->fileName()));
    }
    SaveStageRows();
    settings_.WriteText(sys::kSection, sys::kNameTrue, S(edt_True_->text()));
    settings_.WriteText(sys::kSection, sys::kNameFalse, S(edt_false_->text()));
    const std::pair<AALabel*, const char*> fonts[] = {{targets_.label_title1, look::kTitle1},
                                                      {targets_.label_title2, look::kTitle2},
                                                      {targets_.lbl, look::kTimeLabel},
                                                      {targets_.label_true, look::kSideNames},
                                                      {AALabel_al_, look::kAlarm},
                                                      {AALbl_txt_, look::kTxt},
                                                      {AALabel_Over_, look::kOver},
                                                      {targets_.lbl_Group, look::kGroup},
                                                      {targets_.lbl_limitA, look::kLimit}};
    for (const auto& [label, section] : fonts)
        if (label) WriteStoredFont(settings_, label->look(), section, exeDir_);
    settings_.WriteFlag(sys::kSection, sys::kShowGroupName, cb_Group_->isChecked());
    settings_.WriteText(sys::kSection, sys::kBkFile, S(File_bk_->fileName()));
    settings_.WriteNumber(sys::kSection, sys::kBkColor, ColorEdit_BK_->value());
    settings_.WriteNumber(sys::kSection, sys::kBkStyle, cb_image_style_->currentIndex());
    settings_.WriteText(sys::kSection, sys::kGifFile, S(File_gif_->fileName()));
}

void TfrmConfig::btnokClick() {
    // No unfinished time is saved, hidden ones included: the first one is brought forward and
    // keeps the focus until it is completed or restored. The focused field goes first.
    TimeEdit* unfinished = nullptr;
    if (auto* field = qobject_cast<TimeEdit*>(QApplication::focusWidget()))
        if (field->window() == this && field->isUnfinished()) unfinished = field;
    for (StageCell& cell : cells_) {
        if (unfinished) break;
        if (cell.column->kind != StageKind::Time) continue;
        auto* field = static_cast<TimeEdit*>(cell.widget);
        if (field->isUnfinished()) unfinished = field;
    }
    if (unfinished) {
        showStageField(unfinished);
        unfinished->refuseExit();
        return;
    }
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
    accept();
}

void TfrmConfig::btncancelClick() { reject(); }

void TfrmConfig::showStageField(QWidget* field) {
    vis_->setCurrentIndex(1);
    for (int i = 0; i < 2; ++i)
        if (innerPages_[i]->isAncestorOf(field)) RzPageControl2_->setCurrentIndex(i);
}

void TfrmConfig::PreviewSound(int kind) {
    QString name;
    if (kind >= 1 && kind <= 6) name = soundEdits_[kind - 1]->text();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    name.remove(u'"');
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        ShowMessageBox(nullptr, QStringLiteral("提示"), QStringLiteral("声音文件不存在！"),
                       MessageIcon::Warning);
        return;
    }
    try {
        MediaPlayer* player = targets_.OrvoPlayer;
        if (!player) throw SoundError("no media player");
        player->MediaFilesClear();
        player->MediaFilesAdd(S(name));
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
    if (EditLabelStyle(AALabel_al_, nullptr) && targets_.lbl)
        AALabel_al_->setFontSize(targets_.lbl->fontSize());
}

void TfrmConfig::btn_font_TimeOutClick() {
    if (EditLabelStyle(AALabel_Over_, nullptr) && targets_.lbl)
        AALabel_Over_->setFontSize(targets_.lbl->fontSize());
}

void TfrmConfig::cb_GroupClick() {
    if (targets_.lbl_Group) targets_.lbl_Group->setVisible(cb_Group_->isChecked());
}

void TfrmConfig::lbl_1DblClick(int row) {
    selectedRow_ = row;
    for (int r = 1; r <= kStageRows; ++r) {
        QFont f = rowLabels_[r]->font();
        f.setBold(r == selectedRow_);
        rowLabels_[r]->setFont(f);
    }
}

void TfrmConfig::copyCell(const StageCell& from, StageCell& to) {
    switch (from.column->kind) {
        case StageKind::Name:
            static_cast<QLineEdit*>(to.widget)->setText(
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
            static_cast<QLineEdit*>(cell.widget)->clear();
            break;
        case StageKind::Time:
            static_cast<TimeEdit*>(cell.widget)->setTimeText(QString::fromLatin1(TimeEdit::kBlank));
            break;
        case StageKind::Spin:
            static_cast<QSpinBox*>(cell.widget)->setValue(0);
            break;
        case StageKind::Check:
            static_cast<QCheckBox*>(cell.widget)->setChecked(false);
            break;
        case StageKind::Radio:
            break;  // the source keeps its choice
    }
}

void TfrmConfig::btn_upClick(int tag) {
    if (selectedRow_ == 0) {
        ShowMessageBox(this, QString::fromLatin1(kAppTitle), QStringLiteral("请先双击序号选中！"),
                       MessageIcon::Information);
        return;
    }
    const int target = tag == 0 ? selectedRow_ - 1 : selectedRow_ + 1;
    if (target < 1 || target > kStageRows) return;
    for (StageCell& cell : cells_) {
        if (cell.row != target) continue;
        StageCell* source = findCell(cell.column, selectedRow_);
        if (!source) continue;  // a "攻辩" column the selected row lacks: left as it is
        copyCell(*source, cell);
        clearCell(*source);
    }
    for (int r = 1; r <= kStageRows; ++r) {
        QFont f = rowLabels_[r]->font();
        f.setBold(false);
        rowLabels_[r]->setFont(f);
    }
}

void TfrmConfig::visChange() {
    btn_up_->setVisible(vis_->currentIndex() == 1);
    btn_down_->setVisible(!btn_up_->isHidden());
}

void TfrmConfig::AL_1Exit(TimeEdit* field) {
    if (field->holdsNoDigit()) field->setTimeText(QStringLiteral("00:00"));
}

void TfrmConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - rect().center());
    } else if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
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
            if (watched == rowLabels_[r]) {
                lbl_1DblClick(rowLabels_[r]->property("tag").toInt());
                return true;
            }
    }
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        (watched == innerPages_[0] || watched == innerPages_[1]))
        alignStageRows();
    return QDialog::eventFilter(watched, event);
}
