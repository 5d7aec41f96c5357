#!/usr/bin/env python3
"""The independent oracle for the .xlsx reader and writer tests: python3-openpyxl reads a workbook
and this script prints every cell as the text a user sees, by the rules of xlrd_dump.py (and so
of src/spreadsheets/CellText).

  xlsx_dump.py workbook FILE  ->  "OK", then per worksheet "SHEET\t<name>" and per cell with text
                                  "<row>\t<column>\t<text>" (row by row, left to right, from 0);
                                  or a single line "REJECTED\t<reason>" when openpyxl cannot read it.
  xlsx_dump.py kinds FILE     ->  the same cells as "<row>\t<column>\t<kind>\t<number format>\t<text>",
                                  kind being openpyxl's data type (s, n, d, b, e), then per column
                                  with a style "COLUMN\t<letter>\t<number format>".

How openpyxl's values become text:
- a date, date-time or time of day goes back to its serial (openpyxl.utils.datetime.to_excel) and
  is shown by xlrd_dump.date_text, so a serial that names no calendar day shows as a number;
- an elapsed time ([h]:mm, a timedelta) is a number of days, shown as a number;
- a number whose style names one of the CJK built-in date formats (27-36, 50-58) is a date: xlrd
  and Excel in China treat them so, openpyxl knows no code for them;
- strings have Office's _xHHHH_ escapes undone (openpyxl.utils.escape.unescape), as Excel shows them.

A package whose entries are named with "\\" for "/" ("xl\\workbook.xml") is handed to openpyxl
with the names written with "/", as the readers that open such files take them: Python's zipfile
keeps the names as they stand where the system's separator is "/", and openpyxl then finds no part.
"""
import datetime
import io
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import openpyxl  # noqa: E402
from openpyxl.utils import get_column_letter  # noqa: E402
from openpyxl.utils.datetime import MAC_EPOCH, to_excel  # noqa: E402
from openpyxl.utils.escape import unescape  # noqa: E402
from xlrd_dump import date_text, escaped, number_text  # noqa: E402

CJK_DATE_FORMAT_IDS = set(range(27, 37)) | set(range(50, 59))


def cell_text(cell, book):
    value = cell.value
    datemode = 1 if book.epoch == MAC_EPOCH else 0
    if value is None:
        return ''
    if isinstance(value, bool):
        return 'TRUE' if value else 'FALSE'
    if isinstance(value, (int, float)):
        if cell._style.numFmtId in CJK_DATE_FORMAT_IDS:
            return date_text(float(value), datemode)
        return number_text(float(value))
    if isinstance(value, datetime.timedelta):
        return number_text(to_excel(value))
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return date_text(to_excel(value, book.epoch), datemode)
    return unescape(str(value))


def with_slashes(path):
    try:
        with zipfile.ZipFile(path) as archive:
            if not any('\\' in name for name in archive.namelist()):
                return path
            copy = io.BytesIO()
            with zipfile.ZipFile(copy, 'w') as out:
                for info in archive.infolist():
                    out.writestr(info.filename.replace('\\', '/'), archive.read(info))
            return copy
    except (zipfile.BadZipFile, OSError):
        return path  # openpyxl says what is wrong with it


def open_book(path):
    return openpyxl.load_workbook(with_slashes(path), data_only=True)


def cells_of(sheet):
    for (row, column) in sorted(sheet._cells):
        yield row, column, sheet._cells[(row, column)]


def dump_workbook(path, out):
    try:
        book = open_book(path)
    except Exception as error:  # every refusal is a result here, reported to the test
        out.write('REJECTED\t%s: %s\n' % (type(error).__name__, escaped(str(error))))
        return
    out.write('OK\n')
    for sheet in book.worksheets:
        out.write('SHEET\t%s\n' % escaped(sheet.title))
        for row, column, cell in cells_of(sheet):
            text = cell_text(cell, book)
            if text:
                out.write('%d\t%d\t%s\n' % (row - 1, column - 1, escaped(text)))


def dump_kinds(path, out):
    book = open_book(path)
    for sheet in book.worksheets:
        out.write('SHEET\t%s\n' % escaped(sheet.title))
        for row, column, cell in cells_of(sheet):
            text = cell_text(cell, book)
            if text:
                out.write('%d\t%d\t%s\t%s\t%s\n' % (row - 1, column - 1, cell.data_type,
                                                     escaped(cell.number_format), escaped(text)))
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            if dimension.style_id:
                for index in range(dimension.min, dimension.max + 1):
                    out.write('COLUMN\t%s\t%s\n' % (get_column_letter(index), escaped(dimension.number_format)))


def main():
    out = open(sys.stdout.fileno(), 'w', encoding='utf-8', newline='\n', closefd=False)
    if sys.argv[1:2] == ['workbook'] and len(sys.argv) == 3:
        dump_workbook(sys.argv[2], out)
    elif sys.argv[1:2] == ['kinds'] and len(sys.argv) == 3:
        dump_kinds(sys.argv[2], out)
    else:
        sys.exit(__doc__)
    out.flush()


if __name__ == '__main__':
    main()
