#!/usr/bin/env python3
"""Writes the .xls fixtures of the reader tests with python3-xlwt, a writer independent of the
reader under test, into the directory given as the only argument."""
import datetime
import os
import sys

import xlwt

EMPLOYEE_COLUMNS = ["姓名", "性别", "民族", "政治面貌", "出生日期", "最高学历", "户口所在地", "籍贯",
                    "身份证号码", "现居住地址", "联系方式", "第二联系方式", "家庭成员情况", "职位", "职级",
                    "工作履历", "个人荣誉", "学历信息", "培训信息", "级别", "证书编号", "发证日期"]

DATE = xlwt.easyxf(num_format_str='yyyy-mm-dd')
DATE_TIME = xlwt.easyxf(num_format_str='yyyy-mm-dd hh:mm:ss')
CHINESE_DATE = xlwt.easyxf(num_format_str='yyyy"年"m"月"d"日"')
TWO_DECIMALS = xlwt.easyxf(num_format_str='0.00')
QUOTED_LETTERS = xlwt.easyxf(num_format_str='"ymd"0.0')
BRACKETED_COLOUR = xlwt.easyxf(num_format_str='[Red]0.00')
ELAPSED_TIME = xlwt.easyxf(num_format_str='[h]:mm')


def people(path):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('员工名单')
    for column, name in enumerate(EMPLOYEE_COLUMNS):
        sheet.write(0, column, name)
    rows = [
        ['张三', '男', '汉族', '中共党员', datetime.date(1985, 3, 3), '本科', '北京市海淀区', '河北保定',
         '110101198503030011', '北京市朝阳区建国路1号', 13800138000, '010-12345678'],
        ['李四', '女', '回族', '群众', '1990-12-31', '硕士', '', '', 110101199012310022, '', 15912345678, 0],
        ['  王五  ', '男', '', '', datetime.datetime(2000, 2, 29, 23, 59, 59), '', '', '', '', '', -42, 3.5],
    ]
    for row, values in enumerate(rows, start=1):
        for column, value in enumerate(values):
            if isinstance(value, datetime.datetime):
                sheet.write(row, column, value, DATE_TIME)
            elif isinstance(value, datetime.date):
                sheet.write(row, column, value, DATE)
            else:
                sheet.write(row, column, value)
    sheet.write(1, 21, datetime.date(2008, 3, 3), DATE)
    sheet.write(2, 21, '2008-03-03')

    values = book.add_sheet('数值与公式')
    numbers = [0.1, 1e-05, 0.0001, 123456.789, 1e20, -0.5, 2.5e-300, 1 / 3, 12345678901234567890.0,
               9007199254740993.0, 1e15 + 0.5, -13800138000]
    for row, number in enumerate(numbers):
        values.write(row, 0, number)
    values.write(0, 1, datetime.date(1900, 1, 15), DATE)        # before 1900-03-01
    values.write(1, 1, datetime.date(1900, 3, 1), DATE)
    values.write(2, 1, datetime.date(9999, 12, 31), DATE)
    values.write(3, 1, datetime.date(2024, 2, 29), CHINESE_DATE)
    values.write(4, 1, 43000.25, TWO_DECIMALS)
    values.write(5, 1, 43000.25, QUOTED_LETTERS)
    values.write(6, 1, 43000.25, BRACKETED_COLOUR)
    values.write(7, 1, 1.75, ELAPSED_TIME)
    values.write(8, 1, True)
    values.write(9, 1, False)
    values.write(10, 1, '')
    values.write(0, 2, xlwt.Formula('SUM(1,2)'))
    values.write(1, 2, xlwt.Formula('"a"&"b"'))
    values.write(2, 2, xlwt.Formula('1=1'))
    values.write(0, 3, 'Tab\there')
    values.write(1, 3, 'Line\nbreak')
    values.write(2, 3, 'back\\slash')
    values.write(3, 3, '  padded  ')
    book.save(path)


def long_strings(path):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('strings')
    row = 0
    # Long strings fill several CONTINUE records; the mix of one-byte and two-byte strings
    # makes the character width change from one record to the next.
    for length in (8224, 8225, 9000, 20000, 32767):
        sheet.write(row, 0, ('ab' * length)[:length])
        sheet.write(row, 1, ('汉字' * length)[:length // 2])
        sheet.write(row, 2, ('x中' * length)[:length // 3])
        row += 1
    for i in range(3000):
        sheet.write(row + i // 3, i % 3, ('字符串%d' % i) if i % 2 else ('string %d' % i))
    book.save(path)


def dates_1904(path):
    book = xlwt.Workbook(encoding='utf-8')
    book.dates_1904 = True
    sheet = book.add_sheet('1904')
    for row, day in enumerate([datetime.date(1904, 1, 2), datetime.date(1985, 3, 3), datetime.date(2008, 3, 3)]):
        sheet.write(row, 0, day, DATE)
    sheet.write(3, 0, 0.5, DATE)
    sheet.write(4, 0, 1, DATE)
    book.save(path)


def ragged_table(path):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('表一')
    # Row 0 is left empty: the header is the first row with text.
    header = ['姓名', '联系方式', ' 性别', '出生日期', '姓名']
    for column, name in enumerate(header):
        sheet.write(1, column, name)
    sheet.write(2, 0, '甲')
    sheet.write(2, 1, 13900000000)
    sheet.write(2, 3, datetime.date(1999, 9, 9), DATE)
    sheet.write(3, 0, '乙')
    sheet.write(5, 0, '丙')
    sheet.write(5, 6, 'beyond the header')
    other = book.add_sheet('表二')
    other.write(0, 0, '第二张表')
    book.save(path)


def header_only(path):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('only')
    for column, name in enumerate(EMPLOYEE_COLUMNS):
        sheet.write(0, column, name)
    book.save(path)


def main():
    target = sys.argv[1]
    people(os.path.join(target, 'people.xls'))
    long_strings(os.path.join(target, 'long_strings.xls'))
    dates_1904(os.path.join(target, 'dates_1904.xls'))
    ragged_table(os.path.join(target, 'ragged_table.xls'))
    header_only(os.path.join(target, 'header_only.xls'))


if __name__ == '__main__':
    main()
