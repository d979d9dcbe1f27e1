#include "Wall.h"

#include <QTimer>

#include "MqttClient.h"
#include "NetServer.h"

namespace {

using std::chrono::steady_clock;
constexpr auto kPushEvery = std::chrono::milliseconds(50);
constexpr int kCheckEveryMs = 250;
constexpr char kPattern[] = "zandrel/rooms/+/#";

}  // namespace

Wall::Wall(QString webRoot, WallRooms::Limits limits, QObject* parent)
    : QObject(parent),
      rooms_(limits),
      server_(std::make_unique<NetServer>(std::move(webRoot), NetServer::CommandRunner{})) {
    server_->setIndexPage(QStringLiteral("wall.html"));
    // Every message carries all rooms (about 1 KiB each): a phone on a slow network may hold a
    // few of them unread before it counts as fallen behind.
    NetServer::Limits serverLimits;
    serverLimits.maxUnsent = 4 * 1024 * 1024;
    server_->setLimits(serverLimits);
    server_->setStateSource([this] {
        const std::string json = rooms_.Json(steady_clock::now());
        return QByteArray(json.data(), static_cast<qsizetype>(json.size()));
    });
    // A room that goes quiet sends nothing to say so: the wall looks for silences itself.
    check_ = new QTimer(this);
    check_->setInterval(kCheckEveryMs);
    connect(check_, &QTimer::timeout, this, [this] {
        if (rooms_.Check(steady_clock::now())) changed();
    });
    check_->start();
}

Wall::~Wall() = default;

void Wall::setList(const std::vector<ListedRoom>& list) {
    rooms_.SetList(list, steady_clock::now());
    changed();
}

bool Wall::listen(quint16 port, const QHostAddress& address, QString* error) {
    return server_->start(port, address, error);
}

quint16 Wall::port() const { return server_->port(); }

void Wall::follow(MqttClient* client) {
    connect(client, &MqttClient::message, this, &Wall::brokerMessage);
    connect(client, &MqttClient::connectedChanged, this, &Wall::brokerLink);
    client->subscribe(kPattern, 1);
    brokerLink(client->isConnected());
}

void Wall::brokerMessage(const QString& topic, const QByteArray& payload) {
    const QByteArray t = topic.toUtf8();
    if (rooms_.Message(std::string_view(t.constData(), static_cast<size_t>(t.size())),
                       std::string_view(payload.constData(), static_cast<size_t>(payload.size())),
                       steady_clock::now()))
        changed();
}

void Wall::brokerLink(bool connected) {
    if (rooms_.SetBroker(connected)) changed();
}

// Many rooms change at once (a broker back, a round starting everywhere): one message per turn
// of the event loop, and at most one per kPushEvery, carries them all.
void Wall::changed() {
    if (pending_) return;
    pending_ = true;
    const auto since = steady_clock::now() - lastPush_;
    const auto wait =
        since >= kPushEvery
            ? std::chrono::milliseconds(0)
            : std::chrono::duration_cast<std::chrono::milliseconds>(kPushEvery - since);
    QTimer::singleShot(wait, this, &Wall::push);
}

void Wall::push() {
    pending_ = false;
    lastPush_ = steady_clock::now();
    server_->stateChanged();
}
