#!/usr/bin/env python3
"""Writes the employee workbook of the import benchmark as .xlsx with python3-xlsxwriter, as Excel
would save it (shared strings): make_employee_xlsx.py PATH ROWS -> the 22 import columns and ROWS
employees, the same rows make_employee_workbook.py writes (mobiles as numbers, dates as dates)."""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xlsxwriter  # noqa: E402
from make_employee_workbook import COLUMNS, employee_rows  # noqa: E402


def main():
    path, rows = sys.argv[1], int(sys.argv[2])
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet('员工')
    date = book.add_format({'num_format': 'yyyy-mm-dd'})
    sheet.write_row(0, 0, COLUMNS)
    for row, values in enumerate(employee_rows(rows), 1):
        for column, value in enumerate(values):
            if isinstance(value, datetime.date):
                sheet.write_datetime(row, column, value, date)
            elif isinstance(value, str):
                sheet.write_string(row, column, value)
            else:
                sheet.write_number(row, column, value)
    book.close()


if __name__ == '__main__':
    main()
