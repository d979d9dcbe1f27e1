#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

#include "WallRooms.h"

class MqttClient;
class NetServer;
class QTimer;

// The dashboard's service: the rooms heard from the broker, served to every browser of the tab
// room as one "rooms" message on each change. Runs on the event loop; nothing here waits for the
// broker or a browser.
class Wall : public QObject {
    Q_OBJECT
public:
    Wall(QString webRoot, WallRooms::Limits limits = {}, QObject* parent = nullptr);
    ~Wall() override;

    void setList(const std::vector<ListedRoom>& list);
    bool listen(quint16 port, const QHostAddress& address, QString* error);
    quint16 port() const;
    // Takes the broker's messages and link state from now on; the client is the caller's.
    void follow(MqttClient* client);

    // One broker message and the link's state, as the client hands them on.
    void brokerMessage(const QString& topic, const QByteArray& payload);
    void brokerLink(bool connected);

    const WallRooms& rooms() const { return rooms_; }
    NetServer& server() { return *server_; }

private:
    void changed();
    void push();

    WallRooms rooms_;
    std::unique_ptr<NetServer> server_;
    QTimer* check_ = nullptr;
    bool pending_ = false;
    std::chrono::steady_clock::time_point lastPush_{};
};
