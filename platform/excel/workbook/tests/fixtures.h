// Helpers of the workbook tests: a scratch folder, ZIP packages made from literal parts, and
// openpyxl scripts run by the interpreter that has openpyxl.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace excel_model::testing {

// A fresh folder, removed with everything in it at the end of the test.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

using Parts = std::vector<std::pair<std::string, std::string>>;

// Writes a ZIP archive holding the parts, deflated, in the order given.
void writeZip(const std::string& path, const Parts& parts);
// A minimal workbook package with the given worksheets' XML (sheet1.xml, ...), optional shared
// strings and styles parts, and any extra parts.
Parts workbookParts(const std::vector<std::string>& sheetXml, const std::string& sharedStrings = "",
                    const std::string& styles = "");
// <worksheet> around the given <sheetData> content.
std::string sheetXml(const std::string& sheetData, const std::string& before = "",
                     const std::string& after = "");

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Runs the interpreter that has openpyxl with the script and arguments (no shell); gives its standard output
// and fails the test when it exits with an error.
std::string runPython(const std::string& script, const std::vector<std::string>& arguments);

}  // namespace excel_model::testing
