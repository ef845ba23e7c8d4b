#include "styles_reader.h"

#include "part_reading.h"

#include <cstring>
#include <utility>
#include <vector>

namespace excel_model::detail {

namespace {

HorizontalAlignment horizontalAlignment(std::string_view value) {
    static constexpr std::pair<std::string_view, HorizontalAlignment> kNames[] = {
        {"left", HorizontalAlignment::Left},
        {"center", HorizontalAlignment::Center},
        {"right", HorizontalAlignment::Right},
        {"fill", HorizontalAlignment::Fill},
        {"justify", HorizontalAlignment::Justify},
        {"centerContinuous", HorizontalAlignment::CenterContinuous},
        {"distributed", HorizontalAlignment::Distributed},
    };
    for (const auto& [text, alignment] : kNames)
        if (value == text) return alignment;
    return HorizontalAlignment::General;
}

VerticalAlignment verticalAlignment(std::string_view value) {
    static constexpr std::pair<std::string_view, VerticalAlignment> kNames[] = {
        {"top", VerticalAlignment::Top},
        {"center", VerticalAlignment::Center},
        {"justify", VerticalAlignment::Justify},
        {"distributed", VerticalAlignment::Distributed},
    };
    for (const auto& [text, alignment] : kNames)
        if (value == text) return alignment;
    return VerticalAlignment::Bottom;
}

class StylesReader : public XmlHandler {
public:
    StylesReader(Styles& styles, MemoryBudget& budget) : styles_(styles), budget_(budget), capture_(budget) {}
    std::vector<CellFormat> formats;
    std::vector<Font> fonts;

    void startElement(std::string_view name, XmlAttributes attributes) override {
        ++depth_;
        const std::string_view local = localName(name);
        if (inXf_) {
            capture_.start(name, attributes);
            if (local == "alignment") {
                Alignment& alignment = formats.back().alignment;
                if (const char* h = findAttribute(attributes, "horizontal")) alignment.horizontal = horizontalAlignment(h);
                if (const char* v = findAttribute(attributes, "vertical")) alignment.vertical = verticalAlignment(v);
            }
            return;
        }
        if (inFonts_) {
            readFont(local, attributes);
            return;
        }
        if (local == "fonts") {
            inFonts_ = true;
            fontsDepth_ = depth_;
        } else if (local == "numFmt") {
            const char* id = findAttribute(attributes, "numFmtId");
            const char* code = findAttribute(attributes, "formatCode");
            auto value = id ? parseInteger(id) : std::nullopt;
            if (!value || *value < 0 || *value > UINT32_MAX || !code) {
                throw PartError("a number format of the styles has no valid id or code");
            }
            // A differential format (conditional formats use them) carries its own code: not
            // one of the cell formats' codes.
            if (inNumFmts_) {
                budget_.charge(std::strlen(code) + kNodeOverhead);
                styles_.addCustomCode(static_cast<uint32_t>(*value), code);
            }
        }
        // Ids in use without an entry, by differential or cell formats, stay out of the way
        // of new formats.
        if (const char* id = findAttribute(attributes, "numFmtId")) {
            if (auto value = parseInteger(id); value && *value >= 0 && *value < UINT32_MAX) {
                styles_.reserveId(static_cast<uint32_t>(*value));
            }
        }
        if (local == "numFmts" && depth_ == 2) {
            inNumFmts_ = true;
        } else if (local == "cellXfs") {
            inCellXfs_ = true;
        } else if (local == "xf" && inCellXfs_) {
            CellFormat format;
            if (const char* id = findAttribute(attributes, "numFmtId")) {
                auto value = parseInteger(id);
                if (!value || *value < 0 || *value > UINT32_MAX) {
                    throw PartError("a cell format has the number format id '" + excerpt(id) + "'");
                }
                format.numFmtId = static_cast<uint32_t>(*value);
            }
            if (const char* font = findAttribute(attributes, "fontId")) {
                auto value = parseInteger(font);
                if (value && *value >= 0 && *value <= UINT32_MAX) format.fontId = static_cast<uint32_t>(*value);
            }
            format.attributes = attributesExcept(attributes, {"numFmtId", "applyNumberFormat"});
            budget_.charge(sizeof(CellFormat) + format.attributes.size());
            formats.push_back(std::move(format));
            inXf_ = true;
            xfDepth_ = depth_;
        }
    }
    void endElement(std::string_view name) override {
        if (inXf_) {
            if (depth_ == xfDepth_) {
                formats.back().children = capture_.take();
                inXf_ = false;
            } else {
                capture_.end(name);
            }
        } else if (localName(name) == "cellXfs") {
            inCellXfs_ = false;
        } else if (localName(name) == "numFmts") {
            inNumFmts_ = false;
        } else if (inFonts_ && depth_ == fontsDepth_) {
            inFonts_ = false;
        }
        --depth_;
    }
    void characters(std::string_view text) override {
        if (inXf_ && depth_ > xfDepth_) capture_.text(text);
    }

private:
    // A <font> of the <fonts> list and its children; elements it does not know are skipped.
    void readFont(std::string_view local, XmlAttributes attributes) {
        if (depth_ == fontsDepth_ + 1) {
            if (local != "font") return;
            // What a font leaves out is the first font's, as the Normal style's.
            Font font;
            if (!fonts.empty()) {
                font.name = fonts.front().name;
                font.size = fonts.front().size;
            }
            fonts.push_back(font);
            return;
        }
        if (depth_ != fontsDepth_ + 2 || fonts.empty()) return;
        Font& font = fonts.back();
        const char* value = findAttribute(attributes, "val");
        if (local == "b") {
            font.bold = !value || isTrue(value);
        } else if (local == "i") {
            font.italic = !value || isTrue(value);
        } else if (local == "sz" && value) {
            if (auto size = parseDouble(value); size && *size > 0 && *size <= 409) font.size = *size;
        } else if (local == "name" && value && *value) {
            font.name = value;
        }
    }

    Styles& styles_;
    MemoryBudget& budget_;
    XmlCapture capture_;
    int depth_ = 0;
    int xfDepth_ = 0;
    int fontsDepth_ = 0;
    bool inCellXfs_ = false;
    bool inNumFmts_ = false;
    bool inXf_ = false;
    bool inFonts_ = false;
};

}  // namespace

void readStyles(Styles& styles, MemoryBudget& budget, const std::string& partName, const std::string& data) {
    StylesReader reader(styles, budget);
    parseWhole(reader, partName, data);
    styles.loadFormats(std::move(reader.formats));
    styles.loadFonts(std::move(reader.fonts));
}

}  // namespace excel_model::detail
