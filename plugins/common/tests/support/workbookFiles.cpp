#include "workbookFiles.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace workbook_files {

namespace {

const char writerScript[] = R"(
import re, sys, zipfile, openpyxl, openpyxl.utils.datetime
from openpyxl.chart import BarChart, Reference
from openpyxl.utils import range_boundaries, get_column_letter
book = openpyxl.Workbook()
book.remove(book.active)
sheet = None
formulas = []  # (worksheet number, kind, range, text), put into the saved file's XML
for item in sys.argv[2:]:
    head, _, value = item.partition('=')
    if head.startswith(('shared:', 'array:')):
        kind, _, area = head.partition(':')
        low_col, low_row, high_col, high_row = range_boundaries(area)
        for row in range(low_row, high_row + 1):
            for col in range(low_col, high_col + 1):
                sheet.cell(row=row, column=col, value=float(row))
        formulas.append((book.worksheets.index(sheet) + 1, kind, area, value))
    elif head == 'merge':
        sheet.merge_cells(value)
    elif head == 'dates':
        book.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904 if value == '1904' else book.epoch
    elif head == 'sheet':
        sheet = book.create_sheet(value)
    elif head == 'chart':
        chart = book.create_chartsheet(value)
        chart.add_chart(BarChart())
    elif head.startswith('col:'):
        sheet.column_dimensions[head[4:]].width = float(value)
    else:
        address, kind = head.split(':')
        if kind == 'n':
            sheet[address] = float(value)
        elif kind == 's':
            sheet[address] = value
        elif kind == 'b':
            sheet[address] = value == '1'
        elif kind == 'fmt':
            sheet[address].number_format = value
book.save(sys.argv[1])
if formulas:
    with zipfile.ZipFile(sys.argv[1]) as source:
        parts = [(info, source.read(info)) for info in source.infolist()]
    with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as target:
        for info, data in parts:
            for index, (number, kind, area, text) in enumerate(formulas):
                if info.filename != 'xl/worksheets/sheet%d.xml' % number:
                    continue
                low_col, low_row, high_col, high_row = range_boundaries(area)
                for row in range(low_row, high_row + 1):
                    for col in range(low_col, high_col + 1):
                        first = (row, col) == (low_row, low_col)
                        if kind == 'shared':
                            f = '<f t="shared" ref="%s" si="%d">%s</f>' % (area, index, text) if first else '<f t="shared" si="%d"/>' % index
                        elif first:
                            f = '<f t="array" ref="%s">%s</f>' % (area, text)
                        else:
                            continue
                        cell = '%s%d' % (get_column_letter(col), row)
                        data = re.sub(('<c r="%s"([^>]*)><v>' % cell).encode(), ('<c r="%s"\\1>%s<v>' % (cell, f)).encode(), data)
            target.writestr(info, data)
)";

const char readerScript[] = R"(
import sys, openpyxl
from openpyxl.utils import get_column_letter
book = openpyxl.load_workbook(sys.argv[1])
for name in book.sheetnames:
    sheet = book[name]
    if not hasattr(sheet, 'iter_rows'):
        print('chart\t' + name)
        continue
    print('sheet\t' + name)
    for row in sheet.iter_rows():
        for cell in row:
            v = cell.value
            if v is None:
                continue
            if isinstance(v, bool):
                kind, text = 'b', '1' if v else '0'
            elif isinstance(v, (int, float)):
                kind, text = 'n', repr(float(v))
            elif cell.data_type == 'f':
                kind, text = 'f', str(v.text if hasattr(v, 'text') else v)
            elif cell.data_type == 'e':
                kind, text = 'e', str(v)
            else:
                kind, text = 's', str(v).replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')
            print('\t'.join(['cell', cell.coordinate, kind, text, cell.number_format]))
    for letters, dim in sheet.column_dimensions.items():
        if dim.customWidth and dim.width is not None:
            for index in range(dim.min or 1, (dim.max or dim.min or 1) + 1):
                print('\t'.join(['width', get_column_letter(index), repr(float(dim.width))]))
    for area in sorted(str(area) for area in sheet.merged_cells.ranges):
        print('merge\t' + area)
)";

}  // namespace

// Runs the interpreter that has openpyxl with the arguments, without a shell, and gives its output.
std::string runPython(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::vector<std::string> all = {XLSX_PYTHON, "-c"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " XLSX_PYTHON);
    }
    std::string output;
    char buffer[65536];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("openpyxl script failed");
    return output;
}

namespace {

// Undoes the reader's escapes of backslash, tab and line break.
std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\\' && k + 1 < text.size()) {
            const char next = text[++k];
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            out += text[k];
        }
    }
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) out.push_back(field);
    if (!line.empty() && line.back() == '\t') out.push_back("");
    return out;
}

}  // namespace

TempFolder::TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("plugin-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write(const std::string& file, const std::vector<std::string>& items) {
    std::vector<std::string> arguments = {writerScript, file};
    arguments.insert(arguments.end(), items.begin(), items.end());
    runPython(arguments);
}

std::vector<Sheet> read(const std::string& file) {
    std::vector<Sheet> sheets;
    std::istringstream lines(runPython({readerScript, file}));
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> f = fields(line);
        if (f.empty()) continue;
        if (f[0] == "sheet" || f[0] == "chart") {
            sheets.push_back(Sheet{f.at(1), f[0] == "chart", {}, {}, {}});
        } else if (f[0] == "cell") {
            sheets.back().cells[f.at(1)] = Cell{f.at(2)[0], unescaped(f.at(3)), f.at(4)};
        } else if (f[0] == "width") {
            sheets.back().widths[f.at(1)] = std::stod(f.at(2));
        } else if (f[0] == "merge") {
            sheets.back().merges.push_back(f.at(1));
        }
    }
    return sheets;
}

std::string bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::filesystem::path> workbooksBelow(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".xlsx" || extension == ".xlsm")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace workbook_files
