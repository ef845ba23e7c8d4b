// Fixture workbooks written by openpyxl, and a scratch folder per test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace excel_tests {

// Runs tests/workbooks.py with the interpreter that has openpyxl (no shell in between);
// gives its exit status and leaves what it printed in `output`.
int runWorkbooksScript(const std::vector<std::string>& arguments, std::string* output = nullptr);

// A fresh folder under the temporary directory, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The small fixture (sheets Header, Chart, Data2, Data3, Data4), written once
// per test program and shared read-only.
const std::string& fixturePath();

// The folder of workbooks that tests/workbooks.py writes for `command` (one per case), written
// once per test program and shared read-only.
const std::string& workbookFolder(const std::string& command);

std::string fileBytes(const std::string& path);

}  // namespace excel_tests
