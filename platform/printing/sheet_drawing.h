// The layers of a page's part of a block that have files of their own: the cells' borders and
// the pictures over the cells. Internal to the sheet printing.
#pragma once

#include "printing/pdf_job.h"
#include "printing/sheet_cells.h"

namespace printing {

// Each edge once: where two cells' borders meet, the heavier one.
bool drawBorders(PdfJob& job, const PageMapping& to, const BlockLayout& layout, const BlockPart& part);

// Every picture that reaches into the part, cut at its edges.
bool drawPictures(PdfJob& job, const PageMapping& to, const BlockLayout& layout, const BlockPart& part);

}  // namespace printing
