#!/usr/bin/env python3
"""Reads a spreadsheet with openpyxl and prints every cell with its Python type as JSON, with the
frozen pane, the autofilter and the column widths: what a spreadsheet program would open,
independent of the program that wrote the file."""
import datetime
import json
import sys

from openpyxl import load_workbook
from openpyxl.utils import get_column_letter

book = load_workbook(sys.argv[1])
sheet = book.worksheets[0]


def cell(value):
    if value is None:
        return {"type": "empty"}
    if isinstance(value, bool):
        return {"type": "bool", "value": value}
    if isinstance(value, int):
        return {"type": "number", "value": value}
    if isinstance(value, float):
        return {"type": "number", "value": value}
    if isinstance(value, datetime.datetime):
        return {"type": "datetime", "value": value.isoformat()}
    if isinstance(value, datetime.date):
        return {"type": "datetime", "value": datetime.datetime.combine(value, datetime.time()).isoformat()}
    return {"type": "text", "value": str(value)}


rows = [[cell(c.value) for c in row] for row in sheet.iter_rows()]
formats = [[c.number_format for c in row] for row in sheet.iter_rows()]
widths = [sheet.column_dimensions[get_column_letter(i + 1)].width for i in range(sheet.max_column)]
json.dump({
    "sheets": len(book.worksheets),
    "title": sheet.title,
    "frozen": sheet.freeze_panes,
    "autofilter": sheet.auto_filter.ref,
    "bold": [c.font.b for c in sheet[1]],
    "widths": widths,
    "rows": rows,
    "formats": formats,
}, sys.stdout, ensure_ascii=False)
