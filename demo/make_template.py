"""Makes demo/template.xlsx, the demo's input workbook template.

It has the input workbook layout: four worksheets; on the first, captions of
its own beside the header cells B6:D11, above the text table from row 14 and
beside the size notes in F1:G4; the numeric worksheets 2 to 4 start empty.
The committed file is what the demo uses; run this with /usr/bin/python3 only
to make it again.
"""
import os

import openpyxl
from openpyxl.styles import Font

workbook = openpyxl.Workbook()
header = workbook.active
header.title = "Inputs"
bold = Font(bold=True)

header["A1"] = "Quorvel input workbook"
header["A1"].font = Font(bold=True, size=14)
header["A2"] = "Filled by tabDepositRaw, read back by tabHarvest."
captions = {
    "A6": "Project", "A7": "Site", "A8": "Samples", "A9": "Analyst",
    "A10": "Method", "A11": "Batch size", "C7": "Matrix", "C8": "Units", "C9": "Laboratory",
    "A13": "Sample", "B13": "Location", "C13": "Remark", "D13": "Depth",
}
for address, text in captions.items():
    header[address] = text
    header[address].font = bold
for column, width in {"A": 14, "B": 22, "C": 14, "D": 16, "F": 36, "G": 8}.items():
    header.column_dimensions[column].width = width

for title in ("Input data", "Old source contribution", "Sheet 4"):
    workbook.create_sheet(title)

workbook.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "template.xlsx"))
