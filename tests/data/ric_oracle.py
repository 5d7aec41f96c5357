#!/usr/bin/env python3
"""The independent side of the ID number tests: python3-stdnum's cn.ric.

ric_oracle.py check     numbers on stdin, one a line -> "<check character>\t<birth date>" a line
ric_oracle.py random N  N numbers of 18 characters, some valid, many with a wrong check character
                        or a date that does not exist -> "<number>\t<check character>\t<birth date>"

The check character is the one cn.ric computes from the first 17 digits ("-" when the number is not
17 digits and one more character); the birth date is the one cn.ric reads (yyyy-mm-dd), "invalid"
when cn.ric finds no such date, "-" when the number has no 18 characters. Blanks are removed first.
"""
import random
import sys

from stdnum.cn import ric
from stdnum.exceptions import ValidationError
from stdnum.util import clean


def verdict(number):
    number = clean(number, ' \t').upper()
    if len(number) != 18 or not number[:17].isdigit():
        return '-', '-'
    check = ric.calc_check_digit(number)
    try:
        born = ric.get_birth_date(number).isoformat()
    except (ValidationError, ValueError):
        born = 'invalid'
    return check, born


def random_numbers(count):
    rng = random.Random(20240601)
    provinces = ['11', '12', '31', '44', '65', '81', '83', '99', '10', '00']
    for _ in range(count):
        year = rng.randrange(1890, 2040)
        month = rng.randrange(0, 14)
        day = rng.randrange(0, 33)
        first17 = '%s%04d%04d%02d%02d%03d' % (rng.choice(provinces), rng.randrange(10000), year, month, day,
                                              rng.randrange(1000))
        check = ric.calc_check_digit(first17 + '0')
        last = check if rng.random() < 0.5 else rng.choice('0123456789Xx')
        yield first17 + last


def main():
    if sys.argv[1] == 'check':
        for line in sys.stdin.read().split('\n'):
            if line:
                print('%s\t%s' % verdict(line))
    else:
        for number in random_numbers(int(sys.argv[2])):
            print('%s\t%s\t%s' % ((number,) + verdict(number)))


if __name__ == '__main__':
    main()
