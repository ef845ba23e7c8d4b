// Writes every hostile workbook into the folder given, for the fuzz target to run over.
#include "hostile_workbooks.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_hostile_workbooks folder\n");
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        for (const auto& hostile : workbook_testing::hostileWorkbooks()) {
            hostile.write(std::string(argv[1]) + "/" + hostile.name + ".xlsx");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_hostile_workbooks: %s\n", e.what());
        return 1;
    }
    return 0;
}
