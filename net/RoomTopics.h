#pragma once

#include <string>
#include <string_view>

// A room's topics on a tournament's broker: zandrel/rooms/<room>/state (the snapshot, retained),
// .../online ("1", and "0" as the last will, retained) and .../alive (each second, not kept).
inline constexpr const char* kRoomTopicPrefix = "zandrel/rooms/";

// 1 to 64 bytes of valid UTF-8, none of them a control character, '/', '+' or '#', so that a
// name is one topic level and never a wildcard.
bool ValidRoomName(std::string_view name);

// "host" or "host:port" ("[::1]:1884" for IPv6); false when it is not one. Without a port, MQTT's
// own: 1883, or 8883 for TLS.
bool ParseBrokerAddress(const std::string& text, std::string* host, int* port, bool tls = false);

// "zandrel/rooms/<room>/<leaf>".
std::string RoomTopic(std::string_view room, std::string_view leaf);
