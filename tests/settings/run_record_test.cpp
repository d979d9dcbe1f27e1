#include <gtest/gtest.h>
#include <signal.h>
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

TEST(RunRecord, MarkAndHeaderOnlyOnceAtTheStart) {
    TempDir dir;
    const std::string path = dir.File(runrecord::kFileName);
    ASSERT_TRUE(runrecord::Append(path, kHeader, "1\r\n"));
    ASSERT_TRUE(runrecord::Append(path, kHeader, "2\r\n"));
    EXPECT_EQ(ReadAll(path), kBom + kHeader + "1\r\n2\r\n");
    // A line cut short earlier does not swallow the start of the next one.
    std::ofstream(path, std::ios::app | std::ios::binary) << "3 cut";
    ASSERT_TRUE(runrecord::Append(path, kHeader, "4\r\n"));
    EXPECT_EQ(ReadAll(path), kBom + kHeader + "1\r\n2\r\n3 cut\r\n4\r\n");
    EXPECT_FALSE(runrecord::Append(dir.File("no/such/dir.csv"), kHeader, "1\r\n"));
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
            for (int n = first;; ++n) runrecord::Append(path, kHeader, NumberedLine(n));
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
