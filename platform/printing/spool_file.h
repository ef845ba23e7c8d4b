// The file that a job's PDF is written into while the job runs, under a hidden temporary
// name in a folder the printer chooses. It is removed when dropped; a printer that keeps
// the PDF gives it a name of its own first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace printing {

class SpoolFile {
public:
    // Null, with a Win32 error code in `error`, when the file cannot be made.
    static std::unique_ptr<SpoolFile> create(const std::string& folder, std::uint32_t& error);
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    // Appends; 0 or the Win32 error code of the failed write.
    std::uint32_t write(const void* data, std::size_t size);
    // Flushes and closes the file for writing; 0 or the error that showed on the way.
    std::uint32_t close();
    const std::string& path() const { return path_; }

private:
    SpoolFile(std::string path, std::FILE* file) : path_(std::move(path)), file_(file) {}
    std::string path_;
    std::FILE* file_;
};

// The Win32 error code for an errno value of a failed file operation.
std::uint32_t errorFromErrno(int e);

// The system's folder for temporary files.
std::string temporaryFolder();

}  // namespace printing
