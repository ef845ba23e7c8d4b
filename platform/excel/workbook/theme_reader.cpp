#include "theme_reader.h"

#include "part_reading.h"

#include <charconv>
#include <string_view>
#include <utility>

namespace excel_model::detail {

namespace {

// The scheme's elements by the index styles use: light before dark, as the application counts.
constexpr std::pair<std::string_view, std::size_t> kSchemeSlots[] = {
    {"lt1", 0},     {"dk1", 1},     {"lt2", 2},     {"dk2", 3},      {"accent1", 4}, {"accent2", 5},
    {"accent3", 6}, {"accent4", 7}, {"accent5", 8}, {"accent6", 9}, {"hlink", 10},  {"folHlink", 11},
};

class ThemeReader : public XmlHandler {
public:
    ThemeColors colors = kDefaultThemeColors;

    void startElement(std::string_view name, XmlAttributes attributes) override {
        const std::string_view local = localName(name);
        if (local == "clrScheme") {
            // Only the theme's own scheme: later ones (extra schemes of an extension list) are not
            // the workbook's.
            inScheme_ = !schemeRead_;
            return;
        }
        if (!inScheme_) return;
        if (!slot_) {
            for (const auto& [element, index] : kSchemeSlots)
                if (local == element) slot_ = index;
            return;
        }
        // A system colour says what it was when saved; that is what prints.
        const char* value = local == "srgbClr" ? findAttribute(attributes, "val")
                            : local == "sysClr" ? findAttribute(attributes, "lastClr")
                                                : nullptr;
        if (!value) return;
        const std::string_view text = value;
        uint32_t rgb = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
        if (text.size() == 6 && error == std::errc() && end == text.data() + text.size()) colors[*slot_] = rgb;
    }
    void endElement(std::string_view name) override {
        const std::string_view local = localName(name);
        if (local == "clrScheme" && inScheme_) {
            inScheme_ = false;
            schemeRead_ = true;
        } else if (slot_) {
            for (const auto& [element, index] : kSchemeSlots)
                if (local == element) slot_.reset();
        }
    }
    void characters(std::string_view) override {}

private:
    bool inScheme_ = false;
    bool schemeRead_ = false;
    std::optional<std::size_t> slot_;
};

}  // namespace

ThemeColors readThemeColors(const std::string& partName, const std::string& data) {
    ThemeReader reader;
    parseWhole(reader, partName, data);
    return reader.colors;
}

}  // namespace excel_model::detail
