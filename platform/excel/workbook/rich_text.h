// The text of a shared or inline string, collected as its XML passes by.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "memory_budget.h"
#include "xml.h"

namespace excel_model::detail {

// Collects the text of a shared or inline string: the <t> elements, leaving out phonetic runs,
// and keeps the markup of a rich text.
class RichTextCollector {
public:
    explicit RichTextCollector(MemoryBudget& budget) : budget_(budget), capture_(budget) {}

    void start(std::string_view name, XmlAttributes attributes) {
        const std::string_view local = localName(name);
        if (local == "r" || local == "rPh") rich_ = true;
        if (local == "rPh") ++phonetic_;
        if (local == "t" && phonetic_ == 0) inText_ = true;
        // Written back inside parts of our own, so without the file's prefix.
        capture_.start(local, attributes);
    }
    void end(std::string_view name) {
        const std::string_view local = localName(name);
        if (local == "rPh") --phonetic_;
        if (local == "t") inText_ = false;
        capture_.end(local);
    }
    // False once the text is certainly longer than a cell holds.
    bool text(std::string_view text) {
        if (inText_) text_ += text;
        capture_.text(text);
        return text_.size() <= kMaxRawText;
    }
    // The text, and the markup when it is rich (empty otherwise; charged to the budget when
    // not); ready for the next string. Nothing for a text longer than a cell holds.
    std::optional<std::pair<std::string, std::string>> take() {
        std::string markup = capture_.take();
        if (!rich_) {
            budget_.release(markup.size());
            markup.clear();
        }
        std::string text = unescapeSpreadsheetText(text_);
        text_.clear();
        rich_ = false;
        phonetic_ = 0;
        inText_ = false;
        if (textLength(text) > kMaxCellTextLength) {
            budget_.release(markup.size());
            return std::nullopt;
        }
        return std::pair{std::move(text), std::move(markup)};
    }
    // The text alone; nothing for a text longer than a cell holds.
    std::optional<std::string> takeText() {
        auto taken = take();
        if (!taken) return std::nullopt;
        budget_.release(taken->second.size());
        return std::move(taken->first);
    }

private:
    MemoryBudget& budget_;
    XmlCapture capture_;
    std::string text_;
    bool rich_ = false;
    bool inText_ = false;
    int phonetic_ = 0;
};

}  // namespace excel_model::detail
