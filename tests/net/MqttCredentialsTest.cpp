// The credentials file's rule is a POSIX one: who may read it, by its mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MqttCredentials.h"

namespace {

// Each test gets a fresh folder in the temp directory, named after the process id, and a
// credentials path inside it; SetUp creates only the folder, and the file exists only once Write
// runs.
class Credentials : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("zandrel-mqtt-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "mqtt.conf").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The binary stream keeps the CRLF as written, and the temporary ofstream is flushed and
    // closed at the end of its statement, so chmod sets the mode on the complete file.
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
    // Before any Write the file does not exist, and that reads as Missing rather than as an error.
    EXPECT_EQ(ReadMqttCredentials(path_, &c, &why), CredentialsStatus::Missing);

    // The text has a UTF-8 byte order mark, a comment line, a CRLF ending, spaces around the
    // equals signs and a password holding a second equals sign; only the first equals sign may
    // split key from value.
    const std::string text =
        "\xEF\xBB\xBF# the tab room's broker\nusername = A301\r\npassword = s3cret = yes\n"
        "cafile=/etc/zandrel/ca.crt\n";
    // Each of these modes gives some access beyond the owner: others may read with 0644 and 0604,
    // the group may read with 0640 and write with 0620.
    for (const mode_t mode : {0644, 0640, 0604, 0620}) {
        Write(text, mode);
        // The stale username proves that a refusal clears the output rather than leaving earlier
        // values in it.
        c.username = "stale";
        EXPECT_EQ(ReadMqttCredentials(path_, &c, &why), CredentialsStatus::Refused) << mode;
        EXPECT_TRUE(c.username.empty() && c.password.empty());
        EXPECT_NE(why.find("chmod 600"), std::string::npos);
        // The reason names the remedy but never echoes the secret from the file.
        EXPECT_EQ(why.find("s3cret"), std::string::npos);
    }
    // Only the owner's bits are set, so the file is read: keys and values are trimmed, the CRLF is
    // dropped and the value after the first equals sign is kept whole.
    Write(text, 0600);
    ASSERT_EQ(ReadMqttCredentials(path_, &c, &why), CredentialsStatus::Read);
    EXPECT_EQ(c.username, "A301");
    EXPECT_EQ(c.password, "s3cret = yes");
    EXPECT_EQ(c.caFile, "/etc/zandrel/ca.crt");

    // A misspelt key would otherwise connect without the password it meant.
    Write("username=A301\npasswd=s3cret\n", 0600);
    // An unknown key makes the whole file Unreadable, the reason points to its line, and the
    // fields are left empty.
    EXPECT_EQ(ReadMqttCredentials(path_, &c, &why), CredentialsStatus::Unreadable);
    EXPECT_NE(why.find("line 2"), std::string::npos);
    EXPECT_EQ(why.find("s3cret"), std::string::npos);
    EXPECT_TRUE(c.username.empty());
}

// Changes process environment variables and puts them back afterwards; HOME returns to its old
// value, or to an empty string if it was unset.
TEST(CredentialsPath, FollowsTheConfigFolder) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = xdg ? xdg : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(DefaultMqttCredentialsPath(), "/cfg/zandrel/mqtt.conf");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rule says
    ::setenv("HOME", "/home/tk", 1);
    // When XDG_CONFIG_HOME is not absolute, the path falls back to HOME/.config.
    EXPECT_EQ(DefaultMqttCredentialsPath(), "/home/tk/.config/zandrel/mqtt.conf");
    ::setenv("HOME", home.c_str(), 1);
    // XDG_CONFIG_HOME is restored only if it was set at the start, and otherwise removed.
    if (xdg)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
