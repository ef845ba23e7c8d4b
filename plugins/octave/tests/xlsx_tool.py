"""Makes and reads .xlsx files for the Octave end-to-end tests, through openpyxl.

  xlsx_tool.py write CONTENT.json OUT.xlsx   makes a workbook from a description
  xlsx_tool.py dump IN.xlsx OUT.json      describes a workbook's sheets and cells

A description is {"sheets": [{"title": ..., "cells": {"A1": value, ...}}, ...]};
a value is a number, a text or a boolean. A dump gives, for every sheet, its
title, its cells as {"A1": {"value": ..., "type": "n|s|b|e", "format": ...}}
and its column widths as {"A": width}.
"""
import json
import math
import sys

import openpyxl


def write(content_path, out_path):
    with open(content_path, encoding="utf-8") as f:
        content = json.load(f)
    workbook = openpyxl.Workbook()
    workbook.remove(workbook.active)
    for sheet in content["sheets"]:
        worksheet = workbook.create_sheet(sheet["title"])
        for address, value in (sheet.get("cells") or {}).items():
            worksheet[address] = value
    workbook.save(out_path)


def cell_entry(cell):
    value = cell.value
    if isinstance(value, float) and not math.isfinite(value):
        value = str(value)
    return {"value": value, "type": cell.data_type, "format": cell.number_format}


def dump(in_path, out_path):
    workbook = openpyxl.load_workbook(in_path)
    sheets = []
    for worksheet in workbook.worksheets:
        cells = {}
        for row in worksheet.iter_rows():
            for cell in row:
                if cell.value is not None:
                    cells[cell.coordinate] = cell_entry(cell)
        widths = {}
        for letter, dimension in worksheet.column_dimensions.items():
            if dimension.width is not None and dimension.customWidth:
                for index in range(dimension.min or 1, (dimension.max or dimension.min or 1) + 1):
                    widths[openpyxl.utils.get_column_letter(index)] = dimension.width
        sheets.append({"title": worksheet.title, "cells": cells, "widths": widths})
    with open(out_path, "w", encoding="utf-8") as f:
        json.dump({"sheets": sheets}, f)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("write", "dump"):
        sys.exit(__doc__)
    {"write": write, "dump": dump}[sys.argv[1]](sys.argv[2], sys.argv[3])
