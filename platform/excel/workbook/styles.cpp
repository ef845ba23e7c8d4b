#include "styles.h"

#include <algorithm>

namespace excel_model::detail {

namespace {

struct Builtin {
    uint32_t id;
    const char* code;
};

// The format ids every reader knows without a <numFmt> entry, with the codes the application
// shows for them in an English (United States) locale.
constexpr Builtin kBuiltins[] = {
    {0, R"f(General)f"},
    {1, R"f(0)f"},
    {2, R"f(0.00)f"},
    {3, R"f(#,##0)f"},
    {4, R"f(#,##0.00)f"},
    {5, R"f("$"#,##0_);("$"#,##0))f"},
    {6, R"f("$"#,##0_);[Red]("$"#,##0))f"},
    {7, R"f("$"#,##0.00_);("$"#,##0.00))f"},
    {8, R"f("$"#,##0.00_);[Red]("$"#,##0.00))f"},
    {9, R"f(0%)f"},
    {10, R"f(0.00%)f"},
    {11, R"f(0.00E+00)f"},
    {12, R"f(# ?/?)f"},
    {13, R"f(# ??/??)f"},
    {14, R"f(m/d/yyyy)f"},
    {15, R"f(d-mmm-yy)f"},
    {16, R"f(d-mmm)f"},
    {17, R"f(mmm-yy)f"},
    {18, R"f(h:mm AM/PM)f"},
    {19, R"f(h:mm:ss AM/PM)f"},
    {20, R"f(h:mm)f"},
    {21, R"f(h:mm:ss)f"},
    {22, R"f(m/d/yyyy h:mm)f"},
    {37, R"f(#,##0_);(#,##0))f"},
    {38, R"f(#,##0_);[Red](#,##0))f"},
    {39, R"f(#,##0.00_);(#,##0.00))f"},
    {40, R"f(#,##0.00_);[Red](#,##0.00))f"},
    {41, R"f(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))f"},
    {42, R"f(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))f"},
    {43, R"f(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))f"},
    {44, R"f(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))f"},
    {45, R"f(mm:ss)f"},
    {46, R"f([h]:mm:ss)f"},
    {47, R"f(mm:ss.0)f"},
    {48, R"f(##0.0E+0)f"},
    {49, R"f(@)f"},
};

}  // namespace

const char* builtinFormatCode(uint32_t id) {
    for (const auto& b : kBuiltins) {
        if (b.id == id) return b.code;
    }
    return nullptr;
}

Styles::Styles() : formats_(1), fonts_(1) {}

const Font& Styles::font(uint32_t cellFormat) const {
    const uint32_t id = cellFormat < formats_.size() ? formats_[cellFormat].fontId : 0;
    return id < fonts_.size() ? fonts_[id] : fonts_.front();
}

std::optional<uint32_t> Styles::fill(uint32_t cellFormat) const {
    if (cellFormat >= formats_.size()) return std::nullopt;
    const uint32_t id = formats_[cellFormat].fillId;
    return id < fills_.size() ? fills_[id] : std::nullopt;
}

CellBorders Styles::borders(uint32_t cellFormat) const {
    if (cellFormat >= formats_.size()) return {};
    const uint32_t id = formats_[cellFormat].borderId;
    return id < borders_.size() ? borders_[id] : CellBorders{};
}

void Styles::loadFonts(std::vector<Font> fonts) {
    if (fonts.empty()) fonts.emplace_back();
    fonts_ = std::move(fonts);
}

std::string Styles::formatCode(uint32_t cellFormat) const {
    if (cellFormat >= formats_.size()) return "General";
    const uint32_t id = formats_[cellFormat].numFmtId;
    if (auto custom = customCodes_.find(id); custom != customCodes_.end()) return custom->second;
    if (const char* code = builtinFormatCode(id)) return code;
    return "General";
}

uint32_t Styles::formatId(std::string_view code) {
    if (code.empty()) return 0;
    for (const auto& b : kBuiltins) {
        if (code == b.code) return b.id;
    }
    for (const auto& [id, known] : customCodes_) {
        if (known == code) return id;
    }
    const uint32_t id = nextCodeId_++;
    customCodes_.emplace(id, std::string(code));
    addedCodeIds_.push_back(id);
    return id;
}

uint32_t Styles::withFormat(uint32_t cellFormat, uint32_t numFmtId) {
    if (cellFormat >= formats_.size()) cellFormat = 0;
    if (formats_[cellFormat].numFmtId == numFmtId) return cellFormat;
    const auto key = std::make_pair(cellFormat, numFmtId);
    if (auto found = derived_.find(key); found != derived_.end()) return found->second;
    // Another format may already look like the one asked for: reuse it.
    CellFormat wanted = formats_[cellFormat];
    wanted.numFmtId = numFmtId;
    uint32_t index = 0;
    for (; index < formats_.size(); ++index) {
        const CellFormat& f = formats_[index];
        if (f.numFmtId == wanted.numFmtId && f.attributes == wanted.attributes &&
            f.children == wanted.children) {
            break;
        }
    }
    if (index == formats_.size()) formats_.push_back(std::move(wanted));
    derived_.emplace(key, index);
    return index;
}

void Styles::loadFormats(std::vector<CellFormat> formats) {
    loadedFormatCount_ = formats.size();
    if (formats.empty()) formats.emplace_back();
    formats_ = std::move(formats);
    derived_.clear();
}

void Styles::addCustomCode(uint32_t id, std::string code) {
    customCodes_[id] = std::move(code);
    ++loadedCodeCount_;
    reserveId(id);
}

void Styles::reserveId(uint32_t id) {
    if (id >= nextCodeId_ && id < UINT32_MAX) nextCodeId_ = id + 1;
}

}  // namespace excel_model::detail
