#!/usr/bin/env python3
"""The independent oracle for the .xls reader tests: python3-xlrd reads a workbook and this
script prints every cell as the text a user sees, by the same rules as src/spreadsheets/CellText.

  xlrd_dump.py workbook FILE   ->  "OK" (or "OK\t<note>"), then per sheet "SHEET\t<name>" and per
                                   cell with text "<row>\t<column>\t<text>" (row by row, left to
                                   right); or a single line "REJECTED\t<reason>" when xlrd cannot read it.
  xlrd_dump.py encrypted FILE PASSWORD
                               ->  the same for an encrypted workbook, which python3-msoffcrypto-tool
                                   decrypts with the password before xlrd reads it.
  xlrd_dump.py numbers         ->  reads 16-hex-digit IEEE doubles from stdin, one a line, and
                                   prints "<number text>\t<date 1900>\t<date 1904>" for each.

Names, tabs and line breaks are escaped as \\ \t \n \r so that one cell stays on one line.
xlrd evaluates the workbook's defined names as it opens it, and rejects some workbooks (such
as WPS files) whose name formulas it cannot decompile; names hold no cells, so that step is skipped.
xlrd 1.2 also rejects a workbook whose Workbook stream shares a sector with another part of the
compound document, even when the stream itself is intact; xlrd 2.0 added ignore_workbook_corruption
for such files. The dump then reads the file again the way that option does and says so in its note.
"""
import math
import os
import sys

import xlrd
import xlrd.book
import xlrd.compdoc

xlrd.book.Book.names_epilogue = lambda self: None

ERROR_TEXTS = xlrd.error_text_from_code


def number_text(value):
    if math.isnan(value):
        return 'nan'
    if math.isinf(value):
        return 'inf' if value > 0 else '-inf'
    if value == int(value) and abs(value) < 1e16:
        return str(int(value))
    return repr(value)


def date_text(value, datemode):
    try:
        year, month, day = xlrd.xldate_as_tuple(value, datemode)[:3]
    except (xlrd.xldate.XLDateError, ValueError, OverflowError):
        return number_text(value)
    if year == 0:
        return number_text(value)
    return '%04d-%02d-%02d' % (year, month, day)


def cell_text(book, cell):
    kind, value = cell.ctype, cell.value
    if kind in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return ''
    if isinstance(value, float):
        # A number whose XF names an unknown format comes back typed as text but is still a number.
        return date_text(value, book.datemode) if kind == xlrd.XL_CELL_DATE else number_text(value)
    if kind == xlrd.XL_CELL_BOOLEAN:
        return 'TRUE' if value else 'FALSE'
    if kind == xlrd.XL_CELL_ERROR:
        return ERROR_TEXTS.get(value, '#ERR%d' % value)
    return value


def escaped(text):
    return (text.replace('\\', '\\\\').replace('\t', '\\t')
            .replace('\n', '\\n').replace('\r', '\\r'))


class _UncheckedSectors:
    """Stands in for CompDoc.seen once the container has been read, so that the Workbook
    stream's sectors are not checked against the other streams' (ignore_workbook_corruption)."""

    def __getitem__(self, index):
        return 0

    def __setitem__(self, index, value):
        pass


def open_ignoring_shared_sectors(path, quiet):
    original_init = xlrd.compdoc.CompDoc.__init__

    def init_then_stop_checking(self, *args, **kwargs):
        original_init(self, *args, **kwargs)
        self.seen = _UncheckedSectors()

    xlrd.compdoc.CompDoc.__init__ = init_then_stop_checking
    try:
        return xlrd.open_workbook(path, logfile=quiet)
    finally:
        xlrd.compdoc.CompDoc.__init__ = original_init


def open_book(path, quiet):
    """Returns (book, note)."""
    try:
        return xlrd.open_workbook(path, logfile=quiet), ''
    except xlrd.compdoc.CompDocError as error:
        if 'corruption: seen' not in str(error):
            raise
        return open_ignoring_shared_sectors(path, quiet), 'read ignoring container corruption (%s)' % error


def decrypted_book(path, password, quiet):
    import io

    import msoffcrypto
    with open(path, 'rb') as source:
        document = msoffcrypto.OfficeFile(source)
        document.load_key(password=password)
        plain = io.BytesIO()
        document.decrypt(plain)
    return xlrd.open_workbook(file_contents=plain.getvalue(), logfile=quiet), 'decrypted by msoffcrypto-tool'


def dump_workbook(opener, out):
    try:
        with open(os.devnull, 'w') as quiet:
            book, note = opener(quiet)
    except Exception as error:  # every refusal is a result here, reported to the test
        out.write('REJECTED\t%s: %s\n' % (type(error).__name__, escaped(str(error))))
        return
    out.write('OK\t%s\n' % escaped(note) if note else 'OK\n')
    for sheet in book.sheets():
        out.write('SHEET\t%s\n' % escaped(sheet.name))
        for row in range(sheet.nrows):
            for column in range(sheet.row_len(row)):
                text = cell_text(book, sheet.cell(row, column))
                if text:
                    out.write('%d\t%d\t%s\n' % (row, column, escaped(text)))


def dump_numbers(source, out):
    import struct
    for line in source:
        line = line.strip()
        if not line:
            continue
        value = struct.unpack('>d', bytes.fromhex(line))[0]
        out.write('%s\t%s\t%s\n' % (number_text(value), date_text(value, 0), date_text(value, 1)))


def main():
    out = open(sys.stdout.fileno(), 'w', encoding='utf-8', newline='\n', closefd=False)
    if sys.argv[1:2] == ['workbook'] and len(sys.argv) == 3:
        dump_workbook(lambda quiet: open_book(sys.argv[2], quiet), out)
    elif sys.argv[1:2] == ['encrypted'] and len(sys.argv) == 4:
        dump_workbook(lambda quiet: decrypted_book(sys.argv[2], sys.argv[3], quiet), out)
    elif sys.argv[1:] == ['numbers']:
        dump_numbers(sys.stdin, out)
    else:
        sys.exit(__doc__)
    out.flush()


if __name__ == '__main__':
    main()
