// The link in a build without the local-network server: never made (Available() is false), so
// the window shows no "网络" menu; the rest only keeps the callers whole.
#include "NetworkLink.h"

#include "main.h"

NetworkLink::NetworkLink(TfrmMain& main) : QObject(&main), main_(main) {}
NetworkLink::~NetworkLink() = default;

bool NetworkLink::Available() { return false; }
void NetworkLink::SetStyle(const HallStyle&) {}
void NetworkLink::LoadSettings() {}
bool NetworkLink::SetEnabled(bool) { return false; }
bool NetworkLink::Running() const { return false; }
quint16 NetworkLink::Port() const { return 0; }
QString NetworkLink::Address() const { return {}; }
QString NetworkLink::Pin() const { return {}; }
quint16 NetworkLink::OscPort() const { return 0; }
void NetworkLink::ShowInfo() {}
QString NetworkLink::LocalIPv4() { return QStringLiteral("127.0.0.1"); }
QImage NetworkLink::QrCode(const QString&, int) { return {}; }
QStringList NetworkLink::WebFolders() { return {}; }
