/*
 * Builds what the workbook tests share. ScratchFolder makes a unique temporary directory and
 * deletes it with its contents when destroyed. sheetXml and workbookParts build SpreadsheetML
 * package parts as strings, and writeZip stores such a list of parts as a ZIP file. readFile and
 * writeFile move whole files as raw bytes. runPython forks the configured interpreter with a
 * script and returns its standard output. A test usually calls workbookParts, often with sheetXml
 * output, may edit the returned parts, then writes them with writeZip to a path inside a
 * ScratchFolder.
 */
#include "fixtures.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace excel_model::testing {

// mkdtemp replaces the trailing XXXXXX in place and creates the directory, so the pattern string
// itself becomes the path; on failure the constructor throws and no folder object exists.
ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "workbook-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// Errors go into an error_code because a destructor must not throw. Owner permissions are added
// first so that remove_all can still list and delete the folder's entries if the folder's own
// permissions were taken away.
ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// zip_source_buffer with freep 0 does not take the bytes, and libzip reads them when the archive
// is closed, so parts must stay alive until zip_close; it does, being held for the whole call. A
// failed ASSERT returns from this function at once.
void writeZip(const std::string& path, const Parts& parts) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << error;
    for (const auto& [name, data] : parts) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        // Level 1 is the fastest deflate setting; every entry is deflated rather than stored.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // The archive is written to disk only here; a nonzero result means no file was produced.
    ASSERT_EQ(zip_close(archive), 0);
}

namespace {
const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
}  // namespace

// before goes between the root start tag and <sheetData>, and after goes between </sheetData> and
// </worksheet>, where elements such as mergeCells belong. For example, sheetXml("<row r=\"1\"/>")
// gives the header, then <worksheet ...><sheetData><row r="1"/></sheetData></worksheet>.
std::string sheetXml(const std::string& sheetData, const std::string& before, const std::string& after) {
    return std::string(kHeader) + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">" + before +
           "<sheetData>" + sheetData + "</sheetData>" + after + "</worksheet>";
}

// Sheet i (from zero) gets n = i+1 in every place: part xl/worksheets/sheetn.xml, name Sheetn,
// sheetId n and relationship rIdn. Three sheets give sheet1 to sheet3 with rId1 to rId3. Shared
// strings and styles use rIdS and rIdT, which cannot collide with the numbered ids. Each is added
// only when its content is non-empty, and that content goes inside the <sst> or <styleSheet> root.
Parts workbookParts(const std::vector<std::string>& sheets, const std::string& sharedStrings,
                    const std::string& styles) {
    std::string types = std::string(kHeader) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    std::string workbook = std::string(kHeader) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>";
    std::string rels = std::string(kHeader) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    Parts parts;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbook += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts.emplace_back("xl/worksheets/sheet" + n + ".xml", sheets[i]);
    }
    if (!sharedStrings.empty()) {
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
        rels += "<Relationship Id=\"rIdS\" Type=\"" + std::string(kRel) + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.emplace_back("xl/sharedStrings.xml", std::string(kHeader) + "<sst xmlns=\"" + kMain + "\">" + sharedStrings + "</sst>");
    }
    if (!styles.empty()) {
        types += "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
        rels += "<Relationship Id=\"rIdT\" Type=\"" + std::string(kRel) + "/styles\" Target=\"styles.xml\"/>";
        parts.emplace_back("xl/styles.xml", std::string(kHeader) + "<styleSheet xmlns=\"" + kMain + "\">" + styles + "</styleSheet>");
    }
    types += "</Types>";
    workbook += "</sheets></workbook>";
    rels += "</Relationships>";
    // The four fixed parts go in front, so callers can rely on these indexes: 0 is the content
    // types, 1 the package rels, 2 the workbook and 3 the workbook rels. Then come the sheets in
    // order, then shared strings and styles when present.
    parts.insert(parts.begin(), {
        {"[Content_Types].xml", types},
        {"_rels/.rels", std::string(kHeader) +
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
             "</Relationships>"},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", rels},
    });
    return parts;
}

// Reads the whole file in binary mode; a file that cannot be opened raises no error here and gives
// an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// Creates or truncates the file and writes the bytes unchanged; failures to open or write are not
// reported.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// No shell is involved. The arguments are XLSX_PYTHON, then -c, the script text and the given
// arguments, which the script sees as sys.argv[1:]. Only standard output is captured; standard
// error stays the test's own.
std::string runPython(const std::string& script, const std::vector<std::string>& arguments) {
    int output[2];
    if (::pipe(output) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv{XLSX_PYTHON, "-c", script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // execv needs non-const char pointers into argv's strings, so argv must outlive the fork, and
    // the list must end with nullptr.
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    // In the child, the pipe's write end becomes standard output and both original ends are
    // closed. If execv returns, it failed, and the child leaves with status 127 without running
    // the parent's destructors or exit handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], 1);
        ::close(output[0]);
        ::close(output[1]);
        ::execv(XLSX_PYTHON, pointers.data());
        ::_exit(127);
    }
    ::close(output[1]);
    // The parent closed its own write end first, so read sees end of file once the child's copy is
    // gone; the loop stops at 0 or on an error.
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(output[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    ::close(output[0]);
    // Waiting only after the pipe is drained keeps a child that writes more than the pipe holds
    // from blocking forever.
    int status = 0;
    ::waitpid(child, &status, 0);
    // EXPECT rather than ASSERT: a failed run records a failure with the captured output and still
    // returns the text.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "python failed:\n" << text;
    return text;
}

}  // namespace excel_model::testing
