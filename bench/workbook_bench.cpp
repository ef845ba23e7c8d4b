// Speed and memory of the workbook model's heavy path: a block of 65536 rows of numbers (256
// columns, or as many as --columns says) filled through the model, saved as a copy, read back
// and walked; beside them, the same block written by libxlsxwriter with constant memory (time
// and size), and the copy's sheet inflated alone by unzip -p.
// Run: build/bin/workbook_bench [--model-only] [--columns N] [scratch folder]
#include "workbook/workbook.h"

#include <xlsxwriter.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "measure.h"

namespace {

using excel_model::Workbook;
using excel_model::Worksheet;
using bench::Phase;
using bench::value;

// The largest block the plug-ins write, unless fewer columns are asked for.
constexpr int32_t kRows = 65536;
// Set by --columns; main accepts 1 to 16384, a sheet's column limit.
int32_t columns = 256;

double fileMiB(const std::string& path) {
    return double(std::filesystem::file_size(path)) / (1 << 20);
}

// Runs in a child process of its own, so that its peak memory is its own; gives the seconds.
double writeWithLibxlsxwriter(const std::string& path, const std::string& folder) {
    // stdout is flushed before fork so text still buffered is not written twice, once by each
    // process.
    std::fflush(stdout);
    int channel[2];
    if (::pipe(channel) != 0) return -1;
    const pid_t child = ::fork();
    // The parent waits for the child's eight bytes of seconds on the pipe; a short read, such as
    // when the child dies first, gives -1.
    if (child != 0) {
        ::close(channel[1]);
        double seconds = -1;
        if (::read(channel[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
        ::close(channel[0]);
        ::waitpid(child, nullptr, 0);
        return seconds;
    }
    ::close(channel[0]);
    // The Phase starts in the child, so clear_refs resets the child's own high-water mark and the
    // peak printed is the writer's alone.
    Phase phase("libxlsxwriter, constant memory");
    lxw_workbook_options options{};
    // Constant memory mode writes each row out as it comes and takes rows only in order, hence
    // rows in the outer loop, unlike the model's fill; its temporary files go in the scratch
    // folder.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(folder.c_str());
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    for (int32_t row = 1; row <= kRows; ++row) {
        for (int32_t column = 1; column <= columns; ++column) {
            worksheet_write_number(sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value(row, column), nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) std::printf("libxlsxwriter failed\n");
    const double seconds = phase.finish().seconds;
    std::printf("%-34s %8.1f MiB\n", "  file", fileMiB(path));
    std::fflush(stdout);
    // _exit skips destructors and atexit handlers that belong to the parent's state as well;
    // stdout was flushed just before because _exit does not flush it.
    if (::write(channel[1], &seconds, sizeof seconds) != sizeof seconds) ::_exit(1);
    ::_exit(0);
}

// Seconds that unzip takes to inflate one entry to nowhere, as a tool outside the process does it.
double inflateWithUnzip(const std::string& archive, const std::string& entry) {
    std::fflush(stdout);
    // The clock starts before fork, so the time counts starting unzip as well as inflating.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // The inflated entry goes to /dev/null; 127 is the exit code if unzip cannot be run.
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, STDOUT_FILENO);
        ::execlp("unzip", "unzip", "-p", archive.c_str(), entry.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Any exit but a normal one with status 0 gives -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    bool modelOnly = false;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--model-only") modelOnly = true;
        else if (std::string(argv[i]) == "--columns" && i + 1 < argc) columns = std::atoi(argv[++i]);
        else base = argv[i];
    }
    std::string folder = base + "/workbook-bench-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string empty = folder + "/empty.xlsx";
    const std::string copy = folder + "/copy.xlsx";
    const std::string reference = folder + "/reference.xlsx";
    // atoi gives 0 for a value that is not a number, which this check refuses.
    if (columns < 1 || columns > 16384) {
        std::printf("--columns takes 1 to 16384\n");
        return 1;
    }
    const double cells = double(kRows) * columns;
    std::printf("block of %d x %d numbers (%.0f cells)\n", kRows, columns, cells);

    {
        // The empty one-sheet workbook that the model opens and fills.
        lxw_workbook* start = workbook_new(empty.c_str());
        workbook_add_worksheet(start, nullptr);
        workbook_close(start);
    }
    double saveSeconds = 0;
    try {
        auto workbook = Workbook::open(empty);
        Worksheet& sheet = workbook->worksheetAt(0);
        {
            Phase phase("fill through the model");
            // The fill goes column by column, rows varying fastest.
            for (int32_t column = 1; column <= columns; ++column) {
                for (int32_t row = 1; row <= kRows; ++row) sheet.setNumber(row, column, value(row, column));
            }
            const long grown = phase.finish().grownKiB;
            // Resident growth per cell: 1,048,576 KiB over 16,777,216 cells is 64 bytes a cell.
            std::printf("%-34s %8.1f bytes a cell\n", "  model", grown * 1024.0 / cells);
        }
        {
            Phase phase("save a copy (model)");
            workbook->saveCopyAs(copy);
            saveSeconds = phase.finish().seconds;
            std::printf("%-34s %8.1f MiB\n", "  file", fileMiB(copy));
        }
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    double openSeconds = 0;
    // The first workbook was destroyed at the end of the first try, so opening the copy starts
    // without it in memory.
    try {
        std::unique_ptr<Workbook> reread;
        {
            Phase phase("open the copy (model)");
            reread = Workbook::open(copy);
            openSeconds = phase.finish().seconds;
            // Cells per second of opening: 16,777,216 cells in 4 s read as 4.19 M cells/s.
            std::printf("%-34s %8.2f M cells/s\n", "  speed", cells / openSeconds / 1e6);
        }
        {
            Phase phase("walk the block (model)");
            const Worksheet& sheet = reread->worksheetAt(0);
            double sum = 0;
            std::size_t wrong = 0;
            for (int32_t row = 1; row <= kRows; ++row) {
                for (int32_t column = 1; column <= columns; ++column) {
                    const auto cell = sheet.cell(row, column);
                    // The sum is printed, so every number read is used; wrong counts the cells
                    // that differ from what was written.
                    sum += cell.number;
                    wrong += cell.number != value(row, column);
                }
            }
            phase.finish();
            std::printf("%-34s %zu cells differ (sum %.6g)\n", "  check", wrong, sum);
        }
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    const double unzipSeconds = inflateWithUnzip(copy, "xl/worksheets/sheet1.xml");
    std::printf("%-34s %8.2f s\n", "inflate the sheet alone (unzip -p)", unzipSeconds);
    // Sets the model's open time against inflating the sheet's XML alone.
    std::printf("open: model %.2f s, %.2f x unzip -p\n", openSeconds, openSeconds / unzipSeconds);
    // --model-only skips the libxlsxwriter reference and the comparison of save time and file
    // size.
    if (!modelOnly) {
        const double constantSeconds = writeWithLibxlsxwriter(reference, folder);
        std::printf("save: model %.2f s, %.3f x libxlsxwriter's time; file %.3f x libxlsxwriter's size\n",
                    saveSeconds, saveSeconds / constantSeconds,
                    double(std::filesystem::file_size(copy)) / double(std::filesystem::file_size(reference)));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
