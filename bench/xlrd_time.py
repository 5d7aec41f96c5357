#!/usr/bin/env python3
"""Times python3-xlrd on a workbook, inside the python process:
xlrd_time.py WORKBOOK RUNS -> best time of RUNS for open_workbook alone and for open_workbook plus
turning every cell into text by the rules of tests/spreadsheets/xlrd_dump.py, in milliseconds."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'spreadsheets'))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xlrd  # noqa: E402
import xlrd_dump  # noqa: E402
from python_timing import best_of  # noqa: E402


def main():
    path, runs = sys.argv[1], int(sys.argv[2])

    def open_only():
        xlrd.open_workbook(path)

    def open_and_texts():
        book = xlrd.open_workbook(path)
        for sheet in book.sheets():
            for row in range(sheet.nrows):
                for column in range(sheet.row_len(row)):
                    xlrd_dump.cell_text(book, sheet.cell(row, column))

    print('%.1f\t%.1f' % (best_of(runs, open_only), best_of(runs, open_and_texts)))


if __name__ == '__main__':
    main()
