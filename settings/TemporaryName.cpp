/*
 * Builds and recognises the temporary names of an atomic write: Prefix gives the fixed start for a
 * file, and IsOwn checks a whole name against it.
 */
#include "TemporaryName.h"

namespace tempname {
namespace {

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::string Prefix(std::string_view base) { return "." + std::string(base) + ".tmp"; }

bool IsOwn(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view rest = name.substr(prefix.size());
    // The split is at the first underscore, so ".a.tmp12_3_4" is refused: its second part "3_4" is
    // not all digits.
    const size_t underscore = rest.find('_');
    return underscore != std::string_view::npos && AllDigits(rest.substr(0, underscore)) &&
           AllDigits(rest.substr(underscore + 1));
}

}  // namespace tempname
