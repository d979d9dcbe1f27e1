/*
 * Links the timer to the tournament broker named in the settings file. LoadSettings checks the
 * broker address, the room name and the credentials file in that order, builds the room's state,
 * online and alive topics, and starts an MqttClient whose will sets "online" to "0". Once the
 * client is up, every snapshotChanged of the window leads to one deferred Publish of the latest
 * snapshot as retained JSON, and a one-second timer sends a sign of life. A setting that cannot be
 * used goes through Refuse, which keeps the reason and leaves client_ null. changed() is emitted
 * on every change of connection or problem, so the console can redraw.
 */
#include "RoomLink.h"

#include <QTimer>

#include "Keys.h"
#include "MessageBox.h"
#include "MqttClient.h"
#include "MqttCredentials.h"
#include "QtText.h"
#include "RoomTopics.h"
#include "SettingsFile.h"
#include "SnapshotJson.h"
#include "main.h"

namespace net = keys::network;

RoomLink::RoomLink(TfrmMain& main) : QObject(&main), main_(main) {}

// The retained "0" is sent only while a connection exists; without one, the broker's will does the
// same once it notices the loss.
RoomLink::~RoomLink() {
    if (client_ && client_->isConnected())
        // Said at once rather than left to the will, which waits for the broker to notice.
        client_->publish(onlineTopic_, "0", 1, true);
    // The client is created here without a parent, so the link deletes it itself.
    delete client_;
}

// In this build the broker client is always present, so the window always makes a RoomLink.
bool RoomLink::Available() { return true; }

void RoomLink::Refuse(const QString& why) {
    // The reason is stored before changed() is emitted, so listeners reading Problem() see it. At
    // every call site client_ is null, so Configured() stays false after a refusal.
    problem_ = why;
    ShowMessageBox(main_.DialogParent(), QStringLiteral("赛场联网"),
                   why + QStringLiteral("\n\n计时器照常运行，只是这个房间不向赛场总览发送状态。"),
                   MessageIcon::Warning);
    emit changed();
}

void RoomLink::LoadSettings() {
    SettingsFile& s = main_.Settings();
    const std::string broker = s.ReadText(net::kSection, net::kBroker, "");
    // No broker at all is no error: the link stays off, with an empty Problem() and no box.
    if (broker.empty()) return;
    const std::string room = s.ReadText(net::kSection, net::kRoom, "");
    // Stored before validation, so the refusal message and Room() both show the name as it was
    // written.
    room_ = ToQString(room);
    MqttOptions options;
    // Read before the address is parsed, because ParseBrokerAddress takes the TLS flag as an
    // argument.
    options.tls = s.ReadFlag(net::kSection, net::kBrokerTls, false);
    if (!ParseBrokerAddress(broker, &options.host, &options.port, options.tls))
        return Refuse(QStringLiteral("kvora.ini 的 [NETWORK] Broker=%1 不是“主机”或“主机:端口”。")
                          .arg(ToQString(broker)));
    if (!ValidRoomName(room))
        return Refuse(QStringLiteral("kvora.ini 的 [NETWORK] Room 需要房间名（最多 64 字节，"
                                     "不含 / + #），现在是“%1”。")
                          .arg(room_));
    MqttCredentials credentials;
    std::string why;
    const std::string path = DefaultMqttCredentialsPath();
    // With no default path the case is treated like a missing file. Missing and Read both go on,
    // so a room without a credentials file connects with the empty, default-constructed
    // credentials. Only Refused and Unreadable stop the link.
    switch (path.empty() ? CredentialsStatus::Missing
                         : ReadMqttCredentials(path, &credentials, &why)) {
        case CredentialsStatus::Refused:
            return Refuse(QStringLiteral("账号文件不安全，没有使用：%1").arg(ToQString(why)));
        case CredentialsStatus::Unreadable:
            return Refuse(QStringLiteral("账号文件无法读取：%1").arg(ToQString(why)));
        case CredentialsStatus::Missing:
        case CredentialsStatus::Read:
            break;
    }
    options.username = credentials.username;
    options.password = credentials.password;
    options.caFile = credentials.caFile;
    // All three topics come from the same validated room name through RoomTopic.
    stateTopic_ = RoomTopic(room, "state");
    onlineTopic_ = RoomTopic(room, "online");
    aliveTopic_ = RoomTopic(room, "alive");
    // The will names the same topic and payload that the destructor publishes, so an orderly exit
    // and a vanished timer end in the same retained "0".
    options.willTopic = onlineTopic_;
    options.willPayload = "0";

    client_ = new MqttClient(options);
    // Runs on every connect, reconnects included. On connect, "online" is set to "1" and the
    // current snapshot is republished, so the retained state is fresh after an outage. changed()
    // is emitted on both connect and disconnect.
    connect(client_, &MqttClient::connectedChanged, this, [this](bool on) {
        if (on) {
            client_->publish(onlineTopic_, "1", 1, true);
            Publish();
        }
        emit changed();
    });
    QString error;
    if (!client_->start(&error)) {
        // The failed client is removed before Refuse, so Configured() reports false.
        delete client_;
        client_ = nullptr;
        return Refuse(QStringLiteral("无法连接赛事服务器 %1：%2").arg(ToQString(broker), error));
    }
    // Sent just after the tick or command that made the change, never inside it.
    connect(&main_, &TfrmMain::snapshotChanged, this, [this] {
        // Coalescing: however many snapshots change in one pass of the event loop, only one
        // Publish is queued, and it reads the latest snapshot when it runs. The flag is cleared
        // before publishing, so a change made during Publish queues a new one.
        if (publishPending_) return;
        publishPending_ = true;
        QTimer::singleShot(0, this, [this] {
            publishPending_ = false;
            Publish();
        });
    });
    // The timer is a child of the link and is made only after a successful start, so a refused
    // link sends no sign of life.
    alive_ = new QTimer(this);
    alive_->setInterval(1000);
    connect(alive_, &QTimer::timeout, this, &RoomLink::SayAlive);
    alive_->start();
    emit changed();
}

bool RoomLink::Configured() const { return client_ != nullptr; }

bool RoomLink::Connected() const { return client_ && client_->isConnected(); }

void RoomLink::Publish() {
    // While disconnected nothing is sent; the connect handler republishes the latest state when
    // the link comes back.
    if (!Connected()) return;
    const std::string json =
        SnapshotJson(main_.LastSnapshot(), main_.Style(), std::chrono::steady_clock::now());
    // Sent at QoS 1 and retained, so a subscriber that joins later gets the room's last state at
    // once.
    client_->publish(stateTopic_, QByteArray::fromStdString(json), 1, true);
}

// Sent at QoS 0 and not retained: a subscriber that joins late gets no stale sign of life, and a
// lost one is simply replaced a second later.
void RoomLink::SayAlive() {
    if (!Connected()) return;
    const std::string json = R"({"type":"alive","serverTime":)" +
                             std::to_string(ServerMs(std::chrono::steady_clock::now())) + "}";
    client_->publish(aliveTopic_, QByteArray::fromStdString(json), 0, false);
}
