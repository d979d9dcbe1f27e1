// Any bytes as the settings file, then a stored font read from a section named by the input.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Keys.h"
#include "SettingsFile.h"
#include "StoredFont.h"

namespace {

// Fuzzes ReadStoredFont. The input first picks a section, either one of these nine or a random
// name of up to 16 bytes, and its remaining bytes become the settings file in a directory made
// once per process. Whatever the file holds, the LabelLook it fills must keep GradualStyle at most
// 5 and TextureMode at most 3, or the run aborts.
const char* const kSections[] = {
    keys::timelabel::kSection, keys::look::kGroup,     keys::look::kTitle1,
    keys::look::kTitle2,       keys::look::kSideNames, keys::look::kLimit,
    keys::look::kAlarm,        keys::look::kOver,      keys::look::kTxt};

const std::string& Dir() {
    static const std::string dir = [] {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        pattern += "/fuzz_stored_font_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        // The trailing slash lets the directory be joined straight to a file name and passed as it
        // is to ReadStoredFont.
        return pattern + "/";
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::string section = in.ConsumeBool() ? std::string(in.PickValueInArray(kSections))
                                           : in.ConsumeRandomLengthString(16);
    const std::string file = in.ConsumeRemainingBytesAsString();
    const std::string path = Dir() + "kvora.ini";
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(file.data(), 1, file.size(), f);
        fclose(f);
    }
    SettingsFile settings(path);
    LabelLook look;
    ReadStoredFont(settings, look, section, Dir());
    if (look.Effect.GradualStyle > 5 || look.Effect.TextureMode > 3) {
        abort();
    }
    return 0;
}
