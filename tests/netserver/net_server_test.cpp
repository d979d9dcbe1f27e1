/*
 * Drives a real NetServer on loopback, using raw TCP sockets for hand-made HTTP and WebSocket
 * bytes and QWebSocket clients for the live feed. initTestCase builds the web folder once,
 * including symlinks that lead out of it. init then starts a fresh server before every test on an
 * OS-chosen port and publishes stage 1. Its command callback records each command, or answers
 * NotNow while refuse is set, so every test starts with empty history, no pairings and no
 * lockouts. The helpers Exchange, Status and Body turn one raw request into a status and JSON
 * body. View keeps every feed message and hands them out by type.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <filesystem>
#include <memory>
#include <vector>

#include "NetServer.h"
#include "TempDir.h"

namespace {

// Every connection and bind uses loopback, so the tests need no network and see only their own
// traffic.
const QHostAddress kLoopback(QHostAddress::LocalHost);

// One exchange over a raw socket: the bytes sent, everything the server answered until it
// closed the connection.
QByteArray Exchange(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(kLoopback, port);
    // The returned text is not an HTTP status line, so Status maps a failed connect to -1.
    if (!socket.waitForConnected(3000)) return "no connection";
    socket.write(request);
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    // Polls every 5 ms until the server closes the socket or 5 s pass. qWait runs the event loop
    // so that the socket can receive data.
    while (socket.state() != QAbstractSocket::UnconnectedState && timer.elapsed() < 5000) {
        QTest::qWait(5);
        got += socket.readAll();
    }
    // A last read picks up bytes that arrived together with the close.
    return got + socket.readAll();
}

int Status(const QByteArray& response) {
    if (!response.startsWith("HTTP/1.1 ")) return -1;
    // Reads the three digits after the 9-character prefix, e.g. "HTTP/1.1 404 Not Found" gives
    // 404. An empty or non-HTTP reply gives -1.
    return response.mid(9, 3).toInt();
}

QJsonObject Body(const QByteArray& response) {
    const qsizetype at = response.indexOf("\r\n\r\n");
    // With no blank line, indexOf gives -1 and the parse starts at offset 3. That text is not
    // JSON, so the result is an empty object.
    return QJsonDocument::fromJson(response.mid(at + 4)).object();
}

QByteArray Post(const QByteArray& body, const QByteArray& headers = {}) {
    // Content-Length comes from the body size, so an oversized body is announced truthfully. Each
    // extra header must already end in \r\n.
    return "POST /api/command HTTP/1.1\r\nHost: x\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// {"command":"start","pin":"123456"} with `extra` fields after the PIN.
QByteArray PinCommand(const char* command, const QByteArray& pin, const QByteArray& extra = {}) {
    // extra is pasted in as is, so it must start with a comma.
    return "{\"command\":\"" + QByteArray(command) + "\",\"pin\":\"" + pin + "\"" + extra + "}";
}

// A view of the feed: a real WebSocket client on loopback that keeps every message.
struct View {
    QWebSocket socket;
    std::vector<QJsonObject> got;
    explicit View(quint16 port) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) {
            // Text that is not JSON still takes a slot as an empty object, so message positions
            // stay in step with what arrived.
            got.push_back(QJsonDocument::fromJson(t.toUtf8()).object());
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    }
    void Send(const QByteArray& json) { socket.sendTextMessage(QString::fromUtf8(json)); }
    // Waits for the next message of that type after the ones seen; an empty object on timeout.
    QJsonObject Next(const QString& type, int timeoutMs = 3000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            // seen advances past messages of other types too, so Next never returns a message it
            // has skipped. The post-increment on a match moves past the one returned.
            for (; seen < got.size(); ++seen)
                if (got[seen].value(QStringLiteral("type")).toString() == type) return got[seen++];
            QTest::qWait(5);
        }
        return {};
    }
    // Index of the first message in got that Next has not yet looked at.
    size_t seen = 0;
};

}  // namespace

class NetServerTest : public QObject {
    Q_OBJECT

private:
    // The temporary directory holding the web root, with files outside it that must never be
    // served.
    TempDir temp{"netserver"};
    QString web;
    std::unique_ptr<NetServer> server;
    // Commands the callback accepted, in order; refused or duplicate commands never land here.
    std::vector<NetCommand> commands;
    bool refuse = false;  // as when the settings dialog is open

    // A QVERIFY failure returns from this helper only; the test is marked failed but the caller
    // carries on.
    void Write(const std::filesystem::path& path, const char* text) {
        QFile f(QString::fromStdString(path.string()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Two stage names with the first clock shown at 1800 left. Only stage varies between calls, so
    // tests can tell one publish from another.
    ClockSnapshot Snapshot(int stage) {
        ClockSnapshot s;
        s.stage = stage;
        s.stages = {"立论", "质询"};
        s.stageName = "立论";
        s.clocks[0].shown = true;
        s.clocks[0].left = 1800;
        return s;
    }

private slots:
    void initTestCase() {
        const std::filesystem::path root = temp.Path();
        std::filesystem::create_directories(root / "web" / "img");
        Write(root / "web" / "index.html", "<p>hall</p>");
        Write(root / "web" / "remote.html", "<p>remote</p>");
        Write(root / "web" / "app.js", "1;");
        // secret.txt and kvora.ini sit beside the web root, not in it. The hostile rows try to
        // reach them by dot-dot, encoding and symlinks.
        Write(root / "secret.txt", "secret");
        Write(root / "kvora.ini", "[SYSTEM]");
        // link.txt points at the outside file, and up points back at the parent folder. Serving
        // either would leak "secret".
        std::filesystem::create_symlink(root / "secret.txt", root / "web" / "link.txt");
        std::filesystem::create_directory_symlink(root, root / "web" / "up");
        web = QString::fromStdString((root / "web").string());
    }

    void init() {
        commands.clear();
        refuse = false;
        server = std::make_unique<NetServer>(web, [this](const NetCommand& c) {
            // Refusal is checked before recording, so a NotNow command never appears in commands.
            if (refuse) return CommandResult::NotNow;
            commands.push_back(c);
            return CommandResult::Done;
        });
        // Port 0 lets the OS pick a free port; every test reads it back through port().
        QVERIFY(server->start(0, kLoopback));
        // Publishing before any client connects gives the first state message stage 1, which
        // viewsGetStatePingAndAlive expects.
        server->publish(Snapshot(1));
    }
    // Destroying the server between tests closes its sockets, so counts and lockouts do not carry
    // over.
    void cleanup() { server.reset(); }

    void hostileRequests_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contains");
        // 17 KiB of filler is used for one header and for one body. The rows expect 431 and 413
        // for it.
        const QByteArray big(17 * 1024, 'a');
        QTest::newRow("index") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 200
                               << QByteArray("<p>hall</p>");
        QTest::newRow("remote") << QByteArray("GET /remote HTTP/1.1\r\n\r\n") << 200
                                << QByteArray("text/html");
        QTest::newRow("script") << QByteArray("GET /app.js HTTP/1.1\r\n\r\n") << 200
                                << QByteArray("text/javascript");
        QTest::newRow("state") << QByteArray("GET /api/state HTTP/1.1\r\n\r\n") << 200
                               << QByteArray("\"v\":1");
        // A path of 9000 characters overflows the request-line limit, which answers 414 instead of
        // 404.
        QTest::newRow("request line") << "GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\n\r\n"
                                      << 414 << QByteArray();
        QTest::newRow("headers") << "GET / HTTP/1.1\r\nX: " + big + "\r\n\r\n"
                                 << 431 << QByteArray();
        QTest::newRow("body") << Post(big) << 413 << QByteArray();
        QTest::newRow("dot dot") << QByteArray("GET /../kvora.ini HTTP/1.1\r\n\r\n") << 404
                                 << QByteArray();
        QTest::newRow("encoded dot dot")
            << QByteArray("GET /%2e%2e/kvora.ini HTTP/1.1\r\n\r\n") << 404 << QByteArray();
        QTest::newRow("absolute") << QByteArray("GET //etc/passwd HTTP/1.1\r\n\r\n") << 404
                                  << QByteArray();
        QTest::newRow("absolute form")
            << QByteArray("GET http://x/ HTTP/1.1\r\n\r\n") << 404 << QByteArray();
        QTest::newRow("symlink out")
            << QByteArray("GET /link.txt HTTP/1.1\r\n\r\n") << 404 << QByteArray();
        QTest::newRow("symlinked folder")
            << QByteArray("GET /up/secret.txt HTTP/1.1\r\n\r\n") << 404 << QByteArray();
        QTest::newRow("missing") << QByteArray("GET /nothing.js HTTP/1.1\r\n\r\n") << 404
                                 << QByteArray();
        // Bytes that do not form an HTTP request line get 400.
        QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x02\x01\r\n\r\n") << 400
                                 << QByteArray();
        QTest::newRow("bad json") << Post("{\"command\":") << 400 << QByteArray("bad_json");
        QTest::newRow("nested json")
            << Post("{\"command\":{\"a\":1}}") << 400 << QByteArray("bad_json");
        QTest::newRow("no credentials")
            << Post("{\"command\":\"start\"}") << 401 << QByteArray("not_paired");
        QTest::newRow("unknown token")
            << Post("{\"command\":\"start\"}", "Authorization: Bearer 0123\r\n") << 401
            << QByteArray("unknown_token");
        QTest::newRow("put") << QByteArray("PUT /api/command HTTP/1.1\r\n\r\n") << 405
                             << QByteArray();
        QTest::newRow("post to a page")
            << Post("{}").replace("/api/command", "/") << 405 << QByteArray();
        QTest::newRow("unknown api")
            << QByteArray("GET /api/nothing HTTP/1.1\r\n\r\n") << 404 << QByteArray();
    }
    // Each hostile request gets its status, and the server goes on serving.
    void hostileRequests() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, contains);
        const QByteArray response = Exchange(server->port(), request);
        QCOMPARE(Status(response), status);
        // The whole response is printed on failure. An expected empty contains-string always
        // matches.
        QVERIFY2(response.contains(contains), response.constData());
        // No response, including an error page, may carry the outside file's text.
        QVERIFY(!response.contains("secret"));
        // A fresh state request after each row shows the hostile one left the server serving.
        QCOMPARE(Status(Exchange(server->port(), "GET /api/state HTTP/1.1\r\n\r\n")), 200);
    }

    void apiStatuses() {
        const QByteArray pin = server->pin().toUtf8();
        auto post = [&](const QByteArray& body) { return Exchange(server->port(), Post(body)); };
        auto PostStatus = [&](const QByteArray& body) { return Status(post(body)); };
        QByteArray r =
            post("{\"command\":\"start\",\"pin\":\"" + pin + "\",\"client\":\"c\",\"seq\":1}");
        QCOMPARE(Status(r), 200);
        QCOMPARE(Body(r).value(QStringLiteral("duplicate")).toBool(), false);
        r = post("{\"command\":\"start\",\"pin\":\"" + pin + "\",\"client\":\"c\",\"seq\":1}");
        QCOMPARE(Status(r), 200);
        QCOMPARE(Body(r).value(QStringLiteral("duplicate")).toBool(), true);
        QCOMPARE(PostStatus(PinCommand("stage", pin, ",\"stage\":2")), 200);
        // Stage 31 is refused with 400 while stage 2 is accepted. An unknown command, and a client
        // given without seq, also get 400.
        QCOMPARE(PostStatus(PinCommand("stage", pin, ",\"stage\":31")), 400);
        QCOMPARE(PostStatus(PinCommand("jump", pin)), 400);
        QCOMPARE(PostStatus(PinCommand("start", pin, ",\"client\":\"d\"")), 400);
        refuse = true;
        // The callback answers NotNow, which the API turns into 409.
        QCOMPARE(PostStatus(PinCommand("next", pin)), 409);
        // Only the first start and the stage-2 command reached the callback. The duplicate, the
        // 400s and the refused command did not.
        QCOMPARE(commands.size(), size_t{2});
        QCOMPARE(commands[1].command, std::string("stage"));
        QCOMPARE(commands[1].stage, int64_t{2});

        // Five wrong PINs lock the address out, then even the right one gets 429.
        const QByteArray wrong = pin == "000000" ? "111111" : "000000";
        // Four wrong PINs get 401. The fifth locks the loopback address, so the 429 with
        // Retry-After then holds even for the right PIN.
        for (int i = 1; i < 5; ++i) QCOMPARE(PostStatus(PinCommand("start", wrong)), 401);
        r = post("{\"command\":\"start\",\"pin\":\"" + wrong + "\"}");
        QCOMPARE(Status(r), 429);
        QVERIFY(r.contains("Retry-After: 60"));
        QCOMPARE(PostStatus(PinCommand("start", pin)), 429);
    }

    void viewsGetStatePingAndAlive() {
        View view(server->port());
        // The first state on connect carries the stage published in init.
        QJsonObject state = view.Next(QStringLiteral("state"));
        QCOMPARE(state.value(QStringLiteral("v")).toInt(), 1);
        QCOMPARE(state.value(QStringLiteral("stage")).toInt(), 1);
        server->publish(Snapshot(2));
        QCOMPARE(view.Next(QStringLiteral("state")).value(QStringLiteral("stage")).toInt(), 2);

        view.Send("{\"type\":\"ping\",\"t0\":1234.5}");
        const QJsonObject pong = view.Next(QStringLiteral("pong"));
        QCOMPARE(pong.value(QStringLiteral("t0")).toDouble(), 1234.5);
        // The pong's t1 must be read on the same clock as ServerMs and lie within a second of now;
        // t1 never exceeds t2.
        const auto serverNow = ServerMs(std::chrono::steady_clock::now());
        const double t1 = pong.value(QStringLiteral("t1")).toDouble();
        QVERIFY(t1 <= pong.value(QStringLiteral("t2")).toDouble());
        QVERIFY(std::abs(t1 - static_cast<double>(serverNow)) < 1000);

        // An alive message must come unasked within 2.5 s of the pong.
        QVERIFY(!view.Next(QStringLiteral("alive"), 2500).isEmpty());

        // Invalid JSON, a ping without t0, an unknown type and a non-object each get an error
        // message, and the connection stays open.
        for (const char* bad : {"nonsense", "{\"type\":\"ping\"}", "{\"type\":\"fly\"}", "[1]"}) {
            view.Send(bad);
            QVERIFY2(!view.Next(QStringLiteral("error")).isEmpty(), bad);
        }
        QCOMPARE(view.socket.state(), QAbstractSocket::ConnectedState);
        // A view that leaves frees its place among the connections.
        QCOMPARE(server->connectionCount(), 1);
        view.socket.close();
        // QTRY polls, since the server learns of the close asynchronously.
        QTRY_COMPARE(server->viewCount(), 0);
        QTRY_COMPARE(server->connectionCount(), 0);
    }

    void pairingAndCommandsOverTheFeed() {
        View view(server->port());
        QVERIFY(!view.Next(QStringLiteral("state")).isEmpty());
        auto command = [&](int seq, const QByteArray& extra = {}) {
            view.Send("{\"type\":\"command\",\"client\":\"tab\",\"seq\":" +
                      QByteArray::number(seq) + ",\"command\":\"start\"" + extra + "}");
            return view.Next(QStringLiteral("ack"));
        };
        // A command before pairing is acked with not_paired, not dropped.
        QCOMPARE(command(1).value(QStringLiteral("error")).toString(),
                 QStringLiteral("not_paired"));
        view.Send("{\"type\":\"hello\",\"token\":\"00000000000000000000000000000000\"}");
        QCOMPARE(view.Next(QStringLiteral("error")).value(QStringLiteral("error")).toString(),
                 QStringLiteral("unknown_token"));
        view.Send("{\"type\":\"pair\",\"pin\":\"" + server->pin().toUtf8() + "\"}");
        const QString token =
            view.Next(QStringLiteral("paired")).value(QStringLiteral("token")).toString();
        // The token issued for the right PIN is 32 characters long.
        QCOMPARE(token.size(), 32);

        // A double tap, and a command overtaken by a later one, act once.
        QVERIFY(command(1).value(QStringLiteral("ok")).toBool());
        // Repeating seq 1 is flagged duplicate. Seq 2 after seq 3 counts as overtaken and is
        // flagged too, so only seq 1 and seq 3 ran.
        QVERIFY(command(1).value(QStringLiteral("duplicate")).toBool());
        QVERIFY(!command(3).value(QStringLiteral("duplicate")).toBool());
        QVERIFY(command(2).value(QStringLiteral("duplicate")).toBool());
        QCOMPARE(commands.size(), size_t{2});
        refuse = true;
        // A refused command over the feed is acked with the not_now error.
        QCOMPARE(command(4).value(QStringLiteral("error")).toString(), QStringLiteral("not_now"));

        // The token works from another connection, over the API too.
        View other(server->port());
        QVERIFY(!other.Next(QStringLiteral("state")).isEmpty());
        // hello with the issued token pairs a second connection without the PIN.
        other.Send("{\"type\":\"hello\",\"token\":\"" + token.toUtf8() + "\"}");
        QVERIFY(!other.Next(QStringLiteral("paired")).isEmpty());
        refuse = false;
        const QByteArray r = Exchange(
            server->port(),
            Post("{\"command\":\"mute\"}", "Authorization: Bearer " + token.toUtf8() + "\r\n"));
        QCOMPARE(Status(r), 200);
        QCOMPARE(commands.back().command, std::string("mute"));

        // Wrong PINs over the feed lock out as over the API.
        for (int i = 1; i <= 5; ++i) {
            // This server is new for this test, so the five wrong PINs here start from a clean
            // count. The fifth gives locked_out with a 60-second retry.
            view.Send("{\"type\":\"pair\",\"pin\":\"abc\"}");
            const QJsonObject e = view.Next(QStringLiteral("error"));
            QCOMPARE(e.value(QStringLiteral("error")).toString(),
                     i < 5 ? QStringLiteral("wrong_pin") : QStringLiteral("locked_out"));
            if (i == 5) QCOMPARE(e.value(QStringLiteral("retryAfter")).toInt(), 60);
        }
    }

    void malformedFramesCloseTheConnection_data() {
        QTest::addColumn<QByteArray>("frame");
        // Every frame below is client-masked with this key and carries a small payload, so only
        // the header is at fault.
        const QByteArray mask("\x01\x02\x03\x04", 4);
        const QByteArray payload("hello");
        QTest::newRow("reserved bit") << QByteArray("\xc1\x85", 2) + mask + payload;
        QTest::newRow("reserved opcode") << QByteArray("\x83\x85", 2) + mask + payload;
        QTest::newRow("fragmented ping") << QByteArray("\x09\x85", 2) + mask + payload;
        QTest::newRow("long ping")
            << QByteArray("\x89\xfe\x00\x7e", 4) + mask + QByteArray(126, 'a');
        QTest::newRow("continuation first") << QByteArray("\x80\x85", 2) + mask + payload;
        QTest::newRow("too large") << QByteArray("\x81\xff\x00\x00\x00\x00\x7f\xff\xff\xff", 10) +
                                          mask + QByteArray(1024, 'a');
    }
    // A frame the protocol forbids ends that connection; the server goes on.
    void malformedFramesCloseTheConnection() {
        QFETCH(QByteArray, frame);
        // A raw socket is used because QWebSocket would not send frames the protocol forbids.
        QTcpSocket raw;
        raw.connectToHost(kLoopback, server->port());
        QVERIFY(raw.waitForConnected(3000));
        raw.write(
            "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        // The handshake must register as a view before the 101 reply is read and the bad frame
        // goes out.
        QTRY_COMPARE_WITH_TIMEOUT(server->viewCount(), 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(raw.bytesAvailable() > 0, 3000);
        QVERIFY(raw.readAll().startsWith("HTTP/1.1 101"));
        raw.write(frame);
        // Both the view count and the connection count must fall to zero, and the client must see
        // the close.
        QTRY_COMPARE_WITH_TIMEOUT(server->viewCount(), 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(raw.state() == QAbstractSocket::UnconnectedState, 5000);
        // The connection no longer counts against the limit.
        QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 0, 3000);
        // A new request still gets 200, so a bad frame ends only its own connection.
        QCOMPARE(Status(Exchange(server->port(), "GET /api/state HTTP/1.1\r\n\r\n")), 200);
    }

    void connectionLimit() {
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        // In batches within the listen backlog, so no connection waits for a SYN resend.
        while (sockets.size() < 256) {
            for (int i = 0; i < 32; ++i) {
                sockets.push_back(std::make_unique<QTcpSocket>());
                sockets.back()->connectToHost(kLoopback, server->port());
            }
            QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), static_cast<int>(sockets.size()),
                                      5000);
        }
        const QByteArray refused = Exchange(server->port(), "GET / HTTP/1.1\r\n\r\n");
        // The 257th connection gets 503. The count staying at 256 shows the refused one is not
        // counted.
        QCOMPARE(Status(refused), 503);
        QCOMPARE(server->connectionCount(), 256);
        // One goes: room for another.
        sockets.front()->abort();
        QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 255, 3000);
        // Freeing one slot lets the next request through with 200.
        QCOMPARE(Status(Exchange(server->port(), "GET / HTTP/1.1\r\n\r\n")), 200);
    }

    // An idle connection, and one that stops half-way through its request, are closed.
    void idleConnectionsAreClosed() {
        NetServer::Limits limits;
        // Half a second of idleness closes a connection, well within the 5 s the test waits.
        limits.httpIdleMs = 500;
        server->setLimits(limits);
        // start is called again after setLimits, and the sockets below connect to whatever port()
        // reports afterwards.
        QVERIFY(server->start(0, kLoopback));
        QTcpSocket idle, halfway;
        idle.connectToHost(kLoopback, server->port());
        halfway.connectToHost(kLoopback, server->port());
        QVERIFY(halfway.waitForConnected(3000));
        // A request cut off mid-header must hit the same idle limit as a connection that sends
        // nothing.
        halfway.write("GET / HTTP/1.1\r\nHost:");
        QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 2, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(idle.state() == QAbstractSocket::UnconnectedState, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(halfway.state() == QAbstractSocket::UnconnectedState, 3000);
    }

    // A view that reads nothing is dropped once its unsent bytes pass the bound; publishing
    // never waits for it, and the other views go on.
    void stuckReaderIsDropped() {
        NetServer::Limits limits;
        // A 64 KiB cap on bytes queued for a view that does not read.
        limits.maxUnsent = 64 * 1024;
        server->setLimits(limits);
        QVERIFY(server->start(0, kLoopback));
        QTcpSocket stuck;
        // A one-byte read buffer stops Qt from draining the kernel buffer, so the server's unsent
        // bytes grow.
        stuck.setReadBufferSize(1);
        stuck.connectToHost(kLoopback, server->port());
        QVERIFY(stuck.waitForConnected(3000));
        stuck.write(
            "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(server->viewCount(), 1, 3000);
        View healthy(server->port());
        QTRY_COMPARE_WITH_TIMEOUT(server->viewCount(), 2, 3000);

        ClockSnapshot big = Snapshot(3);
        // Thirty 300-byte stage names make each state message roughly 9 KB, so the cap is passed
        // within a few dozen publishes.
        big.stages.assign(30, std::string(300, 'x'));
        int published = 0;
        QElapsedTimer timer;
        timer.start();
        while (server->droppedCount() == 0 && timer.elapsed() < 20000) {
            // Each publish gets a new stage, so no two state messages are alike.
            big.stage = ++published;
            server->publish(big);
            // qWait lets the event loop run between publishes, so the server can write and notice
            // the backlog.
            QTest::qWait(1);
        }
        QCOMPARE(server->droppedCount(), 1);
        // Exactly one view was dropped, and the healthy one remains.
        QCOMPARE(server->viewCount(), 1);
        big.stage = 99999;
        server->publish(big);
        QElapsedTimer wait;
        wait.start();
        bool latest = false;
        // The healthy view must still receive the final stage 99999, so it was not held up by the
        // stuck one.
        while (!latest && wait.elapsed() < 10000) {
            QTest::qWait(10);
            for (const QJsonObject& m : healthy.got)
                latest = latest || m.value(QStringLiteral("stage")).toInt() == 99999;
        }
        QVERIFY(latest);
    }

    void portInUseIsRefused() {
        NetServer second(web, [](const NetCommand&) { return CommandResult::Done; });
        QString error;
        // Binding a port the first server holds fails, explains why in error, and leaves the
        // second server not listening.
        QVERIFY(!second.start(server->port(), kLoopback, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!second.isListening());
    }
};

// Runs without a GUI application object. The moc include supplies the Q_OBJECT code for the class
// in this file.
QTEST_GUILESS_MAIN(NetServerTest)
#include "net_server_test.moc"
