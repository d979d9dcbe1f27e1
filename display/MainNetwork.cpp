// The window's part of the feed and the network: the snapshot readers, the looks they dress
// in, and commands that arrive over the network.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include "AALabel.h"
#include "DebateClock.h"
#include "Keys.h"
#include "NetworkLink.h"
#include "OperatorConsole.h"
#include "SettingsFile.h"
#include "StoredColor.h"
#include "main.h"

void TfrmMain::SnapshotChanged(const ClockSnapshot& snapshot) {
    snapshot_ = snapshot;
    emit snapshotChanged(snapshot_);
}

QColor TfrmMain::LookInk(ClockLook look) const { return inks_[static_cast<size_t>(look)]; }

void TfrmMain::LoadHallStyle() {
    // Overtime keeps the time-out's look: the clock wears it until the stage is reset.
    const char* sections[] = {keys::look::kTimeLabel, keys::look::kAlarm, keys::look::kOver,
                              keys::look::kOver};
    for (size_t i = 0; i < inks_.size(); ++i) {
        inks_[i] = OperatorConsole::Ink(StoredLook(lbl, sections[i]));
        hallStyle_.ink[i] = inks_[i].name().toStdString();
    }
    hallStyle_.font = StoredLook(lbl, keys::look::kTimeLabel).FontName;
    hallStyle_.background =
        ColorFromStored(static_cast<StoredColor>(settings_->ReadNumber(
                            keys::system::kSection, keys::system::kBkColor, 16762052)))
            .name()
            .toStdString();
    if (network_) network_->SetStyle(hallStyle_);
}

CommandResult TfrmMain::RunNetworkCommand(const NetCommand& command) {
    // As with the keys, nothing reaches the clock while a dialog or a box waits for an answer.
    if (closed_ || QApplication::activeModalWidget()) return CommandResult::NotNow;
    QAction* action = nullptr;
    const std::string& c = command.command;
    if (c == "start")
        action = Action_start;
    else if (c == "pause")
        action = Action_pause;
    else if (c == "stop")
        action = Action_stop;
    else if (c == "next")
        action = Action_NextTime;
    else if (c == "previous")
        action = Action_PriTime;
    else if (c == "mute")
        action = N_Mute;
    else if (c == "stage") {
        if (command.stage < 1 || command.stage > kMaxStages) return CommandResult::NotNow;
        action = StageItems[static_cast<size_t>(command.stage - 1)];
        // Only the stages the menu offers.
        if (!action->isVisible()) return CommandResult::NotNow;
    } else {
        return CommandResult::Unknown;
    }
    const ClockSnapshot before = snapshot_;
    action->trigger();
    // A command the clock refuses in its state (a stage change during a run) changes nothing.
    return snapshot_.SameAs(before) ? CommandResult::NotNow : CommandResult::Done;
}

void TfrmMain::BuildNetworkActions() {
    if (!NetworkLink::Available()) return;
    network_ = new NetworkLink(*this);
    // With the screens and the console: what the operator sets up around the hall.
    const QList<QAction*> items = PopupMenu->actions();
    const qsizetype button = items.indexOf(N_Button);
    QAction* before = button > 0 && items[button - 1]->isSeparator() ? items[button - 1] : N_Button;
    N_Network = new QAction(QStringLiteral("网络"), this);
    PopupMenu->insertAction(before, N_Network);
    N_Network->setObjectName(QStringLiteral("N_Network"));
    N_Network->setCheckable(true);
    N_NetworkInfo = new QAction(QStringLiteral("网络地址与配对码…"), this);
    PopupMenu->insertAction(before, N_NetworkInfo);
    N_NetworkInfo->setObjectName(QStringLiteral("N_NetworkInfo"));
    N_NetworkInfo->setEnabled(false);
    connect(N_Network, &QAction::triggered, this, [this](bool on) {
        Guarded([&] {
            if (network_->SetEnabled(on) && on) network_->ShowInfo();
        });
    });
    connect(N_NetworkInfo, &QAction::triggered, this,
            [this] { Guarded([&] { network_->ShowInfo(); }); });
    connect(network_, &NetworkLink::changed, this, [this] {
        N_Network->setChecked(network_->Running());
        N_NetworkInfo->setEnabled(network_->Running());
    });
}
