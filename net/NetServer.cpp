/*
 * Serves HTTP and WebSocket clients from one TCP listener. accept registers each socket with an
 * incremental request parser and an idle timer, and readHttp routes a complete request to the
 * state API, the command API, a static file, or the WebSocket server when it is an upgrade.
 * WebSocket views receive the current state at once, a deferred broadcast on each change, pings
 * and alive messages from a periodic timer, and they may ping, pair, resume with a token or send
 * commands. Both command paths check pairing, validate the command, drop repeated client/seq pairs
 * and only then call the runner.
 */
#include "NetServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <vector>

#include "HttpRequest.h"
#include "JsonReader.h"
#include "StaticPath.h"

// Per-connection parse state, kept in http_ until the socket disconnects, is upgraded to a
// WebSocket, or the server stops.
struct NetServer::Http {
    HttpRequestParser parser;
    qint64 fed = 0;  // bytes of the socket's buffer already given to the parser
    // Once set, later bytes on the socket are read and discarded instead of parsed.
    bool answered = false;
    QString address;
};

namespace {

using std::chrono::steady_clock;

// 4 MiB: larger files get 404, and the read is capped at the same size.
constexpr qint64 kMaxStaticFile = 4 * 1024 * 1024;
// Stage numbers 1 to 30 inclusive are accepted.
constexpr int kMaxStage = 30;
constexpr auto kPingEvery = std::chrono::seconds(10);

QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// The error text is inserted without escaping, so only fixed literal names are passed in.
QByteArray Failure(const char* error) {
    return QByteArray(R"({"ok":false,"error":")") + error + "\"}";
}

bool KnownCommand(const std::string& c) {
    for (const char* known : {"start", "pause", "stop", "next", "previous", "mute", "stage"})
        if (c == known) return true;
    return false;
}

// Reads a command message's name and stage; an empty error when it is well formed.
const char* ReadCommand(const JsonObject& obj, NetCommand& out) {
    const std::optional<std::string> name = obj.String("command");
    if (!name || !KnownCommand(*name)) return "unknown_command";
    out.command = *name;
    if (out.command == "stage") {
        const std::optional<int64_t> stage = obj.Integer("stage");
        if (!stage || *stage < 1 || *stage > kMaxStage) return "bad_stage";
        out.stage = *stage;
    }
    return "";
}

}  // namespace

NetServer::NetServer(QString webRoot, CommandRunner run, QObject* parent)
    : QObject(parent),
      webRoot_(std::move(webRoot)),
      run_(std::move(run)),
      clock_([] { return steady_clock::now(); }),
      pairing_([] { return QRandomGenerator::system()->generate64(); }) {}

NetServer::~NetServer() { stop(); }

// Calling stop first means a restart drops every open connection and view. The WebSocket server
// never listens on its own and only receives sockets that readHttp hands to it. A new PIN is made
// only when there is a command runner.
bool NetServer::start(quint16 port, const QHostAddress& address, QString* error) {
    stop();
    tcp_ = new QTcpServer(this);
    if (!tcp_->listen(address, port)) {
        if (error) *error = tcp_->errorString();
        delete tcp_;
        tcp_ = nullptr;
        return false;
    }
    ws_ = new QWebSocketServer(QStringLiteral("Zandrel"), QWebSocketServer::NonSecureMode, this);
    ws_->setMaxPendingConnections(limits_.maxConnections);
    ws_->setHandshakeTimeout(limits_.httpIdleMs);
    connect(tcp_, &QTcpServer::newConnection, this, &NetServer::accept);
    connect(ws_, &QWebSocketServer::newConnection, this, &NetServer::takeWebSocket);
    alive_ = new QTimer(this);
    // The check runs four times per alive period, but never faster than every 50 ms: with aliveMs
    // 2000 it fires every 500 ms.
    alive_->setInterval(std::max(50, limits_.aliveMs / 4));
    connect(alive_, &QTimer::timeout, this, &NetServer::everySecond);
    alive_->start();
    if (run_) {
        pairing_.NewPin();
        emit pinChanged(pin());
    }
    return true;
}

// Each socket is disconnected from this object before abort, so its disconnected handler cannot
// erase from the map being iterated. Deletion is deferred because the call may come from inside
// one of that socket's own signals.
void NetServer::stop() {
    for (auto& [socket, view] : views_) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    views_.clear();
    for (auto& [socket, http] : http_) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    http_.clear();
    delete alive_;
    alive_ = nullptr;
    delete ws_;  // with the sockets still in their handshake
    ws_ = nullptr;
    delete tcp_;
    tcp_ = nullptr;
    live_.clear();
}

bool NetServer::isListening() const { return tcp_ && tcp_->isListening(); }
quint16 NetServer::port() const { return tcp_ ? tcp_->serverPort() : 0; }
QString NetServer::pin() const { return QString::fromStdString(pairing_.Pin()); }
int NetServer::connectionCount() const {
    // Destroyed or unconnected sockets are pruned before counting, so the limit applies only to
    // accepted connections that are still open.
    std::erase_if(live_, [](const QPointer<QTcpSocket>& s) {
        return s.isNull() || s->state() == QAbstractSocket::UnconnectedState;
    });
    return static_cast<int>(live_.size());
}

void NetServer::setStyle(const HallStyle& style) {
    style_ = style;
    // The new style reaches views only once a snapshot exists to render with it.
    if (haveSnapshot_) publish(snapshot_);
}

void NetServer::accept() {
    // Drains every pending connection. Above the limit, a socket gets a bare 503 and is deleted on
    // disconnect; it is never tracked in live_ or http_, so it does not count toward the limit.
    while (QTcpSocket* socket = tcp_->nextPendingConnection()) {
        if (connectionCount() >= limits_.maxConnections) {
            socket->write(
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                "Connection: close\r\n\r\n");
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            continue;
        }
        // Small messages must not wait for the next one to fill a segment.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Never more than one whole request in memory, whatever a client sends.
        socket->setReadBufferSize(static_cast<qint64>(kMaxRequestHead + kMaxRequestBody + 1024));
        live_.emplace_back(socket);
        auto http = std::make_unique<Http>();
        http->address = socket->peerAddress().toString();
        http_[socket] = std::move(http);
        // An idle or half-open connection, or one that sends its request a byte a minute.
        auto* idle = new QTimer(socket);
        idle->setObjectName(QStringLiteral("idle"));
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        idle->start(limits_.httpIdleMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readHttp(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            http_.erase(socket);
            socket->deleteLater();
        });
        // Bytes that arrived before readyRead was connected would otherwise wait for the next
        // readyRead.
        if (socket->bytesAvailable() > 0) readHttp(socket);
    }
}

// The whole buffer is peeked on every call, and h.fed marks how much the parser already has. For
// example, with 100 bytes and then 150, the second call feeds only bytes 100 to 149.
void NetServer::readHttp(QTcpSocket* socket) {
    const auto it = http_.find(socket);
    if (it == http_.end()) return;
    Http& h = *it->second;
    if (h.answered) {
        socket->readAll();
        return;
    }
    // Peeked, not read: a WebSocket upgrade goes to the WebSocket server with its request still
    // in the socket, as that server reads it itself.
    const QByteArray data = socket->peek(socket->bytesAvailable());
    const QByteArray fresh = data.mid(h.fed);
    h.fed = data.size();
    const auto state =
        h.parser.Feed(std::string_view(fresh.constData(), static_cast<size_t>(fresh.size())));
    // The idle timer is not restarted while a request is incomplete, so a request sent a byte at a
    // time is still aborted httpIdleMs after accept.
    if (state == HttpRequestParser::State::NeedMore) return;
    // Restarting here gives the answer httpIdleMs to be written and the connection to close before
    // the abort.
    if (auto* idle = socket->findChild<QTimer*>(QStringLiteral("idle")))
        idle->start(limits_.httpIdleMs);
    if (state == HttpRequestParser::State::Error) {
        socket->readAll();
        const int status = h.parser.ErrorStatus();
        answer(socket, status,
               Failure(status == 413                    ? "too_large"
                       : status == 431 || status == 414 ? "headers_too_large"
                                                        : "bad_request"));
        return;
    }
    const HttpRequest& req = h.parser.Request();
    const std::string path(req.Path());
    // The socket is detached from this server's handlers and its idle timer is deleted, so neither
    // touches http_ nor aborts the live WebSocket. The erase happens before the handoff, while
    // `it` is still valid.
    if (path == "/ws" && req.WantsWebSocket()) {
        socket->disconnect(this);
        delete socket->findChild<QTimer*>(QStringLiteral("idle"));
        http_.erase(it);
        ws_->handleConnection(socket);
        return;
    }
    // The request is consumed only now, after the upgrade case, which needs it left unread.
    socket->readAll();
    const QString address = h.address;
    if (path == "/api/state") {
        if (req.method != "GET") return answer(socket, 405, Failure("method_not_allowed"));
        return answer(socket, 200, stateJson());
    }
    // Without a command runner, this path falls through to the /api/ prefix and gets 404.
    if (path == "/api/command" && run_) {
        if (req.method != "POST") return answer(socket, 405, Failure("method_not_allowed"));
        return apiCommand(socket, address, std::string(req.Header("authorization")), req.body);
    }
    if (path.rfind("/api/", 0) == 0) return answer(socket, 404, Failure("not_found"));
    if (path == "/ws") return answer(socket, 400, Failure("bad_request"));
    // Every method other than GET, HEAD included, is refused for static files.
    if (req.method != "GET") return answer(socket, 405, Failure("method_not_allowed"));
    serveStatic(socket, path, false);
}

// Marks the connection answered and closes it after writing, since every response says Connection:
// close. Each header in `extra` must end with CRLF.
void NetServer::answer(QTcpSocket* socket, int status, const QByteArray& body,
                       const char* contentType, const QByteArray& extra) {
    if (const auto it = http_.find(socket); it != http_.end()) it->second->answered = true;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpReason(status) +
                     "\r\nContent-Type: " + contentType +
                     "\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff"
                     "\r\nConnection: close\r\n" +
                     extra + "\r\n" + body;
    socket->write(out);
    socket->disconnectFromHost();
}

// "/" maps to the index page, and remote.html is hidden when commands cannot be run. An empty
// canonical root, meaning a missing folder, gives 404.
void NetServer::serveStatic(QTcpSocket* socket, const std::string& path, bool headOnly) {
    std::optional<std::string> name = StaticFileName(path);
    if (path == "/") name = indexPage_.toStdString();
    if (!run_ && name == "remote.html") name.reset();
    const QString root = QFileInfo(webRoot_).canonicalFilePath();
    if (!name || root.isEmpty()) return answer(socket, 404, Failure("not_found"));
    const QFileInfo file(QDir(root).filePath(QString::fromStdString(*name)));
    // A symbolic link may point anywhere: only what really lies inside the folder is served.
    const QString real = file.canonicalFilePath();
    // The trailing '/' matters: with root /srv/web, a link resolving into /srv/webx/a fails the
    // prefix test.
    if (real.isEmpty() || !file.isFile() || !real.startsWith(root + QLatin1Char('/')) ||
        file.size() > kMaxStaticFile)
        return answer(socket, 404, Failure("not_found"));
    QFile f(real);
    if (!f.open(QIODevice::ReadOnly)) return answer(socket, 404, Failure("not_found"));
    // Even if the file grew after the size check, at most kMaxStaticFile bytes are read.
    const QByteArray body = headOnly ? QByteArray() : f.read(kMaxStaticFile);
    answer(socket, 200, body, ContentTypeFor(*name));
}

// The order is JSON, then authorization, then command, then client/seq, then deduplication, then
// run. A "Bearer " header takes precedence over a pin in the body. A correct pin lets this one
// command through, but no token is returned.
void NetServer::apiCommand(QTcpSocket* socket, const QString& address,
                           const std::string& authorization, const std::string& body) {
    const auto fields = ReadFlatJson(body);
    if (!fields) return answer(socket, 400, Failure("bad_json"));
    const JsonObject obj{*fields};
    constexpr std::string_view kBearer = "Bearer ";
    if (authorization.rfind(kBearer, 0) == 0) {
        if (!pairing_.KnownToken(std::string_view(authorization).substr(kBearer.size())))
            return answer(socket, 401, Failure("unknown_token"));
    } else if (const auto pin = obj.String("pin")) {
        const Pairing::Answer a = pairing_.Pair(address.toStdString(), *pin, now(), false);
        if (a.result == Pairing::Result::LockedOut)
            return answer(socket, 429,
                          QByteArray(R"({"ok":false,"error":"locked_out","retryAfter":)") +
                              QByteArray::number(a.retryAfter) + '}',
                          "application/json",
                          "Retry-After: " + QByteArray::number(a.retryAfter) + "\r\n");
        if (a.result == Pairing::Result::WrongPin) return answer(socket, 401, Failure("wrong_pin"));
    } else {
        return answer(socket, 401, Failure("not_paired"));
    }
    NetCommand command;
    if (const char* error = ReadCommand(obj, command); *error)
        return answer(socket, 400, Failure(error));
    const auto client = obj.String("client");
    const auto seq = obj.Integer("seq");
    // client and seq must both be present or both absent, and a present client must be 1 to 64
    // bytes long; a client sent without a seq gets 400.
    if (client.has_value() != seq.has_value() ||
        (client && (client->empty() || client->size() > 64)))
        return answer(socket, 400, Failure("bad_request"));
    // A repeated client/seq pair is answered as success but does not run again.
    if (client && !dedup_.Accept(*client, *seq))
        return answer(socket, 200, R"({"ok":true,"duplicate":true})");
    switch (run_(command)) {
        case CommandResult::Done:
            return answer(socket, 200, R"({"ok":true,"duplicate":false})");
        case CommandResult::NotNow:
            return answer(socket, 409, Failure("not_now"));
        case CommandResult::Unknown:
            break;
    }
    // Reached only for Unknown, which leaves the switch.
    answer(socket, 400, Failure("unknown_command"));
}

void NetServer::takeWebSocket() {
    // All three timestamps start at now, so a new view is neither dropped as silent nor pinged at
    // once. If the first state cannot be sent, the view is dropped; dropView does nothing if
    // sendText already dropped it.
    while (QWebSocket* socket = ws_->nextPendingConnection()) {
        socket->setMaxAllowedIncomingMessageSize(kMaxRequestBody);
        socket->setMaxAllowedIncomingFrameSize(kMaxRequestBody);
        View view;
        view.socket = socket;
        view.address = socket->peerAddress().toString();
        view.lastSent = view.lastHeard = view.lastPing = now();
        views_[socket] = view;
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { viewMessage(socket, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket] { send(socket, R"({"type":"error","error":"bad_request"})"); });
        connect(socket, &QWebSocket::pong, this, [this, socket] {
            if (const auto it = views_.find(socket); it != views_.end())
                it->second.lastHeard = now();
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { dropView(socket); });
        if (!send(socket, stateJson())) dropView(socket);
    }
}

void NetServer::viewMessage(QWebSocket* socket, const QString& text) {
    const auto it = views_.find(socket);
    if (it == views_.end()) return;
    const auto received = now();
    View& view = it->second;
    // Any text message, even one that fails to parse, counts as hearing from the view.
    view.lastHeard = received;
    const std::string bytes = text.toStdString();
    const auto fields = ReadFlatJson(bytes);
    if (!fields) {
        send(socket, R"({"type":"error","error":"bad_json"})");
        return;
    }
    const JsonObject obj{*fields};
    const std::string type = obj.String("type").value_or("");
    if (type == "ping") {
        const auto t0 = fields->find("t0");
        if (t0 == fields->end() || t0->second.kind != JsonValue::Kind::Number) {
            send(socket, R"({"type":"error","error":"bad_request"})");
            return;
        }
        // 17 significant digits let t0 round-trip as the same double. t1 is when the message was
        // received, and t2 is taken just before the reply is sent.
        send(socket, R"({"type":"pong","t0":)" + QByteArray::number(t0->second.number, 'g', 17) +
                         R"(,"t1":)" + QByteArray::number(ServerMs(received)) + R"(,"t2":)" +
                         QByteArray::number(ServerMs(now())) + '}');
        return;
    }
    // A server without a command runner accepts only ping.
    if (!run_) {
        send(socket, R"({"type":"error","error":"bad_request"})");
        return;
    }
    if (type == "pair") {
        const Pairing::Answer a =
            pairing_.Pair(view.address.toStdString(), obj.String("pin").value_or(""), received);
        if (a.result == Pairing::Result::Paired) {
            view.paired = true;
            send(socket, R"({"type":"paired","token":")" + Bytes(a.token) + "\"}");
        } else if (a.result == Pairing::Result::LockedOut) {
            send(socket, R"({"type":"error","error":"locked_out","retryAfter":)" +
                             QByteArray::number(a.retryAfter) + '}');
        } else {
            send(socket, R"({"type":"error","error":"wrong_pin"})");
        }
        return;
    }
    if (type == "hello") {
        const std::string token = obj.String("token").value_or("");
        if (pairing_.KnownToken(token)) {
            view.paired = true;
            // The token is echoed back so the client gets the same paired message as after a PIN.
            send(socket, R"({"type":"paired","token":")" + Bytes(token) + "\"}");
        } else {
            send(socket, R"({"type":"error","error":"unknown_token"})");
        }
        return;
    }
    if (type != "command") {
        send(socket, R"({"type":"error","error":"bad_request"})");
        return;
    }
    const auto client = obj.String("client");
    const auto seq = obj.Integer("seq");
    auto ack = [&](bool ok, const char* error, bool duplicate = false) {
        // The client name comes from the message, so it is quoted through JsonQuote; an absent seq
        // is reported as 0.
        QByteArray out = R"({"type":"ack","client":)" + Bytes(JsonQuote(client.value_or(""))) +
                         R"(,"seq":)" +
                         QByteArray::number(static_cast<qlonglong>(seq.value_or(0))) + R"(,"ok":)" +
                         (ok ? "true" : "false");
        out += ok ? QByteArray(R"(,"duplicate":)") + (duplicate ? "true" : "false")
                  : QByteArray(R"(,"error":")") + error + '"';
        send(socket, out + '}');
    };
    const auto token = obj.String("token");
    // A token in the message overrides the view's own state, so an unknown token is refused even
    // on a view that is already paired.
    if (token ? !pairing_.KnownToken(*token) : !view.paired) return ack(false, "not_paired");
    if (!client || !seq || client->empty() || client->size() > 64) return ack(false, "bad_request");
    NetCommand command;
    if (const char* error = ReadCommand(obj, command); *error) return ack(false, error);
    if (!dedup_.Accept(*client, *seq)) return ack(true, "", true);
    switch (run_(command)) {
        case CommandResult::Done:
            return ack(true, "");
        case CommandResult::NotNow:
            return ack(false, "not_now");
        case CommandResult::Unknown:
            return ack(false, "unknown_command");
    }
}

bool NetServer::send(QWebSocket* socket, const QByteArray& text) {
    return sendText(socket, QString::fromUtf8(text));
}

// Returns false when the socket is not a known view, or when it was just dropped for its backlog.
bool NetServer::sendText(QWebSocket* socket, const QString& text) {
    const auto it = views_.find(socket);
    if (it == views_.end()) return false;
    socket->sendTextMessage(text);
    // Written now rather than at the socket's next turn in the event loop: a pong's t2 must be
    // the time it leaves, or the view's clock offset is skewed by the wait.
    socket->flush();
    it->second.lastSent = now();
    // A view that does not read what it is sent is dropped, never waited for.
    if (socket->bytesToWrite() > limits_.maxUnsent) {
        ++dropped_;
        dropView(socket);
        return false;
    }
    return true;
}

void NetServer::dropView(QWebSocket* socket) {
    // Erasing first makes repeated calls harmless. Disconnecting this object before abort keeps
    // the disconnected signal from calling back in, and deletion is deferred because this may run
    // inside one of the socket's own signals.
    if (views_.erase(socket) == 0) return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void NetServer::publish(const ClockSnapshot& snapshot) {
    snapshot_ = snapshot;
    haveSnapshot_ = true;
    stateChanged();
}

void NetServer::stateChanged() {
    // Sent right after the tick or command that made the change, not inside it: the tick is not
    // held up by the views, and a remote hears its command's answer before the state it made.
    if (broadcastPending_) return;
    // Many changes within one event-loop turn lead to one broadcast, carrying the latest state.
    broadcastPending_ = true;
    QTimer::singleShot(0, this, [this] {
        broadcastPending_ = false;
        broadcast();
    });
}

void NetServer::broadcast() {
    if (views_.empty()) return;
    // Made once for every view, and each written at once rather than at its socket's next turn
    // in the event loop, which would leave the last view waiting for all the others.
    const QString json = QString::fromUtf8(stateJson());
    // Pointers are copied first because sendText can drop a view, which erases it from views_
    // during the loop.
    std::vector<QWebSocket*> sockets;
    sockets.reserve(views_.size());
    for (const auto& [socket, view] : views_) sockets.push_back(socket);
    for (QWebSocket* socket : sockets) sendText(socket, json);
}

void NetServer::everySecond() {
    const auto t = now();
    std::vector<QWebSocket*> sockets;
    for (const auto& [socket, view] : views_) sockets.push_back(socket);
    // Each socket is looked up again because an earlier iteration may already have dropped it.
    for (QWebSocket* socket : sockets) {
        const auto it = views_.find(socket);
        if (it == views_.end()) continue;
        View& v = it->second;
        // A peer that vanished without a word (a phone put away) answers no ping.
        if (t - v.lastHeard > std::chrono::milliseconds(limits_.wsSilentMs)) {
            dropView(socket);
            continue;
        }
        if (t - v.lastPing >= kPingEvery) {
            v.lastPing = t;
            socket->ping();
        }
        // Checked at a quarter of aliveMs, so with aliveMs 2000 an alive message goes out after
        // 2000 to 2500 ms without anything being sent.
        if (t - v.lastSent >= std::chrono::milliseconds(limits_.aliveMs))
            send(socket,
                 R"({"type":"alive","serverTime":)" + QByteArray::number(ServerMs(t)) + '}');
    }
}

QByteArray NetServer::stateJson() const {
    // When a state source is set, it replaces the snapshot-based JSON completely.
    if (source_) return source_();
    return Bytes(SnapshotJson(snapshot_, style_, now()));
}
