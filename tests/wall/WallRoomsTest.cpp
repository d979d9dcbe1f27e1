/*
 * Tests the wall's room table. It covers parsing topics of the form zandrel/rooms/<room>/<kind>,
 * the JSON object check with its byte and depth limits and its reading of a top-level serverTime,
 * the CSV room list reader, and WallRooms, which decides online state, clock offset, order and
 * eviction from broker messages. Each message is stamped with a wall-side time point. Helpers
 * build those time points and payloads, so every test drives Message and Check at chosen
 * milliseconds rather than on a real clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "JsonReader.h"
#include "WallRooms.h"

namespace {

using std::chrono::milliseconds;
using TimePoint = WallRooms::TimePoint;

// Counts milliseconds from the clock's epoch, so each test's times are plain numbers that can be
// subtracted by hand.
TimePoint At(int64_t ms) { return TimePoint(milliseconds(ms)); }

// The extra text is spliced in just before the closing brace, so it must begin with a comma, as
// the padding in the oversized state does.
std::string State(int64_t serverTime, const std::string& extra = "") {
    return R"({"type":"state","v":1,"serverTime":)" + std::to_string(serverTime) +
           R"(,"stage":1,"clocks":[{"left":1800,"anchor":5,"counting":true}])" + extra + "}";
}

// Carries only serverTime, the least an alive message may hold: an empty object or a non-number
// serverTime is refused below.
std::string Alive(int64_t serverTime) {
    return R"({"serverTime":)" + std::to_string(serverTime) + "}";
}

// Only the three kinds are accepted, with exactly one non-empty room level, and the prefix is
// case-sensitive. Spaces and non-ASCII text are allowed in a room, but the wildcard characters +
// and # are not.
TEST(WallTopics, OnlyTheRoomsOwnThreeTopics) {
    struct Case {
        const char* topic;
        bool ok;
        const char* room;
        RoomTopicKind kind;
    };
    const Case cases[] = {
        {"zandrel/rooms/A301/state", true, "A301", RoomTopicKind::State},
        {"zandrel/rooms/A301/online", true, "A301", RoomTopicKind::Online},
        {"zandrel/rooms/A301/alive", true, "A301", RoomTopicKind::Alive},
        {"zandrel/rooms/报告厅 2/state", true, "报告厅 2", RoomTopicKind::State},
        {"zandrel/rooms/A301/other", false, "", RoomTopicKind::State},
        {"zandrel/rooms/A301", false, "", RoomTopicKind::State},
        {"zandrel/rooms//state", false, "", RoomTopicKind::State},
        {"zandrel/rooms/a/b/state", false, "", RoomTopicKind::State},
        {"zandrel/rooms/A+/state", false, "", RoomTopicKind::State},
        {"zandrel/rooms/A#/state", false, "", RoomTopicKind::State},
        {"zandrel/room/A301/state", false, "", RoomTopicKind::State},
        {"Zandrel/rooms/A301/state", false, "", RoomTopicKind::State},
        {"", false, "", RoomTopicKind::State},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        const auto t = ParseRoomTopic(c.topic);
        // ASSERT ends the test at the first wrong verdict, and refused topics skip the field
        // checks that follow.
        ASSERT_EQ(t.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(t->room, c.room);
        EXPECT_EQ(t->kind, c.kind);
    }
}

TEST(WallJson, ObjectCheck) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"snapshot", State(12), true},
        {"empty object", "{}", true},
        {"escapes", R"({"a":"\"\\\/\b\f\n\r\t\u00e9","b":[1,-2.5e3,true,false,null]})", true},
        {"array at the top", "[1]", false},
        {"string at the top", R"("x")", false},
        {"trailing bytes", "{}x", false},
        {"two objects", "{}{}", false},
        {"unclosed", R"({"a":[1,2})", false},
        {"raw control in a string", "{\"a\":\"\x01\"}", false},
        {"bad escape", R"({"a":"\x"})", false},
        {"short unicode escape", R"({"a":"\u12"})", false},
        {"leading zero", R"({"a":01})", false},
        {"bare word", R"({"a":nope})", false},
        {"invalid UTF-8", "{\"a\":\"\xff\"}", false},
        {"overlong slash", "{\"a\":\"\xC0\xAF\"}", false},
        {"a surrogate", "{\"a\":\"\xED\xA0\x80\"}", false},
        {"cut-off sequence", "{\"a\":\"\xE4\xB8\"}", false},
        {"the replacement character itself", "{\"a\":\"\xEF\xBF\xBD 中\"}", true},
        {"missing value", R"({"a":})", false},
        {"trailing comma", R"({"a":1,})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 16 KiB and depth 16 apply to every table case, and each case stays far below the size
        // limit.
        EXPECT_EQ(CheckJsonObject(c.text, 16 * 1024, 16), c.ok);
    }
    // Depth: 16 levels pass, 17 do not, and a payload deeper than any stack is refused.
    const auto nested = [](int levels) {
        // nested(n) has the outer object plus n-1 arrays, so its depth is n; for example,
        // nested(3) is {"a":[[0]]}.
        return "{\"a\":" + std::string(static_cast<size_t>(levels - 1), '[') + "0" +
               std::string(static_cast<size_t>(levels - 1), ']') + "}";
    };
    EXPECT_TRUE(CheckJsonObject(nested(16), 1 << 20, 16));
    EXPECT_FALSE(CheckJsonObject(nested(17), 1 << 20, 16));
    // About 200 000 bytes fit under the 1 MiB limit, so depth alone refuses it.
    EXPECT_FALSE(CheckJsonObject(nested(100000), 1 << 20, 16));
    // Size is counted in bytes.
    const std::string big = "{\"a\":\"" + std::string(100, 'x') + "\"}";
    // The byte limit is inclusive: exactly big.size() passes, and one byte less fails.
    EXPECT_TRUE(CheckJsonObject(big, big.size(), 16));
    EXPECT_FALSE(CheckJsonObject(big, big.size() - 1, 16));
}

// The optional out-argument is filled only by a top-level integer serverTime. It is emptied on
// every call, as the second check shows after the first set it to 123456789012.
TEST(WallJson, ServerTimeOnlyFromTheTopLevel) {
    std::optional<int64_t> t;
    ASSERT_TRUE(
        CheckJsonObject(R"({"x":{"serverTime":5},"serverTime":123456789012})", 1000, 16, &t));
    EXPECT_EQ(t, 123456789012);
    ASSERT_TRUE(CheckJsonObject(R"({"x":{"serverTime":5}})", 1000, 16, &t));
    EXPECT_FALSE(t.has_value());
    // A non-integer number leaves no time but keeps the object valid, while a string value fails
    // the whole check.
    ASSERT_TRUE(CheckJsonObject(R"({"serverTime":1.5})", 1000, 16, &t));
    EXPECT_FALSE(t.has_value());
    EXPECT_FALSE(CheckJsonObject(R"({"serverTime":"1"})", 1000, 16, &t));
}

TEST(WallRoomList, ReadsCsvAndReportsBadLines) {
    const std::string text =
        "\xEF\xBB\xBFroom,venue\r\n"
        "A301,\"Hall A, east\"\r\n"
        "\r\n"
        "B2 , 报告厅 \r\n"
        "C/1,bad room\r\n"
        "A301,again\r\n"
        "D4\r\n"
        "E5,\"unclosed\r\n"
        "F6,a,b\r\n"
        "G7,\"say \"\"hi\"\"\"\n"
        "\xff,x\n"
        "H8,x\x01y";
    const RoomList list = ReadRoomList(text);
    ASSERT_EQ(list.rooms.size(), 4u);
    EXPECT_EQ(list.rooms[0].room, "A301");
    EXPECT_EQ(list.rooms[0].venue, "Hall A, east");
    EXPECT_EQ(list.rooms[1].room, "B2");
    EXPECT_EQ(list.rooms[1].venue, "报告厅");
    EXPECT_EQ(list.rooms[2].room, "D4");
    EXPECT_EQ(list.rooms[2].venue, "");
    EXPECT_EQ(list.rooms[3].venue, "say \"hi\"");
    ASSERT_EQ(list.problems.size(), 6u);
    const char* lines[] = {"line 5:", "line 6:", "line 8:", "line 9:", "line 11:", "line 12:"};
    // rfind(prefix, 0) == 0 is a starts-with test, so only the line label is checked, not the
    // message wording.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(list.problems[i].rfind(lines[i], 0), 0u) << i;
}

TEST(WallRoomList, CapsTheNumberOfRooms) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "R" + std::to_string(i) + "\n";
    // With a cap of 10, the two extra rooms yield a single problem rather than one per line.
    const RoomList list = ReadRoomList(text, 10);
    EXPECT_EQ(list.rooms.size(), 10u);
    ASSERT_EQ(list.problems.size(), 1u);
}

TEST(WallRoomsTable, OnlineOfflineBySilenceAndWill) {
    WallRooms rooms;
    EXPECT_TRUE(rooms.Message("zandrel/rooms/A/online", "1", At(1000)));
    EXPECT_TRUE(rooms.Find("A")->online);
    // Heard at 1000, the room still counts as online at 4999 and is offline at 5000, so 4000 ms of
    // silence is the limit. Check returns true only when it changed something.
    EXPECT_FALSE(rooms.Check(At(4999)));
    EXPECT_TRUE(rooms.Check(At(5000)));  // 4 s of nothing
    EXPECT_FALSE(rooms.Find("A")->online);
    EXPECT_TRUE(rooms.Message("zandrel/rooms/A/alive", Alive(9000), At(6000)));
    EXPECT_TRUE(rooms.Find("A")->online);
    // The last will: offline at once, and a retained state arriving after it changes nothing.
    EXPECT_TRUE(rooms.Message("zandrel/rooms/A/online", "0", At(6100)));
    EXPECT_FALSE(rooms.Find("A")->online);
    // The state is stored even though it does not bring the room back online.
    rooms.Message("zandrel/rooms/A/state", State(9200), At(6200));
    EXPECT_FALSE(rooms.Find("A")->online);
    EXPECT_EQ(rooms.Find("A")->state, State(9200));
    // Alive is never retained: only a live room sends it.
    EXPECT_TRUE(rooms.Message("zandrel/rooms/A/alive", Alive(9300), At(6300)));
    EXPECT_TRUE(rooms.Find("A")->online);
}

TEST(WallRoomsTable, BadMessagesAreRefusedAndKeepWhatWasThere) {
    WallRooms::Limits limits;
    limits.maxState = 200;
    WallRooms rooms(limits);
    ASSERT_TRUE(rooms.Message("zandrel/rooms/A/state", State(1), At(0)));
    const char* bad[][2] = {
        {"zandrel/rooms/A/state", "[1,2]"}, {"zandrel/rooms/A/state", "{\"a\":"},
        {"zandrel/rooms/A/online", "yes"},  {"zandrel/rooms/A/alive", "{\"serverTime\":\"x\"}"},
        {"zandrel/rooms/A/alive", "{}"},    {"zandrel/rooms/A/alive", "{\"serverTime\":[1]}"},
        {"zandrel/rooms/B+/state", "{}"},   {"zandrel/other", "{}"},
    };
    for (const auto& m : bad) EXPECT_FALSE(rooms.Message(m[0], m[1], At(10))) << m[0] << m[1];
    const std::string tooBig = State(2, ",\"pad\":\"" + std::string(200, 'x') + "\"");
    EXPECT_FALSE(rooms.Message("zandrel/rooms/A/state", tooBig, At(10)));
    // Nine refusals: the eight bad messages plus the oversized state. Because all were refused,
    // A's first state stays.
    EXPECT_EQ(rooms.Refused(), 9u);
    EXPECT_EQ(rooms.Find("A")->state, State(1));
    EXPECT_EQ(rooms.Size(), 1u);  // refused messages make no room
}

TEST(WallRoomsTable, OffsetIsTheLargestFloorOfTheWindow) {
    WallRooms rooms;
    // The room's clock runs 50 000 ms ahead of the wall's; messages take 3 to 40 ms.
    rooms.Message("zandrel/rooms/A/alive", Alive(51'000 - 40), At(1000));
    // The offset is serverTime minus arrival time: 50 960 - 1000 = 49 960. Later samples give 49
    // 997 and 49 975, and the largest is kept.
    EXPECT_EQ(WallRooms::Offset(*rooms.Find("A")), 49'960);
    rooms.Message("zandrel/rooms/A/alive", Alive(52'000 - 3), At(2000));
    rooms.Message("zandrel/rooms/A/alive", Alive(53'000 - 25), At(3000));
    EXPECT_EQ(WallRooms::Offset(*rooms.Find("A")), 49'997);
    // A state made long ago and kept by the broker pulls nothing down.
    rooms.Message("zandrel/rooms/A/state", State(20'000), At(3500));
    // Whether or not a state counts as a sample, 20 000 - 3500 = 16 500 lies below the kept
    // maximum.
    EXPECT_EQ(WallRooms::Offset(*rooms.Find("A")), 49'997);
    // The best sample leaves the 30 s window.
    for (int64_t t = 4000; t <= 33'000; t += 1000)
        rooms.Message("zandrel/rooms/A/alive", Alive(50'000 + t - 20), At(t));
    // Each loop sample is 49 980. By 33 000 the 49 997 sample taken at 2000 is over 30 s old,
    // leaving 49 980 as the largest.
    EXPECT_EQ(WallRooms::Offset(*rooms.Find("A")), 49'980);
}

TEST(WallRoomsTable, ARoomBackAfterSilenceMayHaveANewClock) {
    WallRooms rooms;
    rooms.Message("zandrel/rooms/A/alive", Alive(90'000), At(1000));
    rooms.Check(At(10'000));
    ASSERT_FALSE(rooms.Find("A")->online);
    // Restarted machine: its steady clock began again near zero.
    rooms.Message("zandrel/rooms/A/online", "1", At(11'000));
    rooms.Message("zandrel/rooms/A/alive", Alive(500), At(11'010));
    // The sample 90 000 - 1000 = 89 000 from before the silence is within 30 s yet ignored. Coming
    // back online starts a new window, so the offset is -10 510.
    EXPECT_EQ(WallRooms::Offset(*rooms.Find("A")), 500 - 11'010);
}

TEST(WallRoomsTable, OrderListThenNameAndTheCap) {
    WallRooms::Limits limits;
    limits.maxRooms = 4;
    WallRooms rooms(limits);
    rooms.SetList({{"Z9", "Last hall"}, {"A1", ""}}, At(0));
    rooms.Message("zandrel/rooms/M5/online", "1", At(1));
    rooms.Message("zandrel/rooms/B2/online", "1", At(2));
    // Two listed rooms plus M5 and B2 fill the cap of 4, and none has been silent 4000 ms yet.
    EXPECT_FALSE(rooms.Message("zandrel/rooms/C3/online", "1", At(3)));  // past the cap
    EXPECT_EQ(rooms.Size(), 4u);
    const std::string json = rooms.Json(At(2));
    const auto z = json.find("\"Z9\""), a = json.find("\"A1\""), b = json.find("\"B2\""),
               m = json.find("\"M5\"");
    ASSERT_NE(m, std::string::npos);
    // Listed rooms come first in list order (Z9 before A1), then unlisted ones by name (B2 before
    // M5).
    EXPECT_LT(z, a);
    EXPECT_LT(a, b);
    EXPECT_LT(b, m);
    EXPECT_NE(json.find(R"("room":"Z9","venue":"Last hall","listed":true,"online":false,)"
                        R"("heard":false,"offset":null,"state":null)"),
              std::string::npos);
    // Once silent, the room heard least recently makes way; listed rooms never do.
    EXPECT_TRUE(rooms.Message("zandrel/rooms/C3/online", "1", At(4001)));
    EXPECT_EQ(rooms.Find("M5"), nullptr);
    EXPECT_NE(rooms.Find("B2"), nullptr);
    EXPECT_TRUE(rooms.Message("zandrel/rooms/D4/online", "1", At(4002)));
    EXPECT_EQ(rooms.Find("B2"), nullptr);
    // C3 and D4 were just heard, and Z9 and A1 are listed, so nothing can make way and E5 is
    // refused.
    EXPECT_FALSE(rooms.Message("zandrel/rooms/E5/online", "1", At(4003)));
    EXPECT_NE(rooms.Find("Z9"), nullptr);
    EXPECT_NE(rooms.Find("A1"), nullptr);
}

TEST(WallRoomsTable, HostileStatesStayInsideTheirString) {
    WallRooms rooms;
    rooms.SetBroker(true);
    const std::string hostile =
        R"({"serverTime":1,"stageName":"</script><img src=x onerror=alert(1)>\"},{\"x\":\"\u2028","clocks":[]})";
    ASSERT_TRUE(rooms.Message("zandrel/rooms/A/state", hostile, At(0)));
    const std::string json = rooms.Json(At(1));
    std::optional<int64_t> t;
    // The output must still be one valid JSON object within depth 4. Finding JsonQuote(hostile)
    // shows the whole payload sits inside a single quoted string.
    ASSERT_TRUE(CheckJsonObject(json, 1 << 20, 4, &t));
    EXPECT_EQ(t, 1);
    EXPECT_NE(json.find(JsonQuote(hostile)), std::string::npos);
    EXPECT_NE(json.find("\"broker\":true"), std::string::npos);
}

}  // namespace
