#pragma once

#include <string>

// What a broker may ask for, kept out of kvora.ini: that file is copied between rooms.
struct MqttCredentials {
    std::string username;
    std::string password;
    std::string caFile;
};

enum class CredentialsStatus { Missing, Read, Refused, Unreadable };

// Reads "key = value" lines (username, password, cafile; '#' begins a comment). A file that the
// group or others may read is Refused and read no further. `why` tells the operator what is
// wrong, never the password.
CredentialsStatus ReadMqttCredentials(const std::string& path, MqttCredentials* out,
                                      std::string* why);

// $XDG_CONFIG_HOME/zandrel/mqtt.conf, else ~/.config/zandrel/mqtt.conf; on Windows
// %APPDATA%\zandrel\mqtt.conf. UTF-8.
std::string DefaultMqttCredentialsPath();
