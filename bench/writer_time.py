#!/usr/bin/env python3
"""Times python writing the export's shape, inside the python process, for comparison with
bench-table-writer: writer_time.py xlsx|csv PATH ROWS -> "<milliseconds>\t<peak kB>", the peak being
the process's VmHWM grown while writing. xlsx is python3-xlsxwriter in constant_memory mode, csv
Python's csv module writing UTF-8 with a BOM. Each row has 23 cells: 20 texts and 3 dates."""
import csv
import datetime
import sys
import time

import xlsxwriter


def peak_kb():
    with open('/proc/self/status') as status:
        for line in status:
            if line.startswith('VmHWM:'):
                return int(line.split()[1])
    return -1


def row_of(number):
    born = datetime.date(1960, 1, 1) + datetime.timedelta(days=number % 16000)
    texts = ['员工%d' % number, '男', '汉族', '群众', '本科', '北京市海淀区中关村大街%d号' % (number % 300),
             '河北保定', '110101198501%06d' % number, '北京市朝阳区建国路%d号' % (number % 100),
             str(13800000000 + number), '010-%08d' % number, '配偶：某某，工程师；子女：某某，学生', '工程师',
             '%d级' % (number % 10), '2001-2005 某某公司技术员；2005至今 本单位', '优秀员工', '某某大学 本科',
             '安全生产培训', 'A', 'ZS%010d' % number]
    return texts, [born, born + datetime.timedelta(days=9000), datetime.date(2020, 1, 1)]


def write_xlsx(path, rows):
    book = xlsxwriter.Workbook(path, {'constant_memory': True})
    sheet = book.add_worksheet('员工')
    date = book.add_format({'num_format': 'yyyy-mm-dd'})
    sheet.write_row(0, 0, ['列%d' % c for c in range(23)])
    for number in range(1, rows + 1):
        texts, dates = row_of(number)
        for column, text in enumerate(texts):
            sheet.write_string(number, column, text)
        for column, day in enumerate(dates, len(texts)):
            sheet.write_datetime(number, column, day, date)
    book.close()


def write_csv(path, rows):
    with open(path, 'w', encoding='utf-8-sig', newline='') as out:
        writer = csv.writer(out)
        writer.writerow(['列%d' % c for c in range(23)])
        for number in range(1, rows + 1):
            texts, dates = row_of(number)
            writer.writerow(texts + [day.isoformat() for day in dates])


def main():
    kind, path, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open('/proc/self/clear_refs', 'w') as clear:
        clear.write('5')
    before = peak_kb()
    start = time.perf_counter()
    (write_xlsx if kind == 'xlsx' else write_csv)(path, rows)
    print('%.1f\t%d' % ((time.perf_counter() - start) * 1000.0, peak_kb() - before))


if __name__ == '__main__':
    main()
