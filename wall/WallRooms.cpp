/*
 * Keeps the wall's view of every room heard from the broker or named in the room list, and renders
 * it as one JSON "rooms" message. Message splits a topic into room and kind and checks the
 * payload: state must be a bounded JSON object, online must be "0" or "1", and alive a flat object
 * with serverTime. It then finds or makes the room through Take and updates state, liveness and
 * clock samples. Its result tells the caller whether a push is due. Check re-derives online status
 * over time, and SetList marks the listed rooms and their order.
 */
#include "WallRooms.h"

#include <algorithm>

#include "JsonReader.h"
#include "RoomTopics.h"
#include "Utf.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr std::string_view kPrefix = kRoomTopicPrefix;
constexpr size_t kMaxVenueBytes = 128;
constexpr size_t kMaxAliveBytes = 256;
constexpr int kMaxStateDepth = 16;
constexpr int64_t kOffsetNews = 10;  // ms the offset must move before the page hears of it

// Each code point of valid UTF-8 (the settings' reader: no overlong forms, surrogates or values
// past U+10FFFF); `visit` sees each one.
template <typename Visit>
bool WalkUtf8(std::string_view s, Visit visit) {
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        const char32_t cp = utf::NextUtf8(s, i);
        // A broken sequence reads as U+FFFD too; only the character's own bytes are that.
        if (cp == utf::kReplacement && s.substr(at, i - at) != "\xEF\xBF\xBD") return false;
        // visit may refuse a code point, as the venue check does for control characters.
        if (!visit(static_cast<uint32_t>(cp))) return false;
    }
    return true;
}

// C0 controls, DEL and the C1 range 0x80-0x9F.
bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// A syntax check of one JSON value, recursing at most maxDepth deep, so no payload can exhaust
// the stack; the values themselves are not kept.
class JsonCheck {
public:
    JsonCheck(std::string_view s, int maxDepth) : s_(s), maxDepth_(maxDepth) {}

    // The top level must be an object, and only then is the serverTime slot armed. Any non-blank
    // text after the value fails: for `{"a":1} x`, pos_ stops at 'x'.
    bool Document(std::optional<int64_t>* serverTime) {
        Space();
        if (Peek() != '{') return false;
        serverTime_ = serverTime;
        if (!Value(0)) return false;
        Space();
        return pos_ == s_.size();
    }

private:
    char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    bool Take(char c) {
        // The bound test matters because Peek returns '\0' past the end, so Take('\0') would
        // otherwise succeed there.
        if (Peek() != c || pos_ >= s_.size()) return false;
        ++pos_;
        return true;
    }
    void Space() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool Word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }
    // Depth grows only on entering an object or array, so {"a":[1]} reaches depth 2. Anything that
    // does not start a string, literal or container is handed to Number, which refuses it.
    bool Value(int depth) {
        switch (Peek()) {
            case '{':
                return Object(depth + 1);
            case '[':
                return Array(depth + 1);
            case '"':
                return String(nullptr);
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                return Number(nullptr);
        }
    }
    // Entered with pos_ on the brace, hence the plain ++pos_. An empty {} is accepted, but a
    // trailing comma as in {"a":1,} fails because String then sees '}'.
    bool Object(int depth) {
        if (depth > maxDepth_) return false;
        ++pos_;
        Space();
        if (Take('}')) return true;
        for (;;) {
            Space();
            std::string key;
            if (!String(&key)) return false;
            Space();
            if (!Take(':')) return false;
            Space();
            // Only a top-level "serverTime" is read as a number, and a non-number there fails the
            // whole document. A nested key of that name is checked as an ordinary value, and a
            // repeated top-level key overwrites the earlier number.
            if (depth == 1 && key == "serverTime" && serverTime_) {
                if (!Number(serverTime_)) return false;
            } else if (!Value(depth)) {
                return false;
            }
            Space();
            if (Take('}')) return true;
            if (!Take(',')) return false;
        }
    }
    bool Array(int depth) {
        if (depth > maxDepth_) return false;
        ++pos_;
        Space();
        if (Take(']')) return true;
        for (;;) {
            Space();
            if (!Value(depth)) return false;
            Space();
            if (Take(']')) return true;
            if (!Take(',')) return false;
        }
    }
    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // Keys are kept only while short: the one key looked for is.
    bool String(std::string* out) {
        if (!Take('"')) return false;
        const size_t start = pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '"') {
                if (out && pos_ - start <= 16) out->assign(s_.substr(start, pos_ - start));
                ++pos_;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                ++pos_;
                const char e = Peek();
                if (e == 'u') {
                    for (int k = 1; k <= 4; ++k)
                        if (pos_ + static_cast<size_t>(k) >= s_.size() ||
                            Hex(s_[pos_ + static_cast<size_t>(k)]) < 0)
                            return false;
                    // Steps over the 'u' and its four hex digits at once; each digit was checked
                    // to lie inside the text.
                    pos_ += 5;
                    continue;
                }
                // Any other escape letter fails. A valid one is stepped over by the ++pos_ below,
                // since the backslash has already been passed.
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0')
                    return false;
            }
            ++pos_;
        }
        return false;
    }
    // Follows the JSON number grammar: an optional minus, then a lone 0 or a run of digits, then
    // an optional fraction and exponent. For "01", Number stops after the 0, and the caller fails
    // on the leftover '1'.
    bool Number(std::optional<int64_t>* whole) {
        const size_t start = pos_;
        Take('-');
        if (Take('0')) {
        } else if (!Digits()) {
            return false;
        }
        bool integer = true;
        if (Take('.')) {
            integer = false;
            if (!Digits()) return false;
        }
        if (Take('e') || Take('E')) {
            integer = false;
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        // Only integers of at most 18 characters, sign included, are stored, so v cannot overflow
        // int64_t. A longer or fractional serverTime leaves the optional empty while the document
        // still passes; 123456789012 is stored.
        if (whole && integer && pos_ - start <= 18) {
            int64_t v = 0;
            const bool negative = s_[start] == '-';
            for (size_t i = start + (negative ? 1 : 0); i < pos_; ++i) v = v * 10 + (s_[i] - '0');
            *whole = negative ? -v : v;
        }
        return true;
    }
    bool Digits() {
        const size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    std::string_view s_;
    size_t pos_ = 0;
    int maxDepth_;
    std::optional<int64_t>* serverTime_ = nullptr;
};

// Milliseconds since the clock's epoch, truncated by duration_cast.
int64_t WallMs(WallRooms::TimePoint t) {
    return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

// One CSV line's fields; false for an unclosed quote or text after a closing quote.
bool CsvFields(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    size_t i = 0;
    for (;;) {
        field.clear();
        // A quoted field may hold commas and doubled quotes: "a,""b""" yields a,"b". Unquoted
        // fields keep any quotes and spaces as they stand.
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size()) return false;
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // After a closing quote only a comma or the line's end may follow, so "a" b is
            // refused.
            if (i < line.size() && line[i] != ',') return false;
        } else {
            while (i < line.size() && line[i] != ',') field += line[i++];
        }
        fields.push_back(field);
        // A trailing comma yields a final empty field, so "x," gives two fields.
        if (i >= line.size()) return true;
        ++i;  // the comma
    }
}

// Strips only spaces and tabs from both ends.
std::string Trim(std::string s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    size_t start = 0;
    while (start < s.size() && blank(s[start])) ++start;
    return s.substr(start);
}

}  // namespace

// The kind is the text after the last slash, and the room is everything between the prefix and
// that slash. For the prefix followed by "hall1/state", the room is "hall1" and the kind is State.
// Unknown kinds give nullopt.
std::optional<RoomMessageTopic> ParseRoomTopic(std::string_view topic) {
    if (topic.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const std::string_view rest = topic.substr(kPrefix.size());
    const size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view room = rest.substr(0, slash);
    const std::string_view kind = rest.substr(slash + 1);
    if (!ValidRoomName(room)) return std::nullopt;
    RoomMessageTopic t{std::string(room), RoomTopicKind::State};
    if (kind == "state")
        t.kind = RoomTopicKind::State;
    else if (kind == "online")
        t.kind = RoomTopicKind::Online;
    else if (kind == "alive")
        t.kind = RoomTopicKind::Alive;
    else
        return std::nullopt;
    return t;
}

// Size is checked before any parsing, then UTF-8 over the whole text, then syntax. serverTime is
// written only on success, and stays empty when the top-level key is absent or not a storable
// integer.
bool CheckJsonObject(std::string_view text, size_t maxBytes, int maxDepth,
                     std::optional<int64_t>* serverTime) {
    if (text.size() > maxBytes) return false;
    if (!WalkUtf8(text, [](uint32_t) { return true; })) return false;
    std::optional<int64_t> found;
    if (!JsonCheck(text, maxDepth).Document(&found)) return false;
    if (serverTime) *serverTime = found;
    return true;
}

RoomList ReadRoomList(std::string_view text, size_t maxRooms) {
    RoomList out;
    // A leading UTF-8 byte order mark is dropped before lines are split.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string> fields;
    size_t lineNo = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // start moves past the newline before the line is checked, so every continue below still
        // advances.
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto bad = [&](const std::string& why) {
            out.problems.push_back("line " + std::to_string(lineNo) + ": " + why);
        };
        // Blank lines are skipped without a report, but they still count in lineNo, so reported
        // numbers match the file's lines.
        if (Trim(std::string(line)).empty()) continue;
        if (!WalkUtf8(line, [](uint32_t) { return true; })) {
            bad("not UTF-8");
            continue;
        }
        if (!CsvFields(line, fields)) {
            bad("unclosed or misplaced quote");
            continue;
        }
        if (fields.size() > 2) {
            bad("more than two fields (quote a venue that holds a comma)");
            continue;
        }
        const std::string room = Trim(fields[0]);
        const std::string venue = fields.size() > 1 ? Trim(fields[1]) : std::string();
        // A header is recognised by its first field and only on the first line.
        if (lineNo == 1 && (room == "room" || room == "Room" || room == "房间")) continue;
        if (!ValidRoomName(room)) {
            bad("not a room name (1-64 bytes, no '/', '+', '#' or control characters)");
            continue;
        }
        if (venue.size() > kMaxVenueBytes ||
            !WalkUtf8(venue, [](uint32_t cp) { return !IsControl(cp); })) {
            bad("venue name too long or with control characters");
            continue;
        }
        // The first listing of a name wins, and each later one is reported.
        if (std::any_of(out.rooms.begin(), out.rooms.end(),
                        [&](const ListedRoom& r) { return r.room == room; })) {
            bad("room " + room + " listed twice");
            continue;
        }
        // When maxRooms rooms are already kept, the next valid room is reported and reading stops,
        // so later lines are not checked.
        if (out.rooms.size() >= maxRooms) {
            bad("more than " + std::to_string(maxRooms) + " rooms");
            break;
        }
        out.rooms.push_back({room, venue});
    }
    return out;
}

WallRooms::WallRooms(Limits limits) : limits_(limits) {}

// Every room first loses its listing and venue but keeps what was heard, so a room dropped from
// the list stays on as unlisted. Rooms are taken in list order; if Take has nothing to evict, the
// rest of the list is dropped. A repeated name keeps its first place. Check then brings the online
// flags up to date.
void WallRooms::SetList(const std::vector<ListedRoom>& list, TimePoint now) {
    for (auto& [name, room] : rooms_) {
        room.listed = false;
        room.venue.clear();
    }
    order_.clear();
    for (const ListedRoom& l : list) {
        Room* r = Take(l.room, now);
        if (!r) break;
        if (r->listed) continue;
        r->listed = true;
        r->venue = l.venue;
        order_.push_back(l.room);
    }
    Check(now);
}

WallRooms::Room* WallRooms::Take(const std::string& name, TimePoint now) {
    if (const auto it = rooms_.find(name); it != rooms_.end()) return &it->second;
    // Only a room that is unlisted and not online, by the same test as Recompute, may be evicted;
    // the one with the earliest lastHeard goes. If every room is listed or online, nullptr is
    // returned and the caller refuses.
    if (rooms_.size() >= limits_.maxRooms) {
        // A flood of made-up rooms must not lock out a real one that comes later.
        auto gone = rooms_.end();
        for (auto it = rooms_.begin(); it != rooms_.end(); ++it) {
            const Room& r = it->second;
            if (r.listed ||
                (r.heard && !r.announcedOffline && now - r.lastHeard < limits_.offlineAfter))
                continue;
            if (gone == rooms_.end() || r.lastHeard < gone->second.lastHeard) gone = it;
        }
        if (gone == rooms_.end()) return nullptr;
        rooms_.erase(gone);
    }
    // operator[] default-constructs the room. The name is stored in it because Sorted and Json
    // read names from the Room itself.
    Room& r = rooms_[name];
    r.name = name;
    return &r;
}

const WallRooms::Room* WallRooms::Find(std::string_view name) const {
    const auto it = rooms_.find(name);
    return it == rooms_.end() ? nullptr : &it->second;
}

// Each sample is serverTime minus arrival. Delay on the way only makes arrival later and the
// sample lower, so the largest sample in the window is the least delayed.
std::optional<int64_t> WallRooms::Offset(const Room& room) {
    if (room.floors.empty()) return std::nullopt;
    int64_t best = room.floors.front().second;
    for (const auto& f : room.floors) best = std::max(best, f.second);
    return best;
}

// A serverTime of 5000 arriving at wall time 4900 ms records 100. Samples beyond 128, or older
// than offsetWindow before this arrival, are dropped from the front.
void WallRooms::Floor(Room& room, TimePoint arrival, int64_t serverTime) {
    room.floors.emplace_back(arrival, serverTime - WallMs(arrival));
    while (!room.floors.empty() &&
           (room.floors.size() > 128 || arrival - room.floors.front().first > limits_.offsetWindow))
        room.floors.pop_front();
}

// A room is online only when it was heard, has not announced going offline, and was heard within
// offlineAfter. The result is true only when the flag flips, which is what Check and Message
// report.
bool WallRooms::Recompute(Room& room, TimePoint now) {
    const bool online =
        room.heard && !room.announcedOffline && now - room.lastHeard < limits_.offlineAfter;
    if (online == room.online) return false;
    room.online = online;
    return true;
}

bool WallRooms::Message(std::string_view topic, std::string_view payload, TimePoint arrival) {
    const std::optional<RoomMessageTopic> t = ParseRoomTopic(topic);
    if (!t) {
        // Every refused message is counted and leaves all rooms unchanged.
        ++refused_;
        return false;
    }
    std::optional<int64_t> serverTime;
    switch (t->kind) {
        case RoomTopicKind::State:
            if (!CheckJsonObject(payload, limits_.maxState, kMaxStateDepth, &serverTime)) {
                ++refused_;
                return false;
            }
            break;
        case RoomTopicKind::Online:
            if (payload != "0" && payload != "1") {
                ++refused_;
                return false;
            }
            break;
        case RoomTopicKind::Alive: {
            const auto fields =
                payload.size() <= kMaxAliveBytes ? ReadFlatJson(payload) : std::nullopt;
            if (fields) serverTime = JsonObject{*fields}.Integer("serverTime");
            if (!serverTime) {
                ++refused_;
                return false;
            }
            break;
        }
    }
    // Take runs only after validation, so refused payloads never create or evict a room.
    Room* room = Take(t->room, arrival);
    if (!room) {
        ++refused_;
        return false;
    }
    bool changed = false;
    const std::optional<int64_t> offsetBefore = Offset(*room);
    // A room back after a silence may have started its clock afresh (a restarted machine):
    // the old floors would hold its offset too high for a whole window.
    const bool wasOnline = room->online && arrival - room->lastHeard < limits_.offlineAfter;
    if (t->kind == RoomTopicKind::Online) {
        // "0" announces going offline, and "1" clears that announcement.
        room->announcedOffline = payload == "0";
    } else if (t->kind == RoomTopicKind::Alive) {
        // Never retained, so only a live room sends it.
        room->announcedOffline = false;
    } else if (room->state != payload) {
        room->state.assign(payload);
        changed = true;
    }
    // An offline announcement neither sets heard nor refreshes lastHeard.
    if (!room->announcedOffline) {
        if (!wasOnline) room->floors.clear();
        room->heard = true;
        room->lastHeard = arrival;
    }
    if (serverTime) Floor(*room, arrival, *serverTime);
    const std::optional<int64_t> offsetAfter = Offset(*room);
    // Offset news means a value appeared or vanished, or moved by kOffsetNews ms or more; a 9 ms
    // drift is not pushed. The first test ensures offsetBefore holds a value before it is read.
    if (offsetBefore.has_value() != offsetAfter.has_value() ||
        (offsetAfter && std::abs(*offsetAfter - *offsetBefore) >= kOffsetNews))
        changed = true;
    // Recompute comes before || so the online flag is updated even when changed is already true.
    return Recompute(*room, arrival) || changed;
}

bool WallRooms::Check(TimePoint now) {
    bool changed = false;
    // Recompute stays left of || so every room is recomputed even after an earlier one changed.
    for (auto& [name, room] : rooms_) changed = Recompute(room, now) || changed;
    return changed;
}

bool WallRooms::SetBroker(bool connected) {
    // Reports a change only when the link state actually flips.
    if (connected == broker_) return false;
    broker_ = connected;
    return true;
}

std::vector<const WallRooms::Room*> WallRooms::Sorted() const {
    std::vector<const Room*> out;
    out.reserve(rooms_.size());
    // Listed rooms come first, in list order.
    for (const std::string& name : order_)
        if (const Room* r = Find(name)) out.push_back(r);
    // The map keeps the others in byte order of their names.
    for (const auto& [name, room] : rooms_)
        if (!room.listed) out.push_back(&room);
    return out;
}

// serverTime is the wall's own clock in ms. offset is null until a sample exists. state is
// embedded as a quoted string rather than raw JSON, and is null when empty.
std::string WallRooms::Json(TimePoint now) const {
    std::string j = R"({"type":"rooms","v":1,"serverTime":)" + std::to_string(WallMs(now));
    j += ",\"broker\":";
    j += broker_ ? "true" : "false";
    j += ",\"rooms\":[";
    bool first = true;
    for (const Room* r : Sorted()) {
        if (!first) j += ',';
        first = false;
        j += "{\"room\":" + JsonQuote(r->name);
        j += ",\"venue\":" + JsonQuote(r->venue);
        j += ",\"listed\":";
        j += r->listed ? "true" : "false";
        j += ",\"online\":";
        j += r->online ? "true" : "false";
        j += ",\"heard\":";
        j += r->heard ? "true" : "false";
        const std::optional<int64_t> offset = Offset(*r);
        j += ",\"offset\":" + (offset ? std::to_string(*offset) : std::string("null"));
        j += ",\"state\":" + (r->state.empty() ? std::string("null") : JsonQuote(r->state));
        j += '}';
    }
    j += "]}";
    return j;
}
