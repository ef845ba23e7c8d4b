/*
 * Reads a drawing part with an XML handler that tracks element depth. Depth 2 is an anchor, 3 its
 * from, to, ext, pos, pic or clientData, 4 the cell numbers, and 5 the picture's properties and
 * blip. An anchor builds up in anchor_ and is kept only when it has a direct picture that prints,
 * its cells and an image relationship id. readPictures then maps each kept id through the
 * drawing's relationships to an image part in the archive.
 */
#include "drawing_reader.h"

#include "package.h"
#include "part_reading.h"
#include "relationships_reader.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace excel_model::detail {

namespace {

using Picture = Worksheet::Picture;

// Positions and sizes beyond this many EMU (about 300 km) are no real ones.
constexpr int64_t kMaxEmu = int64_t{1} << 40;
// Longer than any number the reader takes from an element's text.
constexpr std::size_t kMaxNumberText = 32;

// An EMU distance from an attribute or text: malformed or negative ones read as 0, huge ones
// as the largest.
int64_t emu(std::string_view text) {
    auto value = parseInteger(text);
    // A value of -5 reads as 0.
    return value ? std::clamp<int64_t>(*value, 0, kMaxEmu) : 0;
}

class DrawingReader : public XmlHandler {
public:
    explicit DrawingReader(MemoryBudget& budget) : budget_(budget) {}

    // A picture as read, before its image part is looked up.
    struct Found {
        Picture picture;
        std::string relationshipId;
    };
    std::vector<Found> found;

    void startElement(std::string_view name, XmlAttributes attributes) override {
        // The root element is depth 1.
        ++depth_;
        const std::string_view local = localName(name);
        // Only a number element with no children keeps text, because any child element clears it.
        text_.reset();
        if (depth_ == 2) {
            startAnchor(local);
        } else if (!anchor_) {
            return;
        } else if (depth_ == 3) {
            inFrom_ = local == "from";
            inTo_ = local == "to";
            inPicture_ = local == "pic";
            // Only a pic that is a direct child counts. A pic inside a group lies deeper, under a
            // depth-3 element that clears inPicture_.
            if (inPicture_) hasPicture_ = true;
            if (local == "ext") {
                if (const char* cx = findAttribute(attributes, "cx")) anchor_->picture.width = emu(cx);
                if (const char* cy = findAttribute(attributes, "cy")) anchor_->picture.height = emu(cy);
            } else if (local == "pos") {
                if (const char* x = findAttribute(attributes, "x")) anchor_->picture.x = emu(x);
                if (const char* y = findAttribute(attributes, "y")) anchor_->picture.y = emu(y);
            } else if (local == "clientData") {
                const char* prints = findAttribute(attributes, "fPrintsWithSheet");
                // Only an explicit non-true value stops printing; without the attribute the
                // picture prints.
                if (prints && !isTrue(prints)) printed_ = false;
            }
        } else if (depth_ == 4 && (inFrom_ || inTo_)) {
            text_.emplace();
        } else if (inPicture_ && depth_ == 5 && local == "cNvPr") {
            if (isTrue(findAttribute(attributes, "hidden"))) printed_ = false;
        } else if (inPicture_ && depth_ == 5 && local == "blip") {
            if (const char* embed = prefixedAttribute(attributes, "embed")) anchor_->relationshipId = embed;
        }
    }

    void endElement(std::string_view name) override {
        // The number is read at its end tag, once all of its text has arrived.
        if (anchor_ && text_ && depth_ == 4) readPointPart(localName(name));
        text_.reset();
        // The closing of a depth-3 element clears the flags, so its later siblings' children are
        // not read as cells.
        if (depth_ == 3) inFrom_ = inTo_ = inPicture_ = false;
        if (depth_ == 2 && anchor_) {
            // An anchor that fails any test is dropped without a charge to the budget.
            if (hasPicture_ && printed_ && placed() && !anchor_->relationshipId.empty()) {
                budget_.charge(sizeof(Found) + anchor_->relationshipId.size());
                found.push_back(std::move(*anchor_));
            }
            anchor_.reset();
        }
        --depth_;
    }

    void characters(std::string_view text) override {
        // The cap bounds what a huge text can take.
        if (text_ && text_->size() + text.size() <= kMaxNumberText) *text_ += text;
    }

private:
    // Resets every per-anchor flag, so one anchor's state never leaks into the next.
    void startAnchor(std::string_view local) {
        std::optional<Picture::Anchor> kind;
        if (local == "twoCellAnchor") kind = Picture::Anchor::TwoCell;
        else if (local == "oneCellAnchor") kind = Picture::Anchor::OneCell;
        else if (local == "absoluteAnchor") kind = Picture::Anchor::Absolute;
        if (!kind) return;
        anchor_.emplace();
        anchor_->picture.anchor = *kind;
        hasPicture_ = false;
        printed_ = true;
        cellsRead_ = 0;
    }

    // xdr:col, xdr:colOff, xdr:row, xdr:rowOff of xdr:from or xdr:to (cells counted from 0).
    void readPointPart(std::string_view local) {
        Picture::CellPoint& point = inFrom_ ? anchor_->picture.from : anchor_->picture.to;
        if (local == "colOff") {
            point.columnOffset = emu(*text_);
        } else if (local == "rowOff") {
            point.rowOffset = emu(*text_);
        } else if (local == "col" || local == "row") {
            const bool column = local == "col";
            auto value = parseInteger(*text_);
            // A column or row out of range sets no bit, so placed() rejects the anchor.
            if (!value || *value < 0 || *value >= (column ? Worksheet::kColumns : Worksheet::kRows)) return;
            (column ? point.column : point.row) = static_cast<int32_t>(*value) + 1;
            // Bits 1 and 2 are from's column and row, 4 and 8 to's. A two-cell anchor with all
            // four gives 0xF.
            cellsRead_ |= (column ? 1u : 2u) << (inFrom_ ? 0 : 2);
        }
    }

    // Whether the anchor has the cells it needs: from's, and to's for two cells. An absolute
    // anchor has its place in its attributes.
    bool placed() const {
        switch (anchor_->picture.anchor) {
        case Picture::Anchor::TwoCell: return cellsRead_ == 0xF;
        case Picture::Anchor::OneCell: return (cellsRead_ & 0x3) == 0x3;
        case Picture::Anchor::Absolute: return true;
        }
        // Reached only for a value outside the enumeration.
        return false;
    }

    MemoryBudget& budget_;
    int depth_ = 0;
    std::optional<Found> anchor_;  // the anchor being read
    bool inFrom_ = false, inTo_ = false, inPicture_ = false;
    bool hasPicture_ = false, printed_ = true;
    unsigned cellsRead_ = 0;  // bits: from's column and row, to's column and row
    std::optional<std::string> text_;  // of a number element being read
};

}  // namespace

std::vector<Worksheet::Picture> readPictures(ZipReader& zip, const std::string& drawingPart, MemoryBudget& budget) {
    std::vector<Picture> pictures;
    try {
        DrawingReader reader(budget);
        parseWhole(reader, drawingPart, zip.read(drawingPart));
        // The relationships part is read only when some picture needs it.
        if (reader.found.empty()) return pictures;
        auto relsPart = zip.find(relationshipsPartOf(drawingPart));
        if (!relsPart) return pictures;
        const Relationships links = readRelationships(*relsPart, zip.read(*relsPart));
        for (auto& [picture, id] : reader.found) {
            auto link = links.find(id);
            // An external target has no part in the archive, so its picture is skipped.
            if (link == links.end() || link->second.external) continue;
            auto image = zip.find(resolveTarget(drawingPart, link->second.target));
            if (!image) continue;
            // The image's whole size is charged for each picture that refers to it.
            budget.charge(image->size());
            picture.part = std::move(*image);
            pictures.push_back(std::move(picture));
        }
    } catch (const PartError&) {
        // A PartError from any read discards every picture, including those already resolved.
        return {};
    }
    return pictures;
}

}  // namespace excel_model::detail
