/*
 * Makes the pairing PIN and the session tokens from the injected random source. It checks PINs for
 * each address, locking an address out after repeated wrong ones. Pair is the only path that
 * issues tokens, and KnownToken checks them later. CommandDedup separately refuses commands whose
 * sequence numbers are not new.
 */
#include "Pairing.h"

#include <random>

Pairing::Pairing(Random random) : random_(std::move(random)) {
    if (!random_) {
        random_ = [] {
            static std::random_device device;
            return (uint64_t{device()} << 32) | device();
        };
    }
    NewPin();
}

void Pairing::NewPin() {
    // Rejection keeps the six digits uniform.
    constexpr uint64_t kRange = 1'000'000;
    // kLimit is the largest multiple of a million that fits. Draws at or above it are redrawn, so
    // every remainder is equally likely. A remainder of 42 becomes "000042".
    constexpr uint64_t kLimit = UINT64_MAX - UINT64_MAX % kRange;
    uint64_t r = random_();
    while (r >= kLimit) r = random_();
    std::string digits = std::to_string(r % kRange);
    pin_ = std::string(6 - digits.size(), '0') + digits;
}

std::string Pairing::RandomHex(int bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (int done = 0; done < bytes; done += 8) {
        uint64_t r = random_();
        // Each 64-bit draw gives 16 hex digits of four bits each, so 16 bytes take two draws and
        // make 32 digits.
        for (int i = 0; i < 16 && done * 2 + i < bytes * 2; ++i) {
            out.push_back(hex[r & 0xF]);
            r >>= 4;
        }
    }
    return out;
}

int64_t Pairing::LockedFor(const std::string& address, Time now) const {
    const auto it = attempts_.find(address);
    if (it == attempts_.end() || it->second.lockedUntil <= now) return 0;
    const auto left = it->second.lockedUntil - now;
    // Rounded up, so 59.2 s left reports 60.
    return std::chrono::ceil<std::chrono::seconds>(left).count();
}

Pairing::Answer Pairing::Pair(const std::string& address, std::string_view pin, Time now,
                              bool issueToken) {
    Answer answer;
    Attempts& a = attempts_[address];
    if (a.lockedUntil > now) {
        answer.result = Result::LockedOut;
        answer.retryAfter = LockedFor(address, now);
        return answer;
    }
    // Every byte is compared, so the time taken says nothing of how much matched.
    unsigned diff = pin.size() == pin_.size() ? 0U : 1U;
    for (size_t i = 0; i < pin_.size(); ++i)
        diff |= static_cast<unsigned>(pin_[i] ^ (i < pin.size() ? pin[i] : '\0'));
    if (diff == 0) {
        attempts_.erase(address);
        answer.result = Result::Paired;
        if (issueToken) {
            answer.token = RandomHex(16);
            tokens_.insert(answer.token);
        }
        return answer;
    }
    // The fifth wrong PIN locks the address for kLockout and resets the count, so after the
    // lockout the address again has five tries.
    if (++a.wrong >= kMaxWrong) {
        a.wrong = 0;
        a.lockedUntil = now + kLockout;
        answer.result = Result::LockedOut;
        answer.retryAfter = LockedFor(address, now);
        return answer;
    }
    answer.result = Result::WrongPin;
    return answer;
}

bool Pairing::KnownToken(std::string_view token) const {
    return token.size() == 32 && tokens_.find(token) != tokens_.end();
}

bool CommandDedup::Accept(const std::string& client, int64_t seq) {
    const auto it = last_.find(client);
    if (it != last_.end()) {
        // Only a number above the last accepted one passes: after 7, another 7 is refused and 8 is
        // taken.
        if (seq <= it->second) return false;
        it->second = seq;
        return true;
    }
    // Once kMaxClients are held, clients are forgotten in the order they were first seen, not by
    // last use.
    if (order_.size() >= kMaxClients) {
        last_.erase(order_.front());
        order_.pop_front();
    }
    last_.emplace(client, seq);
    order_.push_back(client);
    return true;
}
