#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "RoomTopics.h"

// Where and how to reach the broker. Secrets come from the credentials file, never kvora.ini.
struct MqttOptions {
    std::string host;
    int port = 1883;
    std::string clientId;  // empty: the library makes one
    std::string username;
    std::string password;
    bool tls = false;
    // With tls: the authority the broker's certificate is checked against; with neither, the
    // system's own.
    std::string caFile;
    std::string caPath;
    int keepAliveS = 5;  // the least the library takes
    // Published by the broker when the link dies without a goodbye; empty topic: none.
    std::string willTopic;
    std::string willPayload;
    bool willRetain = true;
};

// A broker link that never holds up its owner's thread: the library's network loop runs on a
// thread of its own, connecting (names resolved there too) and reconnecting by itself, every
// 1 to 2 s, for as long as the client is started. Signals arrive on the owner's thread.
class MqttClient : public QObject {
    Q_OBJECT
public:
    explicit MqttClient(MqttOptions options, QObject* parent = nullptr);
    ~MqttClient() override;

    // False, with the reason, when the library refuses the options (a CA file it cannot read).
    bool start(QString* error = nullptr);
    // Says goodbye (so no will is published) and waits for the thread.
    void stop();
    bool isConnected() const;

    // Queued for the network thread; false while not connected (nothing is queued then: a room
    // publishes its latest state again when the link comes back).
    bool publish(const std::string& topic, const QByteArray& payload, int qos, bool retain);
    // Kept, and made again at every connection.
    void subscribe(const std::string& pattern, int qos);

signals:
    void connectedChanged(bool connected);
    void message(const QString& topic, const QByteArray& payload);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
