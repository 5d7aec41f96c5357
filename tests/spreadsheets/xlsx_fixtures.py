#!/usr/bin/env python3
"""Writes the .xlsx fixtures of the reader tests into a folder: xlsx_fixtures.py DIR

Workbooks written by python3-xlsxwriter and python3-openpyxl, as Excel-like programs write them,
and packages put together part by part for what those writers never produce (phonetic runs,
missing positions, rows out of order, other namespace prefixes, odd relationship targets) and
for the files the reader must refuse.
"""
import datetime
import os
import sys
import zipfile

import openpyxl
import xlsxwriter

MAIN_NS = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
REL_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG_REL_NS = 'http://schemas.openxmlformats.org/package/2006/relationships'
TYPE_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'


def people(path):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet('员工名单')
    formats = {code: book.add_format({'num_format': code}) for code in (
        'yyyy-mm-dd', 'yyyy-mm-dd hh:mm', 'yyyy"年"m"月"d"日"', '"d"0.00', 'h:mm', '[h]:mm', '0.00', 'mm:ss')}
    header = ['姓名', '性别', '出生日期', '联系方式', '身份证号码', '备注']
    for column, name in enumerate(header):
        sheet.write_string(0, column, name)
    rows = [
        ['张三', '男', datetime.date(1985, 3, 3), 13800138000, '110101198503030012', '  前后有空格  '],
        ['李四', '女', datetime.datetime(2000, 2, 29, 23, 59, 59), 13900000000, '007', '换行\n第二行'],
        ['王五😀', '', datetime.date(1990, 12, 31), -42, '', 'a,b"c'],
    ]
    for row, values in enumerate(rows, 1):
        for column, value in enumerate(values):
            if isinstance(value, datetime.datetime):
                sheet.write_datetime(row, column, value, formats['yyyy-mm-dd hh:mm'])
            elif isinstance(value, datetime.date):
                sheet.write_datetime(row, column, value, formats['yyyy-mm-dd'])
            elif isinstance(value, str):
                if value:
                    sheet.write_string(row, column, value)
            else:
                sheet.write_number(row, column, value)
    sheet.write_rich_string(4, 0, 'Rich', book.add_format({'bold': True}), '红', '字')

    numbers = book.add_worksheet('数值与格式')
    values = [0.1, 1e-5, 1 / 3, 1e20, 0, 43000.25, 13800138000.5, -0.5]
    for row, value in enumerate(values):
        numbers.write_number(row, 0, value)
    numbers.write_datetime(0, 1, datetime.date(2024, 2, 29), formats['yyyy"年"m"月"d"日"'])
    numbers.write_number(1, 1, 43000.25, formats['"d"0.00'])
    numbers.write_number(2, 1, 0.5, formats['h:mm'])
    numbers.write_number(3, 1, 1.5, formats['[h]:mm'])
    numbers.write_number(4, 1, 43000.25, formats['0.00'])
    numbers.write_number(5, 1, 0.25, formats['mm:ss'])
    numbers.write_datetime(6, 1, datetime.date(9999, 12, 31), formats['yyyy-mm-dd'])
    numbers.write_datetime(7, 1, datetime.date(1900, 3, 1), formats['yyyy-mm-dd'])
    numbers.write_boolean(0, 2, True)
    numbers.write_boolean(1, 2, False)
    numbers.write_formula(2, 2, '=A1+A2', None, 3.5)
    numbers.write_formula(3, 2, '="公式"&"结果"', None, '公式结果')
    numbers.write_formula(4, 2, '=1/0', None, '#DIV/0!')
    numbers.write_formula(5, 2, '=TRUE()', None, True)
    numbers.write_formula(6, 2, '=A1', None, '')
    numbers.write_formula(7, 2, '=B1', formats['yyyy-mm-dd'], 45351)
    numbers.write_string(0, 3, '\x01控制\x1f字符\r回车')
    chart = book.add_chart({'type': 'line'})
    chart.add_series({'values': '=数值与格式!$A$1:$A$3'})
    book.add_chartsheet('图表').set_chart(chart)
    book.add_worksheet('空表')
    book.close()


def constant_memory(path, rows):
    book = xlsxwriter.Workbook(path, {'constant_memory': True})
    sheet = book.add_worksheet('大表')
    date = book.add_format({'num_format': 'yyyy-mm-dd'})
    sheet.write_row(0, 0, ['序号', '姓名', '联系方式', '入职日期', '金额'])
    start = datetime.date(1970, 1, 1)
    for row in range(1, rows + 1):
        sheet.write_number(row, 0, row)
        sheet.write_string(row, 1, '员工%05d' % row)
        sheet.write_number(row, 2, 13800000000 + row)
        sheet.write_datetime(row, 3, start + datetime.timedelta(days=row), date)
        sheet.write_number(row, 4, row / 8)
    book.close()


def dates_1904(path):
    book = xlsxwriter.Workbook(path, {'date_1904': True})
    sheet = book.add_worksheet('1904')
    date = book.add_format({'num_format': 'yyyy-mm-dd'})
    sheet.write_datetime(0, 0, datetime.date(1904, 1, 2), date)
    sheet.write_datetime(1, 0, datetime.date(2008, 3, 3), date)
    sheet.write_datetime(2, 0, datetime.datetime(2024, 2, 29, 12, 30), date)
    sheet.write_number(3, 0, 1462)
    book.close()


def openpyxl_written(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = '远近'
    sheet['A1'] = '左上'
    sheet['XFD1048576'] = '右下'
    sheet['C70000'] = datetime.date(2021, 7, 1)
    sheet['B2'] = 12345678901
    sheet['B3'] = '零零七'
    sheet['D4'] = datetime.datetime(1999, 12, 31, 23, 59, 59)
    second = book.create_sheet('第二页')
    second.append(['姓名', '联系方式'])
    second.append(['甲', 13900000000])
    second.append(['乙'])
    second.append([])
    second.append(['丙', '', '多余'])
    book.save(path)


def package(path, parts):
    """A ZIP package of the given {name: text} parts, in the given order."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts.items():
            archive.writestr(name, text.encode('utf-8') if isinstance(text, str) else text)


def content_types(overrides):
    entries = ''.join('<Override PartName="/%s" ContentType="%s"/>' % item for item in overrides)
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>%s</Types>' % entries)


def relationships(entries):
    return ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">%s</Relationships>'
            % (PKG_REL_NS, ''.join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % entry for entry in entries)))


CT_MAIN = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml'
CT_SHEET = 'application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml'
CT_STRINGS = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml'
CT_STYLES = 'application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml'

# Custom number formats and what the reader must make of them (d: date, n: number).
CUSTOM_FORMATS = [
    (164, 'yyyy/m/d', 'd'), (165, '[$-804]yyyy"年"m"月"d"日";@', 'd'), (166, '[h]:mm:ss', 'n'),
    (167, '[Red]0.00', 'n'), (168, '"y"0', 'n'), (169, '\\d0', 'n'), (170, 'General;yyyy', 'n'),
    (171, '0.00;[Red]yyyy', 'n'), (172, 'mm:ss.0', 'd'), (173, '[mm]:ss', 'n'), (174, 'ge', 'n'),
]
BUILT_IN_FORMATS = [14, 22, 31, 46, 57, 2, 49]


def styles_xml():
    formats = ''.join('<numFmt numFmtId="%d" formatCode="%s"/>' % (number, code.replace('"', '&quot;'))
                      for number, code, _ in CUSTOM_FORMATS)
    xfs = ''.join('<xf numFmtId="%d" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>' % number
                  for number in [0] + [n for n, _, _ in CUSTOM_FORMATS] + BUILT_IN_FORMATS)
    return ('<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="%s"><numFmts count="%d">%s</numFmts>'
            '<fonts count="1"><font/></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
            '<borders count="1"><border/></borders>'
            '<cellStyleXfs count="1"><xf numFmtId="22"/></cellStyleXfs><cellXfs count="%d">%s</cellXfs>'
            '<dxfs count="1"><dxf><numFmt numFmtId="14" formatCode="0.00"/></dxf></dxfs></styleSheet>'
            % (MAIN_NS, len(CUSTOM_FORMATS), formats, len(CUSTOM_FORMATS) + len(BUILT_IN_FORMATS) + 1, xfs))


SHARED_STRINGS = (
    '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s" count="6" uniqueCount="6">'
    '<si><t>东京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh><phoneticPr fontId="1"/></si>'
    '<si><r><rPr><b/></rPr><t>粗</t></r><r><t xml:space="preserve"> 与细 </t></r><rPh sb="0" eb="1"><t>あら</t></rPh></si>'
    '<si><t xml:space="preserve">  两端空格  </t></si>'
    '<si><t>回车_x000D_换行&#10;制表&#9;</t></si>'
    '<si><t/></si>'
    '<si><t>&lt;标签&gt; &amp; 实体</t></si>'
    '</sst>' % MAIN_NS)


def crafted_parts(path):
    """Positions given and left out, rows and cells out of order, every cell type, an absolute
    and a "../" relationship target, another namespace prefix, and the number format rules.
    The sheets' dimensions are wrong, one too small and one as large as a sheet can be: they are
    only a hint."""
    cells = ''.join('<c r="%s1" s="%d"><v>45351.75</v></c>' % (letter, index)
                    for index, letter in enumerate('ABCDEFGHIJKLMNOPQR', 1))
    first = ('<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="%s"><x:dimension ref="A1:A1"/><x:sheetData>'
             '<x:row r="5"><x:c r="B5" t="s"><x:v>1</x:v></x:c><x:c r="A5" t="s"><x:v>0</x:v></x:c></x:row>'
             '<x:row r="2"><x:c t="s"><x:v> 2 </x:v></x:c><x:c t="s"><x:v>3</x:v></x:c>'
             '<x:c r="E2" t="s"><x:v>5</x:v></x:c><x:c><x:v>7</x:v></x:c></x:row>'
             '<x:row><x:c t="inlineStr"><x:is><x:r><x:t>内</x:t></x:r><x:r><x:t>联</x:t></x:r>'
             '<x:rPh sb="0" eb="1"><x:t>ない</x:t></x:rPh></x:is></x:c>'
             '<x:c t="inlineStr"><x:is><x:t xml:space="preserve"> 行内 </x:t></x:is></x:c>'
             '<x:c t="b"><x:v>1</x:v></x:c><x:c t="b"><x:v>0</x:v></x:c>'
             '<x:c t="e"><x:v>#N/A</x:v></x:c><x:c t="str"><x:f>A1</x:f><x:v>公式_x000A_文字</x:v></x:c>'
             '<x:c t="d"><x:v>2024-02-29T10:00:00</x:v></x:c><x:c t="d"><x:v>1999-01-02</x:v></x:c>'
             '<x:c t="s"><x:v>4</x:v></x:c><x:c t="inlineStr"><x:is><x:t>_x005F_x0041_ 不是转义</x:t></x:is></x:c><x:c><x:f>1+1</x:f></x:c><x:c><x:v></x:v></x:c>'
             '<x:c><x:v>1E-3</x:v></x:c><x:c><x:v>13800138000</x:v></x:c><x:c><x:v>-0</x:v></x:c></x:row>'
             '</x:sheetData></x:worksheet>' % MAIN_NS)
    formats = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s"><dimension ref="A1:XFD1048576"/>'
               '<sheetData><row r="1">%s</row>'
               '</sheetData></worksheet>' % (MAIN_NS, cells))
    package(path, {
        '[Content_Types].xml': content_types([
            ('xl/workbook.xml', CT_MAIN), ('xl/sheets/first.xml', CT_SHEET), ('sheets/formats.xml', CT_SHEET),
            ('xl/strings.xml', CT_STRINGS), ('xl/styles.xml', CT_STYLES)]),
        '_rels/.rels': relationships([('rId1', TYPE_NS, 'officeDocument', 'xl/workbook.xml')]),
        'xl/workbook.xml': ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s">'
                            '<workbookPr/><sheets><sheet name="乱序" sheetId="1" r:id="rId7"/>'
                            '<sheet name="格式" sheetId="2" state="hidden" r:id="rId8"/></sheets></workbook>'
                            % (MAIN_NS, REL_NS)),
        'xl/_rels/workbook.xml.rels': relationships([
            ('rId7', TYPE_NS, 'worksheet', '/xl/sheets/first.xml'),
            ('rId8', TYPE_NS, 'worksheet', '../sheets/formats.xml'),
            ('rId9', TYPE_NS, 'sharedStrings', 'strings.xml'),
            ('rId10', TYPE_NS, 'styles', 'styles.xml')]),
        'xl/sheets/first.xml': first,
        'sheets/formats.xml': formats,
        'xl/strings.xml': SHARED_STRINGS,
        'xl/styles.xml': styles_xml(),
    })


def minimal(path, sheet_xml, extra=None, workbook_pr=''):
    parts = {
        '[Content_Types].xml': content_types([('xl/workbook.xml', CT_MAIN), ('xl/worksheets/sheet1.xml', CT_SHEET)]),
        '_rels/.rels': relationships([('rId1', TYPE_NS, 'officeDocument', 'xl/workbook.xml')]),
        'xl/workbook.xml': ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s">%s'
                            '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>'
                            % (MAIN_NS, REL_NS, workbook_pr)),
        'xl/_rels/workbook.xml.rels': relationships([('rId1', TYPE_NS, 'worksheet', 'worksheets/sheet1.xml')]),
        'xl/worksheets/sheet1.xml': sheet_xml,
    }
    parts.update(extra or {})
    package(path, parts)


def time_in_date_cells(path):
    """Cells saved as ISO text (t="d") that hold a time of day alone, beside a date and a
    date-time, as some report generators write them."""
    minimal(path, '<worksheet xmlns="%s"><sheetData><row r="1">'
            '<c r="A1" t="d"><v>10:10:10</v></c><c r="B1" t="d"><v>23:44:51.894</v></c>'
            '<c r="C1" t="d"><v>12:30</v></c><c r="D1" t="d"><v>2024-02-29T10:00:00</v></c>'
            '<c r="E1" t="d"><v>1999-01-02</v></c></row></sheetData></worksheet>' % MAIN_NS)


def rows_from_zero(path):
    """A sheet whose rows, and the references of their cells, count from 0, as some generators
    write them; the last row gives no references, its cells follow one another."""
    minimal(path, '<worksheet xmlns="%s"><dimension ref="A0:B2"/><sheetData>'
            '<row r="0"><c r="A0" t="inlineStr"><is><t>姓名</t></is></c>'
            '<c r="B0" t="inlineStr"><is><t>联系方式</t></is></c></row>'
            '<row r="1"><c r="A1" t="inlineStr"><is><t>张三</t></is></c><c r="B1"><v>13800138000</v></c></row>'
            '<row r="2"><c t="inlineStr"><is><t>李四</t></is></c><c><v>13900139000</v></c></row>'
            '</sheetData></worksheet>' % MAIN_NS)


def unusable_cells(path):
    """Cells whose value does not suit their type, each beside a cell that reads: the workbook
    reads, only these cells cannot be used."""
    minimal(path, '<worksheet xmlns="%s"><sheetData>'
            '<row r="1"><c r="A1" t="inlineStr"><is><t>姓名</t></is></c><c r="B1" t="inlineStr"><is><t>值</t></is></c></row>'
            '<row r="2"><c r="A2" t="inlineStr"><is><t>日期</t></is></c><c r="B2" t="d"><v>明天</v></c></row>'
            '<row r="3"><c r="A3" t="inlineStr"><is><t>数值</t></is></c><c r="B3"><v>1,5</v></c></row>'
            '<row r="4"><c r="A4" t="inlineStr"><is><t>类型</t></is></c><c r="B4" t="x"><v>1</v></c></row>'
            '<row r="5"><c r="A5" t="inlineStr"><is><t>共享字符串</t></is></c><c r="B5" t="s"><v>9</v></c></row>'
            '</sheetData></worksheet>' % MAIN_NS)


def repacked(source, path, rename=lambda name: name, recode=lambda name, data: data):
    """A copy of the package at source, its entries renamed and their bytes rewritten."""
    with zipfile.ZipFile(source) as archive:
        parts = {rename(info.filename): recode(info.filename, archive.read(info.filename))
                 for info in archive.infolist()}
    package(path, parts)


# Which parts of people.xlsx are written in which form of UTF-16, with a byte order mark or only
# the "<" to tell it: every form, in every kind of part the reader reads.
UTF16_PARTS = {
    '[Content_Types].xml': ('utf-16-le', True),
    '_rels/.rels': ('utf-16-be', True),
    'xl/workbook.xml': ('utf-16-le', False),
    'xl/_rels/workbook.xml.rels': ('utf-16-be', False),
    'xl/sharedStrings.xml': ('utf-16-le', True),
    'xl/styles.xml': ('utf-16-be', False),
    'xl/worksheets/sheet1.xml': ('utf-16-be', True),
    'xl/worksheets/sheet2.xml': ('utf-16-le', False),
}


def utf16_parts(source, path):
    def recode(name, data):
        if name not in UTF16_PARTS:
            return data
        codec, mark = UTF16_PARTS[name]
        text = data.decode('utf-8').replace('encoding="UTF-8"', 'encoding="UTF-16"', 1)
        return (('\ufeff' if mark else '') + text).encode(codec)
    repacked(source, path, recode=recode)


def sheets_without_parts(path):
    """Sheets listed with an empty relationship id, with none, and with a part the archive does
    not hold, between two worksheets that are there."""
    row = '<worksheet xmlns="%s"><sheetData><row><c t="inlineStr"><is><t>%s</t></is></c></row></sheetData></worksheet>'
    package(path, {
        '[Content_Types].xml': content_types([('xl/workbook.xml', CT_MAIN), ('xl/worksheets/sheet1.xml', CT_SHEET),
                                              ('xl/worksheets/sheet2.xml', CT_SHEET)]),
        '_rels/.rels': relationships([('rId1', TYPE_NS, 'officeDocument', 'xl/workbook.xml')]),
        'xl/workbook.xml': ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s"><sheets>'
                            '<sheet name="第一" sheetId="1" r:id="rId1"/><sheet name="空" sheetId="2" r:id=""/>'
                            '<sheet name="无" sheetId="3"/><sheet name="缺" sheetId="4" r:id="rId3"/>'
                            '<sheet name="第五" sheetId="5" r:id="rId2"/></sheets></workbook>' % (MAIN_NS, REL_NS)),
        'xl/_rels/workbook.xml.rels': relationships([('rId1', TYPE_NS, 'worksheet', 'worksheets/sheet1.xml'),
                                                     ('rId2', TYPE_NS, 'worksheet', 'worksheets/sheet2.xml'),
                                                     ('rId3', TYPE_NS, 'worksheet', 'worksheets/gone.xml')]),
        'xl/worksheets/sheet1.xml': row % (MAIN_NS, '一'),
        'xl/worksheets/sheet2.xml': row % (MAIN_NS, '五'),
    })


def first_sheet_unlisted(path):
    """The first sheet names a relationship the workbook does not have; the second is there."""
    package(path, {
        '[Content_Types].xml': content_types([('xl/workbook.xml', CT_MAIN), ('xl/worksheets/sheet1.xml', CT_SHEET)]),
        '_rels/.rels': relationships([('rId1', TYPE_NS, 'officeDocument', 'xl/workbook.xml')]),
        'xl/workbook.xml': ('<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="首" sheetId="1" r:id="rId9"/>'
                            '<sheet name="次" sheetId="2" r:id="rId1"/></sheets></workbook>' % (MAIN_NS, REL_NS)),
        'xl/_rels/workbook.xml.rels': relationships([('rId1', TYPE_NS, 'worksheet', 'worksheets/sheet1.xml')]),
        'xl/worksheets/sheet1.xml': ('<worksheet xmlns="%s"><sheetData><row><c t="inlineStr"><is><t>次</t></is></c>'
                                     '</row></sheetData></worksheet>' % MAIN_NS),
    })


def refused(folder):
    """Files the reader refuses; the tests name the reason each must give."""
    good = os.path.join(folder, 'people.xlsx')
    with open(good, 'rb') as source:
        data = source.read()
    with open(os.path.join(folder, 'truncated.xlsx'), 'wb') as out:
        out.write(data[:len(data) // 2])
    minimal(os.path.join(folder, 'broken_xml.xlsx'),
            '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1"><v>1</v></c></sheetData></worksheet>' % MAIN_NS)
    minimal(os.path.join(folder, 'cut_xml.xlsx'), '<worksheet xmlns="%s"><sheetData><row r="1">' % MAIN_NS)
    minimal(os.path.join(folder, 'bad_reference.xlsx'),
            '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A0"><v>1</v></c></row></sheetData></worksheet>' % MAIN_NS)
    minimal(os.path.join(folder, 'bad_shared_index.xlsx'),
            '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" t="s"><v>3</v></c></row></sheetData></worksheet>'
            % MAIN_NS)
    minimal(os.path.join(folder, 'bad_number.xlsx'),
            '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1"><v>一</v></c></row></sheetData></worksheet>'
            % MAIN_NS)
    minimal(os.path.join(folder, 'row_zero_later.xlsx'),
            '<worksheet xmlns="%s"><sheetData><row r="1"><c><v>1</v></c></row><row r="0"><c><v>2</v></c></row>'
            '</sheetData></worksheet>' % MAIN_NS)
    minimal(os.path.join(folder, 'row_past_end.xlsx'),
            '<worksheet xmlns="%s"><sheetData><row r="1048577"><c><v>1</v></c></row></sheetData></worksheet>'
            % MAIN_NS)
    package(os.path.join(folder, 'missing_sheet.xlsx'), {
        '_rels/.rels': relationships([('rId1', TYPE_NS, 'officeDocument', 'xl/workbook.xml')]),
        'xl/workbook.xml': ('<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
                            '</sheets></workbook>' % (MAIN_NS, REL_NS)),
        'xl/_rels/workbook.xml.rels': relationships([('rId1', TYPE_NS, 'worksheet', 'worksheets/gone.xml')]),
    })
    minimal(os.path.join(folder, 'gb2312_part.xlsx'),
            ('<?xml version="1.0" encoding="GB2312"?><worksheet xmlns="%s"><sheetData><row><c t="inlineStr"><is>'
             '<t>张三</t></is></c></row></sheetData></worksheet>' % MAIN_NS).encode('gbk'))
    package(os.path.join(folder, 'binary.xlsb'), {
        '[Content_Types].xml': content_types([]),
        '_rels/.rels': relationships([('rId1', TYPE_NS, 'officeDocument', 'xl/workbook.bin')]),
        'xl/workbook.bin': b'\x83\x01\x00',
    })
    package(os.path.join(folder, 'open_document.ods'), {
        'mimetype': 'application/vnd.oasis.opendocument.spreadsheet',
        'content.xml': '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"/>',
    })
    package(os.path.join(folder, 'no_workbook.xlsx'), {'readme.txt': '只是一个压缩包'})
    package(os.path.join(folder, 'word.xlsx'), {
        '_rels/.rels': relationships([('rId1', TYPE_NS, 'officeDocument', 'word/document.xml')]),
        'word/document.xml': '<document/>',
    })
    # 200 MB of empty elements inside a valid sheet, deflated to a few hundred kilobytes.
    start = b'<worksheet xmlns="' + MAIN_NS.encode() + b'"><sheetData>'
    end = b'</sheetData></worksheet>'
    minimal(os.path.join(folder, 'bomb.xlsx'), start + b'<e/>' * (50 * 1024 * 1024) + end)
    # 200 MB of blanks: one text an XML parser would hold whole.
    minimal(os.path.join(folder, 'blank_stretch.xlsx'), start + b' ' * (200 * 1024 * 1024) + end)
    # Flipped bytes inside the deflated sheet: the central directory still lists it.
    with zipfile.ZipFile(good) as archive:
        info = archive.getinfo('xl/worksheets/sheet1.xml')
    damaged = bytearray(data)
    start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    for offset in range(start + 10, start + min(info.compress_size, 400), 7):
        damaged[offset] ^= 0x5A
    with open(os.path.join(folder, 'damaged_part.xlsx'), 'wb') as out:
        out.write(bytes(damaged))


def main():
    folder = sys.argv[1]
    people(os.path.join(folder, 'people.xlsx'))
    constant_memory(os.path.join(folder, 'ten_thousand.xlsx'), 10000)
    dates_1904(os.path.join(folder, 'dates_1904.xlsx'))
    openpyxl_written(os.path.join(folder, 'openpyxl_written.xlsx'))
    crafted_parts(os.path.join(folder, 'crafted_parts.xlsx'))
    minimal(os.path.join(folder, 'minimal_1904.xlsx'),
            '<worksheet xmlns="%s"><sheetData><row><c s="0"><v>1</v></c></row></sheetData></worksheet>' % MAIN_NS,
            workbook_pr='<workbookPr date1904="true"/>')
    time_in_date_cells(os.path.join(folder, 'time_in_date_cells.xlsx'))
    unusable_cells(os.path.join(folder, 'unusable_cells.xlsx'))
    rows_from_zero(os.path.join(folder, 'rows_from_zero.xlsx'))
    written = os.path.join(folder, 'people.xlsx')
    repacked(written, os.path.join(folder, 'backslash_names.xlsx'), rename=lambda name: name.replace('/', '\\'))
    utf16_parts(written, os.path.join(folder, 'utf16_parts.xlsx'))
    sheets_without_parts(os.path.join(folder, 'sheets_without_parts.xlsx'))
    first_sheet_unlisted(os.path.join(folder, 'first_sheet_unlisted.xlsx'))
    refused(folder)


if __name__ == '__main__':
    main()
