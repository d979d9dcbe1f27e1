// Any bytes as what rooms send the wall, or as its room list: nothing may crash it, and the
// page's message must stay one well-formed JSON object whatever the rooms sent.
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "RoomTopics.h"
#include "WallRooms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    WallRooms::Limits limits;
    limits.maxRooms = 8;
    WallRooms rooms(limits);
    const WallRooms::TimePoint t0{};
    if (data[0] & 1) {
        const RoomList list = ReadRoomList(text, 8);
        for (const ListedRoom& r : list.rooms)
            if (!ValidRoomName(r.room)) std::abort();
        rooms.SetList(list.rooms, t0);
    } else {
        // Messages separated by '\0': a topic, '\n', the payload.
        size_t start = 0;
        int64_t ms = 0;
        while (start <= text.size()) {
            size_t end = text.find('\0', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view m = text.substr(start, end - start);
            const size_t nl = m.find('\n');
            const std::string_view topic = m.substr(0, nl);
            const std::string_view payload =
                nl == std::string_view::npos ? std::string_view() : m.substr(nl + 1);
            ms += 700;
            rooms.Message(topic, payload, t0 + std::chrono::milliseconds(ms));
            rooms.Check(t0 + std::chrono::milliseconds(ms));
            start = end + 1;
        }
    }
    if (rooms.Size() > limits.maxRooms) std::abort();
    if (!CheckJsonObject(rooms.Json(t0), 1 << 24, 4)) std::abort();
    return 0;
}
