#!/usr/bin/env python3
"""Writes the workbooks of the import page tests with python3-xlwt into the directory given as
the only argument. Each sheet is a header row and rows given as {column name: value}; a column a
row does not name gets no cell at all, an empty text gets a BLANK cell."""
import datetime
import os
import sys

import xlwt

from xlwt_fixtures import EMPLOYEE_COLUMNS

DATE = xlwt.easyxf(num_format_str='yyyy-mm-dd')

ZHANG = {
    '姓名': '张三', '性别': '男', '民族': '汉族', '政治面貌': '中共党员', '出生日期': datetime.date(1985, 3, 3),
    '最高学历': '本科', '户口所在地': '北京市海淀区', '籍贯': '河北保定', '身份证号码': '110101198503030011',
    '现居住地址': '北京市朝阳区建国路1号', '联系方式': 13800138000, '第二联系方式': '010-12345678',
    '家庭成员情况': '妻子：李梅\n儿子：张小明', '职位': '工程师', '职级': '三级', '工作履历': '2005-2010 某某公司',
    '个人荣誉': '优秀员工', '学历信息': '某某大学 本科', '培训信息': '安全培训', '级别': 'A', '证书编号': 'ZS0001',
    '发证日期': '2008-03-03',
}
# Padded name, a mobile number typed as text with blanks, an empty-string cell, a date text and a date cell.
LI = {
    '姓名': '  李四\t', '性别': '女', '民族': '', '出生日期': '1990-12-31', '联系方式': ' 139 0000 0000 ',
    '发证日期': datetime.date(2010, 5, 20),
}
# A name and nothing else: no mobile number, no dates.
WANG = {'姓名': '王五'}
# Rows without a name, first, in the middle and last; the last one's date is no date, which
# does not matter since the row is passed over before its cells are stored.
NO_NAME_FIRST = {'性别': '男', '联系方式': 13900000001}
NO_NAME_MIDDLE = {'姓名': '   ', '联系方式': 13900000002}
NO_NAME_LAST = {'姓名': '', '联系方式': 13900000003, '出生日期': '不详'}

EMPLOYEES = [NO_NAME_FIRST, ZHANG, LI, NO_NAME_MIDDLE, WANG, NO_NAME_LAST]


def write_sheet(path, header, rows, first_row=0):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('员工')
    for column, name in enumerate(header):
        sheet.write(first_row, column, name)
    for index, values in enumerate(rows, start=first_row + 1):
        for column, name in enumerate(header):
            if name not in values:
                continue
            value = values[name]
            if isinstance(value, datetime.date):
                sheet.write(index, column, value, DATE)
            else:
                sheet.write(index, column, value)
    book.save(path)


def replaced(header, old, new):
    return [new if name == old else name for name in header]


def main():
    target = sys.argv[1]

    def path(name):
        return os.path.join(target, name)

    write_sheet(path('employees.xls'), EMPLOYEE_COLUMNS, EMPLOYEES)

    # The same rows with the columns in reverse order and two extra columns between them.
    reordered = list(reversed(EMPLOYEE_COLUMNS))
    reordered.insert(0, '序号')
    reordered.insert(12, '备注')
    extra = [dict(row, **{'序号': number, '备注': '补充说明'}) for number, row in enumerate(EMPLOYEES, start=1)]
    write_sheet(path('reordered.xls'), reordered, extra)

    write_sheet(path('blank_in_header.xls'), replaced(EMPLOYEE_COLUMNS, '性别', '性别 '), EMPLOYEES)
    write_sheet(path('no_name_column.xls'), replaced(EMPLOYEE_COLUMNS, '姓名', '名字'), EMPLOYEES)
    write_sheet(path('no_mobile_column.xls'), [name for name in EMPLOYEE_COLUMNS if name != '联系方式'], EMPLOYEES)

    # Twenty employees; the tenth one's birth date is a text that is no date.
    twenty = [{'姓名': '员工%02d' % n, '联系方式': 13500000000 + n, '出生日期': datetime.date(1980, 1, n)}
              for n in range(1, 21)]
    twenty[9]['出生日期'] = '1985年3月3日'
    write_sheet(path('bad_date.xls'), EMPLOYEE_COLUMNS, twenty)

    # The header stands below an empty first row; the second employee's certificate date is no date.
    late = [{'姓名': '赵一', '发证日期': '2001-01-01'}, {'姓名': '赵二', '发证日期': '2001-02-30'}]
    write_sheet(path('late_header.xls'), EMPLOYEE_COLUMNS, late, first_row=1)

    write_sheet(path('header_only.xls'), EMPLOYEE_COLUMNS, [])


if __name__ == '__main__':
    main()
