// The Windows side of the settings layer's system calls: names in Chinese reach the disk as
// they are, the lock excludes, the replacement is atomic, the record appends.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "AtomicFile.h"
#include "FileLock.h"
#include "FileSystem.h"
#include "RunRecord.h"
#include "SettingsFile.h"
#include "StoredFont.h"
#include "WholeFile.h"
#include "WidePath.h"

namespace {

// A fresh folder with a Chinese name under the temporary folder, removed afterwards.
class PlatformFilesTest : public ::testing::Test {
protected:
    // The process id and tick count keep separate or later runs out of one another's folder. The
    // Chinese part puts non-ASCII characters in every path the tests use, and the trailing slash
    // lets tests append a file name directly.
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        dir_ = widepath::Narrow(temp) + "zandrel 测试 " + std::to_string(GetCurrentProcessId()) +
               "_" + std::to_string(GetTickCount64()) + "/";
        ASSERT_TRUE(CreateDirectoryW(widepath::Wide(dir_).c_str(), nullptr)) << dir_;
    }
    // Attributes are reset first because DeleteFileW refuses a read-only file, such as the one the
    // read-only test leaves. Only names one level deep are deleted, so a test that makes
    // subfolders removes them itself.
    void TearDown() override {
        for (const std::string& name : files::DirectoryNames(dir_)) {
            const std::wstring path = widepath::Wide(dir_ + name);
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        RemoveDirectoryW(widepath::Wide(dir_).c_str());
    }

    // Read back through the wide call with the name spelt in UTF-16 here, not through the code
    // under test.
    std::string ReadWide(const std::wstring& name) const {
        // Reads at most 64 KiB in one ReadFile call. A file that cannot be opened gives the text
        // "(missing)", so the comparison fails with a readable value.
        const std::wstring path = widepath::Wide(dir_) + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "(missing)";
        std::string bytes(1 << 16, '\0');
        DWORD n = 0;
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(file);
        bytes.resize(n);
        return bytes;
    }

    std::string dir_;
};

TEST_F(PlatformFilesTest, ChineseNamesReachTheDiskAsTheyAre) {
    const runrecord::AppendResult added =
        runrecord::Append(dir_ + "计时记录.csv", "时间\r\n", {"一,二\r\n"});
    ASSERT_EQ(added.written, 1u) << added.error;
    // The record is written as UTF-8 with a byte order mark before the header line.
    EXPECT_EQ(ReadWide(L"\u8BA1\u65F6\u8BB0\u5F55.csv"), "\xEF\xBB\xBF时间\r\n一,二\r\n");

    SettingsFile settings(dir_ + "设置.ini");
    settings.WriteText("系统", "标题", "正方");
    // Code page 936 on disk: "系统" is CFB5 CDB3.
    EXPECT_EQ(ReadWide(L"\u8BBE\u7F6E.ini"),
              "[\xCF\xB5\xCD\xB3]\r\n\xB1\xEA\xCC\xE2=\xD5\xFD\xB7\xBD\r\n");
    SettingsFile again(dir_ + "设置.ini");
    // A second object on the same path must turn the code page 936 bytes back into the same UTF-8
    // text.
    EXPECT_EQ(again.ReadText("系统", "标题", ""), "正方");
}

TEST_F(PlatformFilesTest, ReplacementLeavesOneFileAndNoTemporaries) {
    const std::string path = dir_ + "kvora.ini";
    ReplaceFileAtomically(path, "first");
    ReplaceFileAtomically(path, "second\r\n");
    EXPECT_EQ(ReadWide(L"kvora.ini"), "second\r\n");
    // The lock file may stay beside the target; any other leftover, such as a temporary, fails the
    // test.
    for (const std::string& name : files::DirectoryNames(dir_)) {
        EXPECT_TRUE(name == "kvora.ini" || name == ".kvora.ini.lock") << name;
    }
}

TEST_F(PlatformFilesTest, StaleTemporariesGoButOtherFilesStay) {
    const std::string path = dir_ + "kvora.ini";
    ReplaceFileAtomically(path, "x");
    // The next replacement of kvora.ini must remove only the first name, which has digits after
    // the underscore. The second ends at the underscore, and the third has no leading dot.
    for (const char* name : {".kvora.ini.tmp12_345", ".kvora.ini.tmp12_", "kvora.ini.tmp1_2"}) {
        ReplaceFileAtomically(dir_ + name, "");
    }
    ReplaceFileAtomically(path, "y");
    EXPECT_FALSE(files::Exists(dir_ + ".kvora.ini.tmp12_345"));
    EXPECT_TRUE(files::Exists(dir_ + ".kvora.ini.tmp12_"));
    EXPECT_TRUE(files::Exists(dir_ + "kvora.ini.tmp1_2"));
}

TEST_F(PlatformFilesTest, ReadOnlyFileIsNotReplaced) {
    const std::string path = dir_ + "kvora.ini";
    ReplaceFileAtomically(path, "kept");
    // With the target read-only, the replacement must throw a SettingsWriteError that names the
    // file, and the old contents must remain.
    SetFileAttributesW(widepath::Wide(path).c_str(), FILE_ATTRIBUTE_READONLY);
    try {
        ReplaceFileAtomically(path, "lost");
        ADD_FAILURE() << "no error";
    } catch (const SettingsWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("kvora.ini"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadWide(L"kvora.ini"), "kept");
}

TEST_F(PlatformFilesTest, LockExcludesASecondHolderUntilReleased) {
    const std::string path = dir_ + "kvora.ini";
    std::atomic<bool> secondHeld{false};
    std::thread second;
    {
        FileLock first(path);
        ASSERT_TRUE(first.Held());
        // The second holder's constructor must block while first is held, so after 300 ms it has
        // still not reported holding. Leaving the scope destroys first, which must release the
        // lock so the thread can finish.
        second = std::thread([&] {
            FileLock lock(path);
            secondHeld = lock.Held();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(secondHeld);
    }
    second.join();
    EXPECT_TRUE(secondHeld);
}

TEST_F(PlatformFilesTest, WholeFileTellsMissingFromUnusable) {
    std::string out = "old";
    EXPECT_EQ(ReadWholeFile(dir_ + "none.ini", out), WholeFile::Missing);
    // A path through a missing folder also counts as missing, while a folder and the NUL device
    // exist but cannot be read as a file.
    EXPECT_EQ(ReadWholeFile(dir_ + "none/none.ini", out), WholeFile::Missing);
    EXPECT_EQ(ReadWholeFile(dir_, out), WholeFile::Unusable);
    EXPECT_EQ(ReadWholeFile("NUL", out), WholeFile::Unusable);
    // The zero byte in the middle checks that the read keeps the full length rather than stopping
    // at a terminator.
    ReplaceFileAtomically(dir_ + "a.ini", std::string("a\0b", 3));
    EXPECT_EQ(ReadWholeFile(dir_ + "a.ini", out), WholeFile::Read);
    EXPECT_EQ(out, std::string("a\0b", 3));
}

TEST_F(PlatformFilesTest, RecordLineCutShortStaysAloneOnItsLine) {
    const std::string path = dir_ + "计时记录.csv";
    // A line without CRLF stands for a line cut short. The next append must begin on a fresh line,
    // and the header must not be written again.
    ASSERT_EQ(runrecord::Append(path, "h\r\n", {"a"}).written, 1u);  // as if cut short
    const runrecord::AppendResult added = runrecord::Append(path, "h\r\n", {"b\r\n", "c\r\n"});
    ASSERT_EQ(added.written, 2u) << added.error;
    EXPECT_EQ(ReadWide(L"\u8BA1\u65F6\u8BB0\u5F55.csv"), "\xEF\xBB\xBFh\r\na\r\nb\r\nc\r\n");
}

TEST_F(PlatformFilesTest, MadeFoldersAreWritableAndTheProbeLeavesNothing) {
    const std::string nested = dir_ + "纹理/子/";
    // The probe is false before the folders exist and true once both levels are made, and it must
    // leave no file behind.
    EXPECT_FALSE(files::DirectoryWritable(nested));
    files::MakeDirectories(nested);
    EXPECT_TRUE(files::IsDirectory(dir_ + "纹理/子"));
    EXPECT_TRUE(files::DirectoryWritable(nested));
    EXPECT_TRUE(files::DirectoryNames(nested).empty());
    RemoveDirectoryW(widepath::Wide(nested).c_str());
    RemoveDirectoryW(widepath::Wide(dir_ + "纹理").c_str());
}

TEST(ProgramPlacesTest, ProgramDirIsTheExecutablesFolderWithForwardSlashes) {
    wchar_t module[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::wstring folder(module, n);
    // Cutting after the last backslash gives the folder with its trailing backslash. ExeDir must
    // name the same folder with forward slashes and end in a slash.
    folder.resize(folder.find_last_of(L'\\') + 1);
    const std::string dir = ExeDir();
    EXPECT_EQ(widepath::Wide(dir), folder);
    EXPECT_EQ(dir.find('\\'), std::string::npos) << dir;
    EXPECT_EQ(dir.back(), '/');
}

TEST(ProgramPlacesTest, PerUserTexturesAreUnderAppData) {
    wchar_t old[MAX_PATH];
    const DWORD had = GetEnvironmentVariableW(L"APPDATA", old, MAX_PATH);
    // A Chinese user name checks that the wide value is turned into UTF-8. With the variable
    // removed the result is empty, and the old value is restored only if there was one.
    SetEnvironmentVariableW(L"APPDATA", L"C:\\Users\\\u5F20\\AppData\\Roaming");
    EXPECT_EQ(UserTextureDir(), "C:/Users/张/AppData/Roaming/zandrel/textures/");
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    EXPECT_EQ(UserTextureDir(), "");
    if (had > 0) SetEnvironmentVariableW(L"APPDATA", old);
}

}  // namespace
