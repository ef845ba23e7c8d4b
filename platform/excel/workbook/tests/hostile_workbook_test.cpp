// Hostile workbooks, each opened in a child process under a memory limit of 1 GiB and a time
// limit: refused with a short description, or opened with its copy opening again; never killed.
// The limit is on the memory the process may write (RLIMIT_DATA), not on its address space:
// the threads a save compresses on each reserve address space that they never use.
#include "workbook/workbook.h"
#include "workbook/testing/hostile_workbooks.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace excel_model {
namespace {

enum Outcome { kOpened = 0, kRefused = 1, kCopyRefused = 2, kOther = 3 };

struct ChildResult {
    bool exited = false;
    int status = -1;  // the exit status, else the signal
    std::string description;
};

constexpr rlim_t kMemoryLimit = rlim_t{1} << 30;
constexpr rlim_t kCpuSeconds = 60;

// Opens `path` (and, once opened, saves and opens a copy) in a child process under the limits.
ChildResult openInChild(const std::string& path, const std::string& copy) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const rlimit memory{kMemoryLimit, kMemoryLimit}, cpu{kCpuSeconds, kCpuSeconds};
        ::setrlimit(RLIMIT_DATA, &memory);
        ::setrlimit(RLIMIT_CPU, &cpu);
        int outcome = kOther;
        std::string description;
        try {
            outcome = kRefused;
            auto workbook = Workbook::open(path);
            outcome = kCopyRefused;
            workbook->saveCopyAs(copy);
            Workbook::open(copy);
            outcome = kOpened;
        } catch (const WorkbookError& e) {
            description = e.what();
        } catch (const std::exception& e) {
            outcome = kOther;
            description = e.what();
        }
        ssize_t ignored = ::write(pipeEnds[1], description.data(), description.size());
        (void)ignored;
        ::_exit(outcome);
    }
    ::close(pipeEnds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.description.append(buffer, got);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return result;
}

TEST(HostileWorkbookTest, EachIsRefusedBrieflyOrOpensWithinTheLimits) {
    testing::ScratchFolder folder;
    for (const auto& hostile : workbook_testing::hostileWorkbooks()) {
        SCOPED_TRACE(hostile.name);
        const std::string path = folder.file(std::string(hostile.name) + ".xlsx");
        hostile.write(path);
        const ChildResult result = openInChild(path, folder.file(std::string(hostile.name) + "-copy.xlsx"));
        ASSERT_TRUE(result.exited) << "killed by signal " << result.status << " (" << strsignal(result.status) << ")";
        if (hostile.refusal) {
            EXPECT_EQ(result.status, kRefused) << result.description;
            EXPECT_NE(result.description.find(hostile.refusal), std::string::npos) << result.description;
            EXPECT_LE(result.description.size(), path.size() + 200) << result.description;
        } else {
            EXPECT_EQ(result.status, kOpened) << result.description;
        }
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace excel_model
