// Any bytes as an HTTP request, fed in pieces of sizes taken from the input: the parser must
// never crash, hold more than its limits, or tell a different request for a different split.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "HttpRequest.h"
#include "StaticPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const size_t piece = in.ConsumeIntegralInRange<size_t>(1, 64);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    HttpRequestParser whole;
    whole.Feed(bytes);
    HttpRequestParser split;
    for (size_t at = 0; at < bytes.size(); at += piece)
        split.Feed(std::string_view(bytes).substr(at, piece));

    if (whole.GetState() != split.GetState()) std::abort();
    if (whole.GetState() == HttpRequestParser::State::Error &&
        whole.ErrorStatus() != split.ErrorStatus())
        std::abort();
    if (whole.GetState() == HttpRequestParser::State::Done) {
        const HttpRequest& a = whole.Request();
        const HttpRequest& b = split.Request();
        if (a.method != b.method || a.target != b.target || a.headers != b.headers ||
            a.body != b.body || a.body.size() > kMaxRequestBody)
            std::abort();
        // Whatever the path, a file name that passes never climbs out of the folder.
        if (const auto file = StaticFileName(a.Path())) {
            if (file->empty() || file->front() == '/' || file->find('\\') != std::string::npos ||
                file->find(':') != std::string::npos)
                std::abort();
            size_t begin = 0;
            for (;;) {
                const size_t end = file->find('/', begin);
                const std::string segment = file->substr(begin, end - begin);
                if (segment.empty() || segment == "." || segment == "..") std::abort();
                if (end == std::string::npos) break;
                begin = end + 1;
            }
        }
    }
    return 0;
}
