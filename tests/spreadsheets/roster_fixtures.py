#!/usr/bin/env python3
"""Writes rosters (花名册) laid out the way offices keep them into the directory given as the only
argument, each one three times: NAME.xls by python3-xlwt, NAME.xlsx by python3-xlsxwriter, and
NAME.csv by Python's csv module in GBK. A roster is a list of rows, each a list of cell values
(None or '' for no cell), and merged ranges (first row, first column, last row, last column) whose
top-left value stands for the whole range; CSV, which has no merges, holds that value alone.
Dates are date cells and numbers number cells where the format has them; CSV holds their text."""
import csv
import datetime
import os
import sys

import xlsxwriter
import xlwt

from xlwt_fixtures import EMPLOYEE_COLUMNS

DATE = xlwt.easyxf(num_format_str='yyyy-mm-dd')

TITLE = '某某公司员工花名册（2026年12月）'

# Three employees, by import column; every roster below carries them under its own names.
ZHANG = {'姓名': '张三', '性别': '男', '民族': '汉族', '出生日期': datetime.date(1985, 3, 3),
         '身份证号码': '110101198503030011', '联系方式': 13800138000, '最高学历': '本科', '职位': '工程师',
         '户口所在地': '北京市海淀区', '入职日期': datetime.date(2020, 3, 1)}
LI = {'姓名': '李四', '性别': '女', '民族': '回族', '出生日期': datetime.date(1990, 12, 31),
      '身份证号码': '110105199012310027', '联系方式': 13900139000, '最高学历': '硕士', '职位': '会计',
      '户口所在地': '上海市浦东新区', '入职日期': datetime.date(2021, 7, 15)}
WANG = {'姓名': '王五', '性别': '男', '民族': '汉族', '出生日期': datetime.date(1978, 6, 1),
        '身份证号码': '130602197806010037', '联系方式': 13700137000, '最高学历': '大专', '职位': '司机',
        '户口所在地': '河北省保定市', '入职日期': datetime.date(2019, 1, 2)}
STAFF = [ZHANG, LI, WANG]
# Another month's roster of the same office: other people under the same header.
ZHAO = {'姓名': '赵六', '性别': '女', '民族': '汉族', '出生日期': datetime.date(1992, 8, 8),
        '身份证号码': '310115199208080040', '联系方式': 13600136000, '最高学历': '本科', '职位': '出纳',
        '户口所在地': '上海市闵行区', '入职日期': datetime.date(2022, 5, 9), '工号': 'G1004'}
QIAN = {'姓名': '钱七', '性别': '男', '民族': '壮族', '出生日期': datetime.date(1988, 4, 5),
        '身份证号码': '440305198804050051', '联系方式': 13500135000, '最高学历': '大专', '职位': '保安',
        '户口所在地': '广东省深圳市', '入职日期': datetime.date(2023, 1, 3), '工号': 'G1005'}
for number, person in enumerate(STAFF, start=1):
    person['工号'] = 'G%04d' % (1000 + number)

# The roster's own names of the columns above, as offices write them.
OFFICE_NAMES = ['员工姓名', '性 别', '民族', '出生年月', '身份证号', '手机号码', '学历', '岗位', '户籍地', '入职时间']
OWN_COLUMNS = ['姓名', '性别', '民族', '出生日期', '身份证号码', '联系方式', '最高学历', '职位', '户口所在地',
               '入职日期']


def rows_of(people, columns, serials=False):
    """One row per person with the values of the columns (named by import column; others, such
    as 序号 or 备注, by their own name)."""
    rows = []
    for number, person in enumerate(people, start=1):
        row = [person.get(column, '') for column in columns]
        if serials:
            row = [number] + row
        rows.append(row)
    return rows


def merged_cells(merges):
    """Every place a merge covers but its top-left one."""
    covered = set()
    for top, left, bottom, right in merges:
        for row in range(top, bottom + 1):
            for column in range(left, right + 1):
                if (row, column) != (top, left):
                    covered.add((row, column))
    return covered


def write_xls(path, rows, merges):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('花名册')
    starts = {(top, left): (bottom, right) for top, left, bottom, right in merges}
    covered = merged_cells(merges)
    for r, values in enumerate(rows):
        for c, value in enumerate(values):
            if (r, c) in covered or value in (None, ''):
                continue
            style = DATE if isinstance(value, datetime.date) else xlwt.Style.default_style
            if (r, c) in starts:
                bottom, right = starts[(r, c)]
                sheet.write_merge(r, bottom, c, right, value, style)
            else:
                sheet.write(r, c, value, style)
    book.save(path)


def write_xlsx(path, rows, merges):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet('花名册')
    date = book.add_format({'num_format': 'yyyy-mm-dd'})
    starts = {(top, left): (bottom, right) for top, left, bottom, right in merges}
    covered = merged_cells(merges)
    for r, values in enumerate(rows):
        for c, value in enumerate(values):
            if (r, c) in covered or value in (None, ''):
                continue
            style = date if isinstance(value, datetime.date) else None
            if (r, c) in starts:
                bottom, right = starts[(r, c)]
                sheet.merge_range(r, c, bottom, right, value, style)
            else:
                sheet.write(r, c, value, style)
    book.close()


def write_csv(path, rows):
    def text(value):
        if value is None:
            return ''
        return value.isoformat() if isinstance(value, datetime.date) else str(value)

    with open(path, 'w', encoding='gbk', newline='') as out:
        writer = csv.writer(out)
        for values in rows:
            writer.writerow([text(value) for value in values])


def write_roster(base, rows, merges=()):
    write_xls(base + '.xls', rows, merges)
    write_xlsx(base + '.xlsx', rows, merges)
    write_csv(base + '.csv', rows)


def main():
    target = sys.argv[1]

    def path(name):
        return os.path.join(target, name)

    every_column = EMPLOYEE_COLUMNS + ['入职日期']

    # The template's header on the first row: read as it always was.
    write_roster(path('roster_template'), [every_column] + rows_of(STAFF, every_column))

    # A title merged over the header, which has 序号 in front and a note column at its end.
    titled = ['序号'] + every_column + ['备注']
    write_roster(path('roster_title'),
                 [[TITLE], titled] + [row + ['试用期'] for row in rows_of(STAFF, every_column, serials=True)],
                 [(0, 0, 0, len(titled) - 1)])

    # The header over two rows: group names merged over the names below them, and the columns
    # without a group merged down over both rows; the office's own names; a title above.
    upper = ['序号', '基本信息', '', '', '', '身份证号', '手机号码', '工作信息', '', '户籍地', '入职时间']
    lower = ['', '员工姓名', '性 别', '民族', '出生年月', '', '', '学历', '岗位', '', '']
    merges = [(0, 0, 0, len(upper) - 1), (1, 0, 2, 0), (1, 1, 1, 4), (1, 5, 2, 5), (1, 6, 2, 6), (1, 7, 1, 8),
              (1, 9, 2, 9), (1, 10, 2, 10)]
    write_roster(path('roster_two_rows'), [[TITLE], upper, lower] + rows_of(STAFF, OWN_COLUMNS, serials=True),
                 merges)

    # Other names on the first row, in another order.
    shuffled = list(reversed(range(len(OWN_COLUMNS))))
    write_roster(path('roster_synonyms'),
                 [[OFFICE_NAMES[i] for i in shuffled]] + rows_of(STAFF, [OWN_COLUMNS[i] for i in shuffled]))

    # Columns the import has no place for, among the template's names.
    unknown = ['工号', '部门'] + every_column + ['备注']
    write_roster(path('roster_unknown'), [unknown] + [
        [person['工号'], '生产部'] + row + ['无'] for person, row in zip(STAFF, rows_of(STAFF, every_column))])

    # A total row after the data, and a line under it that names someone.
    total = [None] * len(titled)
    total[titled.index('姓名')] = '合　计'
    total[titled.index('联系方式')] = '3人'
    signed = [None] * len(titled)
    signed[titled.index('姓名')] = '制表人：周八'
    write_roster(path('roster_total'),
                 [[TITLE], titled] + rows_of(STAFF, every_column, serials=True) + [total, signed],
                 [(0, 0, 0, len(titled) - 1)])

    # Numbered rows left empty after the data, and a note below them.
    numbered = rows_of(STAFF[:2], every_column, serials=True)
    numbered += [[n] for n in range(3, 6)]
    note = [None] * len(titled)
    note[titled.index('姓名')] = '填表说明：日期按年-月-日填写'
    write_roster(path('roster_serials'), [titled] + numbered + [note])

    # The header on the tenth row, and on the twelfth, under a title and notes.
    notes = [['说明%d：本表每月更新' % n] for n in range(1, 11)]
    write_roster(path('roster_header_row_10'), [[TITLE]] + notes[:8] + [every_column] + rows_of(STAFF, every_column))
    write_roster(path('roster_header_row_12'), [[TITLE]] + notes + [every_column] + rows_of(STAFF, every_column))

    # Only a few of the fields, by their own names: the others import empty.
    few = ['姓名', '性别', '身份证号码']
    write_roster(path('roster_few_columns'), [few] + rows_of(STAFF, few))

    # Blanks around and inside the template's names.
    padded = [' 姓名', '性别 '] + every_column[2:]
    padded[every_column.index('联系方式')] = '联系\u3000方式'
    write_roster(path('roster_padded_names'), [padded] + rows_of(STAFF, every_column))

    # Two months of one office's roster: the same header with its 工号, under titles that differ.
    monthly = ['序号', '工号'] + OFFICE_NAMES
    columns = ['工号'] + OWN_COLUMNS
    write_roster(path('roster_month_1'),
                 [['某某公司员工花名册（2026年11月）'], monthly] + rows_of(STAFF[:1], columns, serials=True),
                 [(0, 0, 0, len(monthly) - 1)])
    write_roster(path('roster_month_2'),
                 [['某某公司员工花名册（2026年12月）'], monthly] + rows_of([ZHAO, QIAN], columns, serials=True),
                 [(0, 0, 0, len(monthly) - 1)])


if __name__ == '__main__':
    main()
