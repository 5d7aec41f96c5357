#!/usr/bin/env python3
"""Times python3-openpyxl on an .xlsx workbook, inside the python process:
openpyxl_time.py WORKBOOK RUNS -> best time of RUNS, in milliseconds, for load_workbook(read_only=True)
iterating every cell's value (dates already turned into datetimes by openpyxl)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import openpyxl  # noqa: E402
from python_timing import best_of  # noqa: E402


def main():
    path, runs = sys.argv[1], int(sys.argv[2])

    def values():
        book = openpyxl.load_workbook(path, read_only=True, data_only=True)
        for sheet in book.worksheets:
            for row in sheet.iter_rows():
                for cell in row:
                    cell.value
        book.close()

    print('%.1f' % best_of(runs, values))


if __name__ == '__main__':
    main()
