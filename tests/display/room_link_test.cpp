// The room's link to a tournament's broker, against Debian's mosquitto on loopback: the state
// and the online flag on the room's topics, the console's mark, a broker that goes away and
// comes back, and the settings and credentials that are refused.
#include <sys/stat.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <map>

#include "AALabel.h"
#include "FlatButton.h"
#include "MosquittoBroker.h"
#include "MqttClient.h"
#include "OperatorConsole.h"
#include "RoomLink.h"
#include "window_fixture.h"

namespace {

namespace net = keys::network;

// What a wall hears of the rooms: the last payload on each topic.
struct Listener {
    // A client of its own on the test broker, apart from the room's link, so it sees the room's
    // topics as the broker delivers them.
    MqttClient client;
    // Topic to last payload; a new message on a topic replaces the one before it.
    std::map<QString, QByteArray> last;
    // Counts state messages, so a test can wait for one that arrives after a given moment even
    // when its payload matches the last.
    int states = 0;
    // The handler is connected before subscribe and start, so nothing delivered once the client
    // starts is missed.
    explicit Listener(quint16 port) : client(Options(port)) {
        QObject::connect(&client, &MqttClient::message,
                         [this](const QString& topic, const QByteArray& payload) {
                             last[topic] = payload;
                             if (topic.endsWith(QStringLiteral("/state"))) ++states;
                         });
        // One level for the room name, then every topic under it: zandrel/rooms/R1/state and
        // zandrel/rooms/R1/online both match, at QoS 1.
        client.subscribe("zandrel/rooms/+/#", 1);
        client.start();
    }
    // Only host and port are set, which suits the anonymous broker of the first test.
    static MqttOptions Options(quint16 port) {
        MqttOptions o;
        o.host = "127.0.0.1";
        o.port = port;
        return o;
    }
    // A topic not yet heard gives an empty payload, hence an empty object, whose values read as 0
    // or an empty string.
    QJsonObject State(const QString& room) {
        return QJsonDocument::fromJson(last[QStringLiteral("zandrel/rooms/%1/state").arg(room)])
            .object();
    }
    // Empty until the room has published its flag; the test expects "1" while linked and "0" once
    // the window is closed.
    QByteArray Online(const QString& room) {
        return last[QStringLiteral("zandrel/rooms/%1/online").arg(room)];
    }
};

// The credentials file goes to a folder of the test's own.
class ConfigHome {
public:
    // Points XDG_CONFIG_HOME at the temporary folder and makes its zandrel subfolder, so mqtt.conf
    // is looked for there and not in the user's own configuration.
    ConfigHome() {
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
        QDir(dir_.path()).mkpath(QStringLiteral("zandrel"));
    }
    ~ConfigHome() { qunsetenv("XDG_CONFIG_HOME"); }
    // Replaces mqtt.conf with text, then sets its permission bits; QVERIFY and QCOMPARE return
    // from Write itself on failure, and the failure is recorded for the test.
    void Write(const QByteArray& text, int mode) {
        const QString path = dir_.filePath(QStringLiteral("zandrel/mqtt.conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // The mode is set after writing, so the bits are exactly mode whatever the file got on
        // creation: 0600 is accepted, 0644 and 0640 are refused below.
        QCOMPARE(::chmod(path.toLocal8Bit().constData(), static_cast<mode_t>(mode)), 0);
    }

private:
    // Removed with its contents when the ConfigHome is destroyed.
    QTemporaryDir dir_;
};

// Two stages, the broker address and the room name. Captured by value, so the returned settings
// can be applied after Room has returned.
auto Room(const QString& broker, const std::string& room) {
    return [=](SettingsFile& s) {
        WriteStage(s, 1, "opening", "00:30", 0);
        WriteStage(s, 2, "free debate", "01:00", 2);
        s.WriteText(net::kSection, net::kBroker, broker.toStdString());
        s.WriteText(net::kSection, net::kRoom, room);
    };
}

// Empty when the label is absent or hidden, which is what a window with no broker must give.
QString ConsoleRoomText(const OperatorConsole& console) {
    const auto* label = console.findChild<QLabel*>(QStringLiteral("ConsoleRoom"));
    return label && !label->isHidden() ? label->text() : QString();
}

}  // namespace

// Each slot gets a fresh ConfigHome from init and drops it in cleanup, so credentials written by
// one slot never reach the next.
class RoomLinkTest : public QObject {
    Q_OBJECT

private slots:
    void init() { home_ = std::make_unique<ConfigHome>(); }
    void cleanup() { home_.reset(); }

    void publishesEveryChangeAndComesBackAfterTheBroker() {
        MosquittoBroker broker;
        QVERIFY(broker.Start());
        Listener wall(broker.Port());
        // A room name outside ASCII, used as it stands in the topics the listener reads back.
        WindowUnderTest w(Room(broker.Address(), "一号厅"));
        TfrmMain& m = *w.window;
        // No message box: the settings were accepted.
        QVERIFY(w.boxes.empty());
        auto* console = new OperatorConsole(m);
        // Ten seconds instead of QTRY's default five, since the first connection can be slow.
        QTRY_VERIFY_WITH_TIMEOUT(m.Room()->Connected(), 10000);
        QTRY_COMPARE(ConsoleRoomText(*console), QStringLiteral("赛场 一号厅  已连接"));
        QTRY_COMPARE(wall.Online(QStringLiteral("一号厅")), QByteArray("1"));
        // Stage 1 is the one shown at start.
        QTRY_COMPARE(wall.State(QStringLiteral("一号厅")).value(QStringLiteral("stage")).toInt(),
                     1);

        m.cmdStartClick();
        QTRY_COMPARE(wall.State(QStringLiteral("一号厅")).value(QStringLiteral("run")).toString(),
                     QStringLiteral("counting"));

        // The broker goes: the clock counts on, and the console says so.
        broker.Stop();
        // Waits for the link to notice the broker has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!m.Room()->Connected(), 5000);
        QTRY_COMPARE(ConsoleRoomText(*console), QStringLiteral("赛场 一号厅  未连接"));
        const QString before = m.lbl->caption();
        // A caption that keeps changing shows the clock still counts with no broker.
        QTRY_VERIFY(m.lbl->caption() != before);
        m.cmdPause->click();
        // The pause is taken while disconnected; it is what the room must report once it is back.
        QCOMPARE(m.LastSnapshot().run, RunPhase::Paused);

        // Back, with no retained state kept: the room says what it shows now, by itself.
        const int heard = wall.states;
        QVERIFY(broker.Start());
        QTRY_VERIFY_WITH_TIMEOUT(m.Room()->Connected(), 10000);
        // A state heard after the restart, not just the stale entry in the map, is what the check
        // below must read.
        QTRY_VERIFY_WITH_TIMEOUT(wall.states > heard, 10000);
        QCOMPARE(wall.State(QStringLiteral("一号厅")).value(QStringLiteral("run")).toString(),
                 QStringLiteral("paused"));
        QCOMPARE(wall.Online(QStringLiteral("一号厅")), QByteArray("1"));
        QTRY_COMPARE(ConsoleRoomText(*console), QStringLiteral("赛场 一号厅  已连接"));

        // A timer closed on purpose says it is gone.
        w.window.reset();
        // The "0" arrives some time after the window is destroyed, hence QTRY.
        QTRY_COMPARE(wall.Online(QStringLiteral("一号厅")), QByteArray("0"));
    }

    void credentialsReachTheBroker() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("passwords"));
        QProcess passwd;
        // mosquitto_passwd -c -b creates the file with user R7 and its password in one call; the
        // test fails if the tool is missing or exits non-zero.
        passwd.start(QStringLiteral("mosquitto_passwd"),
                     {QStringLiteral("-c"), QStringLiteral("-b"), file, QStringLiteral("R7"),
                      QStringLiteral("right one")});
        QVERIFY(passwd.waitForFinished(10000) && passwd.exitCode() == 0);
        MosquittoBroker secured(
            QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(file));
        QVERIFY(secured.Start());

        // Wrong password first, with mode 0600 so the file itself is accepted and only the broker
        // can refuse.
        home_->Write("username = R7\npassword = wrong one\n", 0600);
        {
            WindowUnderTest w(Room(secured.Address(), "R7"));
            QVERIFY(w.boxes.empty());
            // Configured but not connected: the settings passed, and the broker turned the login
            // down.
            QVERIFY(w.window->Room()->Configured());
            // A fixed wait, since the test checks that no connection comes; 1.5 s is the time
            // given.
            QTest::qWait(1500);
            QVERIFY(!w.window->Room()->Connected());
        }
        home_->Write("username = R7\npassword = right one\n", 0600);
        WindowUnderTest w(Room(secured.Address(), "R7"));
        QTRY_VERIFY_WITH_TIMEOUT(w.window->Room()->Connected(), 10000);
    }

    // The broker's certificate is checked against the authority named in mqtt.conf.
    void tlsWithTheTournamentsOwnAuthority() {
        QTemporaryDir dir;
        // Runs openssl in the temporary folder so relative file names land there; true only for a
        // finish within 30 s with exit code 0.
        auto run = [&](const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(30000) && p.exitCode() == 0;
        };
        // A fresh unencrypted P-256 key for each request.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"),
                             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                             QStringLiteral("-nodes")};
        QFile ext(dir.filePath(QStringLiteral("ext")));
        QVERIFY(ext.open(QIODevice::WriteOnly));
        // The IP subjectAltName lets the server certificate match the loopback address the client
        // dials.
        ext.write("subjectAltName=IP:127.0.0.1\n");
        ext.close();
        // A self-signed authority, valid two days.
        QVERIFY(run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                    QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                                QStringLiteral("-out"), QStringLiteral("ca.crt"),
                                QStringLiteral("-days"), QStringLiteral("2"),
                                QStringLiteral("-subj"), QStringLiteral("/CN=tab room")}));
        QVERIFY(run(QStringList{QStringLiteral("req")} + ec +
                    QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                QStringLiteral("-out"), QStringLiteral("server.csr"),
                                QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}));
        // The server request signed by that authority with the extension file; -CAcreateserial
        // writes the serial file beside it.
        QVERIFY(run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                     QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                     QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                     QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                     QStringLiteral("server.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                     QStringLiteral("-extfile"), QStringLiteral("ext")}));
        // Anonymous clients are allowed, so only the certificate is under test here.
        MosquittoBroker broker(QStringLiteral("certfile %1\nkeyfile %2\nallow_anonymous true\n")
                                   .arg(dir.filePath(QStringLiteral("server.crt")),
                                        dir.filePath(QStringLiteral("server.key"))));
        // On failure the broker's own output is the message.
        QVERIFY2(broker.Start(), broker.Output().constData());
        auto tls = [&](SettingsFile& s) {
            Room(broker.Address(), "R9")(s);
            s.WriteFlag(net::kSection, net::kBrokerTls, true);
        };
        {
            // Only the system's authorities: the tournament's own certificate is not trusted.
            WindowUnderTest w(tls);
            QVERIFY(w.boxes.empty());
            QVERIFY(w.window->Room()->Configured());
            QTest::qWait(1500);
            QVERIFY(!w.window->Room()->Connected());
        }
        // Mode 0600, the mode the credentials file is accepted with.
        home_->Write("cafile = " + dir.filePath(QStringLiteral("ca.crt")).toUtf8() + "\n", 0600);
        WindowUnderTest w(tls);
        QTRY_VERIFY_WITH_TIMEOUT(w.window->Room()->Connected(), 10000);
    }

    // Each row is a setting the room must refuse, with text the single message box must contain.
    void refusedSettingsAndCredentials_data() {
        QTest::addColumn<QString>("broker");
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("mode");  // of mqtt.conf; 0 for none
        QTest::addColumn<QString>("said");
        // 70000 is above 65535, the largest port.
        QTest::newRow("port out of range") << "127.0.0.1:70000"
                                           << "R1" << 0 << "Broker=";
        QTest::newRow("a URL") << "mqtt://127.0.0.1"
                               << "R1" << 0 << "Broker=";
        QTest::newRow("no room") << "127.0.0.1"
                                 << "" << 0 << "Room";
        // "#" is an MQTT wildcard, so this name would not stand for a single room topic.
        QTest::newRow("a wildcard room") << "127.0.0.1"
                                         << "R/#" << 0 << "Room";
        // Credentials readable by others or by the group are refused whatever they contain.
        QTest::newRow("others may read") << "127.0.0.1"
                                         << "R1" << 0644 << "chmod 600";
        QTest::newRow("group may read") << "127.0.0.1"
                                        << "R1" << 0640 << "chmod 600";
    }
    void refusedSettingsAndCredentials() {
        QFETCH(QString, broker);
        QFETCH(QString, room);
        QFETCH(int, mode);
        QFETCH(QString, said);
        // Mode 0 writes no file at all.
        if (mode) home_->Write("username = R1\npassword = s3cret\n", mode);
        WindowUnderTest w(Room(broker, room.toStdString()));
        TfrmMain& m = *w.window;
        QCOMPARE(w.boxes.size(), size_t(1));
        QVERIFY2(w.boxes[0].text.contains(said), qPrintable(w.boxes[0].text));
        // The message must not show the password from the file.
        QVERIFY(!w.boxes[0].text.contains(QStringLiteral("s3cret")));
        QVERIFY(!m.Room()->Configured());
        auto* console = new OperatorConsole(m);
        QVERIFY(ConsoleRoomText(*console).endsWith(QStringLiteral("未连接")));
        // The timer itself is untouched.
        m.cmdStartClick();
        QCOMPARE(m.LastSnapshot().run, RunPhase::Counting);
    }

    // Without a broker key nothing is refused and the console leaves the room label blank.
    void offWithoutABroker() {
        home_->Write("username = R1\n", 0644);  // not even looked at
        WindowUnderTest w([](SettingsFile& s) { WriteStage(s, 1, "opening", "00:30", 0); });
        QVERIFY(w.boxes.empty());
        QVERIFY(!w.window->Room()->Configured());
        auto* console = new OperatorConsole(*w.window);
        QCOMPARE(ConsoleRoomText(*console), QString());
    }

private:
    std::unique_ptr<ConfigHome> home_;
};

ZANDREL_WINDOW_TEST_MAIN(RoomLinkTest, 1920, 1080)
#include "room_link_test.moc"
