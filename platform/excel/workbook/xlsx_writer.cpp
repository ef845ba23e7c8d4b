// Workbook::saveCopyAs: writes the package again, the model's parts from the model and every
// other part as it was read, into a temporary file beside the target that is then renamed.
#include "workbook.h"

#include "package.h"
#include "part_compressor.h"
#include "shared_parts.h"
#include "worksheet_writer.h"
#include "xml.h"
#include "zip_reader.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <new>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace excel_model {

namespace detail {

namespace {

// The namespace and type prefixes that new parts, and the entries naming them, are built from; a
// short type such as "styles" is appended to the last two.
constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelationshipBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kContentTypeBase = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// Compares byte by byte through tolower, so only ASCII letters differ by case, and a length
// mismatch is unequal at once. Part names are compared this way when matching content type
// overrides and when choosing free names.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Keeps the colon: "x:styleSheet" gives "x:" and "styleSheet" gives "". New elements thereby take
// the same prefix as the element they are written next to.
std::string prefixOf(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// Re-serializes an XML part event by event; hooks may drop elements, change attributes and
// add markup before an element starts or ends.
class Rewriter : public XmlHandler {
public:
    // Called with the local name. Returning true drops the element with everything inside it, and
    // no hook runs for any of that.
    std::function<bool(std::string_view local, XmlAttributes)> drop;
    // Given the qualified name; what it returns is written just before the element's start tag.
    std::function<std::string(std::string_view name)> beforeStart;
    // What it returns is written inside the element just before its end tag, so it becomes the
    // element's last content.
    std::function<std::string(std::string_view name)> beforeEnd;
    // Gets the attributes as a flat list, name then value, and may change it; it runs after
    // beforeStart.
    std::function<void(std::string_view local, std::vector<std::string>& attributes)> attributes;

    // The whole part is parsed in one call, and the output starts with a new XML declaration.
    std::string rewrite(const std::string& partName, const std::string& data) {
        XmlParser parser(*this, partName);
        parser.feed(data.data(), data.size(), true);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + out_.take();
    }

    void startElement(std::string_view name, XmlAttributes attrs) override {
        // The depth counts every element, dropped ones too, so endElement can tell when the
        // dropped element itself closes.
        ++depth_;
        if (dropDepth_) return;
        const std::string_view local = localName(name);
        if (drop && drop(local, attrs)) {
            dropDepth_ = depth_;
            return;
        }
        if (beforeStart) out_.raw(beforeStart(name));
        std::vector<std::string> list;
        // The attributes arrive as null-terminated alternating names and values. They are copied
        // so the hook can change them, and the pointer array is rebuilt from the copies, which
        // must live until start has written them.
        for (auto a = attrs; *a; ++a) list.emplace_back(*a);
        if (attributes) attributes(local, list);
        std::vector<const char*> pointers;
        for (const auto& s : list) pointers.push_back(s.c_str());
        pointers.push_back(nullptr);
        out_.start(name, pointers.data());
    }
    void endElement(std::string_view name) override {
        if (dropDepth_) {
            // For an element dropped at depth 3, a child ends at depth 4 and leaves the drop in
            // force; the element's own end at depth 3 clears it. Depth falls here because dropped
            // ends skip the decrement below.
            if (depth_-- == dropDepth_) dropDepth_ = 0;
            return;
        }
        if (beforeEnd) out_.raw(beforeEnd(name));
        out_.end(name);
        --depth_;
    }
    void characters(std::string_view text) override {
        if (!dropDepth_) out_.text(text);
    }

private:
    XmlCapture out_;
    int depth_ = 0;
    int dropDepth_ = 0;
};

// Matches on the local name, so a prefixed attribute is replaced under its own qualified name, and
// a missing one is appended without prefix. The list holds pairs, so only even positions are
// names.
void setAttribute(std::vector<std::string>& list, std::string_view name, std::string value) {
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        if (localName(list[i]) == name) {
            list[i + 1] = std::move(value);
            return;
        }
    }
    list.emplace_back(name);
    list.push_back(std::move(value));
}

// When the format carries no attributes of its own, complete adds font, fill, border and style ids
// 0, for formats written where the file had no cellXfs. Otherwise the kept attributes are appended
// as they are.
std::string formatXml(const std::string& prefix, const CellFormat& format, bool complete) {
    std::string xml = '<' + prefix + "xf numFmtId=\"" + std::to_string(format.numFmtId) + '"';
    if (format.numFmtId != 0) xml += " applyNumberFormat=\"1\"";
    if (complete && format.attributes.empty()) xml += " fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"";
    xml += format.attributes;
    if (format.children.empty()) return xml + "/>";
    return xml + '>' + format.children + "</" + prefix + "xf>";
}

// Used both for a whole numFmts written from scratch and for codes appended to the one the file
// has.
std::string numberFormatXml(const std::string& prefix, uint32_t id, const std::string& code) {
    std::string xml = '<' + prefix + "numFmt";
    appendAttribute(xml, "numFmtId", std::to_string(id));
    appendAttribute(xml, "formatCode", code);
    return xml + "/>";
}

// The styleSheet's first children in schema order: the ones a cell format needs.
constexpr std::string_view kStyleParts[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs"};
constexpr int kStylePartCount = static_cast<int>(std::size(kStyleParts));

// A name outside the list ranks after all of them: "fonts" gives 1, "cellXfs" 5 and "dxfs" 6.
int stylePartRank(std::string_view local) {
    for (int rank = 0; rank < kStylePartCount; ++rank) {
        if (kStyleParts[rank] == local) return rank;
    }
    return kStylePartCount;  // cellStyles, dxfs and the rest come after them
}

// The element of that rank for a styles part that lacks it: the defaults every cell format
// of the model refers to (font, fill, border and cell style 0), and the model's formats.
std::string defaultStylePart(int rank, const std::string& prefix, const Styles& styles) {
    const std::string_view local = kStyleParts[rank];
    std::string xml;
    if (local == "numFmts") {
        if (styles.customCodes().empty()) return xml;
        xml = '<' + prefix + "numFmts count=\"" + std::to_string(styles.customCodes().size()) + "\">";
        for (const auto& [id, code] : styles.customCodes()) xml += numberFormatXml(prefix, id, code);
    } else if (local == "fonts") {
        xml = '<' + prefix + "fonts count=\"1\"><" + prefix + "font><" + prefix + "sz val=\"11\"/><" + prefix +
              "name val=\"Calibri\"/></" + prefix + "font>";
    } else if (local == "fills") {
        xml = '<' + prefix + "fills count=\"2\"><" + prefix + "fill><" + prefix + "patternFill patternType=\"none\"/></" +
              prefix + "fill><" + prefix + "fill><" + prefix + "patternFill patternType=\"gray125\"/></" + prefix + "fill>";
    } else if (local == "borders") {
        xml = '<' + prefix + "borders count=\"1\"><" + prefix + "border><" + prefix + "left/><" + prefix + "right/><" +
              prefix + "top/><" + prefix + "bottom/><" + prefix + "diagonal/></" + prefix + "border>";
    } else if (local == "cellStyleXfs") {
        xml = '<' + prefix + "cellStyleXfs count=\"1\"><" + prefix +
              "xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>";
    } else {
        xml = '<' + prefix + "cellXfs count=\"" + std::to_string(styles.size()) + "\">";
        for (uint32_t i = 0; i < styles.size(); ++i) xml += formatXml(prefix, styles.format(i), true);
    }
    return xml + "</" + prefix + std::string(local) + '>';
}

// styles.xml with the number formats and cell formats the model added appended, and what a
// cell format needs added where the file lacks it (an empty <styleSheet/> included).
std::string rewriteStyles(const std::string& name, const std::string& data, const Styles& styles) {
    // depth is 0 outside styleSheet, and beforeStart raises it before attributes runs. A child of
    // styleSheet is therefore seen at 1 by beforeStart, at 2 by attributes and at 1 once beforeEnd
    // has lowered it.
    Rewriter rewriter;
    int depth = 0;
    // For example, a file with only fonts and cellXfs gets numFmts (when there are custom codes)
    // before fonts, then fills, borders and cellStyleXfs before cellXfs. Taking the maximum keeps
    // a child out of schema order from writing parts again.
    int nextRank = 0;  // parts of a lower rank are in the file or added
    auto addMissing = [&](int rank, const std::string& prefix) {
        std::string xml;
        for (; nextRank < rank; ++nextRank) xml += defaultStylePart(nextRank, prefix, styles);
        return xml;
    };
    rewriter.attributes = [&](std::string_view local, std::vector<std::string>& list) {
        if (depth != 2) return;
        if (local == "numFmts") {
            // The counts are the totals after the appends below: codeEntryCount entries in
            // numFmts, and one xf per model format in cellXfs.
            setAttribute(list, "count", std::to_string(styles.codeEntryCount()));
        } else if (local == "cellXfs") {
            setAttribute(list, "count", std::to_string(styles.size()));
        }
    };
    rewriter.beforeStart = [&](std::string_view name) {
        std::string xml;
        if (depth++ == 1) {
            const int rank = stylePartRank(localName(name));
            xml = addMissing(rank, prefixOf(name));
            nextRank = std::max(nextRank, rank + 1);
        }
        return xml;
    };
    rewriter.beforeEnd = [&](std::string_view name) {
        const std::string prefix = prefixOf(name);
        std::string xml;
        // At the end of styleSheet every part still missing is added, which is how an empty
        // <styleSheet/> gets all six.
        if (--depth == 0) return addMissing(kStylePartCount, prefix);
        if (depth != 1) return xml;
        const std::string_view local = localName(name);
        if (local == "numFmts") {
            // Only codes the model added are appended; the file's own numFmt entries pass through.
            for (uint32_t id : styles.addedCodeIds()) xml += numberFormatXml(prefix, id, styles.customCodes().at(id));
        } else if (local == "cellXfs") {
            const bool complete = styles.loadedFormatCount() == 0;  // its default format was missing too
            // The file's own formats pass through, and the model's formats from loadedFormatCount
            // on are appended in index order after them.
            for (auto i = static_cast<uint32_t>(styles.loadedFormatCount()); i < styles.size(); ++i) {
                xml += formatXml(prefix, styles.format(i), complete);
            }
        }
        return xml;
    };
    return rewriter.rewrite(name, data);
}

// A styles part for a file that had none.
std::string newStyles(const Styles& styles) {
    // Every part is written from the defaults without prefix, plus one Normal cell style pointing
    // at cellStyleXfs entry 0.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"";
    xml += kMainNamespace;
    xml += "\">";
    for (int rank = 0; rank < kStylePartCount; ++rank) xml += defaultStylePart(rank, "", styles);
    xml += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
    return xml;
}

// The workbook part with calcPr asking for a full recalculation when the file is opened,
// since the model computes no formulas.
std::string markForRecalculation(const std::string& name, const std::string& data) {
    // The workbook's children that follow calcPr in schema order.
    static constexpr std::string_view kAfterCalcPr[] = {
        "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes",
        "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};
    Rewriter rewriter;
    int depth = 0;
    // Set when calcPr is written here or found in the file, so only one calcPr is added at most.
    bool marked = false;
    auto calcPr = [&](std::string_view name) {
        if (marked) return std::string();
        marked = true;
        return '<' + prefixOf(name) + "calcPr fullCalcOnLoad=\"1\"/>";
    };
    rewriter.attributes = [&](std::string_view local, std::vector<std::string>& list) {
        // An existing calcPr keeps its attributes, with fullCalcOnLoad set. depth is 2 here
        // because beforeStart has already counted the element.
        if (depth == 2 && local == "calcPr") {
            setAttribute(list, "fullCalcOnLoad", "1");
            marked = true;
        }
    };
    rewriter.beforeStart = [&](std::string_view name) {
        std::string xml;
        // A missing calcPr goes before the first child that schema order puts after it, for
        // example before extLst, or at the end of the workbook element when there is none.
        if (depth++ == 1 && std::ranges::find(kAfterCalcPr, localName(name)) != std::end(kAfterCalcPr)) {
            xml = calcPr(name);
        }
        return xml;
    };
    rewriter.beforeEnd = [&](std::string_view name) {
        return --depth == 0 ? calcPr(name) : std::string();
    };
    return rewriter.rewrite(name, data);
}

// A table part with its columns named as the model has them now.
std::string renameTableColumns(const std::string& name, const std::string& data, const std::vector<std::string>& names) {
    Rewriter rewriter;
    std::size_t position = 0;
    rewriter.attributes = [&](std::string_view local, std::vector<std::string>& list) {
        // Names go to tableColumn elements in document order; columns beyond the model's names
        // keep their own.
        if (local == "tableColumn" && position < names.size()) setAttribute(list, "name", names[position++]);
    };
    return rewriter.rewrite(name, data);
}

std::string sharedStrings(const StringPool& pool) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"";
    xml += kMainNamespace;
    // Both counts are the pool size, since each string is written once.
    xml += "\" count=\"" + std::to_string(pool.size()) + "\" uniqueCount=\"" + std::to_string(pool.size()) + "\">";
    for (uint32_t i = 0; i < pool.size(); ++i) {
        xml += "<si>";
        // A string with runs is written as its stored markup. Plain text is escaped inside a t
        // element that keeps its spaces.
        if (const std::string* runs = pool.runs(i)) {
            xml += *runs;
        } else {
            xml += "<t xml:space=\"preserve\">";
            appendEscaped(xml, pool.text(i), true);
            xml += "</t>";
        }
        xml += "</si>";
    }
    return xml + "</sst>";
}

struct AddedPart {
    std::string name;         // ZIP entry
    // The short type ends both the content type and the relationship type written for the part.
    std::string shortType;    // "sharedStrings", "styles"
};

// Requires the part to start with the folder: "xl/" and "xl/styles.xml" give "styles.xml".
std::string relativeTo(std::string_view folder, const std::string& part) {
    return part.substr(folder.size());
}

// "xl/workbook.xml" gives "xl/"; a name without a slash gives "", the package root.
std::string folderOf(std::string_view part) {
    const auto slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// Removes Override entries for dropped parts, matching their PartName with a leading slash and
// ignoring case. An Override for each new part is added at the end of Types.
std::string rewriteContentTypes(const std::string& name, const std::string& data, const std::set<std::string>& droppedParts,
                                const std::vector<AddedPart>& added) {
    Rewriter rewriter;
    rewriter.drop = [&](std::string_view local, XmlAttributes attributes) {
        if (local != "Override") return false;
        const char* part = findAttribute(attributes, "PartName");
        return part && std::ranges::any_of(droppedParts, [&](const std::string& dropped) {
                   return equalIgnoringCase(part, "/" + dropped);
               });
    };
    rewriter.beforeEnd = [&](std::string_view name) {
        std::string xml;
        if (localName(name) != "Types") return xml;
        for (const auto& part : added) {
            xml += '<' + prefixOf(name) + "Override";
            appendAttribute(xml, "PartName", "/" + part.name);
            appendAttribute(xml, "ContentType", kContentTypeBase + part.shortType + "+xml");
            xml += "/>";
        }
        return xml;
    };
    return rewriter.rewrite(name, data);
}

std::string rewriteWorkbookRels(const std::string& name, const std::string& data, const std::string& workbookPart,
                                const std::vector<std::string>& droppedIds, const std::vector<AddedPart>& added) {
    Rewriter rewriter;
    std::vector<std::string> ids;
    // drop runs for every Relationship start, so ids holds every id in the file by the time the
    // root ends. Dropped ones count too.
    rewriter.drop = [&](std::string_view local, XmlAttributes attributes) {
        if (local != "Relationship") return false;
        const char* id = findAttribute(attributes, "Id");
        if (id) ids.emplace_back(id);
        return id && std::find(droppedIds.begin(), droppedIds.end(), id) != droppedIds.end();
    };
    rewriter.beforeEnd = [&](std::string_view name) {
        std::string xml;
        if (localName(name) != "Relationships") return xml;
        int next = 1;
        for (const auto& part : added) {
            std::string id;
            // With rIdCopy1 in the file, the first added part gets rIdCopy2 and the second
            // rIdCopy3, since next is not reset between parts.
            do id = "rIdCopy" + std::to_string(next++);
            while (std::find(ids.begin(), ids.end(), id) != ids.end());
            xml += '<' + prefixOf(name) + "Relationship";
            appendAttribute(xml, "Id", id);
            appendAttribute(xml, "Type", kRelationshipBase + part.shortType);
            // Targets are relative to the workbook part's folder, which every added name begins
            // with.
            appendAttribute(xml, "Target", relativeTo(folderOf(workbookPart), part.name));
            xml += "/>";
        }
        return xml;
    };
    return rewriter.rewrite(name, data);
}

// A part's relationships without the ones whose ids are given.
std::string withoutRelationships(const std::string& name, const std::string& data, const std::set<std::string>& ids) {
    Rewriter rewriter;
    rewriter.drop = [&](std::string_view local, XmlAttributes attributes) {
        const char* id = findAttribute(attributes, "Id");
        // Only Relationship elements with a listed id go; any other element passes.
        return local == "Relationship" && id && ids.count(id);
    };
    return rewriter.rewrite(name, data);
}

// Hands libzip a part already deflated by the compressor, piece by piece as it asks for it.
// Its size and checksum are known once the last piece is read; before that libzip asks only
// whether the part may need 64-bit sizes, which the estimate tells it.
struct CompressedSource {
    // Owned by the compressor, which yields the deflated part in pieces through next().
    PartCompressor::Part* part;
    uint64_t sizeEstimate;
    // The piece being copied and how far into it has been copied; complete is set once next()
    // gives null.
    const std::string* piece = nullptr;
    std::size_t offset = 0;
    bool complete = false;
    zip_error_t error;

    // Beyond this, the part gets the archive's 64-bit sizes.
    static constexpr uint64_t kPlainLimit = 0xFFFFFFFFu;

    // An estimate under half the 32-bit limit is trusted. A part estimated at 1.5 GiB gets 32-bit
    // sizes; one at 3 GiB does not, and stat then reports no size until the end.
    bool plainSizes() const { return sizeEstimate < kPlainLimit / 2; }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* self = static_cast<CompressedSource*>(state);
        try {
            switch (command) {
            case ZIP_SOURCE_OPEN:
                // A part is compressed once: libzip reads it once.
                if (self->piece || self->complete) break;
                return 0;
            case ZIP_SOURCE_READ: {
                auto* out = static_cast<char*>(data);
                zip_uint64_t done = 0;
                // Fills the buffer across pieces, moving to the next one when a piece is exhausted
                // or empty. The loop stops early only when the part is complete, which gives a
                // short read.
                while (done < length && !self->complete) {
                    if (!self->piece || self->offset == self->piece->size()) {
                        self->piece = self->part->next();
                        self->offset = 0;
                        self->complete = self->piece == nullptr;
                        continue;
                    }
                    const std::size_t n = std::min<std::size_t>(length - done, self->piece->size() - self->offset);
                    std::memcpy(out + done, self->piece->data() + self->offset, n);
                    self->offset += n;
                    done += n;
                }
                // If 32-bit sizes were chosen and the finished part is larger than they hold, the
                // read fails with an inconsistency error instead of returning its last bytes.
                if (self->complete && self->plainSizes() && self->part->size() > kPlainLimit) {
                    zip_error_set(&self->error, ZIP_ER_INCONS, 0);
                    return -1;
                }
                return static_cast<zip_int64_t>(done);
            }
            case ZIP_SOURCE_CLOSE: return 0;
            // The deflate method tells libzip the data is already compressed. Before completion
            // the size is the estimate, and only for parts within plain sizes; once complete, the
            // true size and CRC replace it.
            case ZIP_SOURCE_STAT: {
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                stat->mtime = std::time(nullptr);
                stat->comp_method = ZIP_CM_DEFLATE;
                stat->valid |= ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD;
                if (self->complete) {
                    stat->size = self->part->size();
                    stat->crc = self->part->crc();
                    stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_CRC;
                } else if (self->plainSizes()) {
                    stat->size = self->sizeEstimate;
                    stat->valid |= ZIP_STAT_SIZE;
                }
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error, data, length);
            case ZIP_SOURCE_FREE: return 0;
            case ZIP_SOURCE_SUPPORTS:
                // Only these commands are offered; any other reaches the unsupported-operation
                // error below.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default: break;
            }
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
        } catch (const std::bad_alloc&) {
            zip_error_set(&self->error, ZIP_ER_MEMORY, 0);
        }
        return -1;
    }
};

// False when the open or the fsync fails; the descriptor is closed either way.
bool flushToDisk(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

// Removes the temporary file unless it was renamed into place.
struct TemporaryFile {
    std::string path;
    bool kept = false;
    ~TemporaryFile() {
        // An empty path means there is nothing to remove.
        if (!kept && !path.empty()) ::unlink(path.c_str());
    }
};

}  // namespace

}  // namespace detail

// Writes the whole copy into a temporary file in the target's folder and renames it over the
// target only after it is complete and flushed. A failure before the rename leaves the target as
// it was and removes the temporary file.
void Workbook::saveCopyAs(const std::string& path) const {
    using namespace detail;
    // Builds the error for the caller to throw, naming the path as given.
    const auto fail = [&](const std::string& why) {
        return WorkbookError("Cannot save a copy as '" + path + "': " + why);
    };
    std::error_code error;
    auto target = std::filesystem::absolute(path, error).lexically_normal();
    if (error || path.empty() || !target.has_filename()) throw fail("not a valid file name");
    // The copy replaces nothing but a regular file that its permissions let be written (by
    // their bits: root may write anything); a symbolic link is followed to what it names.
    const auto named = std::filesystem::status(target, error);
    // status follows symbolic links and gives a not-found status when nothing exists there, so
    // both tests below are false for a new name.
    if (std::filesystem::is_directory(named)) throw fail("it is a folder");
    if (std::filesystem::exists(named)) {
        if (!std::filesystem::is_regular_file(named)) throw fail("it is not a regular file");
        using std::filesystem::perms;
        if ((named.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none)
            throw fail("it is read-only");
        // Resolving the link makes the rename replace the file the link names, in that file's
        // folder, and leave the link itself in place.
        target = std::filesystem::canonical(target, error);
        if (error) throw fail(error.message());
    } else if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
        throw fail("it is a symbolic link to nothing");
    }
    // The opened file stays open as the source of unchanged entries, so it cannot be the target.
    // When the comparison fails, for instance because the target does not exist yet, error is set
    // and the result is false.
    if (std::filesystem::equivalent(target, path_, error)) {
        throw fail("it is the open workbook's own file");
    }
    const auto folder = target.parent_path();
    if (!std::filesystem::is_directory(folder, error)) throw fail("the folder does not exist");

    TemporaryFile temporary;
    // mkstemp fills the six X's in place. Keeping the file in the target's folder keeps the rename
    // within one file system.
    temporary.path = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.path.data());
    if (fd < 0) {
        temporary.path.clear();
        throw fail(std::strerror(errno));
    }
    // The copy gets the permissions a new file would get, not mkstemp's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);

    try {
        const Package& package = *package_;
        const SharedParts& shared = *shared_;
        int code = 0;
        // ZIP_TRUNCATE makes libzip treat the empty file mkstemp created as a new archive.
        zip_t* archive = zip_open(temporary.path.c_str(), ZIP_TRUNCATE, &code);
        if (!archive) {
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            const std::string text = zip_error_strerror(&e);
            zip_error_fini(&e);
            throw fail(text);
        }
        // Discards the unfinished archive on any exception; the guard is released only after
        // zip_close succeeds.
        std::unique_ptr<zip_t, void (*)(zip_t*)> guard(archive, &zip_discard);
        std::deque<std::string> generated;  // must outlive zip_close
        // Deques keep their elements in place as they grow, so the pointers that libzip and the
        // compressor hold into them stay valid until the archive is closed.
        std::deque<WorksheetWriter> writers;
        std::deque<CompressedSource> sources;
        // Destroyed first: its threads read the writers and the generated parts.
        PartCompressor compressor;

        // Each part gets its own CompressedSource, which libzip reads through the callback during
        // zip_close. The source is freed here only when the archive refused it.
        const auto add = [&](const std::string& name, PartCompressor::Part& part, uint64_t sizeEstimate) {
            CompressedSource& state = sources.emplace_back(CompressedSource{&part, sizeEstimate, nullptr, 0, false, {}});
            zip_error_init(&state.error);
            zip_source_t* source = zip_source_function(archive, &CompressedSource::callback, &state);
            if (!source) throw fail(zip_strerror(archive));
            if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
                zip_source_free(source);
                throw fail(zip_strerror(archive));
            }
        };
        // A part made whole in memory, compressed in slices.
        const auto addBytes = [&](const std::string& name, const std::string& bytes) {
            // A 600 KiB part makes three slices of 256, 256 and 88 KiB, append taking what
            // remains; an empty part makes none. The bytes must live until zip_close, which is why
            // callers pass strings held in generated.
            constexpr std::size_t kSlice = std::size_t{256} << 10;
            const std::size_t slices = (bytes.size() + kSlice - 1) / kSlice;
            PartCompressor::Part& part = compressor.add(slices, [&bytes](std::size_t index, std::string& out) {
                out.append(bytes, index * kSlice, kSlice);
            });
            add(name, part, bytes.size());
        };
        // A part the copy takes over unchanged: its compressed bytes from the opened file.
        ZipReader& source = *package.source;
        source.restartCount();
        const auto copyEntry = [&](const SourceEntry& entry) {
            if (entry.name.ends_with('/')) {
                if (zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_GUESS) < 0) throw fail(zip_strerror(archive));
                return;
            }
            // ZIP_FL_COMPRESSED copies the entry's deflated bytes from the opened file without
            // inflating them again.
            zip_source_t* bytes = zip_source_zip(archive, source.archive(), entry.index, ZIP_FL_COMPRESSED, 0, -1);
            if (!bytes) throw fail(zip_strerror(archive));
            if (zip_file_add(archive, entry.name.c_str(), bytes, ZIP_FL_ENC_GUESS) < 0) {
                zip_source_free(bytes);
                throw fail(zip_strerror(archive));
            }
        };
        // A part the copy changes: read again from the opened file and rewritten.
        const auto rewrite = [&](const SourceEntry& entry, const auto& rewriter) {
            // The part is read inflated, rewritten whole in memory and kept in generated for the
            // compressor.
            addBytes(entry.name, generated.emplace_back(rewriter(entry.name, source.read(entry.name))));
        };

        std::vector<AddedPart> added;
        const std::string folder = folderOf(package.workbookPart);
        // Checked without case against every entry of the opened package. If "xl/styles.xml" is
        // taken, "xl/copy2_styles.xml" is tried next, then copy3 and so on.
        auto freeName = [&](const std::string& wanted) {
            std::string name = wanted;
            for (int n = 2;; ++n) {
                bool used = false;
                for (const auto& e : package.entries) used = used || equalIgnoringCase(e.name, name);
                if (!used) return name;
                name = folder + "copy" + std::to_string(n) + "_" + wanted.substr(folder.size());
            }
        };
        // A part is added only where the file has none and the model has something to put in it.
        const bool addStrings = !package.hasSharedStrings && shared.strings.size() > 0;
        const bool addStyles = !package.hasStyles && shared.styles.changed();
        if (addStrings) added.push_back({freeName(folder + "sharedStrings.xml"), "sharedStrings"});
        if (addStyles) added.push_back({freeName(folder + "styles.xml"), "styles"});
        std::set<std::string> droppedParts;
        for (const auto& entry : package.entries) {
            // The calculation chain is always left out of the copy, both its entry and its
            // relationships.
            if (entry.role == SourceEntry::Role::CalcChain) droppedParts.insert(entry.name);
        }
        // Pivot tables that a clear removed: their parts, and the sheets' relationships to them.
        std::map<std::string, std::set<std::string>> droppedLinks;  // by relationships part
        // A removed pivot table takes its part, that part's relationships and the sheet's link to
        // it out of the copy.
        for (const WorksheetXml& xml : package.worksheets) {
            for (const auto& pivot : xml.sheet->pivotTables_) {
                if (!pivot.removed) continue;
                droppedParts.insert(pivot.part);
                droppedParts.insert(relationshipsPartOf(pivot.part));
                droppedLinks[relationshipsPartOf(xml.entry)].insert(pivot.relationshipId);
            }
        }
        // The content types and workbook relationships are rewritten only when a part leaves or
        // joins the package. A file with a calculation chain always has one leaving.
        const bool listsChange = !droppedParts.empty() || !added.empty();

        // Entries keep their archive order, and added parts follow them.
        for (const auto& entry : package.entries) {
            switch (entry.role) {
            case SourceEntry::Role::Keep:
                if (droppedParts.count(entry.name)) break;
                // A sheet's relationships part that named a removed pivot table is rewritten
                // without those links.
                if (auto links = droppedLinks.find(entry.name); links != droppedLinks.end()) {
                    rewrite(entry, [&](const std::string& name, const std::string& data) {
                        return withoutRelationships(name, data, links->second);
                    });
                    break;
                }
                copyEntry(entry);
                break;
            case SourceEntry::Role::Worksheet: {
                const WorksheetXml& xml = package.worksheets[entry.worksheet];
                // The writer lives in writers because the compressor calls it for its pieces until
                // the archive is closed.
                const WorksheetWriter& writer = writers.emplace_back(*xml.sheet, xml);
                PartCompressor::Part& part = compressor.add(writer.pieceCount(), [&writer](std::size_t index, std::string& out) {
                    writer.writePiece(index, out);
                });
                add(entry.name, part, writer.sizeEstimate());
                break;
            }
            case SourceEntry::Role::SharedStrings:
                // Shared strings are always regenerated from the pool, whether or not anything
                // changed.
                addBytes(entry.name, generated.emplace_back(sharedStrings(shared.strings)));
                break;
            case SourceEntry::Role::Styles:
                // An unchanged styles part is copied as it is.
                if (!shared.styles.changed()) {
                    copyEntry(entry);
                    break;
                }
                rewrite(entry, [&](const std::string& name, const std::string& data) {
                    return rewriteStyles(name, data, shared.styles);
                });
                break;
            case SourceEntry::Role::Workbook:
                // The workbook part changes only to ask for recalculation after cells changed.
                if (!shared.cellsChanged) {
                    copyEntry(entry);
                    break;
                }
                rewrite(entry, markForRecalculation);
                break;
            case SourceEntry::Role::ContentTypes:
                if (!listsChange) {
                    copyEntry(entry);
                    break;
                }
                rewrite(entry, [&](const std::string& name, const std::string& data) {
                    return rewriteContentTypes(name, data, droppedParts, added);
                });
                break;
            case SourceEntry::Role::WorkbookRels:
                if (!listsChange) {
                    copyEntry(entry);
                    break;
                }
                rewrite(entry, [&](const std::string& name, const std::string& data) {
                    return rewriteWorkbookRels(name, data, package.workbookPart, package.calcChainRelationships,
                                               added);
                });
                break;
            case SourceEntry::Role::CalcChain:
                break;
            case SourceEntry::Role::Table: {
                const Worksheet& sheet = *package.worksheets[entry.worksheet].sheet;
                // A table counts as renamed only when its flag is set; a flag vector too short to
                // reach the table's index means not renamed.
                if (entry.table >= sheet.renamedTables_.size() || !sheet.renamedTables_[entry.table]) {
                    copyEntry(entry);
                    break;
                }
                rewrite(entry, [&](const std::string& name, const std::string& data) {
                    return renameTableColumns(name, data, sheet.tables_[entry.table].columnNames);
                });
                break;
            }
            }
        }
        // New parts go last: styles are built from scratch, and any other added part is the shared
        // strings.
        for (const auto& part : added) {
            addBytes(part.name, generated.emplace_back(part.shortType == "styles"
                                                           ? newStyles(shared.styles)
                                                           : sharedStrings(shared.strings)));
        }
        // Closing runs every source and its compression. If it fails, the guard still discards the
        // archive.
        if (zip_close(archive) != 0) throw fail(zip_strerror(archive));
        guard.release();
    } catch (const PartError& e) {
        throw fail(e.what());
    } catch (const std::bad_alloc&) {
        throw fail("out of memory");
    }
    // On disk before it replaces anything, so that a crash leaves the old copy or the new one.
    if (!flushToDisk(temporary.path, O_RDONLY)) throw fail(std::strerror(errno));
    // rename replaces the target in one step. Once it succeeds the temporary name no longer
    // exists, so the file is marked kept and is not unlinked.
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) throw fail(std::strerror(errno));
    temporary.kept = true;
    // The rename is done and cannot be undone; a folder that cannot be flushed (some file
    // systems refuse) leaves it to the system to write the folder out later.
    flushToDisk(folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace excel_model
