/*
 * Draws a page's header or footer through a PdfJob. HeaderWriter::set first resolves each run's
 * font from the base font, the run's style and the scale. It measures every run and takes each
 * line's width, ascent and descent. write then stacks the lines down from a top, places each line
 * by its side and draws its runs left to right, adding rules for underline and strike. drawHeader
 * starts every section at frame.top, while drawFooter ends each section at frame.bottom. The first
 * failed drawing call stops everything and returns false.
 */
#include "printing/page_headers.h"

#include <algorithm>

namespace printing {

namespace {

// A run as it prints: its text in its font, and how wide it is.
struct SetRun {
    std::string text;
    Font font;
    // Points into the style of the HeaderRun being set, so set lines must not outlive the sections
    // they were set from.
    const HeaderStyle* style;
    double width;
};

struct SetLine {
    std::vector<SetRun> runs;
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

enum class Side { Left, Center, Right };

class HeaderWriter {
public:
    // The writer holds references to its arguments and must not outlive them.
    HeaderWriter(PdfJob& job, const PageMapping& paper, const Rectangle& clip, const HeaderValues& values,
                 const Font& base, double fontScale)
        : job_(job), paper_(paper), clip_(clip), values_(values), base_(base), fontScale_(fontScale) {}

    std::vector<SetLine> set(const std::vector<HeaderLine>& lines) const {
        std::vector<SetLine> out;
        for (const HeaderLine& line : lines) {
            SetLine set;
            for (const HeaderRun& run : line) {
                Font font = base_;
                if (!run.style.family.empty()) font.family = run.style.family;
                // The scale applies whether or not the run sets its own size. With a base of 10, a
                // run size of 12 and a scale of 0.5, the run prints at 6 points.
                if (run.style.points > 0) font.points = run.style.points;
                font.points *= fontScale_;
                // Bold and italic come only from the run. Underline and strike stay out of Font
                // and are drawn by decorate.
                font.bold = run.style.bold;
                font.italic = run.style.italic;
                // Fields are resolved before measuring, so a page number is measured as it prints.
                std::string text = runText(run, values_);
                const double width = textWidth(font, text);
                const FontMetrics m = fontMetrics(font);
                // A line's height takes the tallest ascent and the deepest descent, which may come
                // from different runs.
                set.ascent = std::max(set.ascent, m.ascent);
                set.descent = std::max(set.descent, m.descent);
                set.width += width;
                set.runs.push_back({std::move(text), font, &run.style, width});
            }
            if (set.runs.empty()) {  // an empty line is as high as the sheet's font sets it
                Font font = base_;
                font.points *= fontScale_;
                const FontMetrics m = fontMetrics(font);
                set.ascent = m.ascent;
                set.descent = m.descent;
            }
            out.push_back(std::move(set));
        }
        return out;
    }

    // The lines from `top` down.
    bool write(const std::vector<SetLine>& lines, Side side, const HeaderFrame& frame, double top) {
        for (const SetLine& line : lines) {
            // A centred line starts at the midpoint less half its width. With left 50, right 550
            // and width 100, it starts at 250.
            double x = side == Side::Left     ? frame.left
                       : side == Side::Right ? frame.right - line.width
                                             : (frame.left + frame.right - line.width) / 2;
            // Each line starts where the last one's descent ended, so lines stack without gaps, as
            // height() assumes.
            const double baseline = top + line.ascent;
            for (const SetRun& run : line.runs) {
                // An empty run draws neither text nor rules.
                if (run.text.empty()) continue;
                if (!job_.drawText(run.font, run.text, paper_.x(x), paper_.y(baseline), clip_)) return false;
                if (!decorate(run, x, baseline)) return false;
                x += run.width;
            }
            top = baseline + line.descent;
        }
        return true;
    }

private:
    // Underlines below the baseline, the strike through the middle of the small letters.
    bool decorate(const SetRun& run, double x, double baseline) {
        // With a 10-point font, a rule is 0.625 thick, the first underline sits 1.25 below the
        // baseline, the second 1.25 further down, and the strike 2.5 above the baseline.
        const double thickness = run.font.points / 16;
        auto rule = [&](double y) {
            return job_.drawLine(paper_.x(x), paper_.y(y), paper_.x(x + run.width), paper_.y(y),
                                 paper_.width(thickness));
        };
        const double under = baseline + run.font.points / 8;
        if (run.style->underlines >= 1 && !rule(under)) return false;
        if (run.style->underlines >= 2 && !rule(under + 2 * thickness)) return false;
        if (run.style->strike && !rule(baseline - run.font.points / 4)) return false;
        return true;
    }

    PdfJob& job_;
    const PageMapping& paper_;
    const Rectangle& clip_;
    const HeaderValues& values_;
    const Font& base_;
    double fontScale_;
};

// The same stacking that write uses: the sum of every line's ascent and descent.
double height(const std::vector<SetLine>& lines) {
    double h = 0;
    for (const SetLine& line : lines) h += line.ascent + line.descent;
    return h;
}

template <typename Top>
bool drawSections(HeaderWriter& writer, const HeaderSections& sections, const HeaderFrame& frame, Top top) {
    const std::pair<const std::vector<HeaderLine>*, Side> parts[] = {
        {&sections.left, Side::Left}, {&sections.center, Side::Center}, {&sections.right, Side::Right}};
    for (const auto& [lines, side] : parts) {
        const auto set = writer.set(*lines);
        // Each section gets its own top from its own lines, so footer sections with different line
        // counts all end at the same bottom.
        if (!writer.write(set, side, frame, top(set))) return false;
    }
    return true;
}

}  // namespace

bool drawHeader(PdfJob& job, const PageMapping& paper, const Rectangle& clip, const HeaderSections& sections,
                const HeaderValues& values, const Font& base, double fontScale, const HeaderFrame& frame) {
    HeaderWriter writer(job, paper, clip, values, base, fontScale);
    // Every header section starts at the frame's top.
    return drawSections(writer, sections, frame, [&](const std::vector<SetLine>&) { return frame.top; });
}

bool drawFooter(PdfJob& job, const PageMapping& paper, const Rectangle& clip, const HeaderSections& sections,
                const HeaderValues& values, const Font& base, double fontScale, const HeaderFrame& frame) {
    HeaderWriter writer(job, paper, clip, values, base, fontScale);
    // A footer section starts its own height above the frame's bottom.
    return drawSections(writer, sections, frame,
                        [&](const std::vector<SetLine>& lines) { return frame.bottom - height(lines); });
}

}  // namespace printing
