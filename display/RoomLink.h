#pragma once

#include <QObject>
#include <QString>

#include "FeedPort.h"

class MqttClient;
class QTimer;
class TfrmMain;

// The room's part in a tournament: with [NETWORK] Broker and Room set, every change of the feed
// goes to the broker as the room's retained state, with an "online" flag the broker turns to "0"
// when the timer vanishes, and a sign of life each second. The link never waits: a broker that
// is down costs the "未连接" mark on the console, and the link comes back by itself.
class RoomLink : public QObject {
    Q_OBJECT
public:
    explicit RoomLink(TfrmMain& main);
    ~RoomLink() override;

    // False in a build without the broker client: the window then makes no link.
    static bool Available();
    // At start-up. Settings or a credentials file that cannot be used are told in a box, and
    // the timer runs on without the link.
    void LoadSettings();
    // A broker is set, and the link is up or trying.
    bool Configured() const;
    bool Connected() const;
    QString Room() const { return room_; }
    // Why the link is off although a broker is set; empty otherwise.
    QString Problem() const { return problem_; }

signals:
    void changed();

private:
    // The window's latest snapshot, as the room's retained state.
    void Publish();
    void SayAlive();
    void Refuse(const QString& why);

    TfrmMain& main_;
    MqttClient* client_ = nullptr;
    QTimer* alive_ = nullptr;
    QString room_;
    QString problem_;
    bool publishPending_ = false;
    std::string stateTopic_, onlineTopic_, aliveTopic_;
};
