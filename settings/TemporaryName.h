#pragma once

#include <string>
#include <string_view>

// The names an atomic write gives its temporary files: ".<base>.tmp<pid>_<number>" beside the
// file, so that one left by a killed write is known and removed by the next.
namespace tempname {

// ".<base>.tmp" for the file `base` (a name without its directory).
std::string Prefix(std::string_view base);
bool IsOwn(std::string_view name, std::string_view prefix);

}  // namespace tempname
