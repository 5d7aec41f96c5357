#!/usr/bin/env python3
"""Writes the workbooks of the import page tests into the directory given as the only argument,
each one three times: NAME.xls by python3-xlwt, NAME.xlsx by python3-xlsxwriter, and NAME.csv by
Python's csv module in GBK, as Excel saves "CSV" on a Chinese system. Each sheet is a header row
and rows given as {column name: value}; a column a row does not name gets no cell at all (an
empty field in CSV), an empty text gets a blank cell. Numbers stay numbers and dates date cells
where the format has them; CSV holds their text."""
import csv
import datetime
import os
import sys

import xlsxwriter
import xlwt

from xlsx_fixtures import CT_MAIN, CT_SHEET, MAIN_NS, REL_NS, TYPE_NS, content_types, package, relationships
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


def cells(header, rows, first_row):
    """The header's cells, then every value a row names, as (row, column, value)."""
    for column, name in enumerate(header):
        yield first_row, column, name
    for index, values in enumerate(rows, start=first_row + 1):
        for column, name in enumerate(header):
            if name in values:
                yield index, column, values[name]


def write_xls(path, header, rows, first_row):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('员工')
    for row, column, value in cells(header, rows, first_row):
        if isinstance(value, datetime.date):
            sheet.write(row, column, value, DATE)
        else:
            sheet.write(row, column, value)
    book.save(path)


def write_xlsx(path, header, rows, first_row):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet('员工')
    date = book.add_format({'num_format': 'yyyy-mm-dd'})
    # write() stores a date as a date, a number as a number and any other text as text (no
    # fixture text starts with "=" or looks like a link, which it would take for a formula or a URL).
    for row, column, value in cells(header, rows, first_row):
        sheet.write(row, column, value, date if isinstance(value, datetime.date) else None)
    book.close()


def write_csv(path, header, rows, first_row):
    def text(value):
        return value.isoformat() if isinstance(value, datetime.date) else str(value)

    with open(path, 'w', encoding='gbk', newline='') as out:
        writer = csv.writer(out)
        for _ in range(first_row):
            writer.writerow([])
        writer.writerow(header)
        for values in rows:
            writer.writerow([text(values[name]) if name in values else '' for name in header])


def write_sheet(base, header, rows, first_row=0):
    write_xls(base + '.xls', header, rows, first_row)
    write_xlsx(base + '.xlsx', header, rows, first_row)
    write_csv(base + '.csv', header, rows, first_row)


def formula_date(path):
    """A birth date computed by a formula, saved with its result as Excel saves it (the .xls
    one is built record by record by the test, since xlwt writes no cached result)."""
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet('员工')
    sheet.write_row(0, 0, EMPLOYEE_COLUMNS)
    sheet.write_string(1, EMPLOYEE_COLUMNS.index('姓名'), '赵六')
    sheet.write_number(1, EMPLOYEE_COLUMNS.index('联系方式'), 13600000000)
    sheet.write_formula(1, EMPLOYEE_COLUMNS.index('出生日期'), '=DATE(1985,3,3)',
                        book.add_format({'num_format': 'yyyy-mm-dd'}), 31109)
    book.close()


def column_letter(index):
    letters = ''
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        letters = chr(ord('A') + rest) + letters
    return letters


def sheet_xml(header, rows):
    """A worksheet part written by hand, for cells no writer makes: a text is an inline string, a
    number a number, and ('d', text) or ('n', text) a cell of that type holding the text as it stands."""
    def cell(reference, value):
        if isinstance(value, tuple):
            kind, text = value
            return '<c r="%s"%s><v>%s</v></c>' % (reference, ' t="d"' if kind == 'd' else '', text)
        if isinstance(value, str):
            return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (reference, value)
        return '<c r="%s"><v>%s</v></c>' % (reference, value)

    lines = [dict(zip(header, header))] + rows
    xml = ''.join('<row r="%d">%s</row>' % (number, ''.join(
        cell('%s%d' % (column_letter(index), number), values[name])
        for index, name in enumerate(header) if name in values)) for number, values in enumerate(lines, start=1))
    return '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN_NS, xml)


def workbook_of(path, sheets):
    """A package of (sheet name, relationship id, part name, part text or None) sheets: an empty id
    lists the sheet without a relationship, a part text of None leaves the part out."""
    workbook = ''.join('<sheet name="%s" sheetId="%d" r:id="%s"/>' % (name, number, rid)
                       for number, (name, rid, _, _) in enumerate(sheets, start=1))
    parts = {
        '[Content_Types].xml': content_types([('xl/workbook.xml', CT_MAIN)] + [
            (part, CT_SHEET) for _, rid, part, text in sheets if text is not None]),
        '_rels/.rels': relationships([('rId1', TYPE_NS, 'officeDocument', 'xl/workbook.xml')]),
        'xl/workbook.xml': ('<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets></workbook>'
                            % (MAIN_NS, REL_NS, workbook)),
        'xl/_rels/workbook.xml.rels': relationships([
            (rid, TYPE_NS, 'worksheet', part[len('xl/'):]) for _, rid, part, _ in sheets if rid]),
    }
    parts.update({part: text for _, rid, part, text in sheets if text is not None})
    package(path, parts)


def unreadable_cells(target):
    """Workbooks with cells the reader cannot use, and sheets it cannot read, where the import
    needs them and where it does not."""
    header = EMPLOYEE_COLUMNS + ['备注']
    zhang = {'姓名': '张三', '联系方式': 13800138000, '出生日期': ('d', '1985-03-03')}
    # The note is no column of the import, and a row without a name is passed over before its
    # birth date is read; the second sheet is broken XML and the third has no part.
    elsewhere = [dict(zhang, **{'备注': ('n', '一')}), {'联系方式': 13900000000, '出生日期': ('d', '明天')}]
    workbook_of(os.path.join(target, 'unusable_elsewhere.xlsx'), [
        ('员工', 'rId2', 'xl/worksheets/sheet1.xml', sheet_xml(header, elsewhere)),
        ('坏', 'rId3', 'xl/worksheets/sheet2.xml', '<worksheet><sheetData><row>'),
        ('无', '', 'xl/worksheets/sheet3.xml', None)])
    needed = [zhang, {'姓名': '李四', '出生日期': ('d', '明天')}]
    workbook_of(os.path.join(target, 'unusable_birth_date.xlsx'), [
        ('员工', 'rId2', 'xl/worksheets/sheet1.xml', sheet_xml(header, needed))])
    workbook_of(os.path.join(target, 'first_sheet_missing.xlsx'), [
        ('员工', 'rId2', 'xl/worksheets/gone.xml', None),
        ('其他', 'rId3', 'xl/worksheets/sheet2.xml', sheet_xml(header, [zhang]))])


def replaced(header, old, new):
    return [new if name == old else name for name in header]


def main():
    target = sys.argv[1]

    def path(name):
        return os.path.join(target, name)

    write_sheet(path('employees'), EMPLOYEE_COLUMNS, EMPLOYEES)

    # The same rows with the columns in reverse order and two extra columns between them.
    reordered = list(reversed(EMPLOYEE_COLUMNS))
    reordered.insert(0, '序号')
    reordered.insert(12, '备注')
    extra = [dict(row, **{'序号': number, '备注': '补充说明'}) for number, row in enumerate(EMPLOYEES, start=1)]
    write_sheet(path('reordered'), reordered, extra)

    write_sheet(path('blank_in_header'), replaced(EMPLOYEE_COLUMNS, '性别', '性别 '), EMPLOYEES)
    write_sheet(path('no_name_column'), replaced(EMPLOYEE_COLUMNS, '姓名', '名字'), EMPLOYEES)
    write_sheet(path('no_mobile_column'), [name for name in EMPLOYEE_COLUMNS if name != '联系方式'], EMPLOYEES)

    # Twenty employees; the tenth one's birth date is a text that is no date.
    twenty = [{'姓名': '员工%02d' % n, '联系方式': 13500000000 + n, '出生日期': datetime.date(1980, 1, n)}
              for n in range(1, 21)]
    twenty[9]['出生日期'] = '1985年3月3日'
    write_sheet(path('bad_date'), EMPLOYEE_COLUMNS, twenty)

    # The header stands below an empty first row; the second employee's certificate date is no date.
    late = [{'姓名': '赵一', '发证日期': '2001-01-01'}, {'姓名': '赵二', '发证日期': '2001-02-30'}]
    write_sheet(path('late_header'), EMPLOYEE_COLUMNS, late, first_row=1)

    write_sheet(path('header_only'), EMPLOYEE_COLUMNS, [])

    # What the check before an import lists, against a database that holds 11010519491231002X
    # and the mobile 13700000002: a number whose check character is wrong, a number repeated
    # within the sheet (in the other case of its X), a number and a mobile on record; and a row
    # without a name, which is not imported and not checked.
    write_sheet(path('duplicates'), EMPLOYEE_COLUMNS, [
        {'姓名': '赵一', '身份证号码': '11010119900307029X', '联系方式': 13500000001},
        {'姓名': '钱二', '身份证号码': '110105194912310098', '联系方式': 13500000002},
        {'姓名': '孙三', '身份证号码': '11010119900307029x', '联系方式': 13500000003},
        {'姓名': '李四', '身份证号码': '11010519491231002x', '联系方式': 13500000004},
        {'姓名': '周五', '身份证号码': '110105197005050045', '联系方式': 13700000002},
        {'姓名': '吴六', '身份证号码': '110101 19900307 0118', '联系方式': 13500000006},
        {'身份证号码': '12345', '联系方式': 13700000001},
    ])
    formula_date(path('formula_date.xlsx'))
    unreadable_cells(target)


if __name__ == '__main__':
    main()
