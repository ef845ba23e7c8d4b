#include "printed_pictures.h"

#include <map>
#include <string>

#include "picture/image_file.h"

namespace excel_server {

namespace {

using Picture = excel_model::Worksheet::Picture;

constexpr double kEmuPerPoint = 12700;  // 914400 to the inch
// The largest picture file read: far beyond what a sheet's pictures need.
constexpr std::size_t kMaxPictureFile = std::size_t{64} << 20;

double points(int64_t emu) { return static_cast<double>(emu) / kEmuPerPoint; }

}  // namespace

double SheetLines::start(int32_t line) const {
    double at = 0;
    for (int32_t l = line; l < first; ++l) at -= size(l);
    const int32_t last = first + static_cast<int32_t>(inBlock.size());
    for (int32_t l = first; l < line && l < last; ++l) at += inBlock[static_cast<std::size_t>(l - first)];
    for (int32_t l = last; l < line; ++l) at += size(l);
    return at;
}

std::vector<printing::SheetPicture> printedPictures(const excel_model::Workbook& workbook,
                                                    const excel_model::Worksheet& sheet, const SheetLines& columns,
                                                    const SheetLines& rows) {
    std::vector<printing::SheetPicture> out;
    double width = 0, height = 0;
    for (double size : columns.inBlock) width += size;
    for (double size : rows.inBlock) height += size;
    std::map<std::string, std::shared_ptr<const printing::Image>> images;  // by part: decoded once
    for (const Picture& picture : sheet.pictures()) {
        printing::SheetPicture placed;
        auto at = [&](const Picture::CellPoint& p, double& x, double& y) {
            x = columns.start(p.column) + points(p.columnOffset);
            y = rows.start(p.row) + points(p.rowOffset);
        };
        switch (picture.anchor) {
        case Picture::Anchor::TwoCell: {
            double right = 0, bottom = 0;
            at(picture.from, placed.left, placed.top);
            at(picture.to, right, bottom);
            placed.width = right - placed.left;
            placed.height = bottom - placed.top;
            break;
        }
        case Picture::Anchor::OneCell:
            at(picture.from, placed.left, placed.top);
            placed.width = points(picture.width);
            placed.height = points(picture.height);
            break;
        case Picture::Anchor::Absolute:
            placed.left = columns.start(1) + points(picture.x);
            placed.top = rows.start(1) + points(picture.y);
            placed.width = points(picture.width);
            placed.height = points(picture.height);
            break;
        }
        if (placed.width <= 0 || placed.height <= 0 || placed.left >= width || placed.top >= height ||
            placed.left + placed.width <= 0 || placed.top + placed.height <= 0)
            continue;
        auto [image, added] = images.try_emplace(picture.part);
        if (added)
            if (auto bytes = workbook.partData(picture.part, kMaxPictureFile))
                image->second = picture::decodeImageFile(std::move(*bytes));
        if (!image->second) continue;
        placed.image = image->second;
        out.push_back(std::move(placed));
    }
    return out;
}

}  // namespace excel_server
