// Pictures over the cells. A picture that a page's edge cuts is printed on each page it
// reaches, each page showing the pixels that fall on it.
#include <algorithm>
#include <cmath>

#include "printing/sheet_drawing.h"

namespace printing {

bool drawPictures(PdfJob& job, const PageMapping& to, const BlockLayout& layout, const BlockPart& part) {
    const double partLeft = layout.x()[part.firstColumn], partRight = layout.x()[part.endColumn];
    const double partTop = layout.y()[part.firstRow], partBottom = layout.y()[part.endRow];
    for (const SheetPicture& picture : layout.block().pictures) {
        const Image* image = picture.image.get();
        if (!image || image->width <= 0 || image->height <= 0 || picture.width <= 0 || picture.height <= 0)
            continue;
        // The picture's pixels on the page, whole pixels from where the page cuts it.
        const double across = image->width / picture.width, down = image->height / picture.height;
        auto pixel = [](double at, double limit) { return std::clamp(std::lround(at), 0L, static_cast<long>(limit)); };
        const long left = pixel((partLeft - picture.left) * across, image->width);
        const long right = pixel((partRight - picture.left) * across, image->width);
        const long top = pixel((partTop - picture.top) * down, image->height);
        const long bottom = pixel((partBottom - picture.top) * down, image->height);
        if (left >= right || top >= bottom) continue;
        const double x0 = to.x(picture.left + left / across), x1 = to.x(picture.left + right / across);
        const double y0 = to.y(picture.top + top / down), y1 = to.y(picture.top + bottom / down);
        const int destLeft = static_cast<int>(std::lround(x0)), destTop = static_cast<int>(std::lround(y0));
        const int destWidth = static_cast<int>(std::lround(x1)) - destLeft;
        const int destHeight = static_cast<int>(std::lround(y1)) - destTop;
        if (destWidth <= 0 || destHeight <= 0) continue;
        if (!job.drawImage(picture.image, destLeft, destTop, destWidth, destHeight, static_cast<int>(left),
                           static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)))
            return false;
    }
    return true;
}

}  // namespace printing
