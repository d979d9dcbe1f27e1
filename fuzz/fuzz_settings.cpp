// Any bytes as the settings file, then reads and writes of keys taken from the input.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Keys.h"
#include "SettingsFile.h"
#include "TextHelpers.h"

namespace {

// Fuzzes SettingsFile by writing the input's tail as the settings file, then running up to six
// reads or writes whose kind, section, key, number and text are taken from the input's head. When
// a write uses the sections and keys listed here, it must leave another key in the same section
// unchanged. It must also read back the same through a fresh SettingsFile opened on the same path.
// One file path is made per process and reused by every run, and ParseSettingsInteger finally gets
// up to 64 bytes of the raw file.
const char* const kSections[] = {keys::system::kSection, keys::timelabel::kSection,
                                 keys::sound::kSection,  keys::group::kSection,
                                 keys::look::kTitle1,    keys::look::kAlarm};
// Sections and keys are paired freely, so a key may be written into a section it never belongs to;
// StageKey supplies stage-numbered keys among them.
const std::string kKeys[] = {keys::system::kTopTitle,
                             keys::system::kTop1,
                             keys::system::kLeft1,
                             keys::timelabel::kTop,
                             keys::group::StageKey(keys::group::kName, 1),
                             keys::group::StageKey(keys::group::kTime, 3),
                             keys::system::kBkColor,
                             keys::timelabel::kBold,
                             keys::font::kFontName,
                             keys::sound::kStart};

// The directory is made only on the first call, and every run overwrites the same kvora.ini inside
// it. A failed mkdtemp ends the process, since no run could write its file.
const std::string& FilePath() {
    static const std::string path = [] {
        // Memory-backed where possible: every write flushes the file to its disk.
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        pattern += "/fuzz_settings_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        return pattern + "/kvora.ini";
    }();
    return path;
}

// Aborting is what the fuzzer records as a failure; the stderr line names which property broke.
void Check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "broken: %s\n", what);
        abort();
    }
}

// A value that the file keeps as it is: printable ASCII, no line break, short.
bool KeptAsItIs(const std::string& v) {
    // A byte at or above 0x80 fails one of the two tests whether char is signed or not, so any
    // non-ASCII text is never compared.
    if (v.size() > 2047) {
        return false;
    }
    for (char c : v) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// What a value reads as: without the quotes of a quoted one.
std::string Unquoted(std::string v) {
    // Quotes are stripped only when both ends match: 'abc' gives abc, "abc' stays as it is, and a
    // lone quote of size 1 is kept.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    struct Op {
        int kind;
        std::string section;
        std::string key;
        std::string text;
        int32_t number;
        bool known;
    };
    // All ops take their fields in a fixed order before the file, so the file gets every byte left
    // after them.
    std::vector<Op> ops(in.ConsumeIntegralInRange<size_t>(0, 6));
    for (Op& op : ops) {
        op.kind = in.ConsumeIntegralInRange<int>(0, 5);
        op.known = in.ConsumeBool();
        if (op.known) {
            op.section = in.PickValueInArray(kSections);
            op.key = in.PickValueInArray(kKeys);
        } else {
            op.section = in.ConsumeRandomLengthString(12);
            op.key = in.ConsumeRandomLengthString(12);
        }
        // The number is used whole for kinds 1 and 4, and only its low bit is used as the flag for
        // kinds 2 and 5.
        op.number = in.ConsumeIntegral<int32_t>();
        op.text = in.ConsumeRandomLengthString(40);
    }
    const std::string file = in.ConsumeRemainingBytesAsString();

    const std::string& path = FilePath();
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(file.data(), 1, file.size(), f);
        fclose(f);
    }

    SettingsFile settings(path);
    for (const Op& op : ops) {
        switch (op.kind) {
            case 0:
                // Bare reads only exercise the parser on any section and key; their results are
                // dropped.
                settings.ReadText(op.section, op.key, op.text);
                break;
            case 1:
                settings.ReadNumber(op.section, op.key, op.number);
                break;
            case 2:
                settings.ReadFlag(op.section, op.key, op.number & 1);
                break;
            case 3:
            case 4:
            case 5: {
                // Another key's value must not move when this one is written.
                const char* other =
                    op.key == keys::system::kTop1 ? keys::system::kLeft1 : keys::system::kTop1;
                std::string before = settings.ReadText(op.section, other, "<none>");
                if (op.kind == 3) {
                    settings.WriteText(op.section, op.key, op.text);
                } else if (op.kind == 4) {
                    settings.WriteNumber(op.section, op.key, op.number);
                } else {
                    settings.WriteFlag(op.section, op.key, op.number & 1);
                }
                // With random names there is nothing to expect, so neither the other key nor the
                // read-back is checked.
                if (!op.known) {
                    break;
                }
                Check(settings.ReadText(op.section, other, "<none>") == before, "other key");
                // A second SettingsFile on the same path makes the check cover what reached the
                // file, not only the object that wrote it.
                SettingsFile fresh(path);
                // Text is expected back trimmed by TrimText and with one pair of matching quotes
                // removed.
                if (op.kind == 3 && KeptAsItIs(op.text)) {
                    Check(
                        fresh.ReadText(op.section, op.key, "<none>") == Unquoted(TrimText(op.text)),
                        "text read back");
                } else if (op.kind == 4) {
                    // The default ~number can never equal number, so a missing key fails rather
                    // than passing by its default; !(number & 1) does the same for the flag.
                    Check(fresh.ReadNumber(op.section, op.key, ~op.number) == op.number,
                          "number read back");
                } else if (op.kind == 5) {
                    Check(fresh.ReadFlag(op.section, op.key, !(op.number & 1)) == (op.number & 1),
                          "flag read back");
                }
                break;
            }
        }
    }
    // Run for crashes only; neither the result nor n is checked.
    int32_t n = 0;
    ParseSettingsInteger(file.substr(0, 64), n);
    return 0;
}
