#!/usr/bin/env python3
"""Writes an employee workbook for the import benchmark with python3-xlwt:
make_employee_workbook.py PATH ROWS -> a header of the 22 import columns and ROWS employees."""
import datetime
import random
import sys

import xlwt

COLUMNS = ["姓名", "性别", "民族", "政治面貌", "出生日期", "最高学历", "户口所在地", "籍贯", "身份证号码",
           "现居住地址", "联系方式", "第二联系方式", "家庭成员情况", "职位", "职级", "工作履历", "个人荣誉",
           "学历信息", "培训信息", "级别", "证书编号", "发证日期"]
SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英"
DATE = xlwt.easyxf(num_format_str='yyyy-mm-dd')


def resident_id(born, sequence):
    """A valid 18-character ID number of the born: its check character by ISO 7064 MOD 11-2."""
    first17 = '110101%s%03d' % (born.strftime('%Y%m%d'), sequence)
    total = sum(int(digit) * (2 ** (17 - position) % 11) for position, digit in enumerate(first17))
    return first17 + '10X98765432'[total % 11]


def employee_rows(rows):
    """ROWS employees, the same every time: lists of texts, numbers (the mobile) and dates."""
    rng = random.Random(5150)
    for _ in range(rows):
        born = datetime.date(1960, 1, 1) + datetime.timedelta(days=rng.randrange(16000))
        values = [
            rng.choice(SURNAMES) + rng.choice(GIVEN) + rng.choice(GIVEN),
            rng.choice("男女"), rng.choice(["汉族", "回族", "满族", "壮族"]), rng.choice(["群众", "中共党员", "共青团员"]),
            born, rng.choice(["本科", "硕士", "大专", "博士"]), "北京市海淀区中关村大街%d号" % rng.randrange(1, 300),
            rng.choice(["河北保定", "山东济南", "江苏南京"]), resident_id(born, rng.randrange(1000)),
            "北京市朝阳区建国路%d号院%d号楼" % (rng.randrange(1, 100), rng.randrange(1, 30)),
            13800000000 + rng.randrange(10**8), "010-%08d" % rng.randrange(10**8),
            "配偶：某某，工程师；子女：某某，学生", rng.choice(["工程师", "技术员", "经理"]), "%d级" % rng.randrange(1, 10),
            "2001-2005 某某公司技术员；2005-2015 某某集团工程师；2015至今 本单位" * 2, "优秀员工（%d年）" % rng.randrange(2000, 2024),
            "某某大学 计算机科学与技术 本科", "安全生产培训；质量管理培训", rng.choice(["A", "B", "C"]),
            "ZS%010d" % rng.randrange(10**10), (born + datetime.timedelta(days=9000)).isoformat(),
        ]
        yield values


def main():
    path, rows = sys.argv[1], int(sys.argv[2])
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('员工')
    for column, name in enumerate(COLUMNS):
        sheet.write(0, column, name)
    for row, values in enumerate(employee_rows(rows), 1):
        for column, value in enumerate(values):
            if isinstance(value, datetime.date):
                sheet.write(row, column, value, DATE)
            else:
                sheet.write(row, column, value)
    book.save(path)


if __name__ == '__main__':
    main()
