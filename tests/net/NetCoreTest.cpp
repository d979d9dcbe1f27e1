/*
 * Tests the network pieces one at a time with fixed inputs: the incremental HTTP request parser
 * and its size limits, the mapping of URL paths to web-folder files, a reader for flat JSON
 * objects, PIN pairing with per-address lockout, per-client command deduplication by sequence
 * number, and the JSON snapshot of clock state. Randomness is seeded where exact results are
 * checked, and the default source is checked only statistically over many draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "HttpRequest.h"
#include "JsonReader.h"
#include "Pairing.h"
#include "SnapshotJson.h"
#include "StaticPath.h"

namespace {

using State = HttpRequestParser::State;

// One row of the parser table: the bytes fed in a single call, the state expected back and, for
// Error rows only, the HTTP status the parser must report.
struct HttpCase {
    const char* name;
    std::string bytes;
    State state;
    int status;  // for errors
};

// The limit rows are built from kMaxRequestLine and kMaxRequestHead, so they exceed those limits
// whatever their values; a line or head that never ends still fails once it is too long, instead
// of waiting for more.
TEST(HttpParser, LimitsAndMalformedRequests) {
    const std::string big(kMaxRequestHead, 'a');
    // Content-Length is refused with 400 when it overflows, repeats (even with an equal value) or
    // carries a sign; chunked transfer gets 411, and a declared length of 16385 gets 413 from the
    // head alone, before any body byte arrives.
    const HttpCase cases[] = {
        {"plain get", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", State::Done, 0},
        {"head not finished", "GET / HTTP/1.1\r\nHost: x\r\n", State::NeedMore, 0},
        {"request line too long", "GET /" + std::string(kMaxRequestLine, 'a'), State::Error, 414},
        {"headers too large", "GET / HTTP/1.1\r\nX: " + big + "\r\n\r\n", State::Error, 431},
        {"headers too large, never ending", "GET / HTTP/1.1\r\n" + big, State::Error, 431},
        {"body too large", "POST /api/command HTTP/1.1\r\nContent-Length: 16385\r\n\r\n",
         State::Error, 413},
        {"huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
         State::Error, 400},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nab",
         State::Error, 400},
        {"signed length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", State::Error, 400},
        {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", State::Error, 411},
        {"no version", "GET /\r\n\r\n", State::Error, 400},
        {"unknown version", "GET / HTTP/2.0\r\n\r\n", State::Error, 400},
        {"header without colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", State::Error, 400},
        {"space in name", "GET / HTTP/1.1\r\nHo st: x\r\n\r\n", State::Error, 400},
        {"control in target", std::string("GET /a\x01 HTTP/1.1\r\n\r\n"), State::Error, 400},
        {"body waits", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", State::NeedMore, 0},
    };
    for (const HttpCase& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequestParser p;
        EXPECT_EQ(p.Feed(c.bytes), c.state);
        // Only Error rows check the status; the 0 in the other rows is unused.
        if (c.state == State::Error) {
            EXPECT_EQ(p.ErrorStatus(), c.status);
        }
    }
}

// The same request goes through one Feed call and through one call per byte, and both must give
// identical fields, so the parser has to keep partial state between calls. Bytes after the 11-byte
// body are not taken into it and stay in Leftover.
TEST(HttpParser, ByteByByteGivesTheSameRequestAndKeepsWhatFollows) {
    const std::string request =
        "POST /api/command?x=1 HTTP/1.1\r\nHost: a\r\nAuthorization:  Bearer t \r\n"
        "Content-Length: 11\r\n\r\n{\"a\":\"b c\"}NEXT";
    for (const bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne);
        HttpRequestParser p;
        State s = State::NeedMore;
        if (oneByOne) {
            for (char c : request) s = p.Feed(std::string_view(&c, 1));
        } else {
            s = p.Feed(request);
        }
        ASSERT_EQ(s, State::Done);
        const HttpRequest& r = p.Request();
        EXPECT_EQ(r.method, "POST");
        // Path() drops the query string ?x=1.
        EXPECT_EQ(r.Path(), "/api/command");
        // The header name matches without regard to case, and the value loses the spaces around
        // it: "  Bearer t " becomes "Bearer t".
        EXPECT_EQ(r.Header("authorization"), "Bearer t");
        EXPECT_EQ(r.body, "{\"a\":\"b c\"}");
        EXPECT_EQ(p.Leftover(), "NEXT");
    }
}

// start plus pad is exactly kMaxRequestHead bytes before the closing CRLF CRLF when extra is 0,
// and that passes; one more pad byte turns the result into Error.
TEST(HttpParser, HeadExactlyAtTheLimitPassesOneMoreByteDoesNot) {
    const std::string start = "GET / HTTP/1.1\r\nX: ";
    for (const size_t extra : {size_t{0}, size_t{1}}) {
        const std::string pad(kMaxRequestHead - start.size() + extra, 'a');
        HttpRequestParser p;
        const State s = p.Feed(start + pad + "\r\n\r\n");
        EXPECT_EQ(s, extra == 0 ? State::Done : State::Error) << extra;
    }
}

// An upgrade needs both headers: Connection must list Upgrade among its comma-separated tokens,
// and Upgrade must name websocket in any case. The second request has no Connection header and is
// not an upgrade.
TEST(HttpParser, WebSocketUpgradeIsRecognised) {
    HttpRequestParser p;
    p.Feed("GET /ws HTTP/1.1\r\nConnection: keep-alive, Upgrade\r\nUpgrade: WebSocket\r\n\r\n");
    EXPECT_TRUE(p.Request().WantsWebSocket());
    HttpRequestParser q;
    q.Feed("GET /ws HTTP/1.1\r\nUpgrade: websocket\r\n\r\n");
    EXPECT_FALSE(q.Request().WantsWebSocket());
}

// StaticFileName maps a request path to a file relative to the web folder, or to nothing; /
// becomes index.html and /remote becomes remote.html. Escapes are decoded before checking, so
// encoded dots, slashes, backslashes and NUL are caught too, as are .. steps, dotted names, an
// empty segment, a drive path, bad escapes, a missing leading slash and a trailing slash.
TEST(StaticPath, OnlyPlainFilesOfTheWebFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "index.html"},
        {"/remote", "remote.html"},
        {"/app.js", "app.js"},
        {"/img/qr-1.png", "img/qr-1.png"},
        {"/%61pp.js", "app.js"},
        {"/..", nullptr},
        {"/../kvora.ini", nullptr},
        {"/img/../../etc/passwd", nullptr},
        {"/%2e%2e/kvora.ini", nullptr},
        {"/%2E%2E%2fkvora.ini", nullptr},
        {"/.hidden", nullptr},
        {"//etc/passwd", nullptr},
        {"/C:/Windows/win.ini", nullptr},
        {"/a\\..\\b", nullptr},
        {"/a%5c..%5cb", nullptr},
        {"/app.js%00.png", nullptr},
        {"/%zz", nullptr},
        {"/a%2", nullptr},
        {"etc/passwd", nullptr},
        {"/img/", nullptr},
    };
    for (const auto& [path, file] : cases) {
        SCOPED_TRACE(path);
        const auto got = StaticFileName(path);
        if (file) {
            EXPECT_EQ(got, std::optional<std::string>(file));
        } else {
            // The message after << is evaluated only when the expectation fails, that is when got
            // holds a value, so *got prints the unexpected file and is never read from an empty
            // optional.
            EXPECT_FALSE(got.has_value()) << *got;
        }
    }
}

// ReadFlatJson accepts a single object whose values are scalars: strings, numbers, null and
// booleans.
TEST(FlatJson, ReadsCommandsAndRefusesAnythingElse) {
    const auto ok = ReadFlatJson(
        R"( {"type":"command","seq":12,"t0":1.5e3,"pin":"0\u00e9\ud83d\ude00","x":null,"y":true} )");
    ASSERT_TRUE(ok);
    const JsonObject obj{*ok};
    EXPECT_EQ(obj.String("type"), "command");
    EXPECT_EQ(obj.Integer("seq"), 12);
    // Integer gives nothing for 1.5e3 even though its value, 1500, is whole; the raw number is
    // still there as a double.
    EXPECT_FALSE(obj.Integer("t0"));
    EXPECT_DOUBLE_EQ(ok->at("t0").number, 1500);
    EXPECT_EQ(obj.String("pin"), "0\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_TRUE(ok->at("y").flag);

    // Refused, in order: empty input, a non-object, a nested object or array, a repeated key,
    // trailing text, a trailing comma, a leading zero, an overflowing number, a lone surrogate, an
    // unknown escape, a raw control byte, an unterminated string, a misspelt literal and an
    // unquoted key.
    const char* refused[] = {
        "",
        "[]",
        R"({"a":{"b":1}})",
        R"({"a":[1]})",
        R"({"a":1,"a":2})",
        R"({"a":1} x)",
        R"({"a":1,})",
        R"({"a":01})",
        R"({"a":1e999})",
        R"({"a":"\ud800"})",
        R"({"a":"\q"})",
        "{\"a\":\"\x01\"}",
        R"({"a":"open)",
        R"({"a":tru})",
        R"({a:1})",
    };
    for (const char* text : refused) EXPECT_FALSE(ReadFlatJson(text)) << text;
    // Deep nesting cannot recurse: it is refused at its first bracket.
    EXPECT_FALSE(ReadFlatJson("{\"a\":" + std::string(100000, '[')));
    // Builds kMaxJsonKeys + 1 keys, k0 through kMaxJsonKeys, which is one key over the limit; the
    // last comma then becomes the closing brace.
    std::string many = "{";
    for (size_t i = 0; i <= kMaxJsonKeys; ++i) many += "\"k" + std::to_string(i) + "\":1,";
    many.back() = '}';
    EXPECT_FALSE(ReadFlatJson(many));
    EXPECT_EQ(JsonQuote("a\"\\\n\x01"), R"("a\"\\\n\u0001")");
}

// A fake source of randomness that counts its calls.
struct CountingRandom {
    // A fixed seed of 42, so every run draws the same numbers.
    std::mt19937_64 engine{42};
    int calls = 0;
    uint64_t operator()() {
        ++calls;
        return engine();
    }
};

// The source is shared through a pointer, so the test can still read its call count after handing
// a copy of the lambda to Pairing.
TEST(Pairing, PinTokenAndLockout) {
    auto random = std::make_shared<CountingRandom>();
    Pairing pairing([random] { return (*random)(); });
    const std::string pin = pairing.Pin();
    ASSERT_EQ(pin.size(), 6u);
    EXPECT_EQ(pin.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_GT(random->calls, 0);

    using namespace std::chrono_literals;
    const Pairing::Time t0{};
    // This guarantees that wrong differs from pin, even when pin is all zeros.
    const std::string wrong = pin == "000000" ? "111111" : "000000";
    // kMaxWrong - 1 wrong tries from one address are each answered WrongPin and do not yet lock it
    // out.
    for (int i = 1; i < Pairing::kMaxWrong; ++i)
        EXPECT_EQ(pairing.Pair("127.0.0.2", wrong, t0).result, Pairing::Result::WrongPin);
    // Another address is counted apart.
    const auto other = pairing.Pair("127.0.0.3", pin, t0);
    EXPECT_EQ(other.result, Pairing::Result::Paired);
    // A token is 32 lowercase hex characters; KnownToken accepts only issued tokens, not any
    // string of that shape nor the empty string.
    EXPECT_EQ(other.token.size(), 32u);
    EXPECT_EQ(other.token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(pairing.KnownToken(other.token));
    EXPECT_FALSE(pairing.KnownToken(std::string(32, '0')));
    EXPECT_FALSE(pairing.KnownToken(""));

    // The kMaxWrong-th wrong try, at t0 + 1s, locks the address out for 60 seconds, until t0 +
    // 61s. At t0 + 30s the wait left is 31, and at t0 + 61s the right PIN pairs again.
    const auto fifth = pairing.Pair("127.0.0.2", wrong, t0 + 1s);
    EXPECT_EQ(fifth.result, Pairing::Result::LockedOut);
    EXPECT_EQ(fifth.retryAfter, 60);
    // Even the right PIN, while locked out.
    const auto locked = pairing.Pair("127.0.0.2", pin, t0 + 30s);
    EXPECT_EQ(locked.result, Pairing::Result::LockedOut);
    EXPECT_EQ(locked.retryAfter, 31);
    EXPECT_EQ(pairing.Pair("127.0.0.2", pin, t0 + 61s).result, Pairing::Result::Paired);
    // A PIN the API sends with each call buys no token.
    EXPECT_TRUE(pairing.Pair("127.0.0.4", pin, t0, false).token.empty());
    // Only the full PIN matches: a five-digit prefix or a seventh digit is wrong.
    EXPECT_EQ(pairing.Pair("127.0.0.4", pin.substr(0, 5), t0).result, Pairing::Result::WrongPin);
    EXPECT_EQ(pairing.Pair("127.0.0.4", pin + "0", t0).result, Pairing::Result::WrongPin);

    // Two tokens are never the same; a new PIN leaves the old tokens good.
    const auto second = pairing.Pair("127.0.0.3", pin, t0);
    EXPECT_NE(second.token, other.token);
    pairing.NewPin();
    EXPECT_TRUE(pairing.KnownToken(other.token));
}

// Uses the default source: of 2000 new PINs more than 1990 must be distinct, and each of the ten
// first digits, expected about 200 times, must appear more than 100 times.
TEST(Pairing, PinsSpreadOverAllDigits) {
    Pairing pairing;  // the system's random source
    std::set<std::string> seen;
    std::array<int, 10> firstDigit{};
    for (int i = 0; i < 2000; ++i) {
        pairing.NewPin();
        seen.insert(pairing.Pin());
        // Counts each PIN's first digit by its value, 0 to 9.
        ++firstDigit[static_cast<size_t>(pairing.Pin()[0] - '0')];
    }
    EXPECT_GT(seen.size(), 1990u);
    for (int count : firstDigit) EXPECT_GT(count, 100);
}

// Accept keeps, for each client, the highest sequence number it has accepted, and admits only a
// larger one; an equal or smaller number is dropped.
TEST(CommandDedup, RepeatedAndReorderedCommandsActOnce) {
    CommandDedup dedup;
    EXPECT_TRUE(dedup.Accept("a", 1));
    EXPECT_FALSE(dedup.Accept("a", 1));
    EXPECT_TRUE(dedup.Accept("b", 1));  // clients are apart
    EXPECT_TRUE(dedup.Accept("a", 3));
    EXPECT_FALSE(dedup.Accept("a", 2));  // late, overtaken by 3

    // 1,000 commands of 100 distinct numbers, each sent several times and shuffled: exactly
    // the ones that arrive above every number before them act, each at most once.
    std::vector<int64_t> seqs;
    for (int64_t s = 1; s <= 100; ++s)
        for (int k = 0; k < 10; ++k) seqs.push_back(s);
    // The shuffle is seeded, so the order, and with it the expected acceptances, repeat on every
    // run.
    std::mt19937 rng(7);
    std::shuffle(seqs.begin(), seqs.end(), rng);
    std::set<int64_t> acted;
    int64_t highest = 0;
    int accepted = 0;
    for (int64_t s : seqs) {
        const bool act = dedup.Accept("c", s);
        // A command acts exactly when its number exceeds every earlier one from client c: once 37
        // has acted, a later 12 or 37 is dropped.
        EXPECT_EQ(act, s > highest) << s;
        if (act) {
            EXPECT_TRUE(acted.insert(s).second);
            highest = s;
            ++accepted;
        }
    }
    // Each acceptance had to add a new number to the set, so the two counts agree only if no
    // number acted twice.
    EXPECT_EQ(accepted, static_cast<int>(acted.size()));
}

// Only substrings of the serialised snapshot are checked, so the order of fields between fragments
// is free.
TEST(SnapshotJson, CarriesTheProtocolFields) {
    ClockSnapshot s;
    s.stage = 2;
    s.stages = {"立论", "质\"询"};
    s.stageName = "质\"询";
    s.singleClock = false;
    s.run = RunPhase::Counting;
    s.speaking = 1;
    s.clocks[0].shown = s.clocks[1].shown = true;
    s.clocks[0].side = "正方";
    s.clocks[1].left = -35;
    s.clocks[1].overtime = 35;
    s.clocks[1].look = ClockLook::Overtime;
    s.clocks[1].counting = true;
    // The JSON gives anchor and serverTime as milliseconds since the steady clock's epoch: 1234
    // and 5000.
    s.clocks[1].anchor = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(1234);
    s.clocks[1].turnsOn = true;
    s.clocks[1].turnsLeft = 2;
    s.clocks[1].turnsTotal = 3;
    HallStyle style;
    // Only ink[3] is set, and its value must appear as the color that follows the overtime clock's
    // turns.
    style.ink[3] = "#ff0000";
    const std::string j = SnapshotJson(
        s, style, std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(5000));
    // singleClock false gives the arrangement "double"; clock 1 shows its turns as "2/3", while
    // clock 0 has them off and shows null. The quote in the stage name comes out escaped.
    for (const char* part :
         {R"({"type":"state","v":1,"serverTime":5000,"stage":2,"stageCount":2,)",
          R"("stageName":"质\"询")", R"("arrangement":"double","speaking":1,"run":"counting")",
          R"("left":-35,"anchor":1234,"counting":true)", R"("look":"overtime","overtime":35)",
          R"("turns":"2/3","color":"#ff0000")", R"("turns":null)"})
        EXPECT_NE(j.find(part), std::string::npos) << part << "\n" << j;
}

}  // namespace
