// The window's side of the local network: the menu and keys of [NETWORK], the feed to the
// views, and commands from the network through the window's own actions.
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTcpServer>
#include <QUdpSocket>
#include <QWebSocket>

#include "DebateClock.h"
#include "NetworkLink.h"
#include "window_fixture.h"

namespace {

// A port nobody listens on now.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void Programme(SettingsFile& s) {
    WriteStage(s, 1, "opening", "00:30", 0);
    WriteStage(s, 2, "free debate", "01:00", 2);
}

// A view over a real WebSocket on loopback, keeping the last state it was sent.
struct View {
    QWebSocket socket;
    QJsonObject state;
    std::vector<QJsonObject> other;
    explicit View(quint16 port) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) {
            const QJsonObject m = QJsonDocument::fromJson(t.toUtf8()).object();
            if (m.value(QStringLiteral("type")).toString() == QStringLiteral("state"))
                state = m;
            else
                other.push_back(m);
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    }
    QJsonObject Clock(int i) const {
        return state.value(QStringLiteral("clocks")).toArray().at(i).toObject();
    }
};

}  // namespace

class NetworkTest : public QObject {
    Q_OBJECT

private slots:
    // Without [NETWORK] nothing listens and nothing is written.
    void offWithoutTheSection() {
        WindowUnderTest w(Programme);
        TfrmMain& m = *w.window;
        QVERIFY(!m.Network()->Running());
        QVERIFY(!m.N_Network->isChecked());
        QVERIFY(!m.N_NetworkInfo->isEnabled());
        QVERIFY(m.Network()->Address().isEmpty());
        QVERIFY(m.Network()->Pin().isEmpty());
        QCOMPARE(m.Settings().ReadText(keys::network::kSection, keys::network::kEnabled, "none"),
                 std::string("none"));
        QVERIFY(w.boxes.empty());
    }

    void onFromTheSettingsAndOffFromTheMenu() {
        const quint16 port = FreePort();
        WindowUnderTest w([&](SettingsFile& s) {
            Programme(s);
            s.WriteFlag(keys::network::kSection, keys::network::kEnabled, true);
            s.WriteNumber(keys::network::kSection, keys::network::kPort, port);
        });
        TfrmMain& m = *w.window;
        NetworkLink& link = *m.Network();
        QVERIFY(link.Running());
        QCOMPARE(link.Port(), port);
        QVERIFY(m.N_Network->isChecked());
        QVERIFY(link.Address().startsWith(QStringLiteral("http://")));
        QVERIFY(link.Address().endsWith(QStringLiteral(":%1/").arg(port)));
        QCOMPARE(link.Pin().size(), 6);
        QVERIFY(!NetworkLink::QrCode(link.Address(), 2).isNull());
        // The PIN is nowhere in the audience window nor in the settings file.
        for (const QLabel* label : m.findChildren<QLabel*>())
            if (label->window() == &m) QVERIFY(!label->text().contains(link.Pin()));
        QFile ini(QString::fromStdString(w.IniPath()));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains(link.Pin().toLatin1()));

        // The info dialog is no modal box: network commands go on while it is open.
        m.N_NetworkInfo->trigger();
        auto* dialog = m.findChild<QDialog*>(QStringLiteral("NetworkInfo"));
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("NetworkAddress"))
                    ->text()
                    .contains(link.Pin()));
        QCOMPARE(m.RunNetworkCommand({"start", 0}), CommandResult::Done);
        m.Action_stopExecute();

        m.N_Network->trigger();  // off
        QVERIFY(!link.Running());
        QVERIFY(!m.N_Network->isChecked());
        QVERIFY(!m.Settings().ReadFlag(keys::network::kSection, keys::network::kEnabled, true));
        QTRY_VERIFY(!m.findChild<QDialog*>(QStringLiteral("NetworkInfo")));
    }

    // A port that is taken: a clear box, and the timer runs on without the server.
    void takenPortIsToldAndTheTimerRunsOn() {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::Any, 0));
        WindowUnderTest w([&](SettingsFile& s) {
            Programme(s);
            s.WriteFlag(keys::network::kSection, keys::network::kEnabled, true);
            s.WriteNumber(keys::network::kSection, keys::network::kPort, holder.serverPort());
        });
        TfrmMain& m = *w.window;
        QVERIFY(!m.Network()->Running());
        QVERIFY(!m.N_Network->isChecked());
        QCOMPARE(w.boxes.size(), size_t{1});
        QCOMPARE(w.boxes[0].caption, QStringLiteral("网络"));
        QVERIFY(w.boxes[0].text.contains(QString::number(holder.serverPort())));
        m.cmdStartClick();
        QVERIFY(m.Engine().Timer1Enabled());
        m.Action_stopExecute();
    }

    // OSC comes on with the server when [NETWORK] OscPort names a port, and drives the clock.
    void oscWithTheServer() {
#ifndef ZANDREL_OSC
        QSKIP("built without liblo");
#else
        quint16 oscPort = 0;
        {
            QUdpSocket probe;
            QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
            oscPort = probe.localPort();
        }
        const quint16 port = FreePort();
        WindowUnderTest w([&](SettingsFile& s) {
            Programme(s);
            s.WriteFlag(keys::network::kSection, keys::network::kEnabled, true);
            s.WriteNumber(keys::network::kSection, keys::network::kPort, port);
            s.WriteNumber(keys::network::kSection, keys::network::kOscPort, oscPort);
        });
        TfrmMain& m = *w.window;
        QCOMPARE(m.Network()->OscPort(), oscPort);
        QUdpSocket surface;
        QVERIFY(surface.bind(QHostAddress::LocalHost, 0));
        // "/zandrel/start" and an empty type tag, each padded to four bytes.
        surface.writeDatagram(QByteArray("/zandrel/start\0\0,\0\0\0", 20), QHostAddress::LocalHost,
                              oscPort);
        QTRY_VERIFY(m.Engine().Timer1Enabled());
        QTRY_VERIFY(surface.hasPendingDatagrams());  // the change, sent back
        m.N_Network->trigger();                      // off: OSC goes with the server
        QCOMPARE(m.Network()->OscPort(), quint16{0});
        m.Action_stopExecute();
#endif
    }

    // Network commands take the keys' path with the keys' rules.
    void commandsFollowTheKeysRules() {
        WindowUnderTest w(Programme);
        TfrmMain& m = *w.window;
        DebateClock& engine = m.Engine();
        QCOMPARE(m.RunNetworkCommand({"pause", 0}), CommandResult::NotNow);  // nothing runs
        QCOMPARE(m.RunNetworkCommand({"stage", 2}), CommandResult::Done);
        QCOMPARE(engine.State().CurrentStage, 2);
        QCOMPARE(m.RunNetworkCommand({"stage", 7}), CommandResult::NotNow);  // not in the menu
        QCOMPARE(m.RunNetworkCommand({"start", 0}), CommandResult::Done);
        QVERIFY(engine.Timer1Enabled());
        QCOMPARE(m.RunNetworkCommand({"start", 0}), CommandResult::Done);  // the switch
        QVERIFY(engine.Timer2Enabled());
        QCOMPARE(m.RunNetworkCommand({"next", 0}), CommandResult::NotNow);  // not during a run
        QCOMPARE(m.RunNetworkCommand({"previous", 0}), CommandResult::NotNow);
        QCOMPARE(m.RunNetworkCommand({"pause", 0}), CommandResult::Done);
        QVERIFY(engine.Paused());
        QCOMPARE(m.RunNetworkCommand({"mute", 0}), CommandResult::Done);
        QVERIFY(m.Muted());
        QVERIFY(m.N_Mute->isChecked());
        QCOMPARE(m.RunNetworkCommand({"fly", 0}), CommandResult::Unknown);
        // A box or dialog waiting for an answer: nothing reaches the clock, not even stop.
        QDialog modal(&m);
        modal.setModal(true);
        modal.show();
        QTRY_VERIFY(QApplication::activeModalWidget());
        QCOMPARE(m.RunNetworkCommand({"stop", 0}), CommandResult::NotNow);
        QCOMPARE(engine.GetRunState(), RunState::Running);
        modal.close();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m.RunNetworkCommand({"stop", 0}), CommandResult::Done);
        QCOMPARE(engine.GetRunState(), RunState::Stopped);
    }

    // The whole way round on loopback: the view sees the window's stage and clock, a paired
    // remote starts the run, and the view's anchor tells the time the engine counts.
    void viewsAndRemoteOverTheNetwork() {
        const quint16 port = FreePort();
        WindowUnderTest w([&](SettingsFile& s) {
            Programme(s);
            s.WriteFlag(keys::network::kSection, keys::network::kEnabled, true);
            s.WriteNumber(keys::network::kSection, keys::network::kPort, port);
        });
        TfrmMain& m = *w.window;
        View view(port);
        QTRY_VERIFY(!view.state.isEmpty());
        QCOMPARE(view.state.value(QStringLiteral("stageName")).toString(),
                 QStringLiteral("opening"));
        QCOMPARE(view.state.value(QStringLiteral("arrangement")).toString(),
                 QStringLiteral("single"));
        QCOMPARE(view.Clock(0).value(QStringLiteral("left")).toInt(), 300);
        QCOMPARE(view.state.value(QStringLiteral("run")).toString(), QStringLiteral("ready"));

        View remote(port);
        QTRY_VERIFY(!remote.state.isEmpty());
        remote.socket.sendTextMessage(
            QStringLiteral("{\"type\":\"pair\",\"pin\":\"%1\"}").arg(m.Network()->Pin()));
        QTRY_VERIFY(!remote.other.empty());
        const QString token = remote.other.back().value(QStringLiteral("token")).toString();
        QCOMPARE(token.size(), 32);
        remote.socket.sendTextMessage(QStringLiteral(
            "{\"type\":\"command\",\"client\":\"r\",\"seq\":1,\"command\":\"start\"}"));
        QTRY_VERIFY(m.Engine().Timer1Enabled());
        QTRY_COMPARE(view.state.value(QStringLiteral("run")).toString(),
                     QStringLiteral("counting"));
        QTest::qWait(700);
        // What a view draws now from the anchor, against the engine's own clock.
        const QJsonObject clock = view.Clock(0);
        const double serverNow = static_cast<double>(ServerMs(std::chrono::steady_clock::now()));
        const double drawn =
            clock.value(QStringLiteral("left")).toDouble() -
            std::floor((serverNow - clock.value(QStringLiteral("anchor")).toDouble()) / 100);
        const ClockTime& c = m.Engine().State().ClockA;
        const double engineTenths = (c.Minutes * 60 + c.Seconds) * 10 + c.Tenths;
        QVERIFY2(std::abs(drawn - engineTenths) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(drawn).arg(engineTenths)));
        m.Action_stopExecute();
    }
};

ZANDREL_WINDOW_TEST_MAIN(NetworkTest, 1920, 1080)
#include "network_test.moc"
