# Checks tabDeposit's copies of real workbooks against their originals, through openpyxl and
# the files' own XML. Argument: a list file with one line per workbook, tab-separated: the
# original, the copy (or "-" when there is none) and what tabDeposit reported.
# Prints "FAIL <original>: <what>" for every check a copy does not meet, then "checked <n>".
import posixpath
import sys
import warnings
import zipfile
import xml.etree.ElementTree as ET

import openpyxl
from openpyxl.cell.cell import MergedCell
from openpyxl.utils.cell import range_boundaries
from openpyxl.utils.datetime import to_excel

warnings.simplefilter("ignore")

# What the test writes from A1, and the format tabDeposit gives columns B to H.
WRITTEN = [["Name", 1.5, 2], ["x", -3, "y"], [4, 0.25, "z"]]
# The application's refusals of a write over part of an array formula or a pivot table, and of
# a clear of part of a merged area: no copy is right then.
REFUSALS = ("You can't change part of an array.", "Cannot change part of a merged cell.",
            "Cannot change this part of a PivotTable report.")
CLEARED_ROWS, CLEARED_COLUMNS = 65536, 256  # tabDeposit clears A1:IV65536 of the first sheet

failures = []


def fail(original, what):
    failures.append("FAIL %s: %s" % (original, what))


def local(tag):
    return tag.rsplit("}", 1)[-1]


def relationships(archive, part):
    """(id, type, part) of the part's internal relationships."""
    folder, name = posixpath.split(part)
    path = posixpath.join(folder, "_rels", name + ".rels")
    if path not in archive.namelist():
        return []
    found = []
    for rel in ET.fromstring(archive.read(path)):
        if rel.get("TargetMode") == "External":
            continue
        target = rel.get("Target", "")
        full = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
        found.append((rel.get("Id"), rel.get("Type", "").rsplit("/", 1)[-1], full))
    return found


def workbook_part(archive):
    for _, kind, part in relationships(archive, ""):
        if kind == "officeDocument":
            return part
    return "xl/workbook.xml"


def parts_of(archive):
    """The workbook part, its relationships part, and its parts by type."""
    workbook = workbook_part(archive)
    folder, name = posixpath.split(workbook)
    by_type = {}
    for _, kind, part in relationships(archive, workbook):
        by_type.setdefault(kind, []).append(part)
    return workbook, posixpath.join(folder, "_rels", name + ".rels"), by_type


def first_sheet_part(archive):
    """The part of the first sheet in workbook order, and its type."""
    workbook = workbook_part(archive)
    parts = {id: (kind, part) for id, kind, part in relationships(archive, workbook)}
    for sheet in ET.fromstring(archive.read(workbook)).iter():
        if local(sheet.tag) == "sheet":
            id = next(value for name, value in sheet.attrib.items() if local(name) == "id")
            return parts.get(id, (None, None))
    return None, None


def check_parts(original, source, copy):
    """Parts the writer does not rewrite are there, byte for byte: all but the model's own,
    and the tables of the first sheet, whose header row was cleared."""
    workbook, workbook_rels, by_type = parts_of(source)
    rewritten = {"[Content_Types].xml", workbook, workbook_rels}
    for kind in ("worksheet", "sharedStrings", "styles", "calcChain"):
        rewritten.update(by_type.get(kind, []))
    rewritten.update(part for _, kind, part in relationships(source, first_sheet_part(source)[1] or "")
                     if kind == "table")
    names = set(copy.namelist())
    for name in source.namelist():
        if name in rewritten or name.endswith("/"):
            continue
        if name not in names:
            fail(original, "the part %s is gone" % name)
        elif source.read(name) != copy.read(name):
            fail(original, "the part %s changed" % name)


def check_style_indexes(original, copy):
    """Every cell, row and column format of the copy exists, and every number format of a
    cell format is built in or listed."""
    workbook, _, by_type = parts_of(copy)
    styles = by_type.get("styles", [])
    if not styles:
        fail(original, "the copy has no styles part")
        return
    root = ET.fromstring(copy.read(styles[0]))
    codes, formats = set(), []
    for child in root:
        if local(child.tag) == "numFmts":
            codes = {int(f.get("numFmtId")) for f in child if local(f.tag) == "numFmt"}
            if int(child.get("count", len(codes))) != len(list(child)):
                fail(original, "the numFmts count is not the number of its entries")
        elif local(child.tag) == "cellXfs":
            formats = [xf for xf in child if local(xf.tag) == "xf"]
    for index, xf in enumerate(formats):
        number_format = int(xf.get("numFmtId", "0"))
        if number_format >= 164 and number_format not in codes:
            fail(original, "cell format %d has number format %d, which is not listed" % (index, number_format))
    for sheet in by_type.get("worksheet", []):
        for element in ET.fromstring(copy.read(sheet)).iter():
            tag = local(element.tag)
            attribute = {"c": "s", "row": "s", "col": "style"}.get(tag)
            if attribute and int(element.get(attribute, "0")) >= max(len(formats), 1):
                fail(original, "%s %s of %s has the format %s of %d" % (
                    tag, element.get("r") or element.get("min"), sheet, element.get(attribute), len(formats)))
                return


def cells(sheet):
    """Every cell the file holds, empty ones included: value (a formula's text), type, and
    what makes a formula an array formula."""
    arrays = sheet.formula_attributes
    return {key: (cell.value, cell.data_type, arrays.get(cell.coordinate)) for key, cell in sheet._cells.items()}


def check_cells(original, before, after):
    names = before.sheetnames
    if after.sheetnames != names:
        fail(original, "the sheets changed: %s" % after.sheetnames)
        return
    first = after[names[0]]
    headers = set()  # cells of table header rows, which hold texts
    for table in getattr(first, "tables", {}).values():
        if table.headerRowCount == 0:
            continue
        left, top, right, _ = range_boundaries(table.ref)
        header = [first.cell(top, column).value for column in range(left, right + 1)]
        headers.update((top, column) for column in range(left, right + 1))
        if header != [column.name for column in table.tableColumns]:
            fail(original, "table %s is named %s over the header %s" % (
                table.displayName, [column.name for column in table.tableColumns], header))
    for row, values in enumerate(WRITTEN, start=1):
        for column, value in enumerate(values, start=1):
            cell = first.cell(row, column)
            if isinstance(cell, MergedCell):
                continue  # covered by a merged area: openpyxl drops the value the copy holds there
            shown = to_excel(cell.value, after.epoch) if cell.is_date else cell.value  # a number in a date format
            if (row, column) in headers and not isinstance(value, str):
                value = "%g" % value
            if shown != value:
                fail(original, "%s holds %r, not %r" % (cell.coordinate, cell.value, value))
            if column > 1 and cell.number_format != "0.000":
                fail(original, "%s has the format %r" % (cell.coordinate, cell.number_format))
    old, new = cells(before[names[0]]), cells(first)
    for key, (value, kind, array) in old.items():
        outside = key[0] > CLEARED_ROWS or key[1] > CLEARED_COLUMNS
        if outside and new.get(key, (None, None))[0] != value:
            fail(original, "the first sheet's cell %s changed" % before[names[0]].cell(*key).coordinate)
            break
    for name in names[1:]:
        if not hasattr(before[name], "_cells"):
            continue  # a chart sheet
        old, new = cells(before[name]), cells(after[name])
        if old != new:
            key = sorted(k for k in set(old) | set(new) if old.get(k) != new.get(k))[0]
            fail(original, "sheet %r, cell %s: %r became %r" % (
                name, before[name].cell(*key).coordinate, old.get(key), new.get(key)))


def check(original, copy, outcome):
    with zipfile.ZipFile(original) as source:
        worksheet_first = first_sheet_part(source)[0] == "worksheet"
        if copy == "-":
            # The application has no cells to write on a chart sheet.
            if worksheet_first and not any(refusal in outcome for refusal in REFUSALS):
                fail(original, "no copy: " + outcome)
            return
        if not worksheet_first:
            fail(original, "a copy although the first sheet is no worksheet")
        with zipfile.ZipFile(copy) as target:
            check_parts(original, source, target)
            check_style_indexes(original, target)
    try:
        before = openpyxl.load_workbook(original)
    except Exception:
        before = None  # openpyxl cannot read the original: nothing to compare with
    try:
        after = openpyxl.load_workbook(copy)
    except Exception as error:
        if before is not None:
            fail(original, "openpyxl cannot open the copy: %s" % error)
        return
    if before is not None:
        check_cells(original, before, after)


def main():
    count = 0
    with open(sys.argv[1], encoding="utf-8") as listing:
        for line in listing:
            original, copy, outcome = line.rstrip("\n").split("\t")
            try:
                check(original, copy, outcome)
            except Exception as error:
                fail(original, "the check failed: %r" % error)
            count += 1
    for line in failures:
        print(line)
    print("checked %d" % count)


main()
