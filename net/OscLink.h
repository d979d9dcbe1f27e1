#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QObject>
#include <chrono>
#include <functional>
#include <vector>

#include "FeedPort.h"
#include "NetServer.h"

class QUdpSocket;

// OSC over UDP for control surfaces: /zandrel/start, /zandrel/pause, /zandrel/stop,
// /zandrel/next, /zandrel/previous, /zandrel/mute and /zandrel/stage <int>, through the same
// command path as the keys; every sender gets /zandrel/state back on every change. Only senders
// on the local network (loopback, or a subnet of one of this machine's interfaces) are heard.
// Messages are read and written with liblo, on the window's event loop.
class OscLink : public QObject {
    Q_OBJECT
public:
    using CommandRunner = NetServer::CommandRunner;
    static constexpr int kMaxSenders = 16;

    explicit OscLink(CommandRunner run, QObject* parent = nullptr);
    ~OscLink() override;

    bool start(quint16 port, const QHostAddress& address = QHostAddress::Any,
               QString* error = nullptr);
    void stop();
    bool isListening() const;
    quint16 port() const;

    void publish(const ClockSnapshot& snapshot);

    // Whether `sender` is on a network of `interfaces` (or loopback).
    static bool IsLocal(const QHostAddress& sender, const QList<QNetworkAddressEntry>& interfaces);
    // The /zandrel/state message for `snapshot` at `now`, as bytes on the wire.
    static QByteArray StateMessage(const ClockSnapshot& snapshot,
                                   std::chrono::steady_clock::time_point now);

private:
    void read();
    void sendState(const QHostAddress& to, quint16 port);

    CommandRunner run_;
    QUdpSocket* socket_ = nullptr;
    ClockSnapshot snapshot_;
    struct Sender {
        QHostAddress address;
        quint16 port = 0;
    };
    std::vector<Sender> senders_;  // the latest first
    QList<QNetworkAddressEntry> interfaces_;
};
