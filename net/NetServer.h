#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "FeedPort.h"
#include "Pairing.h"
#include "SnapshotJson.h"

class QTcpServer;
class QTimer;
class QWebSocket;
class QWebSocketServer;

// A command from the network, already read: "start", "pause", "stop", "next", "previous",
// "mute" or "stage" with its stage number.
struct NetCommand {
    std::string command;
    int64_t stage = 0;
};
enum class CommandResult { Done, NotNow, Unknown };

// The hall on the local network: our own static pages, the WebSocket feed of snapshots at /ws,
// pairing, and the HTTP API, all on the window's event loop. Nothing here blocks: sockets are
// asynchronous, and a client that cannot keep up is dropped rather than waited for.
class NetServer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int maxConnections = 256;
        int httpIdleMs = 10'000;  // an unfinished or idle request is closed after this
        int wsSilentMs = 40'000;  // a WebSocket that answered nothing (not even a ping) for this
        qint64 maxUnsent = 256 * 1024;  // bytes a client may fall behind before it is dropped
        int aliveMs = 1000;
    };
    // Runs a command on the window's thread, through the keys' own path.
    using CommandRunner = std::function<CommandResult(const NetCommand&)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The JSON every view gets on connecting and after each change, in place of the snapshot's.
    using StateSource = std::function<QByteArray()>;

    // Without a runner the server only shows: no pairing, no remote, and the API has no commands.
    NetServer(QString webRoot, CommandRunner run, QObject* parent = nullptr);
    ~NetServer() override;

    // Listens on `port` (0: any free one). False, with the reason in `error`, when it cannot.
    bool start(quint16 port, const QHostAddress& address = QHostAddress::Any,
               QString* error = nullptr);
    void stop();
    bool isListening() const;
    quint16 port() const;
    // Made anew at each start; shown to the operator alone.
    QString pin() const;
    Pairing& pairing() { return pairing_; }

    // The feed: the latest snapshot goes to every view at once.
    void publish(const ClockSnapshot& snapshot);
    void setStyle(const HallStyle& style);
    void setLimits(const Limits& limits) { limits_ = limits; }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setStateSource(StateSource source) { source_ = std::move(source); }
    // The source's state changed: it goes to every view right after the current event.
    void stateChanged();
    // The file of the web folder served at "/".
    void setIndexPage(QString fileName) { indexPage_ = std::move(fileName); }

    int connectionCount() const;
    int viewCount() const { return static_cast<int>(views_.size()); }
    // Clients dropped for falling behind, since the start.
    int droppedCount() const { return dropped_; }

signals:
    // A new PIN was made (at each start).
    void pinChanged(const QString& pin);

private:
    struct Http;
    struct View {
        QWebSocket* socket = nullptr;
        QString address;
        bool paired = false;
        std::chrono::steady_clock::time_point lastSent{}, lastHeard{}, lastPing{};
    };

    void accept();
    void readHttp(QTcpSocket* socket);
    void answer(QTcpSocket* socket, int status, const QByteArray& body,
                const char* contentType = "application/json", const QByteArray& extra = {});
    void serveStatic(QTcpSocket* socket, const std::string& path, bool headOnly);
    void apiCommand(QTcpSocket* socket, const QString& address, const std::string& authorization,
                    const std::string& body);
    void takeWebSocket();
    void viewMessage(QWebSocket* socket, const QString& text);
    bool send(QWebSocket* socket, const QByteArray& text);
    bool sendText(QWebSocket* socket, const QString& text);
    void dropView(QWebSocket* socket);
    void broadcast();
    void everySecond();
    QByteArray stateJson() const;
    std::chrono::steady_clock::time_point now() const { return clock_(); }

    QString webRoot_;
    CommandRunner run_;
    Clock clock_;
    StateSource source_;
    QString indexPage_ = QStringLiteral("index.html");
    Limits limits_;
    QTcpServer* tcp_ = nullptr;
    QWebSocketServer* ws_ = nullptr;
    QTimer* alive_ = nullptr;
    std::unordered_map<QTcpSocket*, std::unique_ptr<Http>> http_;
    std::unordered_map<QWebSocket*, View> views_;
    // Every accepted connection, also those the WebSocket server took over (it cuts every
    // signal of their sockets, so they are watched by pointer, not by a destroyed signal).
    mutable std::vector<QPointer<QTcpSocket>> live_;
    Pairing pairing_;
    CommandDedup dedup_;
    ClockSnapshot snapshot_;
    bool haveSnapshot_ = false;
    HallStyle style_;
    int dropped_ = 0;
    bool broadcastPending_ = false;
};
