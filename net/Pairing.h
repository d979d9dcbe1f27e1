#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

// Who may drive the clock from the network: a six-digit PIN made at each start and shown to the
// operator alone, and the session tokens it buys. Nothing here is ever written to a file.
class Pairing {
public:
    using Time = std::chrono::steady_clock::time_point;
    // 64 random bits from the system's source.
    using Random = std::function<uint64_t()>;
    static constexpr int kMaxWrong = 5;
    static constexpr std::chrono::seconds kLockout{60};

    // Without a source, std::random_device.
    explicit Pairing(Random random = {});

    const std::string& Pin() const { return pin_; }
    // A new PIN; tokens already given stay good until the program ends.
    void NewPin();

    enum class Result { Paired, WrongPin, LockedOut };
    struct Answer {
        Result result = Result::WrongPin;
        std::string token;       // when paired: 32 hex digits
        int64_t retryAfter = 0;  // seconds, when locked out
    };
    // A PIN from `address`. The fifth wrong one in a row locks the address out for 60 s, during
    // which even the right PIN is refused.
    // With `issueToken` false (an API call that carries the PIN itself) no token is made.
    Answer Pair(const std::string& address, std::string_view pin, Time now, bool issueToken = true);
    // Seconds `address` is still locked out; 0 when it is not.
    int64_t LockedFor(const std::string& address, Time now) const;
    bool KnownToken(std::string_view token) const;

private:
    std::string RandomHex(int bytes);

    Random random_;
    std::string pin_;
    std::set<std::string, std::less<>> tokens_;
    struct Attempts {
        int wrong = 0;
        Time lockedUntil{};
    };
    std::unordered_map<std::string, Attempts> attempts_;
};

// Network commands carry a client id and a sequence number: a repeated or reordered command
// (a double tap, a resend after a lost answer) acts once at most.
class CommandDedup {
public:
    static constexpr size_t kMaxClients = 4096;
    // True when `seq` is above every number seen from `client`: the command may act.
    bool Accept(const std::string& client, int64_t seq);

private:
    std::unordered_map<std::string, int64_t> last_;
    std::deque<std::string> order_;  // first seen first, for forgetting the oldest client
};
