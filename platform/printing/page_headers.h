// A page's header and footer drawn in the paper's margins.
#pragma once

#include "printing/fonts.h"
#include "printing/header_footer.h"
#include "printing/pdf_job.h"
#include "printing/sheet_cells.h"

namespace printing {

// Points of the paper from its top-left corner.
struct HeaderFrame {
    double left = 0;    // where the left section starts
    double right = 0;   // where the right section ends; the centre one is centred between
    double top = 0;     // the header's first line's top
    double bottom = 0;  // the footer's last line's bottom
};

// Runs without a face or size of their own take `base`'s; every size is multiplied by
// `fontScale`. `paper` maps the paper's points to the device, `clip` is the page's rectangle.
bool drawHeader(PdfJob& job, const PageMapping& paper, const Rectangle& clip, const HeaderSections& sections,
                const HeaderValues& values, const Font& base, double fontScale, const HeaderFrame& frame);
bool drawFooter(PdfJob& job, const PageMapping& paper, const Rectangle& clip, const HeaderSections& sections,
                const HeaderValues& values, const Font& base, double fontScale, const HeaderFrame& frame);

}  // namespace printing
