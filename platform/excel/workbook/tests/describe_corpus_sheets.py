# Describes the print setup of every worksheet of the workbooks under a folder, one line a sheet,
# as openpyxl reads it (pictures from the drawing parts themselves, which openpyxl reads only with
# an imaging library): what the workbook reader must read alike.
#
# Line: path, sheet, visibility, scale, fit to page, fit to width, fit to height, over then down,
# centred horizontally, vertically, first page number, row breaks, column breaks, title rows,
# title columns, merged areas, pictures; tab-separated. A workbook openpyxl cannot read gives
# "path<TAB>unreadable".
import os
import posixpath
import sys
import urllib.parse
import warnings
import xml.etree.ElementTree as ET
import zipfile

import openpyxl
from openpyxl.utils import column_index_from_string

warnings.simplefilter("ignore")

R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PR = "{http://schemas.openxmlformats.org/package/2006/relationships}"
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"


def find(archive, name):
    names = archive.namelist()
    if name in names:
        return name
    for n in names:
        if n.lower() == name.lower():
            return n
    return None


def resolve(source, target):
    target = urllib.parse.unquote(target)
    path = target[1:] if target.startswith("/") else posixpath.join(posixpath.dirname(source), target)
    return posixpath.normpath(path)


def relationships(archive, part):
    name = find(archive, posixpath.join(posixpath.dirname(part), "_rels", posixpath.basename(part) + ".rels"))
    if not name:
        return {}
    links = {}
    for rel in ET.fromstring(archive.read(name)).iter(PR + "Relationship"):
        if rel.get("TargetMode") != "External":
            links[rel.get("Id")] = resolve(part, rel.get("Target"))
    return links


def sheet_parts(archive):
    book = "xl/workbook.xml"
    for rel in ET.fromstring(archive.read(find(archive, "_rels/.rels"))).iter(PR + "Relationship"):
        if rel.get("Type").endswith("/officeDocument"):
            book = resolve("", rel.get("Target"))
    book = find(archive, book)
    links = relationships(archive, book)
    return {s.get("name"): find(archive, links.get(s.get(R + "id"), "")) for s in
            ET.fromstring(archive.read(book)).iter(MAIN + "sheet")}


def pictures(archive, sheet_part):
    if not sheet_part:
        return 0
    root = ET.fromstring(archive.read(sheet_part))
    drawing = root.find(MAIN + "drawing")
    if drawing is None:
        return 0
    part = find(archive, relationships(archive, sheet_part).get(drawing.get(R + "id"), ""))
    if not part:
        return 0
    links = relationships(archive, part)
    count = 0
    for anchor in ET.fromstring(archive.read(part)):
        kind = anchor.tag.replace(XDR, "")
        if kind not in ("twoCellAnchor", "oneCellAnchor", "absoluteAnchor"):
            continue
        pic = anchor.find(XDR + "pic")
        data = anchor.find(XDR + "clientData")
        if pic is None or (data is not None and data.get("fPrintsWithSheet") in ("0", "false")):
            continue
        names = pic.find(XDR + "nvPicPr/" + XDR + "cNvPr")
        if names is not None and names.get("hidden") in ("1", "true"):
            continue
        blip = pic.find(XDR + "blipFill/{http://schemas.openxmlformats.org/drawingml/2006/main}blip")
        if blip is None or not find(archive, links.get(blip.get(R + "embed"), "")):
            continue
        count += 1
    return count


def span(text, columns):
    if not text:
        return "-"
    first, _, last = text.replace("$", "").partition(":")
    if columns:
        first, last = column_index_from_string(first), column_index_from_string(last)
    return "%s-%s" % (first, last)


def in_range(value, low, high, default):
    return int(value) if value is not None and low <= int(value) <= high else default


def describe(path, name):
    try:
        book = openpyxl.load_workbook(path)
        archive = zipfile.ZipFile(path)
        parts = sheet_parts(archive)
    except Exception:
        print("%s\tunreadable" % name)
        return
    for ws in book.worksheets:
        setup = ws.page_setup
        fit = ws.sheet_properties.pageSetUpPr
        first = "-"
        if setup.useFirstPageNumber:
            first = in_range(setup.firstPageNumber, -32768, 32767, 1)
        merged = sorted((r.min_row, r.min_col, r.max_row, r.max_col) for r in ws.merged_cells.ranges)
        fields = [
            name, ws.title, ws.sheet_state,
            in_range(setup.scale, 10, 400, 100),
            int(bool(fit is not None and fit.fitToPage)),
            in_range(setup.fitToWidth, 0, 32767, 1),
            in_range(setup.fitToHeight, 0, 32767, 1),
            int(setup.pageOrder == "overThenDown"),
            int(bool(ws.print_options.horizontalCentered)),
            int(bool(ws.print_options.verticalCentered)),
            first,
            ",".join(str(b) for b in sorted({b.id for b in ws.row_breaks.brk if 1 <= b.id < 1048576})),
            ",".join(str(b) for b in sorted({b.id for b in ws.col_breaks.brk if 1 <= b.id < 16384})),
            span(ws.print_title_rows, False),
            span(ws.print_title_cols, True),
            ";".join("%d,%d,%d,%d" % m for m in merged),
            pictures(archive, parts.get(ws.title)),
        ]
        print("\t".join(str(f) for f in fields))


def main():
    folder = sys.argv[1]
    for directory, _, files in sorted(os.walk(folder)):
        for file in sorted(files):
            if file.endswith((".xlsx", ".xlsm")):
                path = os.path.join(directory, file)
                describe(path, os.path.relpath(path, folder))


main()
