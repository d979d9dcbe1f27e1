#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "MqttCredentials.h"
#include "RoomTopics.h"

namespace {

TEST(RoomTopics, RoomNamesAreOneTopicLevelOfValidText) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"A301", true},
        {"一号厅", true},
        {"Hall 2 (north)", true},
        {std::string(64, 'r'), true},
        {"", false},
        {std::string(65, 'r'), false},
        {"A/301", false},
        {"A+", false},
        {"#", false},
        {"tab\there", false},
        {std::string("nul\0x", 5), false},
        {"\xC3", false},              // cut off
        {"\xC0\xAF", false},          // overlong '/'
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xC2\x85", false},          // a C1 control
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(ValidRoomName(c.name), c.valid) << c.name;
    EXPECT_EQ(RoomTopic("A301", "state"), "zandrel/rooms/A301/state");
}

TEST(RoomTopics, BrokerAddresses) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"broker.local", true, "broker.local", 1883},
        {"127.0.0.1:1884", true, "127.0.0.1", 1884},
        {"[::1]:1885", true, "::1", 1885},
        {"[::1]", true, "::1", 1883},
        {"::1", true, "::1", 1883},
        {"", false, "", 0},
        {":1883", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:18x", false, "", 0},
        {"[::1", false, "", 0},
        {"[::1]x", false, "", 0},
        {"two words", false, "", 0},
        {"mqtt://host", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host = "unchanged";
        int port = -1;
        EXPECT_EQ(ParseBrokerAddress(c.text, &host, &port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_EQ(host, "unchanged") << c.text;
        }
    }
}

class Credentials : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("zandrel-mqtt-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "mqtt.conf").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& text, mode_t mode) {
        std::ofstream(path_, std::ios::binary) << text;
        ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
    }
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(Credentials, OnlyTheOwnersFileIsRead) {
    MqttCredentials c;
    std::string why;
    EXPECT_EQ(ReadMqttCredentials(path_, &c, &why), CredentialsStatus::Missing);

    const std::string text =
        "\xEF\xBB\xBF# the tab room's broker\nusername = A301\r\npassword = s3cret = yes\n"
        "cafile=/etc/zandrel/ca.crt\n";
    for (const mode_t mode : {0644, 0640, 0604, 0620}) {
        Write(text, mode);
        c.username = "stale";
        EXPECT_EQ(ReadMqttCredentials(path_, &c, &why), CredentialsStatus::Refused) << mode;
        EXPECT_TRUE(c.username.empty() && c.password.empty());
        EXPECT_NE(why.find("chmod 600"), std::string::npos);
        EXPECT_EQ(why.find("s3cret"), std::string::npos);
    }
    Write(text, 0600);
    ASSERT_EQ(ReadMqttCredentials(path_, &c, &why), CredentialsStatus::Read);
    EXPECT_EQ(c.username, "A301");
    EXPECT_EQ(c.password, "s3cret = yes");
    EXPECT_EQ(c.caFile, "/etc/zandrel/ca.crt");

    // A misspelt key would otherwise connect without the password it meant.
    Write("username=A301\npasswd=s3cret\n", 0600);
    EXPECT_EQ(ReadMqttCredentials(path_, &c, &why), CredentialsStatus::Unreadable);
    EXPECT_NE(why.find("line 2"), std::string::npos);
    EXPECT_EQ(why.find("s3cret"), std::string::npos);
    EXPECT_TRUE(c.username.empty());
}

TEST(CredentialsPath, FollowsTheConfigFolder) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = xdg ? xdg : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(DefaultMqttCredentialsPath(), "/cfg/zandrel/mqtt.conf");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rule says
    ::setenv("HOME", "/home/tk", 1);
    EXPECT_EQ(DefaultMqttCredentialsPath(), "/home/tk/.config/zandrel/mqtt.conf");
    ::setenv("HOME", home.c_str(), 1);
    if (xdg)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
