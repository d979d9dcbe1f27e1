/*
 * Builds a separate operator window that mirrors the clock: a stage list, both clocks with their
 * side names, the run facts, network and room status lines, and buttons wired to the main window's
 * actions. Refresh gets a View from Read, which works from the window's last snapshot and the
 * current time. It keeps the previous View in shown_, so it skips rebuilding the list and
 * repainting the clocks when nothing changed. A 50 ms timer runs only while the window is visible,
 * which keeps the clocks moving between snapshots, and each snapshot change also refreshes a
 * visible console. The network and room lines follow their links' changed signals.
 */
#include "OperatorConsole.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "AALabel.h"
#include "DebateClock.h"
#include "FlatButton.h"
#include "NetworkLink.h"
#include "RoomLink.h"
#include "StoredColor.h"
#include "main.h"

namespace {

// Makes a label owned by parent, with a font of the given pixel height and weight, for the
// console's value fields.
QLabel* MakeValue(QWidget* parent, int pixelSize, bool bold = false) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The ink on a ground it can be read on: a light colour (white, yellow) on dark, else on light.
void PaintClock(QLabel* clock, const QColor& ink) {
    QPalette palette = clock->palette();
    palette.setColor(QPalette::WindowText, ink);
    // Lightness above 140 picks the dark ground, so white (lightness 255) sits on (32, 32, 40),
    // while a dark blue of lightness 60 sits on (245, 245, 245).
    palette.setColor(QPalette::Window,
                     ink.lightness() > 140 ? QColor(32, 32, 40) : QColor(245, 245, 245));
    clock->setPalette(palette);
}

// Ready, and any value not listed, falls through to the text after the switch.
QString PhaseText(RunPhase phase) {
    switch (phase) {
        case RunPhase::Counting:
            return QStringLiteral("计时中");
        case RunPhase::Paused:
            return QStringLiteral("已暂停");
        case RunPhase::Waiting:
            return QStringLiteral("待切换");
        case RunPhase::Stopped:
            return QStringLiteral("已停止");
        case RunPhase::Ready:
            break;
    }
    return QStringLiteral("就绪");
}

}  // namespace

OperatorConsole::OperatorConsole(TfrmMain& main) : QWidget(&main, Qt::Window), main_(main) {
    setObjectName(QStringLiteral("OperatorConsole"));
    setWindowTitle(QStringLiteral("Zandrel 控制台"));
    // Keys go to the window, never to a button or the list.
    setFocusPolicy(Qt::StrongFocus);

    // The list only displays stages: it takes no focus and allows no selection, since Refresh
    // marks the current stage in the item text.
    stages_ = new QListWidget(this);
    stages_->setObjectName(QStringLiteral("ConsoleStages"));
    stages_->setFocusPolicy(Qt::NoFocus);
    stages_->setSelectionMode(QAbstractItemView::NoSelection);
    QFont listFont = stages_->font();
    listFont.setPixelSize(20);
    stages_->setFont(listFont);

    clockA_ = MakeValue(this, 96, true);
    clockB_ = MakeValue(this, 96, true);
    runState_ = MakeValue(this, 32, true);
    counters_ = MakeValue(this, 32);
    nextStage_ = MakeValue(this, 24);
    mute_ = MakeValue(this, 24);
    record_ = MakeValue(this, 24, true);
    record_->setObjectName(QStringLiteral("ConsoleRecord"));
    record_->setStyleSheet(QStringLiteral("color: #a00000"));
    network_ = MakeValue(this, 20);
    network_->setObjectName(QStringLiteral("ConsoleNetwork"));
    network_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    room_ = MakeValue(this, 20);
    room_->setObjectName(QStringLiteral("ConsoleRoom"));
    qr_ = new QLabel(this);
    qr_->setObjectName(QStringLiteral("ConsoleQr"));
    clockA_->setObjectName(QStringLiteral("ConsoleClockA"));
    clockB_->setObjectName(QStringLiteral("ConsoleClockB"));
    // Each clock fills its own background, so the Window colour that PaintClock sets shows behind
    // the digits.
    for (QLabel* clock : {clockA_, clockB_}) {
        clock->setAutoFillBackground(true);
        clock->setContentsMargins(16, 0, 16, 0);
    }

    sideA_ = MakeValue(this, 28);
    sideB_ = MakeValue(this, 28);
    auto* clocks = new QGridLayout;
    clocks->addWidget(sideA_, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);
    clocks->addWidget(sideB_, 0, 1, Qt::AlignHCenter | Qt::AlignBottom);
    clocks->addWidget(clockA_, 1, 0, Qt::AlignHCenter | Qt::AlignTop);
    clocks->addWidget(clockB_, 1, 1, Qt::AlignHCenter | Qt::AlignTop);

    auto* facts = new QGridLayout;
    auto addFact = [&](int row, const char* caption, QLabel* value) {
        auto* name = MakeValue(this, 20);
        name->setText(QString::fromUtf8(caption));
        facts->addWidget(name, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        facts->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    addFact(0, "状态", runState_);
    addFact(1, "回合", counters_);
    addFact(2, "下一阶段", nextStage_);
    addFact(3, "声音", mute_);
    facts->addWidget(record_, 4, 1, Qt::AlignLeft | Qt::AlignVCenter);
    facts->addWidget(network_, 5, 1, Qt::AlignLeft | Qt::AlignVCenter);
    facts->addWidget(room_, 6, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The QR code spans rows 0 to 5 of a third column, beside the facts and the network line.
    facts->addWidget(qr_, 0, 2, 6, 1, Qt::AlignRight | Qt::AlignTop);
    facts->setColumnStretch(1, 1);

    // The main window's actions run the commands, so a button does exactly what its key does.
    const std::pair<const char*, QAction*> commands[] = {
        {"开始", main.Action_start},       {"停止", main.Action_stop},
        {"暂停", main.Action_pause},       {"下一阶段", main.Action_NextTime},
        {"上一阶段", main.Action_PriTime}, {"设置", main.Action_set},
        {"退出", main.Action_QUit},
    };
    auto* row = new QHBoxLayout;
    // Buttons follow the commands table in order, so buttons_[0] is Start and buttons_[2] is
    // Pause; Refresh relies on this when it mirrors the main window's start and pause controls.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QPushButton(QString::fromUtf8(commands[i].first), this);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(40);
        QAction* action = commands[i].second;
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        row->addWidget(button);
        buttons_[i] = button;
    }

    auto* right = new QVBoxLayout;
    right->addLayout(clocks, 2);
    right->addLayout(facts, 1);
    right->addLayout(row);
    auto* whole = new QHBoxLayout(this);
    whole->addWidget(stages_, 1);
    whole->addLayout(right, 3);

    // Every key of the main window works here too.
    addActions(main.actions());

    // Every change comes with the feed; between changes only the clocks move, told from their
    // anchors.
    connect(&main, &TfrmMain::snapshotChanged, this, [this] {
        // A hidden console skips this work, and showEvent refreshes it when it appears.
        if (isVisible()) Refresh();
    });
    // The network and room links may be absent; RefreshNetwork and RefreshRoom check for null and
    // keep their lines hidden.
    if (NetworkLink* link = main.Network())
        connect(link, &NetworkLink::changed, this, &OperatorConsole::RefreshNetwork);
    refresh_ = new QTimer(this);
    refresh_->setInterval(50);
    connect(refresh_, &QTimer::timeout, this, &OperatorConsole::Refresh);
    if (RoomLink* link = main.Room())
        connect(link, &RoomLink::changed, this, &OperatorConsole::RefreshRoom);
    // The first fill happens here, so the window is complete before the first snapshot or timer
    // tick.
    Refresh();
    RefreshNetwork();
    RefreshRoom();
}

QColor OperatorConsole::Ink(const LabelLook& look) {
    // A gradient has no single colour, so its ink is the channel-wise average of both ends,
    // truncated: red (255,0,0) to blue (0,0,255) gives (127,0,127).
    if (!look.Effect.Gradual) return ColorFromStored(look.FontColor);
    const QColor start = ColorFromStored(look.Effect.GradualStartColor);
    const QColor end = ColorFromStored(look.Effect.GradualEndColor);
    return QColor((start.red() + end.red()) / 2, (start.green() + end.green()) / 2,
                  (start.blue() + end.blue()) / 2);
}

void OperatorConsole::RefreshNetwork() {
    NetworkLink* link = main_.Network();
    // With no link, or with a stopped server, both the text and the QR code are hidden.
    const bool on = link && link->Running();
    network_->setVisible(on);
    qr_->setVisible(on);
    if (!on) return;
    network_->setText(QStringLiteral("网络 %1  配对码 %2").arg(link->Address(), link->Pin()));
    // The QR image is rebuilt only when the address changes; qrFor_ remembers the address it
    // encodes, so the PIN text can update without redrawing the code.
    if (qrFor_ != link->Address()) {
        qrFor_ = link->Address();
        qr_->setPixmap(QPixmap::fromImage(NetworkLink::QrCode(qrFor_, 3)));
    }
}

void OperatorConsole::RefreshRoom() {
    RoomLink* link = main_.Room();
    // The room line appears once a room is configured or when the link reports a problem, and it
    // turns red while not connected.
    const bool shown = link && (link->Configured() || !link->Problem().isEmpty());
    room_->setVisible(shown);
    if (!shown) return;
    const bool up = link->Connected();
    room_->setText(
        QStringLiteral("赛场 %1  %2")
            .arg(link->Room(), up ? QStringLiteral("已连接") : QStringLiteral("未连接")));
    room_->setStyleSheet(up ? QString() : QStringLiteral("color: #a00000"));
}

OperatorConsole::View OperatorConsole::Read(TfrmMain& main) {
    // Reads the window's last snapshot at the current steady-clock time; the three-argument form
    // takes any snapshot and time.
    return Read(main, main.LastSnapshot(), std::chrono::steady_clock::now());
}

OperatorConsole::View OperatorConsole::Read(const TfrmMain& main, const ClockSnapshot& snap,
                                            std::chrono::steady_clock::time_point now) {
    View v;
    for (size_t i = 0; i < snap.stages.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        // Snapshot stages count from 1 and rows from 0. With stage 2 of three, the rows read "1
        // …", "2 …", "3 …" and currentRow is 1; when no stage matches, currentRow keeps the View's
        // default.
        if (k == snap.stage) v.currentRow = static_cast<int>(i);
        v.stages << QString::number(k) + QLatin1Char(' ') + Text(snap.stages[i]);
    }
    v.nextStage = Text(snap.nextStage);

    // Clock texts are worked out from each face's anchor at now through LeftAt, which is why the
    // 50 ms timer moves them between snapshots.
    const ClockFace& a = snap.clocks[0];
    const ClockFace& b = snap.clocks[1];
    // An untimed stage shows the hall its name alone; a stale clock text would mislead.
    v.clockA =
        a.shown ? Text(ClockFaceText(a, a.LeftAt(now), snap.addZero)) : QStringLiteral("不计时");
    // When the second clock is not shown, clockB stays empty, and Refresh uses that to hide the
    // clock and its side name.
    if (b.shown) v.clockB = Text(ClockFaceText(b, b.LeftAt(now), snap.addZero));
    v.colorA = main.LookInk(a.look);
    v.colorB = main.LookInk(b.look);
    // Whose clock: with one clock, the side whose name the hall sees (both in a shared time).
    v.sideA = Text(a.side);
    v.sideB = Text(b.shown ? b.side : snap.sideNames[1]);

    v.runState = PhaseText(snap.run);
    // Turn counters appear only when the first clock counts turns; otherwise counters stays empty
    // and Refresh shows a dash.
    if (a.turnsOn)
        v.counters = QStringLiteral("%1 %2 · %3 %4")
                         .arg(Text(snap.sideNames[0]))
                         .arg(a.turnsLeft)
                         .arg(Text(snap.sideNames[1]))
                         .arg(b.turnsLeft);
    v.mute = snap.mute ? QStringLiteral("静音") : QStringLiteral("开");
    // The record line is set only on failure; when it is empty, Refresh hides it.
    if (main.RecordFailing()) v.record = QStringLiteral("记录失败");
    return v;
}

void OperatorConsole::Refresh() {
    View v = Read(main_);
    // The list is rebuilt only when the stage texts or the current row differ from the last view,
    // rather than on every 50 ms tick.
    if (v.stages != shown_.stages || v.currentRow != shown_.currentRow) {
        stages_->clear();
        for (qsizetype i = 0; i < v.stages.size(); ++i) {
            const bool current = i == v.currentRow;
            auto* item = new QListWidgetItem(
                (current ? QStringLiteral("▶ ") : QStringLiteral("   ")) + v.stages[i]);
            QFont font = stages_->font();
            font.setBold(current);
            item->setFont(font);
            stages_->addItem(item);
        }
        // A negative row means there is no current stage, so nothing is scrolled.
        if (v.currentRow >= 0) stages_->scrollToItem(stages_->item(v.currentRow));
    }
    clockA_->setText(v.clockA);
    clockB_->setText(v.clockB);
    // Palettes are set only when the ink differs from the last view.
    if (v.colorA != shown_.colorA) PaintClock(clockA_, v.colorA);
    if (v.colorB != shown_.colorB) PaintClock(clockB_, v.colorB);
    clockB_->setVisible(!v.clockB.isEmpty());
    sideA_->setText(v.sideA);
    sideB_->setText(v.sideB);
    sideB_->setVisible(!v.clockB.isEmpty());
    runState_->setText(v.runState);
    counters_->setText(v.counters.isEmpty() ? QStringLiteral("—") : v.counters);
    nextStage_->setText(v.nextStage);
    mute_->setText(v.mute);
    record_->setText(v.record);
    record_->setVisible(!v.record.isEmpty());
    // Start's label and enabled state, and Pause's label, follow the main window's own buttons,
    // which change with the run state.
    buttons_[0]->setText(main_.cmdStart->text());
    buttons_[0]->setEnabled(main_.cmdStart->isEnabled());
    buttons_[2]->setText(main_.cmdPause->text());
    // shown_ becomes the baseline for the next call's comparisons.
    shown_ = std::move(v);
}

void OperatorConsole::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuRequested(event->globalPos());
    event->accept();
}

void OperatorConsole::keyPressEvent(QKeyEvent* event) {
    // Keys without an action (handled by the main window itself) are passed on to it.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                   event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QCoreApplication::sendEvent(&main_, &copy);
    event->setAccepted(copy.isAccepted());
}

void OperatorConsole::closeEvent(QCloseEvent* event) {
    // The close is always accepted, and closedByUser lets listeners react to the user closing the
    // console.
    event->accept();
    emit closedByUser();
}

void OperatorConsole::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
    // The tick starts after the immediate refresh and stops in hideEvent, so a hidden console does
    // no timer work.
    refresh_->start();
}

void OperatorConsole::hideEvent(QHideEvent* event) {
    refresh_->stop();
    QWidget::hideEvent(event);
}
