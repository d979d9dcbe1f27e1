#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "../common/TempDir.h"
#include "RunRecord.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeader = "时间,阶段\r\n";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(RunRecord, CsvFieldsQuoteOnlyWhatNeedsIt) {
    EXPECT_EQ(runrecord::CsvField("立论"), "立论");
    EXPECT_EQ(runrecord::CsvField("a,b"), "\"a,b\"");
    EXPECT_EQ(runrecord::CsvField("说\"好\""), "\"说\"\"好\"\"\"");
    EXPECT_EQ(runrecord::CsvField("a\nb"), "\"a\nb\"");
    EXPECT_EQ(runrecord::CsvLine({"1", "", "x,y"}), "1,,\"x,y\"\r\n");
}

// Appends lines and checks that all went in.
void AppendAll(const std::string& path, const std::vector<std::string>& lines) {
    const runrecord::AppendResult result = runrecord::Append(path, kHeader, lines);
    EXPECT_EQ(result.written, lines.size());
    EXPECT_EQ(result.error, "");
}

TEST(RunRecord, MarkAndHeaderOnlyOnceAtTheStart) {
    TempDir dir;
    const std::string path = dir.File(runrecord::kFileName);
    AppendAll(path, {"1\r\n"});
    AppendAll(path, {"2\r\n", "3\r\n"});
    EXPECT_EQ(ReadAll(path), kBom + kHeader + "1\r\n2\r\n3\r\n");
    // A line cut short earlier does not swallow the start of the next one.
    std::ofstream(path, std::ios::app | std::ios::binary) << "4 cut";
    AppendAll(path, {"5\r\n", "6\r\n"});
    EXPECT_EQ(ReadAll(path), kBom + kHeader + "1\r\n2\r\n3\r\n4 cut\r\n5\r\n6\r\n");
}

// Sets or clears the immutable attribute; false where the file system or the user cannot.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

struct UnwritableCase {
    const char* name;
    // Makes the record at `path` unwritable; false when this machine cannot.
    bool (*make)(const std::string& path);
    const char* error;
};

void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class UnwritableRecord : public ::testing::TestWithParam<UnwritableCase> {};

// The file is left as it was and the error says why.
TEST_P(UnwritableRecord, WritesNothingAndSaysWhy) {
    TempDir dir;
    const std::string path = dir.File(runrecord::kFileName);
    if (!GetParam().make(path)) GTEST_SKIP() << "not possible on this machine";
    const std::string before = ReadAll(path);
    const runrecord::AppendResult result = runrecord::Append(path, kHeader, {"1\r\n", "2\r\n"});
    SetImmutable(path, false);  // so that the directory can go
    EXPECT_EQ(result.written, 0u);
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_EQ(ReadAll(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    RunRecord, UnwritableRecord,
    ::testing::Values(
        UnwritableCase{"Folder",
                       [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; },
                       "这是一个文件夹，不是文件"},
        UnwritableCase{"Immutable",
                       [](const std::string& path) {
                           std::ofstream(path, std::ios::binary) << kBom << kHeader << "0\r\n";
                           return SetImmutable(path, true);
                       },
                       "没有写入权限（文件只读或不可更改）"},
        UnwritableCase{"ReadOnly",
                       [](const std::string& path) {
                           std::ofstream(path, std::ios::binary) << kBom << kHeader << "0\r\n";
                           // Permission bits do not stop root.
                           return chmod(path.c_str(), 0444) == 0 && geteuid() != 0;
                       },
                       "没有写入权限（文件只读或不可更改）"}),
    [](const ::testing::TestParamInfo<UnwritableCase>& param) { return param.param.name; });

// Another program holding the file's lock is not waited for: nothing is written while it holds
// it, and everything once it lets go.
TEST(RunRecord, LockHeldElsewhereIsNotWaitedFor) {
    TempDir dir;
    const std::string path = dir.File(runrecord::kFileName);
    AppendAll(path, {"1\r\n"});
    int locked[2];
    int release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = open(path.c_str(), O_RDWR);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
        (void)!write(locked[1], "L", 1);
        // Let go when told, or after a few seconds, so that a writer that waits is not stuck.
        pollfd wait{release[0], POLLIN, 0};
        poll(&wait, 1, 3000);
        _exit(0);
    }
    close(locked[1]);
    close(release[0]);
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);

    const runrecord::AppendResult busy = runrecord::Append(path, kHeader, {"2\r\n"});
    close(release[1]);
    int status = 0;
    waitpid(holder, &status, 0);
    close(locked[0]);
    EXPECT_EQ(busy.written, 0u);
    EXPECT_EQ(busy.error, "另一个程序锁定了这个文件");
    AppendAll(path, {"2\r\n"});
    EXPECT_EQ(ReadAll(path), kBom + kHeader + "1\r\n2\r\n");
}

// Line n of a writer: its number and a body whose length varies, so that some lines cross
// page boundaries.
std::string NumberedLine(int n) {
    return std::to_string(n) + "," + std::string(static_cast<size_t>(100 + (n * 37) % 3000), 'x') +
           "\r\n";
}

bool WellFormed(const std::string& line) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) return false;
    try {
        return NumberedLine(std::stoi(line.substr(0, comma))) == line;
    } catch (const std::exception&) {
        return false;
    }
}

// Writers killed at random moments: every line on disk before a kill is still there afterwards,
// byte for byte, and every complete line is one a writer wrote whole.
TEST(RunRecord, KillDuringAppendKeepsEveryEarlierLine) {
    TempDir dir;
    const std::string path = dir.File(runrecord::kFileName);
    std::mt19937 random(12345);
    int next = 0;
    for (int round = 0; round < 40; ++round) {
        const std::string content = ReadAll(path);
        const std::string before = content.substr(0, content.rfind('\n') + 1);
        const int first = next;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = first;; ++n) runrecord::Append(path, kHeader, {NumberedLine(n)});
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string after = ReadAll(path);
        ASSERT_EQ(after.compare(0, before.size(), before), 0) << "round " << round;
        next = first + 100000;
    }

    const std::string all = ReadAll(path);
    ASSERT_EQ(all.compare(0, kBom.size() + kHeader.size(), kBom + kHeader), 0);
    std::istringstream lines(all.substr(kBom.size() + kHeader.size()));
    int complete = 0;
    for (std::string line; std::getline(lines, line);) {
        if (lines.eof()) break;  // the last piece may be a line cut by the kill
        line += '\n';
        // A cut line is closed by the next writer and is a prefix of a whole line.
        if (!WellFormed(line)) {
            const std::string cut = line.substr(0, line.size() - 2);
            EXPECT_TRUE(NumberedLine(std::stoi(cut)).rfind(cut, 0) == 0) << cut.substr(0, 40);
            continue;
        }
        ++complete;
    }
    EXPECT_GT(complete, 40);
}

}  // namespace
