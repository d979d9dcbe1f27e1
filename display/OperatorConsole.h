#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <chrono>

#include "FeedPort.h"
#include "LabelLook.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class TfrmMain;

// The operator's window on the second screen: what the hall sees, in plain text, and the commands
// as buttons. It draws from the feed's last snapshot, its clocks told from their anchors, and
// never drives the clock by itself: every button and key runs the main window's action. With the
// network on it also shows the address, its QR code and the pairing PIN.
class OperatorConsole : public QWidget {
    Q_OBJECT
public:
    explicit OperatorConsole(TfrmMain& main);

    // What the console shows, taken from the feed's last snapshot; public for tests.
    struct View {
        QStringList stages;   // "1 正方一辩 开篇立论", … the stages of the programme
        int currentRow = -1;  // row of the current stage in `stages`
        QString clockA;       // "1:26.8"
        QString clockB;       // empty when side B's clock is not shown
        QString sideA;        // the name over the first clock
        QString sideB;        // the name over the second
        QString runState;     // 就绪, 计时中, 已暂停, 待切换, 已停止
        QString counters;     // empty without turn limits
        QString nextStage;
        QString mute;
        QString record;  // "记录失败" while the record of runs cannot be written
        // The ink of the look each clock wears in the hall (normal, alarm, time-out).
        QColor colorA;
        QColor colorB;
    };
    static View Read(TfrmMain& main);
    static View Read(const TfrmMain& main, const ClockSnapshot& snapshot,
                     std::chrono::steady_clock::time_point now);
    // The colour a look is seen in: its font colour, or the middle of its gradient.
    static QColor Ink(const LabelLook& look);

    // Shows `view` now; the console also refreshes itself while it is visible.
    void Refresh();
    const View& Shown() const { return shown_; }

    // The command buttons, left to right as in the main window's row.
    std::array<QPushButton*, 7> Buttons() const { return buttons_; }
    QListWidget* StageList() const { return stages_; }

signals:
    void contextMenuRequested(QPoint globalPos);
    // The operator closed the window itself.
    void closedByUser();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TfrmMain& main_;
    View shown_;
    QListWidget* stages_ = nullptr;
    QLabel* clockA_ = nullptr;
    QLabel* clockB_ = nullptr;
    QLabel* sideA_ = nullptr;
    QLabel* sideB_ = nullptr;
    QLabel* runState_ = nullptr;
    QLabel* counters_ = nullptr;
    QLabel* nextStage_ = nullptr;
    QLabel* mute_ = nullptr;
    QLabel* record_ = nullptr;
    QLabel* network_ = nullptr;  // address and PIN
    QLabel* room_ = nullptr;     // the tournament's broker: 已连接 or 未连接
    QLabel* qr_ = nullptr;
    QString qrFor_;
    void RefreshNetwork();
    void RefreshRoom();
    std::array<QPushButton*, 7> buttons_{};
    QTimer* refresh_ = nullptr;
};
