#!/usr/bin/env python3
"""The independent oracle for the CSV reader and writer tests: Python's csv module reads a file and
this script prints every field with text.

  csv_dump.py FILE ENCODING SEPARATOR  ->  "<row>\t<column>\t<text>" for every field with text,
                                           rows and columns from 0, escaped as xlrd_dump.py does.

ENCODING is a Python codec name (utf-8-sig reads UTF-8 with or without a byte order mark);
SEPARATOR is "comma" or "tab". Every record counts as a row, an empty line too.
"""
import csv
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xlrd_dump import escaped  # noqa: E402


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ('comma', 'tab'):
        sys.exit(__doc__)
    path, encoding, separator = sys.argv[1], sys.argv[2], ',' if sys.argv[3] == 'comma' else '\t'
    out = open(sys.stdout.fileno(), 'w', encoding='utf-8', newline='\n', closefd=False)
    with open(path, encoding=encoding, newline='') as source:
        for row, record in enumerate(csv.reader(source, delimiter=separator)):
            for column, text in enumerate(record):
                if text:
                    out.write('%d\t%d\t%s\n' % (row, column, escaped(text)))
    out.flush()


if __name__ == '__main__':
    main()
