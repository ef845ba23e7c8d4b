// The workbook's cell formats (the <xf> entries of cellXfs) and number format codes. Cells,
// rows and columns refer to a cell format by index. Formats read from a file keep their
// indexes; a number format given to a cell adds a copy of its old cell format with the new
// code, so fonts, borders and fills stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workbook.h"

namespace excel_model::detail {

struct CellFormat {
    uint32_t numFmtId = 0;
    // Read from the attributes and children below, which a saved copy writes back.
    uint32_t fontId = 0;
    uint32_t fillId = 0;
    uint32_t borderId = 0;
    Alignment alignment;
    std::string attributes;  // the other attributes of the <xf>, serialized (fontId, ...)
    std::string children;    // its child elements, serialized (alignment, protection)
};

// The code of a built-in number format, or null when `id` names none.
const char* builtinFormatCode(uint32_t id);

class Styles {
public:
    static constexpr uint32_t kFirstCustomId = 164;

    Styles();

    // The number format code of a cell format; "General" for ids that name nothing.
    std::string formatCode(uint32_t cellFormat) const;
    // The id of a code: a built-in one, a custom one already known, or a new custom one.
    uint32_t formatId(std::string_view code);
    // The cell format that looks like `cellFormat` with number format `numFmtId`.
    uint32_t withFormat(uint32_t cellFormat, uint32_t numFmtId);

    std::size_t size() const { return formats_.size(); }
    const CellFormat& format(uint32_t index) const { return formats_[index]; }
    // The font of a cell format; the first font for an index that names none.
    const Font& font(uint32_t cellFormat) const;
    const Font& defaultFont() const { return fonts_.front(); }
    // The colour of a cell format's fill, and its borders; none for an index that names none.
    std::optional<uint32_t> fill(uint32_t cellFormat) const;
    CellBorders borders(uint32_t cellFormat) const;

    // Loading from a file: replaces the default format by the file's. A file without cell
    // formats still gets the default one, which a copy then has to write.
    void loadFormats(std::vector<CellFormat> formats);
    // A <numFmt> entry of the file's number formats.
    void addCustomCode(uint32_t id, std::string code);
    void loadFonts(std::vector<Font> fonts);
    void loadFills(std::vector<std::optional<uint32_t>> fills) { fills_ = std::move(fills); }
    void loadBorders(std::vector<CellBorders> borders) { borders_ = std::move(borders); }
    // An id the file uses for a number format of its own elsewhere (differential formats):
    // new formats take other ids.
    void reserveId(uint32_t id);

    // Saving: what was added since loading, to be appended to the file's lists.
    std::size_t loadedFormatCount() const { return loadedFormatCount_; }
    const std::vector<uint32_t>& addedCodeIds() const { return addedCodeIds_; }
    const std::map<uint32_t, std::string>& customCodes() const { return customCodes_; }
    // The <numFmt> entries a copy holds: the file's and the added ones.
    std::size_t codeEntryCount() const { return loadedCodeCount_ + addedCodeIds_.size(); }
    bool changed() const { return formats_.size() > loadedFormatCount_ || !addedCodeIds_.empty(); }

private:
    std::vector<CellFormat> formats_;
    std::vector<Font> fonts_;
    std::vector<std::optional<uint32_t>> fills_;  // 0xRRGGBB by fill
    std::vector<CellBorders> borders_;
    std::size_t loadedFormatCount_ = 1;
    std::size_t loadedCodeCount_ = 0;
    uint32_t nextCodeId_ = kFirstCustomId;
    std::map<uint32_t, std::string> customCodes_;
    std::vector<uint32_t> addedCodeIds_;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> derived_;
};

}  // namespace excel_model::detail
