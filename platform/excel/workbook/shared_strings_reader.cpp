/*
 * Streams a shared-strings part through an XML handler that turns each depth-2 si element into one
 * pool entry, in order, so an entry's pool index follows its place in the part. Everything below
 * an si goes to a RichTextCollector, which yields the entry's text and markup when the si closes.
 * A collector that yields nothing, or refuses characters, stops reading with a PartError that
 * names the entry by the pool's current size.
 */
#include "shared_strings_reader.h"

#include "part_reading.h"
#include "rich_text.h"

namespace excel_model::detail {

namespace {

class SharedStringsReader : public XmlHandler {
public:
    SharedStringsReader(StringPool& pool, MemoryBudget& budget) : pool_(pool), collector_(budget) {}
    void startElement(std::string_view name, XmlAttributes attributes) override {
        ++depth_;
        // The si itself is not handed to the collector; only its descendants are, from depth 3
        // down.
        if (depth_ == 2 && localName(name) == "si") return;
        if (depth_ > 2) collector_.start(name, attributes);
    }
    void endElement(std::string_view name) override {
        if (depth_ == 2 && localName(name) == "si") {
            auto taken = collector_.take();
            if (!taken) tooLong();
            pool_.addShared(std::move(taken->first), std::move(taken->second));
        } else if (depth_ > 2) {
            collector_.end(name);
        }
        --depth_;
    }
    void characters(std::string_view text) override {
        if (depth_ > 2 && !collector_.text(text)) tooLong();
    }

private:
    [[noreturn]] void tooLong() const {
        throw PartError("the shared string " + std::to_string(pool_.size()) + " is " + kTooLong);
    }

    StringPool& pool_;
    RichTextCollector collector_;
    int depth_ = 0;
};

}  // namespace

void readSharedStrings(StringPool& pool, MemoryBudget& budget, ZipReader& zip, const std::string& partName) {
    SharedStringsReader strings(pool, budget);
    XmlParser parser(strings, partName);
    zip.stream(partName, ZipReader::kMaxStreamedEntry,
               [&](const char* data, std::size_t size, bool last) { parser.feed(data, size, last); });
}

}  // namespace excel_model::detail
