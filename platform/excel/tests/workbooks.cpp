/*
 * Helpers for the Excel tests. They run the workbooks.py script in a child process to write or
 * check workbook files, hand out scratch directories that delete themselves, and cache generated
 * fixtures. fixturePath and workbookFolder both go through runWorkbooksScript. They keep the
 * ScratchFolder holding their files in a static, so the returned paths stay valid until the
 * program exits.
 */
#include "workbooks.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

// Passed to posix_spawn so the child inherits the test process's environment.
extern char** environ;

namespace excel_tests {

// Runs XLSX_PYTHON on the script with the given arguments. stdout goes to a file in a scratch
// folder and stderr is duplicated onto it, so *output receives both. Returns the exit code, or -1
// when spawning fails or the child does not exit normally.
int runWorkbooksScript(const std::vector<std::string>& arguments, std::string* output) {
    ScratchFolder folder;
    std::string captured = folder.file("output.txt");
    std::vector<std::string> argv{XLSX_PYTHON, EXCEL_TEST_SCRIPTS "/workbooks.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // The pointers refer into argv's strings, which stay alive and unchanged until the spawn.
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The open must come before the dup2, so that descriptor 2 copies the already redirected
    // descriptor 1.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    // posix_spawn does not search PATH, so XLSX_PYTHON has to be a usable path.
    int spawned = posix_spawn(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // The captured file is read only after the child has finished.
    waitpid(child, &status, 0);
    if (output) *output = fileBytes(captured);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScratchFolder::ScratchFolder() {
    std::random_device random;
    // The process id plus a random number keep folders apart across concurrent test processes and
    // within one process.
    path_ = std::filesystem::temp_directory_path() /
            ("excel-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Errors are ignored, so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

const std::string& fixturePath() {
    static ScratchFolder folder;
    // The fixture is written once, on first use. If the script fails, the exception leaves the
    // static uninitialised, so a later call tries again.
    static const std::string path = [] {
        std::string file = folder.file("fixture.xlsx");
        std::string output;
        if (runWorkbooksScript({"fixture", file}, &output) != 0)
            throw std::runtime_error("openpyxl could not write the fixture: " + output);
        return file;
    }();
    return path;
}

const std::string& workbookFolder(const std::string& command) {
    static std::map<std::string, std::pair<ScratchFolder, std::string>> folders;  // and their paths
    // Each command gets one folder, filled on first request. A failed script erases its entry, so
    // a later call retries, and the path is stored only after success.
    auto [entry, added] = folders.try_emplace(command);
    auto& [folder, path] = entry->second;
    if (added) {
        std::string output;
        if (runWorkbooksScript({command, folder.path().string()}, &output) != 0) {
            folders.erase(entry);
            throw std::runtime_error("openpyxl could not write the workbooks: " + output);
        }
        path = folder.path().string();
    }
    return path;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace excel_tests
