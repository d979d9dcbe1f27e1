/*
 * Parses one HTTP/1.x request from bytes in any split. Feed gathers the head up to the blank line,
 * then ParseHead splits it into method, target, version and lower-cased headers and fixes the body
 * length from Content-Length. Feed then collects that many body bytes before reaching Done. Fail
 * moves the parser to Error with a status and drops buffered text; after Done or Error a feed
 * changes only the leftover bytes, and only after Done. HttpReason gives the phrase for each
 * status used.
 */
#include "HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Only spaces and tabs are stripped: the optional whitespace around a header value.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A token is nonempty printable ASCII with no space and no HTTP separator, so a name holding "("
// or ":" fails.
bool IsToken(std::string_view s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127 && !std::strchr("()<>@,;:\\\"/[]?={}", c);
    });
}

// Walks the comma-separated items and runs through begin == size, so a trailing empty item is
// checked too; "keep-alive, Upgrade" matches "upgrade" on its second item. The token must already
// be lower case, since only the item is lowered.
bool ContainsToken(std::string_view list, std::string_view token) {
    size_t begin = 0;
    while (begin <= list.size()) {
        size_t end = list.find(',', begin);
        if (end == std::string_view::npos) end = list.size();
        if (Lower(Trim(list.substr(begin, end - begin))) == token) return true;
        begin = end + 1;
    }
    return false;
}

}  // namespace

// The first match wins, and the name must be given in lower case because stored names are lowered.
std::string_view HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key == name) return value;
    return {};
}

// When there is no '?', find gives npos and substr keeps the whole target.
std::string_view HttpRequest::Path() const {
    std::string_view t = target;
    return t.substr(0, t.find('?'));
}

bool HttpRequest::WantsWebSocket() const {
    return method == "GET" && ContainsToken(Header("connection"), "upgrade") &&
           Lower(Header("upgrade")) == "websocket";
}

// Clearing the head and body drops what a refused request had buffered.
HttpRequestParser::State HttpRequestParser::Fail(int status) {
    state_ = State::Error;
    error_ = status;
    head_.clear();
    request_.body.clear();
    return state_;
}

HttpRequestParser::State HttpRequestParser::Feed(std::string_view bytes) {
    if (state_ != State::NeedMore) {
        if (state_ == State::Done) leftover_.append(bytes.substr(0, kMaxRequestBody));
        return state_;
    }
    if (!inBody_) {
        // Only as much as could still belong to the head is kept.
        const size_t prev = head_.size();
        // The 4 spare bytes let the "\r\n\r\n" end a head of exactly kMaxRequestHead. room cannot
        // wrap, because a head left over kMaxRequestHead has already failed with 431.
        const size_t room = kMaxRequestHead + 4 - prev;
        // The search restarts three bytes back, so an end split across feeds, such as "\r\n\r"
        // then "\n", is still found.
        const size_t start = prev >= 3 ? prev - 3 : 0;
        head_.append(bytes.substr(0, room));
        const size_t end = head_.find("\r\n\r\n", start);
        if (end == std::string::npos) {
            const size_t lineEnd = head_.find("\r\n");
            // A first line already past kMaxRequestLine fails with 414 before the head limit
            // applies; 9000 bytes with no CRLF give 414.
            if ((lineEnd == std::string::npos ? head_.size() : lineEnd) > kMaxRequestLine)
                return Fail(414);
            if (head_.size() > kMaxRequestHead) return Fail(431);
            return state_;
        }
        if (end > kMaxRequestHead) return Fail(431);
        // What followed the head in this feed: the body, or what comes after the request.
        const std::string_view rest = bytes.substr(end + 4 - prev);
        // From here head_ holds the head without its blank line, which is the form ParseHead
        // splits.
        head_.resize(end);
        if (ParseHead() == State::Error) return state_;
        inBody_ = true;
        bytes = rest;
    }
    // With no Content-Length, bodyLength_ is 0, so the request is Done right after its head.
    const size_t want = bodyLength_ - request_.body.size();
    request_.body.append(bytes.substr(0, want));
    if (request_.body.size() < bodyLength_) return state_;
    leftover_.assign(bytes.substr(std::min(want, bytes.size()), kMaxRequestBody));
    state_ = State::Done;
    return state_;
}

HttpRequestParser::State HttpRequestParser::ParseHead() {
    std::string_view head = head_;
    // A head with no CRLF is only the request line.
    const size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    if (line.size() > kMaxRequestLine) return Fail(414);
    const size_t sp1 = line.find(' ');
    // Exactly two spaces are allowed: "GET / HTTP/1.1" splits into three parts, while any third
    // space fails with 400.
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return Fail(400);
    request_.method = std::string(line.substr(0, sp1));
    request_.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    request_.version = std::string(line.substr(sp2 + 1));
    if (!IsToken(request_.method) || request_.target.empty() ||
        (request_.version != "HTTP/1.1" && request_.version != "HTTP/1.0"))
        return Fail(400);
    // Control bytes, space and DEL inside the target are refused.
    for (char c : request_.target)
        if (static_cast<unsigned char>(c) <= 32 || c == 127) return Fail(400);

    std::string_view rest =
        lineEnd == std::string_view::npos ? std::string_view{} : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        const size_t end = rest.find("\r\n");
        const std::string_view field = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
        const size_t colon = field.find(':');
        // A line without a colon, or with a bad name, fails; this includes a continuation line
        // starting with whitespace.
        if (colon == std::string_view::npos || !IsToken(field.substr(0, colon))) return Fail(400);
        // More than 100 headers is 431, whatever their size.
        if (request_.headers.size() >= 100) return Fail(431);
        request_.headers.emplace_back(Lower(field.substr(0, colon)),
                                      std::string(Trim(field.substr(colon + 1))));
    }
    head_.clear();

    // Any Transfer-Encoding header at all is refused with 411 rather than decoded.
    if (!request_.Header("transfer-encoding").empty()) return Fail(411);
    bool seenLength = false;
    for (const auto& [key, value] : request_.headers) {
        if (key != "content-length") continue;
        // Two lengths, or one that is not plain digits, are a smuggling attempt or a fault.
        if (seenLength || value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return Fail(400);
        seenLength = true;
        // At most 18 digits keep the value below 10^18, so stoull cannot overflow.
        bodyLength_ = std::stoull(value);
    }
    if (bodyLength_ > kMaxRequestBody) return Fail(413);
    // The reserve is bounded by kMaxRequestBody through the check just above.
    request_.body.reserve(bodyLength_);
    return state_;
}

// Any status not listed gets the generic "Error".
const char* HttpReason(int status) {
    switch (status) {
        case 101:
            return "Switching Protocols";
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}
