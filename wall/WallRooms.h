#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the wall knows of every room, fed from the broker's messages. No toolkit: the tests and
// the fuzzer drive it with plain strings and time points. Everything a room sends is untrusted.

enum class RoomTopicKind { State, Online, Alive };
struct RoomMessageTopic {
    std::string room;
    RoomTopicKind kind;
};
// "zandrel/rooms/<room>/state|online|alive" with a valid room name; nullopt for any other topic.
std::optional<RoomMessageTopic> ParseRoomTopic(std::string_view topic);

// A JSON object of at most `maxBytes`, nested at most `maxDepth` deep, in well-formed UTF-8,
// with nothing after it. Its top-level "serverTime" when that is an integer, in `serverTime`.
bool CheckJsonObject(std::string_view text, size_t maxBytes, int maxDepth,
                     std::optional<int64_t>* serverTime = nullptr);

// The room list: one "room,venue" line per room (CSV quoting allowed), UTF-8 with or without a
// byte-order mark. A header line "room,..." or "房间,..." and blank lines are skipped; bad lines
// are reported as "line N: why" and left out.
struct ListedRoom {
    std::string room;
    std::string venue;
};
struct RoomList {
    std::vector<ListedRoom> rooms;
    std::vector<std::string> problems;
};
RoomList ReadRoomList(std::string_view text, size_t maxRooms = 500);

class WallRooms {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Limits {
        // A new room past this many takes the place of the longest silent room not listed, if
        // one is offline; else it is refused.
        size_t maxRooms = 500;
        size_t maxState = 16 * 1024;
        std::chrono::milliseconds offlineAfter{4000};
        // How far back the offset's floor looks: long enough to outlast a slow stretch of the
        // broker, short enough that a room whose clock started afresh is right again soon.
        std::chrono::milliseconds offsetWindow{30'000};
    };
    struct Room {
        std::string name;
        std::string venue;
        bool listed = false;
        bool announcedOffline = false;  // its last "online" said "0"
        bool heard = false;
        TimePoint lastHeard{};
        std::string state;  // the latest state payload, checked; empty before the first
        // Samples of (arrival, room's serverTime − arrival in wall ms); their largest is the
        // offset.
        std::deque<std::pair<TimePoint, int64_t>> floors;
        bool online = false;  // as last computed
    };

    explicit WallRooms(Limits limits);
    WallRooms() : WallRooms(Limits{}) {}

    // Rooms of the list come first in its order, and stay even when never heard.
    void SetList(const std::vector<ListedRoom>& list, TimePoint now);
    // One broker message. True when what the page shows changed.
    bool Message(std::string_view topic, std::string_view payload, TimePoint arrival);
    // Rooms gone silent; true when one changed.
    bool Check(TimePoint now);
    bool SetBroker(bool connected);
    bool Broker() const { return broker_; }

    // The page's message: {"type":"rooms","v":1,"serverTime":..,"broker":..,"rooms":[..]}.
    std::string Json(TimePoint now) const;

    size_t Size() const { return rooms_.size(); }
    const Room* Find(std::string_view name) const;
    // Messages left unused: topics not of a room, bad payloads, rooms past the cap.
    uint64_t Refused() const { return refused_; }
    // The room's clock less the wall's, in ms; nullopt before any time was heard from it.
    static std::optional<int64_t> Offset(const Room& room);

private:
    Room* Take(const std::string& name, TimePoint now);
    bool Recompute(Room& room, TimePoint now);
    void Floor(Room& room, TimePoint arrival, int64_t serverTime);
    std::vector<const Room*> Sorted() const;

    Limits limits_;
    std::map<std::string, Room, std::less<>> rooms_;
    std::vector<std::string> order_;  // the list's rooms, in its order
    bool broker_ = false;
    uint64_t refused_ = 0;
};
