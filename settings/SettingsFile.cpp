#include "SettingsFile.h"

#include <cstring>
#include <vector>

#include "AtomicFile.h"
#include "Codepage.h"
#include "TextHelpers.h"
#include "WholeFile.h"

namespace {

// What a text value is cut to, in bytes of the file or, in a UTF-16 file, in code units; a
// Windows private-profile read gives no more.
constexpr size_t kMaxValueUnits = 2047;

bool IsBlank(char c) { return IsBlankOrControl(c); }

// Narrows [begin, end) of the bytes to leave out blanks and control characters at both ends.
void TrimRange(std::string_view bytes, size_t& begin, size_t& end) {
    const std::string_view trimmed = TrimmedView(bytes.substr(begin, end - begin));
    begin = static_cast<size_t>(trimmed.data() - bytes.data());
    end = begin + trimmed.size();
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void AppendFolded(std::string& out, std::string_view utf8) {
    size_t at = out.size();
    out.resize(at + utf8.size());
    for (char c : utf8) {
        out[at++] = FoldAscii(c);
    }
}

// How the file on disk holds its text. Files without a byte-order mark are code page 936,
// unless they can only be UTF-8 as a modern editor saves it (see LooksLikeUtf8).
enum class Encoding { Cp936, Utf8, Utf8Marked, Utf16Le, Utf16Be };

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Every GB2312 character is two bytes from A1 to FE, and so are the user-defined ones in
// rows AA..AF and F8..FE. Text made of them and ASCII has its bytes above 7F in runs of such
// pairs; UTF-8 of Chinese rarely does, as half of its continuation bytes lie in 80..A0.
bool ShapedLikeGb2312(std::string_view b) {
    size_t run = 0;
    for (char ch : b) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            if (c < 0xA1 || c == 0xFF) {
                return false;
            }
            ++run;
        } else if (run % 2 != 0) {
            return false;
        } else {
            run = 0;
        }
    }
    return run % 2 == 0;
}

// A file without a byte-order mark is UTF-8 only when it is well-formed UTF-8, holds a
// character of three bytes or more (every Chinese character is one) and is not shaped like
// GB2312 text. Code page 936 text is seldom well-formed UTF-8, and where it is (时 is CA B1,
// U+02B1) it is GB2312-shaped or made of two-byte sequences.
bool LooksLikeUtf8(std::string_view b) {
    bool wide = false;
    size_t i = 0;
    while (i < b.size()) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                     : c >= 0xE0 && c <= 0xEF ? 3
                     : c >= 0xF0 && c <= 0xF4 ? 4
                                              : 0;
        if (len == 0 || i + len > b.size()) {
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        const auto second = static_cast<unsigned char>(b[i + 1]);
        if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
            (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F)) {
            return false;  // overlong, surrogate or beyond U+10FFFF
        }
        wide = wide || len >= 3;
        i += len;
    }
    return wide && !ShapedLikeGb2312(b);
}

Encoding DetectEncoding(std::string_view raw) {
    if (raw.substr(0, 3) == kUtf8Mark) {
        return Encoding::Utf8Marked;
    }
    if (raw.substr(0, 2) == "\xFF\xFE") {
        return Encoding::Utf16Le;
    }
    if (raw.substr(0, 2) == "\xFE\xFF") {
        return Encoding::Utf16Be;
    }
    return !codepage::IsAscii(raw) && LooksLikeUtf8(raw) ? Encoding::Utf8 : Encoding::Cp936;
}

// The file's text for parsing: code page 936 as it stands, everything else as UTF-8.
void ToText(Encoding encoding, std::string& raw) {
    switch (encoding) {
        case Encoding::Cp936:
        case Encoding::Utf8:
            return;
        case Encoding::Utf8Marked:
            raw.erase(0, kUtf8Mark.size());
            return;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            raw = codepage::Utf16ToUtf8(std::string_view(raw).substr(2),
                                        encoding == Encoding::Utf16Be);
            return;
    }
}

std::string ToDisk(Encoding encoding, const std::string& text) {
    switch (encoding) {
        case Encoding::Cp936:
        case Encoding::Utf8:
            break;
        case Encoding::Utf8Marked:
            return std::string(kUtf8Mark) + text;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be: {
            const bool big = encoding == Encoding::Utf16Be;
            return codepage::Utf8ToUtf16("\uFEFF" + text, big);
        }
    }
    return text;
}

// Stored text to UTF-8, and back.
std::string Decoded(Encoding encoding, std::string_view stored) {
    return encoding == Encoding::Cp936 ? codepage::GbkToUtf8(stored) : codepage::ValidUtf8(stored);
}

std::string Encoded(Encoding encoding, std::string_view utf8) {
    return encoding == Encoding::Cp936 ? codepage::Utf8ToGbk(utf8) : codepage::ValidUtf8(utf8);
}

// Names in the API are UTF-8 and are compared as UTF-8 with only ASCII letters folded, so
// that a trail byte of a double-byte character is never taken for a letter.
void AppendFoldedStored(std::string& out, Encoding encoding, std::string_view stored) {
    if (encoding != Encoding::Cp936 || codepage::IsAscii(stored)) {
        AppendFolded(out, stored);
    } else {
        AppendFolded(out, codepage::GbkToUtf8(stored));
    }
}

// A value must stay on its own line: line breaks and NUL bytes in it become blanks.
std::string StoredValue(Encoding encoding, std::string_view utf8) {
    std::string stored = Encoded(encoding, utf8);
    for (char& c : stored) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return stored;
}

// Length in bytes of the character at text[pos], and in the units that the cut of a long
// value counts: bytes of the file, or UTF-16 code units.
size_t CharLength(Encoding encoding, std::string_view text, size_t pos, size_t& units) {
    if (encoding == Encoding::Cp936) {
        units = codepage::GbkCharLength(text, pos);
        return units;
    }
    const auto c = static_cast<unsigned char>(text[pos]);
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    for (size_t k = 1; k < len; ++k) {
        if (pos + k >= text.size() || (static_cast<unsigned char>(text[pos + k]) & 0xC0) != 0x80) {
            len = k;
            break;
        }
    }
    const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
    units = utf16 ? (len == 4 ? 2 : 1) : len;
    return len;
}

uint64_t NameHash(std::string_view name) {
    uint64_t h = 14695981039346656037ull;
    for (char c : name) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

// Names to entries, first one wins. Open addressing over one arena of names, so that a parse
// allocates next to nothing per key.
template <typename Value>
class NameIndex {
public:
    struct Entry {
        uint64_t hash;
        size_t nameAt;
        size_t nameLength;
        Value value;
    };

    void Clear(size_t expected) {
        entries_.clear();
        names_.clear();
        size_t capacity = 64;
        while (capacity < expected * 2) {
            capacity *= 2;
        }
        slots_.assign(capacity, 0);
    }

    Value* Find(std::string_view name) {
        Entry* e = Probe(name, NameHash(name), nullptr);
        return e == nullptr ? nullptr : &e->value;
    }

    // Index of the entry added, or of the one that already had the name.
    size_t Insert(std::string_view name, const Value& value, bool& added) {
        if ((entries_.size() + 1) * 2 > slots_.size()) {
            Grow();
        }
        const uint64_t hash = NameHash(name);
        size_t slot = 0;
        if (Entry* e = Probe(name, hash, &slot)) {
            added = false;
            return static_cast<size_t>(e - entries_.data());
        }
        entries_.push_back(Entry{hash, names_.size(), name.size(), value});
        names_.append(name);
        slots_[slot] = entries_.size();
        added = true;
        return entries_.size() - 1;
    }

    std::vector<Entry>& Entries() { return entries_; }
    size_t Size() const { return entries_.size(); }

private:
    Entry* Probe(std::string_view name, uint64_t hash, size_t* freeSlot) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0) {
                if (freeSlot != nullptr) {
                    *freeSlot = i;
                }
                return nullptr;
            }
            Entry& e = entries_[slots_[i] - 1];
            if (e.hash == hash && std::string_view(names_).substr(e.nameAt, e.nameLength) == name) {
                return &e;
            }
        }
    }

    void Grow() {
        slots_.assign(slots_.size() * 2, 0);
        const size_t mask = slots_.size() - 1;
        for (size_t k = 0; k < entries_.size(); ++k) {
            size_t i = entries_[k].hash & mask;
            while (slots_[i] != 0) {
                i = (i + 1) & mask;
            }
            slots_[i] = k + 1;
        }
    }

    std::vector<Entry> entries_;
    std::vector<size_t> slots_ = std::vector<size_t>(64, 0);  // entry index + 1; 0 is free
    std::string names_;
};

}  // namespace

struct SettingsFile::Cache {
    enum class State { Missing, Present, Unusable };

    struct KeyLine {
        size_t keyEnd;      // just after the key's name as the file spells it
        size_t lineEnd;     // before the line end
        size_t valueStart;  // the trimmed value
        size_t valueEnd;
    };
    struct Section {
        size_t insertAt;    // just after the section's last non-blank line
        bool needsLineEnd;  // that line is the file's last and has no line end
    };

    State state = State::Missing;
    Encoding encoding = Encoding::Cp936;  // of a missing file: new files are code page 936
    bool parsed = false;
    std::string bytes;            // the file's text as last read or written (see ToText)
    std::string lineEnd;          // the file's own style
    NameIndex<KeyLine> keys;      // "section\0key", first one wins
    NameIndex<Section> sections;  // first section of each name
    std::string scratch;          // reused for reading and for lookups
    size_t keysSeen = 0;          // at the last parse, to size the next one
    size_t sectionsSeen = 0;
    bool grouped = false;  // writes stay here until the group commits

    struct Write {
        std::string section;
        std::string key;
        std::string value;
    };
    std::vector<Write> groupWrites;  // made again on the file as it is at the commit

    // After one key's line got a new value, only the offsets behind it move; this spares a
    // whole parse for each of the many position writes of a drag.
    void AfterValueReplaced(KeyLine& line) {
        size_t end = line.keyEnd + 1;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') {
            ++end;
        }
        const ptrdiff_t delta = static_cast<ptrdiff_t>(end) - static_cast<ptrdiff_t>(line.lineEnd);
        const size_t oldEnd = line.lineEnd;
        if (delta != 0) {
            auto shift = [&](size_t& offset) {
                if (offset >= oldEnd) {
                    offset = static_cast<size_t>(static_cast<ptrdiff_t>(offset) + delta);
                }
            };
            for (auto& entry : keys.Entries()) {
                KeyLine& other = entry.value;
                if (&other != &line) {
                    shift(other.keyEnd);
                    shift(other.lineEnd);
                    shift(other.valueStart);
                    shift(other.valueEnd);
                }
            }
            for (auto& entry : sections.Entries()) {
                shift(entry.value.insertAt);
            }
        }
        line.lineEnd = end;
        line.valueStart = line.keyEnd + 1;
        line.valueEnd = end;
        TrimRange(bytes, line.valueStart, line.valueEnd);
    }

    // Reads the file as it is now; the parse of the last read is kept while the bytes
    // are the same, so nothing stale is ever served.
    void Refresh(const std::string& fileName) {
        State newState = ReadWhole(fileName, scratch);
        const bool asOnDisk = encoding == Encoding::Cp936 || encoding == Encoding::Utf8;
        if (parsed && newState == state && asOnDisk && scratch == bytes) {
            return;  // the same bytes are of the same encoding
        }
        const Encoding newEncoding =
            newState == State::Present ? DetectEncoding(scratch) : Encoding::Cp936;
        ToText(newEncoding, scratch);
        if (parsed && newState == state && newEncoding == encoding && scratch == bytes) {
            return;
        }
        state = newState;
        encoding = newEncoding;
        bytes.swap(scratch);
        Parse();
    }

    static State ReadWhole(const std::string& fileName, std::string& out) {
        switch (ReadWholeFile(fileName, out)) {
            case WholeFile::Read:
                return State::Present;
            case WholeFile::Missing:
                return State::Missing;
            case WholeFile::Unusable:
                break;
        }
        return State::Unusable;
    }

    void Parse() {
        keys.Clear(keysSeen + 16);
        sections.Clear(sectionsSeen + 16);
        lineEnd.clear();
        parsed = true;

        const std::string& b = bytes;
        const size_t n = b.size();
        std::string sectionName;  // folded, with the trailing '\0' of a lookup key
        bool inSection = false;
        constexpr size_t kNone = static_cast<size_t>(-1);
        size_t insertTarget = kNone;  // index of the section that new keys go to
        bool added = false;
        size_t pos = 0;
        while (pos < n) {
            size_t end = pos;
            while (end < n && b[end] != '\n' && b[end] != '\r') {
                ++end;
            }
            size_t term = 0;
            if (end < n) {
                term = (b[end] == '\r' && end + 1 < n && b[end + 1] == '\n') ? 2 : 1;
                if (lineEnd.empty()) {
                    lineEnd.assign(b, end, term);
                }
            }
            size_t s = pos;
            size_t e = end;
            TrimRange(b, s, e);
            if (s < e) {
                // Searches stay inside the line, so that no line costs more than its length.
                const char* closing =
                    b[s] == '[' ? static_cast<const char*>(memchr(b.data() + s + 1, ']', e - s - 1))
                                : nullptr;
                if (closing != nullptr) {
                    size_t close = static_cast<size_t>(closing - b.data());
                    size_t ns = s + 1;
                    size_t ne = close;
                    TrimRange(b, ns, ne);
                    sectionName.clear();
                    AppendFoldedStored(sectionName, encoding,
                                       std::string_view(b).substr(ns, ne - ns));
                    size_t index = sections.Insert(sectionName, Section{}, added);
                    insertTarget = added ? index : kNone;
                    sectionName += '\0';
                    inSection = true;
                } else if (inSection && b[s] != ';') {
                    const char* equals = static_cast<const char*>(memchr(b.data() + s, '=', e - s));
                    if (equals != nullptr) {
                        size_t eq = static_cast<size_t>(equals - b.data());
                        size_t ke = eq;
                        while (ke > s && IsBlank(b[ke - 1])) {
                            --ke;
                        }
                        if (ke > s) {
                            size_t vs = eq + 1;
                            while (vs < e && IsBlank(b[vs])) {
                                ++vs;
                            }
                            scratch.assign(sectionName);
                            AppendFoldedStored(scratch, encoding,
                                               std::string_view(b).substr(s, ke - s));
                            keys.Insert(scratch, KeyLine{ke, end, vs, e}, added);
                        }
                    }
                }
                if (insertTarget != kNone) {
                    Section& target = sections.Entries()[insertTarget].value;
                    target.insertAt = end + term;
                    target.needsLineEnd = term == 0;
                }
            }
            pos = end + term;
        }
        if (lineEnd.empty()) {
            lineEnd = "\r\n";
        }
        keysSeen = keys.Size();
        sectionsSeen = sections.Size();
    }

    // The bytes with one key set; `replaced` is the key's line when it was there already.
    std::string Edited(std::string_view section, std::string_view key, std::string_view value,
                       KeyLine*& replaced) {
        std::string storedValue = StoredValue(encoding, value);
        std::string content;
        content.reserve(bytes.size() + section.size() + key.size() + storedValue.size() + 16);
        replaced = Find(section, key);
        if (replaced != nullptr) {
            content.append(bytes, 0, replaced->keyEnd);
            content += '=';
            content += storedValue;
            content.append(bytes, replaced->lineEnd, std::string::npos);
            return content;
        }
        std::string newLine = Encoded(encoding, key) + "=" + storedValue + lineEnd;
        if (const Section* s = FindSection(section)) {
            content.append(bytes, 0, s->insertAt);
            if (s->needsLineEnd) {
                content += lineEnd;
            }
            content += newLine;
            content.append(bytes, s->insertAt, std::string::npos);
            return content;
        }
        content = bytes;
        if (!content.empty() && content.back() != '\n' && content.back() != '\r') {
            content += lineEnd;
        }
        content += '[';
        content += Encoded(encoding, section);
        content += ']';
        content += lineEnd;
        content += newLine;
        return content;
    }

    // The file's bytes for the text. A UTF-8 file without a mark whose text would no longer
    // pass for UTF-8 (what is left of it is shaped like GB2312) gets the mark, so that the next
    // reader does not take it for code page 936.
    std::string OnDisk(const std::string& text) {
        if (encoding == Encoding::Utf8 && !codepage::IsAscii(text) && !LooksLikeUtf8(text)) {
            encoding = Encoding::Utf8Marked;
        }
        return ToDisk(encoding, text);
    }

    // What was written is what the next read will find, unless someone else writes first.
    void Adopt(std::string& content, KeyLine* replaced) {
        bytes.swap(content);
        state = State::Present;
        if (replaced != nullptr) {
            AfterValueReplaced(*replaced);
        } else {
            Parse();
        }
    }

    KeyLine* Find(std::string_view section, std::string_view key) {
        scratch.clear();
        AppendFolded(scratch, section);
        scratch += '\0';
        AppendFolded(scratch, key);
        return keys.Find(scratch);
    }

    const Section* FindSection(std::string_view section) {
        scratch.clear();
        AppendFolded(scratch, section);
        return sections.Find(scratch);
    }
};

SettingsFile::SettingsFile(std::string fileName) : fileName_(std::move(fileName)) {}

SettingsFile::~SettingsFile() = default;

SettingsFile::Cache& SettingsFile::TheCache() const {
    if (!cache_) {
        cache_ = std::make_unique<Cache>();
    }
    return *cache_;
}

std::string SettingsFile::ReadText(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
    Cache& c = TheCache();
    if (!c.grouped) {
        c.Refresh(fileName_);
    }
    const Cache::KeyLine* line = c.Find(section, key);
    if (line == nullptr) {
        return std::string(defaultValue);
    }
    std::string_view value(c.bytes.data() + line->valueStart, line->valueEnd - line->valueStart);
    // As the Windows profile functions read it: a quoted value without its quotes. A quote
    // is never the trail byte of a double-byte character.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (value.size() > kMaxValueUnits) {
        // Cut at a character boundary: a lead byte without its trail byte is dropped.
        size_t cut = 0;
        size_t units = 0;
        while (cut < value.size()) {
            size_t charUnits = 0;
            size_t len = CharLength(c.encoding, value, cut, charUnits);
            if (units + charUnits > kMaxValueUnits) {
                break;
            }
            cut += len;
            units += charUnits;
        }
        value = value.substr(0, cut);
        while (!value.empty() && IsBlank(value.back())) {
            value.remove_suffix(1);
        }
    }
    return Decoded(c.encoding, value);
}

int32_t SettingsFile::ReadNumber(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
    int32_t value = 0;
    return ParseSettingsInteger(ReadText(section, key, ""), value) ? value : defaultValue;
}

bool SettingsFile::ReadFlag(std::string_view section, std::string_view key,
                            bool defaultValue) const {
    return ReadNumber(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsFile::WriteNumber(std::string_view section, std::string_view key, int32_t value) {
    WriteText(section, key, std::to_string(value));
}

void SettingsFile::WriteFlag(std::string_view section, std::string_view key, bool value) {
    WriteText(section, key, value ? "1" : "0");
}

void SettingsFile::WriteText(std::string_view section, std::string_view key,
                             std::string_view value) {
    Cache& c = TheCache();
    if (c.grouped) {
        if (c.state == Cache::State::Unusable) {
            throw SettingsWriteError::ForFile(fileName_);
        }
        Cache::KeyLine* replaced = nullptr;
        std::string content = c.Edited(section, key, value, replaced);
        c.Adopt(content, replaced);
        c.groupWrites.push_back(
            Cache::Write{std::string(section), std::string(key), std::string(value)});
        return;
    }
    FileLock lock(fileName_);
    if (lock.TimedOut()) {
        throw SettingsWriteError::ForLockedFile(fileName_, lock.LockName());
    }
    c.Refresh(fileName_);
    if (c.state == Cache::State::Unusable) {
        // Replacing what cannot be read would lose it.
        throw SettingsWriteError::ForFile(fileName_);
    }
    Cache::KeyLine* replaced = nullptr;
    std::string content = c.Edited(section, key, value, replaced);
    try {
        ReplaceFileAtomically(fileName_, c.OnDisk(content), lock);
    } catch (...) {
        c.parsed = false;
        throw;
    }
    c.Adopt(content, replaced);
}

SettingsFile::WriteGroup::WriteGroup(SettingsFile& file) : file_(file) {
    Cache& c = file_.TheCache();
    if (c.grouped) {
        throw std::logic_error("write groups do not nest");
    }
    c.Refresh(file_.fileName_);
    c.grouped = true;
    c.groupWrites.clear();
}

SettingsFile::WriteGroup::~WriteGroup() {
    Cache& c = *file_.cache_;
    if (c.grouped) {
        // Not committed: the writes are dropped, and the next read sees the disk again.
        c.grouped = false;
        c.parsed = false;
        c.groupWrites.clear();
    }
}

void SettingsFile::WriteGroup::Commit() {
    Cache& c = *file_.cache_;
    if (!c.grouped) {
        return;
    }
    c.grouped = false;
    std::vector<Cache::Write> writes;
    writes.swap(c.groupWrites);
    if (writes.empty()) {
        return;
    }
    FileLock lock(file_.fileName_);
    c.Refresh(file_.fileName_);
    try {
        if (lock.TimedOut()) {
            throw SettingsWriteError::ForLockedFile(file_.fileName_, lock.LockName());
        }
        if (c.state == Cache::State::Unusable) {
            throw SettingsWriteError::ForFile(file_.fileName_);
        }
        for (const Cache::Write& w : writes) {
            Cache::KeyLine* replaced = nullptr;
            std::string content = c.Edited(w.section, w.key, w.value, replaced);
            c.Adopt(content, replaced);
        }
        ReplaceFileAtomically(file_.fileName_, c.OnDisk(c.bytes), lock);
    } catch (...) {
        c.parsed = false;
        throw;
    }
}

std::string SettingsFileText(std::string_view bytes) {
    std::string text(bytes);
    const Encoding encoding = DetectEncoding(text);
    ToText(encoding, text);
    return Decoded(encoding, text);
}

bool ParseSettingsInteger(std::string_view text, int32_t& out) {
    size_t begin = 0;
    size_t end = text.size();
    TrimRange(text, begin, end);
    std::string_view t = text.substr(begin, end - begin);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    bool hex = false;
    if (!t.empty() && t[0] == '$') {
        hex = true;
        t.remove_prefix(1);
    } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        hex = true;
        t.remove_prefix(2);
    }
    if (t.empty()) {
        return false;
    }
    // Hexadecimal is a 32-bit pattern ($FFFFFFFF is -1, as colours of the system are
    // stored); decimal must lie in the signed range.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    uint64_t value = 0;
    for (char ch : t) {
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (hex && ch >= 'a' && ch <= 'f') {
            digit = ch - 'a' + 10;
        } else if (hex && ch >= 'A' && ch <= 'F') {
            digit = ch - 'A' + 10;
        } else {
            return false;
        }
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        if (value > limit) {
            return false;
        }
    }
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) {
        bits = 0u - bits;
    }
    out = static_cast<int32_t>(bits);
    return true;
}
