#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The limits every request is held to: outside input never makes a large allocation.
inline constexpr size_t kMaxRequestLine = 8 * 1024;
inline constexpr size_t kMaxRequestHead = 16 * 1024;  // request line and headers
inline constexpr size_t kMaxRequestBody = 16 * 1024;

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: "/api/state?x=1"
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;

    // The first header of that (lower-case) name, or empty.
    std::string_view Header(std::string_view name) const;
    // The target without its query.
    std::string_view Path() const;
    bool WantsWebSocket() const;
};

// Reads one HTTP/1.x request from bytes as they arrive. Never buffers more than the limits:
// a request line past kMaxRequestLine is 414, a head past kMaxRequestHead 431, a body past
// kMaxRequestBody 413, a malformed request 400, chunked bodies 411 (they are never needed).
class HttpRequestParser {
public:
    enum class State { NeedMore, Done, Error };

    // Takes the next bytes; returns the state after them. Bytes after a complete request stay
    // unread (Leftover) for the WebSocket hand-over.
    State Feed(std::string_view bytes);
    State GetState() const { return state_; }
    // The HTTP status of an Error.
    int ErrorStatus() const { return error_; }
    const HttpRequest& Request() const { return request_; }
    // What came after the request in the bytes fed.
    const std::string& Leftover() const { return leftover_; }

private:
    State Fail(int status);
    State ParseHead();

    State state_ = State::NeedMore;
    int error_ = 0;
    std::string head_;
    size_t bodyLength_ = 0;
    bool inBody_ = false;
    HttpRequest request_;
    std::string leftover_;
};

// "Bad Request" and the others this server answers with.
const char* HttpReason(int status);
