// Real .xlsx files for the plug-in tests, written and read back by openpyxl
// (Debian's python3-openpyxl), so that the tests see the files as another
// program does.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace workbook_files {

// A folder of its own for one test, removed when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Writes a workbook from a list of items, in order:
//   "sheet=Name"       a new worksheet (later items go to it)
//   "chart=Name"       a chart sheet
//   "B2:n=1.5"         a number        "B2:s=text"   a text
//   "B2:b=1"           a boolean       "B2:fmt=0.00" the cell's number format
//   "col:C=20"         the width of column C
//   "dates=1904"       the workbook counts its dates from 1904
//   "merge=A1:B2"      a merged area
//   "shared:A1:A10=B1*2"  a shared formula over the range, as the spreadsheet saves a filled-down
//                      one (each cell caching its row number)
//   "array:B1:B3=A1:A3*2" an array formula over the range (each cell caching its row number)
void write(const std::string& file, const std::vector<std::string>& items);

struct Cell {
    char kind = ' ';  // 'n' number, 's' text, 'b' boolean, 'e' error, 'f' formula ("=B2*2")
    std::string value;  // numbers as Python's repr of the float
    std::string format;
    double number() const { return std::stod(value); }
};

struct Sheet {
    std::string name;
    bool chart = false;
    std::map<std::string, Cell> cells;     // by address, values only
    std::map<std::string, double> widths;  // by column letters, where set
    std::vector<std::string> merges;       // merged areas ("A1:K1"), sorted as texts
};

// Every sheet of the file in workbook order, as openpyxl reads it (which drops
// the values of cells that a merged area covers).
std::vector<Sheet> read(const std::string& file);

// The file's bytes, to show it was not written.
std::string bytes(const std::string& file);

// The workbooks (.xlsx and .xlsm) below a folder, sorted by path.
std::vector<std::filesystem::path> workbooksBelow(const std::string& folder);

// Runs the interpreter that has openpyxl as `python3 -c <arguments...>` (the script first), without a shell;
// gives its standard output. Throws when the script fails.
std::string runPython(const std::vector<std::string>& arguments);

}  // namespace workbook_files
