// Opens whatever bytes it is given as a workbook; a workbook that opens has
// its pictures read and is saved as a copy, and a copy that was written must
// open again. Any other outcome than an opened workbook or a WorkbookError is
// a finding.
#include "workbook/workbook.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Scratch {
    std::string folder;
    Scratch() {
        const char* base = std::getenv("TMPDIR");
        folder = std::string(base && *base ? base : "/tmp") + "/open-workbook-fuzz-XXXXXX";
        if (!::mkdtemp(folder.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Scratch scratch;
    const std::string input = scratch.folder + "/input.xlsx";
    const std::string copy = scratch.folder + "/copy.xlsx";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::unique_ptr<excel_model::Workbook> workbook;
    try {
        workbook = excel_model::Workbook::open(input);
    } catch (const excel_model::WorkbookError&) {
        return 0;
    }
    // What a print-out asks of it besides: the bytes of the pictures, within a bound.
    for (std::size_t i = 0; i < workbook->worksheetCount(); ++i)
        for (const auto& picture : workbook->worksheetAt(i).pictures()) workbook->partData(picture.part, 1 << 20);
    try {
        // Refused, for example, when a part the copy takes over as it is proves damaged.
        workbook->saveCopyAs(copy);
    } catch (const excel_model::WorkbookError&) {
        return 0;
    }
    try {
        excel_model::Workbook::open(copy);
    } catch (const excel_model::WorkbookError& error) {
        std::fprintf(stderr, "an opened workbook's copy: %s\n", error.what());
        std::abort();
    }
    return 0;
}
