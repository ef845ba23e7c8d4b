"""Workbooks for the spreadsheet application's tests, written and read with openpyxl.

usage: workbooks.py fixture PATH          the small workbook most tests open
       workbooks.py dates1904 PATH        a workbook that counts its dates from 1904
       workbooks.py template PATH         the round trip's template
       workbooks.py check-copy PATH       checks the round trip's saved copy
       workbooks.py print-out PATH        sheets for the print-out's tests
       workbooks.py page-setups FOLDER    one workbook per page setup case, named after it
       workbooks.py cell-looks FOLDER     one workbook per case of the print-out's cells
"""
import sys

from openpyxl import Workbook, load_workbook
from openpyxl.chart import BarChart, Reference
from openpyxl.styles import Font
from openpyxl.utils.datetime import CALENDAR_MAC_1904
from openpyxl.worksheet.page import PageMargins
from openpyxl.worksheet.pagebreak import Break

from cell_looks import EMU_PER_PIXEL, add_drawing, cell_looks, cell_point, picture_xml


def fixture(path):
    # Sheets: Header, Chart (a chart sheet), Data2, Data3, Data4.
    wb = Workbook()
    ws = wb.active
    ws.title = "Header"
    ws["A1"] = "Caption"
    ws["A1"].font = Font(bold=True)
    ws["B1"] = 12.5
    ws["C1"] = True
    ws["D1"] = "#N/A"
    ws["A2"] = "hello"
    ws["B2"] = 3.14159
    ws["B2"].number_format = "0.000"
    ws["C2"] = "@text"
    ws["C2"].number_format = "@"
    ws["E5"] = 7
    ws.merge_cells("J3:K4")
    ws.column_dimensions["A"].width = 20
    for name in ("Data2", "Data3", "Data4"):
        sheet = wb.create_sheet(name)
        sheet["A1"] = name
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=2))
    wb.create_chartsheet("Chart", 1).add_chart(chart)
    wb.save(path)


def dates1904(path):
    wb = Workbook()
    wb.epoch = CALENDAR_MAC_1904
    wb.save(path)


def template(path):
    wb = Workbook()
    captions = wb.active
    captions.title = "Captions"
    for column, caption in enumerate(["Name", "Value", "Unit"], start=1):
        cell = captions.cell(row=1, column=column, value=caption)
        cell.font = Font(bold=True)
    captions["A2"] = "kept"
    captions["B2"] = 1.5
    captions["B2"].number_format = '#,##0.00 "kg"'
    captions.column_dimensions["A"].width = 30
    captions.column_dimensions["C"].width = 12
    for name in ("Second", "Third", "Fourth"):
        sheet = wb.create_sheet(name)
        sheet["A1"] = name + " caption"
        sheet["A1"].font = Font(bold=True)
    wb["Fourth"]["C3"] = 99
    wb.save(path)


def print_out(path):
    # Table: bold captions over a small table, column D and row 6 hidden; the tests set the
    # widths and number formats through the application. Area: a print area on a grid with
    # gridlines, landscape A4. Empty: nothing. Big: more rows and columns than a page holds.
    wb = Workbook()
    table = wb.active
    table.title = "Table"
    table.page_margins = PageMargins(left=0.5, right=0.5, top=0.6, bottom=0.6)
    for column, caption in enumerate(["Sample", "Fe", "Mn", "Secret"], start=1):
        table.cell(row=1, column=column, value=caption).font = Font(bold=True)
    for row in range(2, 7):
        table.cell(row=row, column=1, value="S%d" % (row - 1))
        table.cell(row=row, column=2, value=row * 1.25)
        table.cell(row=row, column=3, value=row * 100 + 0.5)
        table.cell(row=row, column=4, value="hidden%d" % row)
    table["A6"] = "gone"
    table.column_dimensions["D"].hidden = True
    table.row_dimensions[6].hidden = True
    area = wb.create_sheet("Area")
    for row in range(1, 21):
        for column in range(1, 7):
            area.cell(row=row, column=column, value="r%dc%d" % (row, column))
    area.print_area = "C3:D4"
    area.print_options.gridLines = True
    area.page_setup.orientation = "landscape"
    area.page_setup.paperSize = area.PAPERSIZE_A4
    wb.create_sheet("Empty")
    big = wb.create_sheet("Big")
    for row in range(1, 151):
        for column in range(1, 13):
            big.cell(row=row, column=column, value="R%dC%d" % (row, column))
    big.page_margins = PageMargins(left=0.75, right=0.75, top=1, bottom=1)
    chart = BarChart()
    chart.add_data(Reference(table, min_col=2, min_row=1, max_row=5))
    wb.create_chartsheet("Chart").add_chart(chart)
    wb.save(path)


def grid(sheet, rows, columns):
    for row in range(1, rows + 1):
        for column in range(1, columns + 1):
            sheet.cell(row=row, column=column, value="R%dC%d" % (row, column))


def page_setups(folder):
    # Letter paper (the tests' printer), openpyxl's margins of 0.75 inch across and 1 inch down,
    # columns of 48 points and rows of 15: 10 columns and 43 rows a page at 100 %.
    def book(name, rows, columns, setup):
        wb = Workbook()
        grid(wb.active, rows, columns)
        setup(wb, wb.active)
        wb.save("%s/%s.xlsx" % (folder, name))

    def hidden(wb, sheet):
        for title, state, word in (("Hidden", "hidden", "secret"), ("Deep", "veryHidden", "deep")):
            other = wb.create_sheet(title)
            other["A1"] = word
            other.sheet_state = state

    def far_format(wb, sheet):
        sheet["A300"].font = Font(bold=True)
        sheet["Z50"].number_format = "0.00"

    def fit(wide, tall):
        def setup(wb, sheet):
            sheet.sheet_properties.pageSetUpPr.fitToPage = True
            sheet.page_setup.fitToWidth = wide
            sheet.page_setup.fitToHeight = tall
        return setup

    def half_scale(wb, sheet):
        sheet.page_setup.scale = 50

    def headers(wb, sheet):
        sheet.title = "Results"
        sheet.oddHeader.center.text = "Page &P of &N"
        sheet.oddFooter.right.text = "&A"

    def titles(wb, sheet):
        sheet["A1"] = "Head1"
        sheet["B1"] = "Head2"
        sheet.print_title_rows = "1:1"

    def over_then_down(wb, sheet):
        sheet.page_setup.pageOrder = "overThenDown"

    def centred(wb, sheet):
        sheet.print_options.horizontalCentered = True
        sheet.print_options.verticalCentered = True

    def breaks(wb, sheet):
        sheet.row_breaks.append(Break(id=10))
        sheet.col_breaks.append(Break(id=3))

    book("hidden", 3, 3, hidden)
    book("far_format", 3, 3, far_format)
    book("fit_one_page", 100, 20, fit(1, 1))
    book("fit_width", 150, 20, fit(1, 0))
    book("half_scale", 200, 40, half_scale)
    book("headers", 100, 2, headers)
    book("titles", 100, 2, titles)
    book("over_then_down", 60, 15, over_then_down)
    book("centred", 2, 2, centred)
    book("breaks", 30, 12, breaks)
    book("picture_reach", 1, 1, lambda wb, sheet: None)
    # A picture at A1 as wide as 11 columns: the printed range reaches as far.
    add_drawing("%s/picture_reach.xlsx" % folder,
                ['<xdr:oneCellAnchor>%s<xdr:ext cx="%d" cy="%d"/>%s</xdr:oneCellAnchor>'
                 % (cell_point("from", 0, 0), 700 * EMU_PER_PIXEL, 100 * EMU_PER_PIXEL, picture_xml(1))],
                [(255, 0, 0)])


def check(condition, what):
    if not condition:
        print("mismatch:", what)
        sys.exit(1)


def check_copy(path):
    wb = load_workbook(path)
    check(wb.sheetnames == ["Captions", "Second", "Third", "Fourth"], "sheet names %s" % wb.sheetnames)
    captions = wb["Captions"]
    # The template's own cells and styles.
    for column, caption in enumerate(["Name", "Value", "Unit"], start=1):
        cell = captions.cell(row=1, column=column)
        check(cell.value == caption and cell.font.b, "caption %s" % column)
    check(captions["A2"].value == "kept", "A2 %r" % captions["A2"].value)
    check(captions["B2"].value == 1.5, "B2 %r" % captions["B2"].value)
    check(captions["B2"].number_format == '#,##0.00 "kg"', "B2 format %r" % captions["B2"].number_format)
    check(abs(captions.column_dimensions["A"].width - 30) < 1e-9, "A width %r" % captions.column_dimensions["A"].width)
    check(wb["Fourth"]["A1"].font.b and wb["Fourth"]["A1"].value == "Fourth caption", "Fourth!A1")
    # What the server changed.
    check(captions["A3"].value == "new" and captions["B3"].value == 2.25, "row 3 %r %r" % (captions["A3"].value, captions["B3"].value))
    check(captions["C3"].value == 600, "C3 from text %r" % captions["C3"].value)
    check(captions["B3"].number_format == "0.000", "B3 format %r" % captions["B3"].number_format)
    # ColumnWidth 15 characters is stored with the cell padding of 5 pixels at 7 pixels a digit.
    width = captions.column_dimensions["C"].width
    check(abs(width - (15 + 5 / 7)) < 1 / 256, "C width %r" % width)
    second = wb["Second"]
    check([[second.cell(row=r, column=c).value for c in (1, 2)] for r in (2, 3)] == [[1, 2], [3, 4]],
          "Second block")
    check(second["A1"].value == "Second caption" and second["A1"].font.b, "Second!A1")
    check(wb["Fourth"]["C3"].value == 99, "Fourth!C3")
    print("ok")


if __name__ == "__main__":
    {"fixture": fixture, "dates1904": dates1904, "template": template, "check-copy": check_copy,
     "print-out": print_out, "page-setups": page_setups, "cell-looks": cell_looks}[sys.argv[1]](sys.argv[2])
