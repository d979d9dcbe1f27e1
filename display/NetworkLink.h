#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include "SnapshotJson.h"

class NetServer;
class OscLink;
class TfrmMain;

// The window's side of the hall on the local network: menu "网络" switches the server on and
// off ([NETWORK] Enabled and Port), the feed goes to its views, and their commands come back
// through the window's own actions. The PIN is shown to the operator only: in the dialog, on
// the console, and with --show-pin on standard output; it is never written anywhere else.
class NetworkLink : public QObject {
    Q_OBJECT
public:
    explicit NetworkLink(TfrmMain& main);
    ~NetworkLink() override;

    // False in a build without the server: the window then makes no link and no menu for it.
    static bool Available();
    // The looks the views dress in.
    void SetStyle(const HallStyle& style);

    // At start-up: the server runs when [NETWORK] Enabled says so.
    void LoadSettings();
    // The menu: true when the server now runs as asked. A port that is taken is told in a box;
    // the timer goes on without the server.
    bool SetEnabled(bool on);
    bool Running() const;
    quint16 Port() const;
    // "http://192.168.1.20:8765/"; empty while the server is off.
    QString Address() const;
    QString Pin() const;
    NetServer& Server() { return *server_; }
    // The UDP port OSC listens on; 0 while it is off or the build has none.
    quint16 OscPort() const;
    // The small dialog with the address, its QR code and the PIN.
    void ShowInfo();

    // The machine's first IPv4 address that is not loopback, or 127.0.0.1 when there is none.
    static QString LocalIPv4();
    // `text` as a QR code, black modules on white with the quiet zone, `scale` pixels a module;
    // a null image when it cannot be made.
    static QImage QrCode(const QString& text, int scale);
    // The places to look for the pages: installed, beside the program, the source tree.
    static QStringList WebFolders();

signals:
    // Started, stopped, or a new PIN.
    void changed();

private:
    TfrmMain& main_;
    NetServer* server_ = nullptr;
    OscLink* osc_ = nullptr;  // when the build has OSC
    bool showPin_ = false;
};
