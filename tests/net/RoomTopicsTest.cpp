/*
 * Table-driven checks of the room-name validator, the topic builder and the broker-address parser.
 * Each failing case prints its own input, so the broken row is easy to find.
 */
#include <gtest/gtest.h>

#include <string>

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
    // The name is streamed into the failure message to show which row broke. Rejected names cover
    // the empty name, a 65-byte name, topic separators and wildcards, control bytes and each kind
    // of malformed UTF-8. A 64-byte name and non-ASCII text pass.
    for (const auto& c : cases) EXPECT_EQ(ValidRoomName(c.name), c.valid) << c.name;
    EXPECT_EQ(RoomTopic("A301", "state"), "zandrel/rooms/A301/state");
}

// A bare "::1" parses as a host with the default port, not as a host "" and a port; brackets are
// needed only to give a port with it.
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
        // The sentinel lets the failure branch prove that a rejected address leaves the host
        // untouched; the port is not checked there.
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
    // TLS has a port of its own; one that is given stands.
    std::string host;
    int port = 0;
    // The fourth argument asks for TLS. With no port given the default becomes 8883, while an
    // explicit 1883 is kept.
    ASSERT_TRUE(ParseBrokerAddress("[::1]", &host, &port, true));
    EXPECT_EQ(port, 8883);
    ASSERT_TRUE(ParseBrokerAddress("broker:1883", &host, &port, true));
    EXPECT_EQ(port, 1883);
}

}  // namespace
