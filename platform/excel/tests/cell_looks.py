"""Workbooks for the print-out's cell tests, one a case, written with openpyxl; pictures are put
into the saved files by hand, as openpyxl places them only with an imaging library.

Every sheet keeps openpyxl's margins (0.75 inch across, 1 inch down), its columns of 64 pixels
(48 points) and rows of 20 (15 points), unless a case says otherwise.
"""
import struct
import zipfile
import zlib

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.utils.indexed_list import IndexedList


def merged_title(wb, sheet):
    sheet["A1"] = "Quarterly report written by tabProof"
    sheet["A1"].font = Font(bold=True, size=14)
    sheet["A1"].alignment = Alignment(horizontal="center")
    sheet.merge_cells("A1:F1")
    sheet["A2"] = "data"


def colours(wb, sheet):
    sheet["B2"].fill = PatternFill(fill_type="solid", fgColor="FFFF00")
    thick = Side(style="thick", color="FF0000")
    sheet["C4"].border = Border(left=thick, right=thick, top=thick, bottom=thick)
    sheet["E2"] = "IIII"
    sheet["E2"].font = Font(color="0000FF", bold=True, size=20)
    sheet["E4"] = -7
    sheet["E4"].number_format = "0.0;[Red]-0.0"
    sheet["E4"].font = Font(bold=True, size=20)
    sheet.row_dimensions[2].height = 30
    sheet.row_dimensions[4].height = 30


def numbers(wb, sheet):
    sheet.column_dimensions["A"].width = 30
    for row, (value, number_format) in enumerate([(45366, "yyyy-mm-dd"), (0.75, "h:mm"),
                                                  (-1234.5, "[$\u20ac-407]#,##0.00"), (1.25, "# ?/?"),
                                                  (-7, "0.0;[Red]-0.0")], start=1):
        sheet.cell(row=row, column=1, value=value).number_format = number_format


def fill(wb, sheet):
    # The application's accounting format: "$" at the cell's left, the number at its right.
    sheet["A1"] = 3
    sheet["A1"].number_format = '_("$"* #,##0.00_);_("$"* \\(#,##0.00\\);_("$"* "-"??_);_(@_)'


def wrapped(wb, sheet):
    for column, text in (("A", "Purchase Date"), ("B", "Purchase Price")):
        sheet[column + "1"] = text
        sheet[column + "1"].alignment = Alignment(wrap_text=True)
    sheet["A2"] = "below"


def centre_continuous(wb, sheet):
    sheet["A1"] = "Centred heading"
    for column in "ABCD":
        sheet[column + "1"].alignment = Alignment(horizontal="centerContinuous")
    sheet["A2"] = "left"


def own_height(wb, sheet):
    sheet["A1"] = "Big"
    sheet["A1"].font = Font(size=24)
    sheet.row_dimensions[1].height = 15
    sheet["A2"] = "below"


def default_font(wb, sheet):
    # The Normal style in a large font: its digits are the unit of column widths.
    big = Font(name="Calibri", size=20)
    wb._fonts = IndexedList([big])
    wb._named_styles["Normal"].font = big
    sheet.column_dimensions["A"].width = 10
    sheet["A1"] = "a"
    sheet["B1"] = "b"


def pictures(wb, sheet):
    sheet["A1"] = "pictures"
    sheet["H20"] = "end"  # the printed range takes in the absolute picture


def picture_alone(wb, sheet):
    pass


def png(width, height, rgb):
    """A PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\0" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


EMU_PER_PIXEL = 9525
DRAWING_NS = ('xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
              'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
              'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')


def picture_xml(number):
    return ('<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="%d" name="Picture %d"/><xdr:cNvPicPr/></xdr:nvPicPr>'
            '<xdr:blipFill><a:blip r:embed="rId%d"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>'
            '<xdr:spPr><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/>'
            % (number, number, number))


def cell_point(tag, column, row):
    return ("<xdr:%s><xdr:col>%d</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>%d</xdr:row>"
            "<xdr:rowOff>0</xdr:rowOff></xdr:%s>" % (tag, column, row, tag))


def add_pictures(path):
    """Three pictures 40 by 20 pixels: red at C3 (one cell), blue stretched over E2:F3 (two
    cells, to G4's corner), green 100 pixels from the sheet's left and 200 from its top."""
    ext = '<xdr:ext cx="%d" cy="%d"/>' % (40 * EMU_PER_PIXEL, 20 * EMU_PER_PIXEL)
    anchors = [
        "<xdr:oneCellAnchor>%s%s%s</xdr:oneCellAnchor>" % (cell_point("from", 2, 2), ext, picture_xml(1)),
        "<xdr:twoCellAnchor>%s%s%s</xdr:twoCellAnchor>" % (cell_point("from", 4, 1), cell_point("to", 6, 3),
                                                           picture_xml(2)),
        '<xdr:absoluteAnchor><xdr:pos x="%d" y="%d"/>%s%s</xdr:absoluteAnchor>'
        % (100 * EMU_PER_PIXEL, 200 * EMU_PER_PIXEL, ext, picture_xml(3)),
    ]
    add_drawing(path, anchors, [(255, 0, 0), (0, 0, 255), (0, 255, 0)])


def add_drawing(path, anchors, colours):
    """Puts a drawing of the anchors on the first sheet; picture n (from 1) is a PNG of 40 by 20
    pixels in colours[n - 1]."""
    drawing = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<xdr:wsDr %s>%s</xdr:wsDr>' % (
        DRAWING_NS, "".join(anchors))
    relationship = ('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                    'relationships/%s" Target="%s"/>')
    rels = '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>'
    with zipfile.ZipFile(path) as source:
        parts = {name: source.read(name) for name in source.namelist()}
    sheet = parts["xl/worksheets/sheet1.xml"].decode()
    parts["xl/worksheets/sheet1.xml"] = sheet.replace(
        "</worksheet>",
        '<drawing xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1"/>'
        "</worksheet>").encode()
    parts["xl/worksheets/_rels/sheet1.xml.rels"] = (rels % (relationship % (1, "drawing", "../drawings/drawing1.xml"))).encode()
    parts["xl/drawings/drawing1.xml"] = drawing.encode()
    parts["xl/drawings/_rels/drawing1.xml.rels"] = (rels % "".join(
        relationship % (n, "image", "../media/image%d.png" % n) for n in range(1, len(colours) + 1))).encode()
    for n, rgb in enumerate(colours, start=1):
        parts["xl/media/image%d.png" % n] = png(40, 20, rgb)
    types = parts["[Content_Types].xml"].decode()
    parts["[Content_Types].xml"] = types.replace(
        "</Types>", '<Default Extension="png" ContentType="image/png"/><Override PartName="/xl/drawings/drawing1.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/></Types>').encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for name, data in parts.items():
            target.writestr(name, data)


def cell_looks(folder):
    cases = {"merged_title": merged_title, "colours": colours, "numbers": numbers, "fill": fill, "wrapped": wrapped,
             "centre_continuous": centre_continuous, "own_height": own_height, "default_font": default_font,
             "pictures": pictures, "picture_alone": picture_alone}
    for name, setup in cases.items():
        wb = Workbook()
        setup(wb, wb.active)
        path = "%s/%s.xlsx" % (folder, name)
        wb.save(path)
        if name.startswith("picture"):
            add_pictures(path)
