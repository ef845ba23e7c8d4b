// The spreadsheet's workbook model: sheets of 1,048,576 rows by 16,384 columns (A1 to XFD1048576),
// their cells, number formats and column widths, read from and written to .xlsx files.
//
// Storage and files only. Conversions of typed input (texts that read as numbers, NaN as #NUM!),
// display texts and auto-fit belong to the automation server on top of this model.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "column_runs.h"

namespace excel_model {

// Any refusal to open or save a file. The message names the file.
struct WorkbookError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class CellKind : uint8_t { Empty, Number, Text, Boolean, Error };

// #NULL!, #DIV/0!, #VALUE!, #REF!, #NAME?, #NUM!, #N/A
enum class ErrorValue : uint8_t { Null, Div0, Value, Ref, Name, Num, NA };

// "#DIV/0!" for ErrorValue::Div0 and so on.
std::string_view errorText(ErrorValue error);
// The error whose text is exactly `text`; nothing for any other text.
std::optional<ErrorValue> parseErrorText(std::string_view text);

// The most characters (UTF-16 code units) a cell's text holds.
inline constexpr std::size_t kMaxCellTextLength = 32767;
// The length of a UTF-8 text in those units.
std::size_t textLength(std::string_view text);

// A cell's value as the API hands it over (the sheet stores cells more compactly).
// Texts are UTF-8. The factories are named fromNumber() etc. because a member function cannot share its
// name with the data members.
struct CellValue {
    CellKind kind = CellKind::Empty;
    double number = 0.0;
    std::string text;
    bool boolean = false;
    ErrorValue error = ErrorValue::Null;

    static CellValue empty() { return {}; }
    static CellValue fromNumber(double d);
    static CellValue fromText(std::string s);
    static CellValue fromBoolean(bool b);
    static CellValue fromError(ErrorValue e);

    bool operator==(const CellValue&) const = default;
};

// A font of the workbook's styles.
struct Font {
    std::string name = "Calibri";
    double size = 11.0;  // points
    bool bold = false;
    bool italic = false;
    enum class Underline : uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };
    Underline underline = Underline::None;
    bool strike = false;
    std::optional<uint32_t> color{};  // 0xRRGGBB; nothing for automatic (black)

    bool operator==(const Font&) const = default;
};

enum class HorizontalAlignment : uint8_t {
    General, Left, Center, Right, Fill, Justify, CenterContinuous, Distributed
};
enum class VerticalAlignment : uint8_t { Bottom, Top, Center, Justify, Distributed };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    VerticalAlignment vertical = VerticalAlignment::Bottom;
    bool wrap = false;
    bool shrink = false;
    uint8_t indent = 0;     // levels
    int16_t rotation = 0;   // degrees, -90..90 (the file's 91..180 as -1..-90); 255 = stacked

    bool operator==(const Alignment&) const = default;
};

enum class BorderStyle : uint8_t {
    None, Thin, Medium, Thick, Dashed, Dotted, Double, Hair,
    MediumDashed, DashDot, MediumDashDot, DashDotDot, MediumDashDotDot, SlantDashDot
};
struct BorderEdge {
    BorderStyle style = BorderStyle::None;
    uint32_t color = 0x000000;  // 0xRRGGBB
    bool operator==(const BorderEdge&) const = default;
};
struct CellBorders {
    BorderEdge left, right, top, bottom;
    bool operator==(const CellBorders&) const = default;
};

class Workbook;

namespace detail {
struct SharedParts;
struct Chunk;
class WorksheetReader;
class WorksheetWriter;
}  // namespace detail

// One worksheet. Rows and columns are 1-based; a coordinate outside the grid throws
// std::out_of_range (callers check addresses first). A formula read from a file stays in
// saved copies until a value is written into its cell or the cell is cleared; the model
// itself holds its cached result as the cell's value.
class Worksheet {
public:
    static constexpr int32_t kRows = 1048576;
    static constexpr int32_t kColumns = 16384;
    // Width of a column nobody has set, in characters, as the spreadsheet shows it.
    static constexpr double kStandardWidth = 8.43;

    // Made by Workbook, with what the workbook's sheets share.
    explicit Worksheet(detail::SharedParts& shared);
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    CellValue cell(int32_t row, int32_t column) const;
    void setCell(int32_t row, int32_t column, const CellValue& value);
    void setNumber(int32_t row, int32_t column, double value);
    // Values only: number formats and other cell styles stay.
    void clearContents(int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn);

    // The cell's format code; "General" when it has none.
    std::string numberFormat(int32_t row, int32_t column) const;
    // Gives every cell of the range the format, keeping the rest of each cell's style (font,
    // borders...). Whole columns are stored as column formats, so that is cheap. An empty
    // format means "General".
    void setNumberFormat(int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn,
                         const std::string& format);

    // Widths in characters of the standard font's digits, as the spreadsheet's ColumnWidth
    // speaks of them (the file stores them with the cell padding added).
    double columnWidth(int32_t column) const;
    // The width the file gives the column (characters of the workbook's own digit, with the
    // cell padding), while nobody has set it since; nothing otherwise.
    std::optional<double> fileColumnWidth(int32_t column) const;
    // Throws std::invalid_argument for a width outside 0..255.
    void setColumnWidth(int32_t firstColumn, int32_t lastColumn, double width);

    struct Bounds {
        int32_t firstRow;
        int32_t firstColumn;
        int32_t lastRow;
        int32_t lastColumn;
        bool operator==(const Bounds&) const = default;
    };
    // The smallest block holding every cell that has a value or a style of its own; nothing for
    // a sheet without such cells.
    std::optional<Bounds> usedRange() const;

    // The cell's look as its cell format gives it.
    const Font& font(int32_t row, int32_t column) const;
    Alignment alignment(int32_t row, int32_t column) const;
    // The colour (0xRRGGBB) of the cell's fill: a solid fill's colour, a patterned one's pattern
    // colour; nothing for no fill, a gradient or a pattern without a colour of its own.
    std::optional<uint32_t> fill(int32_t row, int32_t column) const;
    CellBorders borders(int32_t row, int32_t column) const;
    // The sheet's merged cells.
    const std::vector<Bounds>& mergedAreas() const { return mergedAreas_; }

    // Rows and columns as the file shapes them. Heights are in points; a row without a height
    // of its own has the sheet's default one, which the file may leave unsaid.
    std::optional<double> rowHeight(int32_t row) const;
    std::optional<double> defaultRowHeight() const { return defaultRowHeight_; }
    bool rowHidden(int32_t row) const;
    bool columnHidden(int32_t column) const;

    // How the sheet goes on paper, as its page setup in the file says.
    struct PageLayout {
        // Inches from the paper's edges; the application's own where the file has none.
        double leftMargin = 0.7;
        double rightMargin = 0.7;
        double topMargin = 0.75;
        double bottomMargin = 0.75;
        bool landscape = false;
        uint32_t paperSize = 0;  // the file's paper code (1 letter, 9 A4...); 0 for none
        bool gridLines = false;
        bool headings = false;
        // The print area (the defined name _xlnm.Print_Area): empty for the used range.
        std::vector<Bounds> printArea;
        int scale = 100;            // percent, 10..400
        bool fitToPage = false;     // fit to fitToWidth by fitToHeight pages instead of scale
        int fitToWidth = 1;         // pages; 0 = as many as needed
        int fitToHeight = 1;        // pages; 0 = as many as needed
        bool overThenDown = false;  // page order
        bool horizontalCentered = false;
        bool verticalCentered = false;
        double headerMargin = 0.3;  // inches
        double footerMargin = 0.3;
        std::optional<int> firstPageNumber;  // where the file sets the first page's number
        struct HeaderFooter {
            // Raw codes ("&L...&C...&R...").
            std::string oddHeader, oddFooter, evenHeader, evenFooter, firstHeader, firstFooter;
            bool differentOddEven = false;
            bool differentFirst = false;
            bool scaleWithDoc = true;
            bool alignWithMargins = true;
        } headerFooter;
        std::vector<int32_t> rowBreaks;     // a manual page break after each of these rows
        std::vector<int32_t> columnBreaks;  // after each of these columns
        // Rows and columns repeated on every page (the defined name _xlnm.Print_Titles).
        std::optional<std::pair<int32_t, int32_t>> titleRows;     // first, last
        std::optional<std::pair<int32_t, int32_t>> titleColumns;  // first, last
    };
    const PageLayout& pageLayout() const { return pageLayout_; }

    // A picture (xdr:pic) that the sheet's drawing places on the sheet and prints with it.
    struct Picture {
        enum class Anchor : uint8_t { TwoCell, OneCell, Absolute };
        Anchor anchor = Anchor::TwoCell;
        // 1-based; offsets in EMU.
        struct CellPoint {
            int32_t row = 1, column = 1;
            int64_t rowOffset = 0, columnOffset = 0;
        };
        CellPoint from, to;             // to: TwoCell only
        int64_t x = 0, y = 0;           // Absolute: EMU from the sheet's top-left
        int64_t width = 0, height = 0;  // OneCell and Absolute: the extent in EMU
        std::string part;               // the image's part ("xl/media/image1.png")
    };
    const std::vector<Picture>& pictures() const { return pictures_; }

    // Areas that the spreadsheet guards against a write or clear of part of them.
    enum class Guarded : uint8_t { ArrayFormula, MergedArea, PivotTable };
    // The kind of the first guarded area that a write (or, with `clearing`, a clear) of `block`
    // may not change: an array formula it covers in part only, a merged area a clear covers in
    // part only (a write may cover any part of one: the merge stays, and each cell keeps its
    // value), a pivot table it meets (a clear may cover one whole, which removes it). Nothing
    // when the change may go ahead.
    std::optional<Guarded> refusedChange(const Bounds& block, bool clearing) const;
    // A table (list object) of the sheet, as the file describes it.
    struct Table {
        Bounds range;
        bool hasHeaderRow = true;
        std::vector<std::string> columnNames;  // by position, one per column of the range
    };
    const std::vector<Table>& tables() const { return tables_; }
    // Gives a table's columns new names, which a copy carries. Throws std::invalid_argument
    // unless there is one name per column.
    void renameTableColumns(std::size_t table, std::vector<std::string> names);

private:
    // Reads the sheet's tables, pivot tables and print area, which other parts describe, and
    // writes the tables back.
    friend class Workbook;
    friend class detail::WorksheetReader;
    friend class detail::WorksheetWriter;

    struct RowInfo {
        uint32_t style = 0;
        bool customFormat = false;
        double height = -1.0;  // points, as read; negative for none
        bool hidden = false;   // as read
        std::string attributes;  // other <row> attributes, serialized (ht, hidden...)
    };

    // A column's cells: chunks by band of kChunkRows rows, in groups of bands made on first use,
    // so that a cell in a far row costs little more than its own chunk.
    class ColumnCells {
    public:
        // Null where the band has no chunk.
        detail::Chunk* at(int32_t band) const;
        // The band's place for a chunk, made when missing.
        detail::Chunk*& slot(int32_t band);
        // Bands below this may have a chunk.
        int32_t bandCount() const { return static_cast<int32_t>(groups_.size()) * kGroupBands; }

    private:
        static constexpr int32_t kGroupBands = 64;
        std::vector<std::unique_ptr<std::array<detail::Chunk*, kGroupBands>>> groups_;
    };
    // Columns come in pages, made when a cell of theirs is first stored, so that a small sheet
    // does not pay for the whole width of the grid.
    static constexpr int32_t kPageColumns = 64;
    using ColumnPage = std::array<ColumnCells, kPageColumns>;

    // Key of a cell in maps by cell: row-major, unique across the grid.
    static uint64_t cellKey(int32_t row, int32_t column) {
        return static_cast<uint64_t>(row - 1) * kColumns + static_cast<uint64_t>(column - 1);
    }
    // Null when the column has no cells.
    const ColumnCells* columnCells(int32_t column) const;
    ColumnCells* columnCells(int32_t column);
    detail::Chunk* chunk(int32_t row, int32_t column) const;
    detail::Chunk& chunkForWrite(int32_t row, int32_t column);
    // Puts a value into a cell: a new cell takes the format its row or column gives, and a
    // formula there is gone.
    void storeValue(int32_t row, int32_t column, CellKind kind, uint64_t payload);
    uint32_t defaultStyle(int32_t row, int32_t column) const;
    uint32_t styleAt(int32_t row, int32_t column) const;
    void setStyle(int32_t row, int32_t column, uint32_t style);
    void dropChunkIfUnused(int32_t row, int32_t column);
    void forgetFormula(int32_t row, int32_t column);

    detail::SharedParts& shared_;
    // Column by column, in chunks of rows; a chunk exists only where a cell of it is present.
    std::vector<std::unique_ptr<ColumnPage>> pages_;
    detail::ColumnRuns columnInfo_;
    std::map<int32_t, RowInfo> rowInfo_;
    // Formulas read from the file, by cellKey(); the cell's value is the formula's cached
    // result. A new value drops the formula.
    struct Formula {
        std::string attributes;  // of the <f> element, serialized
        std::string text;
        int64_t sharedIndex = -1;  // si of a shared formula
        bool sharedMaster = false;  // the cell that carries the shared formula's text
        std::optional<Bounds> arrayRange;  // of an array formula, which its first cell carries
    };
    std::unordered_map<uint64_t, Formula> formulas_;
    // A shared formula whose first cell lost its formula, by si: the text and the place it had,
    // so that the group's other cells carry it on their own, moved to where they stand.
    struct SharedOrigin {
        int32_t row;
        int32_t column;
        std::string text;
        std::string attributes;  // of a formula of its own, serialized
    };
    std::unordered_map<int64_t, SharedOrigin> sharedOrigins_;
    std::vector<Bounds> mergedAreas_;
    // A pivot table on the sheet: the cells of its report, its part and the sheet's relationship
    // to it. One that a clear removed is left out of saved copies.
    struct PivotTable {
        Bounds location;
        std::string part;
        std::string relationshipId;
        bool removed = false;
    };
    std::vector<PivotTable> pivotTables_;
    std::vector<Table> tables_;
    std::vector<bool> renamedTables_;  // by table: its part has to be written anew
    double defaultWidth_ = kStandardWidth;
    std::optional<double> defaultRowHeight_;
    PageLayout pageLayout_;
    std::vector<Picture> pictures_;
};

// Other: a dialog or macro sheet, kept in the file and counted among the sheets, not a worksheet.
enum class SheetKind : uint8_t { Worksheet, Chart, Other };
enum class SheetVisibility : uint8_t { Visible, Hidden, VeryHidden };

class Sheet {
public:
    Sheet(std::string name, SheetKind kind, std::unique_ptr<Worksheet> worksheet,
          SheetVisibility visibility = SheetVisibility::Visible);
    ~Sheet();

    const std::string& name() const { return name_; }
    SheetKind kind() const { return kind_; }
    SheetVisibility visibility() const { return visibility_; }
    // Null for a chart sheet (and any other sheet that is not a worksheet).
    Worksheet* worksheet() { return worksheet_.get(); }
    const Worksheet* worksheet() const { return worksheet_.get(); }

private:
    std::string name_;
    SheetKind kind_;
    std::unique_ptr<Worksheet> worksheet_;
    SheetVisibility visibility_;
};

namespace detail {
struct Package;
}

class Workbook {
public:
    // Reads an .xlsx file. A relative path is taken from the working directory. Throws
    // WorkbookError for a file that is missing, unreadable or not a sound workbook.
    static std::unique_ptr<Workbook> open(const std::string& path);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Writes the workbook as it stands to `path` through a temporary file beside it. The
    // workbook and the file it came from are left as they are. Throws WorkbookError naming
    // the path when the copy cannot be written.
    void saveCopyAs(const std::string& path) const;

    // The absolute path of the file the workbook was opened from.
    const std::string& path() const { return path_; }

    // Every sheet, in workbook order; index 0-based.
    std::size_t sheetCount() const { return sheets_.size(); }
    Sheet& sheet(std::size_t index);
    const Sheet& sheet(std::size_t index) const;

    // Whether the workbook counts its dates from 1 January 1904 (serial 0) instead of from the
    // 1900 date system's 1 January 1900 (serial 1).
    bool dates1904() const { return dates1904_; }

    // Worksheets only, in workbook order; index 0-based.
    std::size_t worksheetCount() const { return worksheets_.size(); }
    Worksheet& worksheetAt(std::size_t index);
    const Worksheet& worksheetAt(std::size_t index) const;

    // The font of the workbook's Normal style, whose digits are the unit of column widths.
    const Font& defaultFont() const;

    // The bytes of a part of the opened file (an image a drawing shows); nothing when the file
    // has no such part or it is larger than `limit` bytes.
    std::optional<std::string> partData(const std::string& part, std::size_t limit) const;

private:
    Workbook();

    std::string path_;
    std::unique_ptr<detail::SharedParts> shared_;
    std::unique_ptr<detail::Package> package_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    std::vector<Worksheet*> worksheets_;
    bool dates1904_ = false;
};

}  // namespace excel_model
