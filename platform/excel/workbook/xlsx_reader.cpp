// Workbook::open: reads an .xlsx package as Excel, LibreOffice and openpyxl write it, one part
// after the other.
#include "workbook.h"

#include "drawing_reader.h"
#include "package.h"
#include "part_reading.h"
#include "print_area.h"
#include "relationships_reader.h"
#include "shared_parts.h"
#include "shared_strings_reader.h"
#include "styles_reader.h"
#include "table_reader.h"
#include "theme_reader.h"
#include "workbook_part_reader.h"
#include "worksheet_reader.h"
#include "xml.h"
#include "zip_reader.h"

#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <tuple>

namespace excel_model {

namespace detail {
namespace {

// The local name of a part's root element: what the part is, whatever its relationship says.
class RootReader : public XmlHandler {
public:
    // Thrown by startElement to abandon the parse at the first start tag. rootElementOf catches
    // it, so only as much of the part is streamed as it takes to reach the root.
    struct Found {};
    std::string name;
    void startElement(std::string_view element, XmlAttributes) override {
        // The prefix is dropped, so "x:worksheet" and "worksheet" both give "worksheet".
        name = localName(element);
        throw Found{};
    }
    void endElement(std::string_view) override {}
    void characters(std::string_view) override {}
};

// Gives an empty name when the stream ends without any element. Any exception other than Found,
// whether from the parser or the archive, passes on to the caller.
std::string rootElementOf(ZipReader& zip, const std::string& part) {
    RootReader root;
    XmlParser parser(root, part);
    try {
        zip.stream(part, ZipReader::kMaxStreamedEntry,
                   [&](const char* data, std::size_t size, bool last) { parser.feed(data, size, last); });
    } catch (const RootReader::Found&) {
    }
    return root.name;
}

}  // namespace
}  // namespace detail

// Every PartError, BudgetExceeded and bad_alloc raised here comes out as a WorkbookError naming
// the path as the caller gave it, including those from the checks on the name itself. Other
// exception types pass through unchanged.
std::unique_ptr<Workbook> Workbook::open(const std::string& path) {
    using namespace detail;
    std::error_code error;
    // The error code is tested inside the try block, so a name that cannot be made absolute is
    // reported like any unreadable part.
    const auto absolute = std::filesystem::absolute(path, error);
    try {
        if (error || path.empty()) throw PartError("not a valid file name");
        // If the status cannot be read, is_directory gives false, and opening the archive below
        // reports the failure.
        if (std::filesystem::is_directory(absolute, error)) throw PartError("it is a folder");
        auto workbook = std::unique_ptr<Workbook>(new Workbook());
        // The normalized absolute path is what saveCopyAs compares its target with, to refuse
        // overwriting this file.
        workbook->path_ = absolute.lexically_normal().string();
        workbook->package_ = std::make_unique<Package>();
        Package& package = *workbook->package_;
        SharedParts& shared = *workbook->shared_;
        // Kept open, read-only, for the parts a saved copy takes over as they are.
        package.source = std::make_unique<ZipReader>(absolute.string());
        ZipReader& zip = *package.source;

        // From here on the names stored are the ones zip.find gives back, not the names asked for.
        // The role matching at the end compares them with zip.names(), so it finds them.
        auto contentTypes = zip.find("[Content_Types].xml");
        if (!contentTypes) throw PartError("not a workbook (no [Content_Types].xml)");
        package.contentTypesPart = *contentTypes;
        // Only checked here; a copy rewrites it.
        readRelationships(package.contentTypesPart, zip.read(package.contentTypesPart));

        // The workbook part: named by the package relationships.
        package.workbookPart = "xl/workbook.xml";
        if (auto rootRels = zip.find("_rels/.rels")) {
            for (const auto& [id, rel] : readRelationships(*rootRels, zip.read(*rootRels))) {
                if (!rel.external && endsWith(rel.type, "/officeDocument")) {
                    package.workbookPart = resolveTarget("", rel.target);
                }
            }
        }
        auto workbookEntry = zip.find(package.workbookPart);
        if (!workbookEntry) throw PartError("not a workbook (no " + excerpt(package.workbookPart) + ")");
        package.workbookPart = *workbookEntry;

        // Besides the sheet list, this gives the 1904 date flag and the print areas and titles
        // keyed by sheet position.
        const WorkbookPart sheetList = readWorkbookPart(package.workbookPart, zip.read(package.workbookPart));
        if (sheetList.sheets.empty()) throw PartError("not a workbook (it lists no sheets)");
        workbook->dates1904_ = sheetList.dates1904;

        // The workbook's relationships part is required, since every sheet is found through it.
        const std::string relsName = relationshipsPartOf(package.workbookPart);
        auto relsEntry = zip.find(relsName);
        if (!relsEntry) throw PartError("not a workbook (no " + excerpt(relsName) + ")");
        package.workbookRelsPart = *relsEntry;
        const Relationships rels = readRelationships(package.workbookRelsPart, zip.read(package.workbookRelsPart));

        // The sheets are what the workbook part lists, whatever type their relationships claim.
        struct ListedSheet {
            std::string name;
            std::string part;
            SheetVisibility visibility;
        };
        std::vector<ListedSheet> listed;
        std::set<std::string> sheetParts;
        // Each listed sheet must resolve through an internal relationship to an existing entry, or
        // opening fails. sheetParts keeps these entries out of partOfType's matches.
        for (const auto& entry : sheetList.sheets) {
            auto rel = rels.find(entry.relationshipId);
            if (rel == rels.end() || rel->second.external) {
                throw PartError("the sheet '" + excerpt(entry.name) + "' has no part");
            }
            const std::string target = resolveTarget(package.workbookPart, rel->second.target);
            auto part = zip.find(target);
            if (!part) {
                throw PartError("the sheet '" + excerpt(entry.name) + "' has no part (no " + excerpt(target) + ")");
            }
            listed.push_back({entry.name, *part, entry.visibility});
            sheetParts.insert(*part);
        }

        // The parts the model reads, among those that are no sheet's.
        auto partOfType = [&](std::string_view suffix) -> std::optional<std::string> {
            for (const auto& [id, rel] : rels) {
                if (!rel.external && endsWith(rel.type, suffix)) {
                    auto entry = zip.find(resolveTarget(package.workbookPart, rel.target));
                    if (entry && !sheetParts.count(*entry)) return entry;
                }
            }
            return std::nullopt;
        };
        // Only PartError is swallowed; the defaults also stay when there is no theme part.
        ThemeColors themeColors = kDefaultThemeColors;
        if (auto themePart = partOfType("/theme")) {
            // Colours only: a theme that cannot be read leaves the application's own.
            try {
                themeColors = readThemeColors(*themePart, zip.read(*themePart));
            } catch (const PartError&) {
            }
        }
        // The styles and shared strings are read before any sheet, and their flags tell saveCopyAs
        // whether it must add a new part of that kind.
        auto stylesPart = partOfType("/styles");
        if (stylesPart) {
            readStyles(shared.styles, shared.budget, *stylesPart, zip.read(*stylesPart), themeColors);
            package.hasStyles = true;
        }
        auto stringsPart = partOfType("/sharedStrings");
        if (stringsPart) {
            readSharedStrings(shared.strings, shared.budget, zip, *stringsPart);
            package.hasSharedStrings = true;
        }
        // Dropped from copies, with the relationships that name it.
        auto calcChainPart = partOfType("/calcChain");
        if (calcChainPart) {
            // Every internal relationship whose target resolves to the same entry is collected, so
            // the workbook relationships written for a copy lose all of them.
            for (const auto& [id, rel] : rels) {
                if (!rel.external && zip.find(resolveTarget(package.workbookPart, rel.target)) == calcChainPart) {
                    package.calcChainRelationships.push_back(id);
                }
            }
        }

        // Both map an entry name to indices in package.worksheets (and, for tables, in that
        // worksheet's tables_). The role loop below copies these indices into each SourceEntry.
        std::map<std::string, std::size_t> worksheetEntries;
        std::map<std::string, std::pair<std::size_t, std::size_t>> tableEntries;  // worksheet, table
        for (const auto& entry : listed) {
            shared.budget.charge(sizeof(Sheet) + entry.name.size());
            // The kind comes from the part's root element alone. A chartsheet becomes a Chart and
            // anything else but a worksheet becomes Other, both without a model and without their
            // parts being read further.
            const std::string root = rootElementOf(zip, entry.part);
            if (root != "worksheet") {
                const SheetKind kind = root == "chartsheet" ? SheetKind::Chart : SheetKind::Other;
                workbook->sheets_.push_back(std::make_unique<Sheet>(entry.name, kind, nullptr, entry.visibility));
                continue;
            }
            // Two listed sheets may name one non-worksheet part, but a worksheet part may belong
            // to only one model, since saving writes it from that model.
            if (worksheetEntries.count(entry.part)) {
                throw PartError("two sheets share the part " + excerpt(entry.part));
            }
            shared.budget.charge(sizeof(Worksheet));
            auto worksheet = std::make_unique<Worksheet>(shared);
            package.worksheets.push_back(WorksheetXml{});
            WorksheetXml& xml = package.worksheets.back();
            xml.entry = entry.part;
            xml.sheet = worksheet.get();
            // Gives the relationship id of the sheet's drawing, looked up among the sheet's
            // relationships below.
            const std::string drawingId = readWorksheet(*worksheet, xml, entry.name, sheetList.dates1904, zip);
            // Each listed sheet adds exactly one entry to sheets_, whatever its kind, so this is
            // the sheet's index in the workbook part's list and the key of its print area and
            // titles; for the third listed sheet it is 2.
            const std::size_t position = workbook->sheets_.size();
            if (auto area = sheetList.printAreas.find(position); area != sheetList.printAreas.end())
                worksheet->pageLayout_.printArea = parsePrintArea(area->second);
            if (auto titles = sheetList.printTitles.find(position); titles != sheetList.printTitles.end()) {
                const PrintTitles parsed = parsePrintTitles(titles->second);
                worksheet->pageLayout_.titleRows = parsed.rows;
                worksheet->pageLayout_.titleColumns = parsed.columns;
            }
            worksheetEntries[entry.part] = package.worksheets.size() - 1;
            // Without a relationships part the worksheet keeps no pivot tables, tables or
            // pictures.
            if (auto sheetRels = zip.find(relationshipsPartOf(entry.part))) {
                const Relationships sheetLinks = readRelationships(*sheetRels, zip.read(*sheetRels));
                for (const auto& [id, link] : sheetLinks) {
                    // A pivot table is kept only when its part exists and has a location. Its
                    // relationship id is what a copy drops from this part when the pivot table is
                    // removed.
                    if (link.external || !endsWith(link.type, "/pivotTable")) continue;
                    auto pivotPart = zip.find(resolveTarget(entry.part, link.target));
                    if (!pivotPart) continue;
                    if (auto location = readPivotLocation(*pivotPart, zip.read(*pivotPart)))
                        worksheet->pivotTables_.push_back({*location, *pivotPart, id});
                }
                for (const auto& [id, rel] : sheetLinks) {
                    if (rel.external || !endsWith(rel.type, "/table")) continue;
                    auto tablePart = zip.find(resolveTarget(entry.part, rel.target));
                    // A table part already taken, by this sheet or an earlier one, stays with its
                    // first worksheet.
                    if (!tablePart || tableEntries.count(*tablePart)) continue;
                    Worksheet::Table table = readTable(*tablePart, zip.read(*tablePart));
                    // A table whose columns do not match its range is left as it is.
                    if (static_cast<int64_t>(table.columnNames.size()) !=
                        int64_t{table.range.lastColumn} - table.range.firstColumn + 1) {
                        continue;
                    }
                    for (const auto& name : table.columnNames) shared.budget.charge(sizeof(name) + name.size());
                    // Recorded before the push, so tables_.size() is the index the table is about
                    // to take.
                    tableEntries[*tablePart] = {package.worksheets.size() - 1, worksheet->tables_.size()};
                    worksheet->tables_.push_back(std::move(table));
                }
                // Pictures are read only when the drawing id names an internal relationship whose
                // target exists.
                if (auto drawing = sheetLinks.find(drawingId); drawing != sheetLinks.end() && !drawing->second.external) {
                    if (auto drawingPart = zip.find(resolveTarget(entry.part, drawing->second.target)))
                        worksheet->pictures_ = readPictures(zip, *drawingPart, shared.budget);
                }
            }
            // The raw pointer stays valid after the model moves into its Sheet, which owns it from
            // then on.
            workbook->worksheets_.push_back(worksheet.get());
            workbook->sheets_.push_back(
                std::make_unique<Sheet>(entry.name, SheetKind::Worksheet, std::move(worksheet), entry.visibility));
        }

        // Every archive entry, in archive order, gets a SourceEntry, and its index lets saveCopyAs
        // copy the compressed bytes straight from the opened file. The first matching test sets
        // the role; an entry matching none keeps SourceEntry's default role.
        for (std::size_t index = 0; index < zip.names().size(); ++index) {
            const std::string& name = zip.names()[index];
            SourceEntry entry;
            entry.name = name;
            entry.index = index;
            if (auto sheet = worksheetEntries.find(name); sheet != worksheetEntries.end()) {
                entry.role = SourceEntry::Role::Worksheet;
                entry.worksheet = sheet->second;
            } else if (stringsPart && name == *stringsPart) {
                entry.role = SourceEntry::Role::SharedStrings;
            } else if (calcChainPart && name == *calcChainPart) {
                entry.role = SourceEntry::Role::CalcChain;
            } else if (stylesPart && name == *stylesPart) {
                entry.role = SourceEntry::Role::Styles;
            } else if (name == package.contentTypesPart) {
                entry.role = SourceEntry::Role::ContentTypes;
            } else if (name == package.workbookPart) {
                entry.role = SourceEntry::Role::Workbook;
            } else if (name == package.workbookRelsPart) {
                entry.role = SourceEntry::Role::WorkbookRels;
            } else if (auto table = tableEntries.find(name); table != tableEntries.end()) {
                entry.role = SourceEntry::Role::Table;
                std::tie(entry.worksheet, entry.table) = table->second;
            }
            // Each entry is charged to the budget, so an archive with very many entries can fail
            // the open with BudgetExceeded.
            shared.budget.charge(sizeof(SourceEntry) + name.size());
            package.entries.push_back(std::move(entry));
        }
        return workbook;
    } catch (const PartError& e) {
        throw WorkbookError("Cannot open '" + path + "': " + e.what());
    } catch (const BudgetExceeded& e) {
        throw WorkbookError("Cannot open '" + path + "': " + e.what());
    } catch (const std::bad_alloc&) {
        throw WorkbookError("Cannot open '" + path + "': out of memory");
    }
}

}  // namespace excel_model
