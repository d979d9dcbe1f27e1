#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "SettingsWriteError.h"

// The INI settings file. On disk: code page 936, any line ends; in the API: UTF-8.
// Sections and keys match ASCII case-insensitively. Every read sees the file as it is now
// (a hand edit between two reads is seen by the second); every write is on disk, replaced
// atomically, when the call returns. Writers in other processes are kept out by a lock around
// each read, change and replacement, so that no one's keys are lost; a write waits for that
// lock at most FileLock::kWait and then fails, the file untouched, so that no other program can
// hold up the window's thread.
class SettingsFile {
public:
    explicit SettingsFile(std::string fileName);  // does not touch the disk
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    // Trimmed, at most the first 2047 bytes of the stored (code page 936) text.
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
    // Decimal with optional sign, or hexadecimal after "$", "0x", "0X"; 32-bit range.
    int32_t ReadNumber(std::string_view section, std::string_view key, int32_t defaultValue) const;
    bool ReadFlag(std::string_view section, std::string_view key, bool defaultValue) const;

    void WriteText(std::string_view section, std::string_view key, std::string_view value);
    void WriteNumber(std::string_view section, std::string_view key, int32_t value);
    void WriteFlag(std::string_view section, std::string_view key, bool value);

    // Makes the writes between its creation and Commit() one replacement of the file: all of
    // them are on disk, or none. For the ten positions written at each mouse move of a drag,
    // where a replacement per key would cost ten disk flushes. Reads on the same object see
    // the writes at once. Commit() makes them again on the file as it is then, so that what
    // another writer stored meanwhile stays. Without Commit() the writes are dropped.
    class WriteGroup {
    public:
        explicit WriteGroup(SettingsFile& file);
        ~WriteGroup();
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;
        void Commit();  // raises SettingsWriteError as a single write would

    private:
        SettingsFile& file_;
    };

private:
    struct Cache;
    std::string fileName_;
    Cache& TheCache() const;
    mutable std::unique_ptr<Cache> cache_;
};

// The text of a file's bytes as a SettingsFile reads them (code page 936, UTF-8, or UTF-16 or
// UTF-8 after a byte-order mark), in UTF-8 without the mark.
std::string SettingsFileText(std::string_view bytes);

// Integer form of the settings file, shared with anything that parses stored numbers.
bool ParseSettingsInteger(std::string_view text, int32_t& out);
