// The link in a build without the broker client: never made (Available() is false).
#include "RoomLink.h"

#include "main.h"

RoomLink::RoomLink(TfrmMain& main) : QObject(&main), main_(main) {}
RoomLink::~RoomLink() = default;

bool RoomLink::Available() { return false; }
void RoomLink::LoadSettings() {}
bool RoomLink::Configured() const { return false; }
bool RoomLink::Connected() const { return false; }
void RoomLink::Publish() {}
void RoomLink::SayAlive() {}
void RoomLink::Refuse(const QString&) {}
