/*
 * Parses a whole styles part in one pass with a depth-tracking handler, then resolves colours and
 * hands the results to Styles. While reading, a depth-2 list element picks which of the font,
 * fill, border or palette readers gets the elements below it. A numFmt inside numFmts becomes a
 * custom code, and each valid numFmtId seen reserves its id. Each xf under cellXfs becomes a
 * CellFormat whose child elements are captured as serialized text. Colours stay ColorRefs until
 * the end, because the palette comes after the lists that use it; readStyles then resolves them
 * through a ColorScheme of theme and palette.
 */
#include "styles_reader.h"

#include "colors.h"
#include "part_reading.h"

#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace excel_model::detail {

namespace {

// Any value not listed, "general" among them, gives General.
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

// Any value not listed, "bottom" among them, gives Bottom.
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

// A present but unknown val, "none" included, gives None.
Font::Underline underline(const char* value) {
    if (!value) return Font::Underline::Single;  // <u/> alone underlines once
    static constexpr std::pair<std::string_view, Font::Underline> kNames[] = {
        {"single", Font::Underline::Single},
        {"double", Font::Underline::Double},
        {"singleAccounting", Font::Underline::SingleAccounting},
        {"doubleAccounting", Font::Underline::DoubleAccounting},
    };
    for (const auto& [text, kind] : kNames)
        if (value == text) return kind;
    return Font::Underline::None;
}

// A missing style or an unknown name gives None, and readStyles then skips that edge.
BorderStyle borderStyle(const char* value) {
    if (!value) return BorderStyle::None;
    static constexpr std::pair<std::string_view, BorderStyle> kNames[] = {
        {"thin", BorderStyle::Thin},
        {"medium", BorderStyle::Medium},
        {"thick", BorderStyle::Thick},
        {"dashed", BorderStyle::Dashed},
        {"dotted", BorderStyle::Dotted},
        {"double", BorderStyle::Double},
        {"hair", BorderStyle::Hair},
        {"mediumDashed", BorderStyle::MediumDashed},
        {"dashDot", BorderStyle::DashDot},
        {"mediumDashDot", BorderStyle::MediumDashDot},
        {"dashDotDot", BorderStyle::DashDotDot},
        {"mediumDashDotDot", BorderStyle::MediumDashDotDot},
        {"slantDashDot", BorderStyle::SlantDashDot},
    };
    for (const auto& [text, style] : kNames)
        if (value == text) return style;
    return BorderStyle::None;
}

// The part of a cell format's alignment beyond its horizontal and vertical placement.
void readTextControl(Alignment& alignment, XmlAttributes attributes) {
    alignment.wrap = isTrue(findAttribute(attributes, "wrapText"));
    alignment.shrink = isTrue(findAttribute(attributes, "shrinkToFit"));
    // An indent that does not parse or lies outside 0..250 is ignored, leaving the value already
    // there.
    if (const char* text = findAttribute(attributes, "indent"))
        if (auto indent = parseInteger(text); indent && *indent >= 0 && *indent <= 250)
            alignment.indent = static_cast<uint8_t>(*indent);
    // Worked: 45 stays 45; 135 becomes 90 - 135 = -45, a clockwise turn of 45; 255 is kept as it
    // is; any other value, such as 200 or -1, leaves the rotation unchanged.
    if (const char* text = findAttribute(attributes, "textRotation")) {
        // 91..180 turn the text clockwise by 1..90 degrees; 255 stacks its characters.
        if (auto rotation = parseInteger(text); rotation && *rotation >= 0 && *rotation <= 180)
            alignment.rotation = static_cast<int16_t>(*rotation <= 90 ? *rotation : 90 - *rotation);
        else if (rotation == 255)
            alignment.rotation = 255;
    }
}

// The palette's entries a workbook may give: the standard palette's 64.
constexpr std::size_t kMaxPaletteEntries = 64;

// Fills and borders as the file names their colours, resolved once the whole part is read (the
// palette comes last).
struct FillEntry {
    // Other stands for every pattern besides none and solid; its foreground colour is still
    // resolved.
    enum class Pattern : uint8_t { None, Solid, Other };
    Pattern pattern = Pattern::None;
    ColorRef foreground;
};
struct BorderEntry {
    // Both arrays use the order of edge_, so an edge's style and colour share an index.
    std::array<BorderStyle, 4> styles{};  // left, right, top, bottom
    std::array<ColorRef, 4> colors{};
};

class StylesReader : public XmlHandler {
public:
    StylesReader(Styles& styles, MemoryBudget& budget) : styles_(styles), budget_(budget), capture_(budget) {}
    // The lists are kept in file order, so a position in each matches the ids that xf entries use;
    // readStyles takes them once parsing ends.
    std::vector<CellFormat> formats;
    std::vector<Font> fonts;
    // Grows in step with fonts, one entry per font.
    std::vector<ColorRef> fontColors;  // by font
    std::vector<FillEntry> fills;
    std::vector<BorderEntry> borders;
    // The RGB values of indexedColors, with 0 for an entry that is not RGB, and at most
    // kMaxPaletteEntries of them.
    std::vector<uint32_t> palette;

    // Order of dispatch: inside an xf every element goes to capture_; otherwise an open list hands
    // off to its reader; then a depth-2 element may open a list; only after that are numFmt,
    // numFmts, cellXfs and xf handled.
    void startElement(std::string_view name, XmlAttributes attributes) override {
        ++depth_;
        const std::string_view local = localName(name);
        if (inXf_) {
            capture_.start(name, attributes);
            // Alignment is captured for writing back and also parsed into the last format's
            // fields.
            if (local == "alignment") {
                Alignment& alignment = formats.back().alignment;
                if (const char* h = findAttribute(attributes, "horizontal")) alignment.horizontal = horizontalAlignment(h);
                if (const char* v = findAttribute(attributes, "vertical")) alignment.vertical = verticalAlignment(v);
                readTextControl(alignment, attributes);
            }
            return;
        }
        switch (list_) {
        case List::Fonts: return readFont(local, attributes);
        case List::Fills: return readFill(local, attributes);
        case List::Borders: return readBorder(local, attributes);
        case List::Colors: return readPalette(local, attributes);
        case List::None: break;
        }
        // Only a depth-2 element opens a list, and the end of any other depth-2 element closes it
        // again.
        if (depth_ == 2) {
            static constexpr std::pair<std::string_view, List> kLists[] = {
                {"fonts", List::Fonts}, {"fills", List::Fills}, {"borders", List::Borders}, {"colors", List::Colors}};
            for (const auto& [element, list] : kLists)
                if (local == element) list_ = list;
            if (list_ != List::None) return;
        }
        // A numFmt with a missing or bad id or code fails the whole part, even outside numFmts.
        if (local == "numFmt") {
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
            // Here an unusable id is passed over without error, unlike in numFmt and xf.
            if (auto value = parseInteger(id); value && *value >= 0 && *value < UINT32_MAX) {
                styles_.reserveId(static_cast<uint32_t>(*value));
            }
        }
        // numFmts counts only at depth 2, while cellXfs is recognized at any depth outside a list.
        if (local == "numFmts" && depth_ == 2) {
            inNumFmts_ = true;
        } else if (local == "cellXfs") {
            inCellXfs_ = true;
        } else if (local == "xf" && inCellXfs_) {
            CellFormat format;
            // A missing numFmtId keeps 0 (General); one that does not parse or is out of range
            // fails the part.
            if (const char* id = findAttribute(attributes, "numFmtId")) {
                auto value = parseInteger(id);
                if (!value || *value < 0 || *value > UINT32_MAX) {
                    throw PartError("a cell format has the number format id '" + excerpt(id) + "'");
                }
                format.numFmtId = static_cast<uint32_t>(*value);
            }
            // Unlike numFmtId, these three are lenient: an absent, bad or negative value leaves 0.
            const auto index = [&](const char* name, uint32_t& into) {
                if (const char* text = findAttribute(attributes, name))
                    if (auto value = parseInteger(text); value && *value >= 0 && *value <= UINT32_MAX)
                        into = static_cast<uint32_t>(*value);
            };
            index("fontId", format.fontId);
            index("fillId", format.fillId);
            index("borderId", format.borderId);
            // The number format lives in numFmtId alone, so withFormat can compare attributes
            // apart from it.
            format.attributes = attributesExcept(attributes, {"numFmtId", "applyNumberFormat"});
            budget_.charge(sizeof(CellFormat) + format.attributes.size());
            formats.push_back(std::move(format));
            // Until this xf ends, every nested element and text goes to capture_; xfDepth_ marks
            // the depth at which it ends.
            inXf_ = true;
            xfDepth_ = depth_;
        }
    }
    // An xf's end is found by depth, not by name, and its captured children go to the last format.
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
        } else if (depth_ == 2) {
            list_ = List::None;
        }
        // Depth drops only after the checks, so they see the depth of the element that is ending.
        --depth_;
    }
    void characters(std::string_view text) override {
        // Text directly inside the xf is not captured, only text of its descendants.
        if (inXf_ && depth_ > xfDepth_) capture_.text(text);
    }

private:
    // A <font> of the <fonts> list and its children; elements it does not know are skipped.
    void readFont(std::string_view local, XmlAttributes attributes) {
        // Depth 3 is a font and depth 4 one of its properties; anything deeper is ignored.
        if (depth_ == 3) {
            if (local != "font") return;
            // What a font leaves out is the first font's, as the Normal style's.
            Font font;
            // Only name and size come from the first font; bold, italic, underline, strike and
            // colour start at Font's defaults.
            if (!fonts.empty()) {
                font.name = fonts.front().name;
                font.size = fonts.front().size;
            }
            budget_.charge(sizeof(Font) + sizeof(ColorRef) + kNodeOverhead);
            fonts.push_back(font);
            fontColors.emplace_back();
            return;
        }
        if (depth_ != 4 || fonts.empty()) return;
        Font& font = fonts.back();
        const char* value = findAttribute(attributes, "val");
        // b, i and strike without val turn the property on; with val they follow isTrue.
        if (local == "b") {
            font.bold = !value || isTrue(value);
        } else if (local == "i") {
            font.italic = !value || isTrue(value);
        } else if (local == "u") {
            font.underline = underline(value);
        } else if (local == "strike") {
            font.strike = !value || isTrue(value);
        } else if (local == "color") {
            fontColors.back() = readColorRef(attributes);
        } else if (local == "sz" && value) {
            // A size that does not parse or lies outside (0, 409] is ignored.
            if (auto size = parseDouble(value); size && *size > 0 && *size <= 409) font.size = *size;
        } else if (local == "name" && value && *value) {
            budget_.charge(std::strlen(value));
            font.name = value;
        }
    }

    // A <fill> of the <fills> list: its pattern and the pattern's colour. A gradient is no fill
    // the model keeps.
    void readFill(std::string_view local, XmlAttributes attributes) {
        // Every fill adds an entry, a gradient one included, so fill ids keep their positions; a
        // gradient fill stays pattern None and gets no colour.
        if (depth_ == 3 && local == "fill") {
            budget_.charge(sizeof(FillEntry) + kNodeOverhead);
            fills.emplace_back();
        } else if (depth_ == 4 && local == "patternFill" && !fills.empty()) {
            const char* pattern = findAttribute(attributes, "patternType");
            // A patternFill without patternType counts as none.
            const std::string_view type = pattern ? pattern : "none";
            fills.back().pattern = type == "none"    ? FillEntry::Pattern::None
                                   : type == "solid" ? FillEntry::Pattern::Solid
                                                     : FillEntry::Pattern::Other;
        } else if (depth_ == 5 && local == "fgColor" && !fills.empty()) {
            fills.back().foreground = readColorRef(attributes);
        }
    }

    // A <border> of the <borders> list: its four edges (start and end are left and right as a
    // sheet reads from left to right); diagonals are not kept.
    void readBorder(std::string_view local, XmlAttributes attributes) {
        // Every border adds an entry, so border ids match positions.
        if (depth_ == 3) {
            if (local != "border") return;
            budget_.charge(sizeof(BorderEntry) + kNodeOverhead);
            borders.emplace_back();
            return;
        }
        // Children read before any border has started are ignored.
        if (borders.empty()) return;
        if (depth_ == 4) {
            static constexpr std::pair<std::string_view, int> kEdges[] = {
                {"left", 0}, {"start", 0}, {"right", 1}, {"end", 1}, {"top", 2}, {"bottom", 3}};
            // edge_ is reset at each depth-4 element, so a color under a diagonal or unknown edge
            // is not taken.
            edge_ = -1;
            for (const auto& [element, edge] : kEdges)
                if (local == element) edge_ = edge;
            if (edge_ >= 0) borders.back().styles[static_cast<std::size_t>(edge_)] =
                                borderStyle(findAttribute(attributes, "style"));
        } else if (depth_ == 5 && local == "color" && edge_ >= 0) {
            borders.back().colors[static_cast<std::size_t>(edge_)] = readColorRef(attributes);
        }
    }

    // The workbook's own palette of indexed colours.
    void readPalette(std::string_view local, XmlAttributes attributes) {
        // Only colours inside indexedColors count, and entries past the 64th are dropped.
        if (depth_ == 3) {
            inIndexedColors_ = local == "indexedColors";
        } else if (depth_ == 4 && inIndexedColors_ && local == "rgbColor" && palette.size() < kMaxPaletteEntries) {
            const ColorRef color = readColorRef(attributes);
            palette.push_back(color.kind == ColorRef::Kind::Rgb ? color.value : 0);
        }
    }

    Styles& styles_;
    MemoryBudget& budget_;
    XmlCapture capture_;
    int depth_ = 0;
    int xfDepth_ = 0;
    // The list of the style sheet being read.
    enum class List : uint8_t { None, Fonts, Fills, Borders, Colors };
    List list_ = List::None;
    int edge_ = -1;  // of the border being read: 0 left, 1 right, 2 top, 3 bottom
    bool inCellXfs_ = false;
    bool inNumFmts_ = false;
    bool inXf_ = false;
    bool inIndexedColors_ = false;
};

}  // namespace

// Formats, fonts, fills and borders reach styles only after the whole part has parsed, but custom
// codes and reserved ids are added during parsing, so a PartError can leave those behind.
void readStyles(Styles& styles, MemoryBudget& budget, const std::string& partName, const std::string& data,
                const ThemeColors& theme) {
    StylesReader reader(styles, budget);
    parseWhole(reader, partName, data);
    const ColorScheme scheme{theme, std::move(reader.palette)};
    // fontColors has one entry per font, so the same index resolves each font's colour.
    for (std::size_t i = 0; i < reader.fonts.size(); ++i) reader.fonts[i].color = scheme.resolve(reader.fontColors[i]);
    std::vector<std::optional<uint32_t>> fills;
    fills.reserve(reader.fills.size());
    for (const FillEntry& fill : reader.fills) {
        std::optional<uint32_t> color;
        // A None pattern gets no colour even when it has an fgColor; Other resolves its foreground
        // like Solid but gets no black default.
        if (fill.pattern != FillEntry::Pattern::None) color = scheme.resolve(fill.foreground);
        // A solid fill without a colour of its own takes the system's foreground colour, black.
        if (fill.pattern == FillEntry::Pattern::Solid && !color) color = 0x000000;
        fills.push_back(color);
    }
    std::vector<CellBorders> borders;
    borders.reserve(reader.borders.size());
    for (const BorderEntry& entry : reader.borders) {
        CellBorders border;
        BorderEdge* edges[] = {&border.left, &border.right, &border.top, &border.bottom};
        for (std::size_t e = 0; e < 4; ++e) {
            // An edge without a style keeps CellBorders' default edge; one with a style but no
            // resolvable colour is drawn black.
            if (entry.styles[e] == BorderStyle::None) continue;
            edges[e]->style = entry.styles[e];
            edges[e]->color = scheme.resolve(entry.colors[e]).value_or(0x000000);
        }
        borders.push_back(border);
    }
    // loadFormats counts the formats read before adding a default for an empty list, so with no xf
    // at all, loadedFormatCount is 0.
    styles.loadFormats(std::move(reader.formats));
    styles.loadFonts(std::move(reader.fonts));
    styles.loadFills(std::move(fills));
    styles.loadBorders(std::move(borders));
}

}  // namespace excel_model::detail
