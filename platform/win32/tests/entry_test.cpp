// The program entry: main hands WinMain the instance and the command line and
// ends the process with WinMain's result.
#include <gtest/gtest.h>

#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct ProbeRun {
    std::string output;
    int status = -1;
};

// Runs the probe with its own path before the given arguments and collects everything it writes to
// standard output through a pipe. The status stays -1 when the pipe or the spawn fails, or when
// the child does not exit normally.
ProbeRun runProbe(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ENTRY_PROBE);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or read below never sees end of file once the child
    // exits; the output is drained before waitpid.
    close(fds[1]);
    ProbeRun run;
    char buffer[512];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Entry, WinMainGetsTheQuotedLineAndItsResultEndsTheProcess) {
    const ProbeRun run = runProbe({"My Pictures/x.bmp", "-d", "7"});
    // The last argument, 7, is what the probe's WinMain returns.
    EXPECT_EQ(run.status, 7);
    EXPECT_EQ(run.output, std::string("line=[\"") + ENTRY_PROBE +
                              "\" \"My Pictures/x.bmp\" \"-d\" \"7\"]\n"
                              "args=[\"My Pictures/x.bmp\" \"-d\" \"7\"]\n"
                              "own instance=1 previous=0 show=10\n");
}

TEST(Entry, MinusOneEndsWithAllBitsOfTheStatusSet) {
    // The exit status keeps only the low eight bits, so a WinMain result of -1 comes back as 255.
    EXPECT_EQ(runProbe({"-1"}).status, 255);
}

}  // namespace
