#!/usr/bin/env python3
"""Seeds for FuzzXlsReader: make_fuzz_seeds.py OUTDIR WORKBOOK... copies each workbook and, through
xlrd's compound-document reader, its bare Workbook stream (which the fuzz target parses directly)."""
import os
import shutil
import sys

import xlrd.compdoc


def main():
    target = sys.argv[1]
    os.makedirs(target, exist_ok=True)
    for path in sys.argv[2:]:
        name = os.path.basename(path)
        shutil.copy(path, os.path.join(target, name))
        with open(path, 'rb') as source:
            data = source.read()
        try:
            document = xlrd.compdoc.CompDoc(data, logfile=open(os.devnull, 'w'))
            for stream_name in ('Workbook', 'Book'):
                stream = document.get_named_stream(stream_name)
                if stream:
                    with open(os.path.join(target, name + '.stream'), 'wb') as out:
                        out.write(stream)
                    break
        except Exception as error:  # a seed that cannot be split is still a seed as a whole file
            print('%s: %s' % (name, error))


if __name__ == '__main__':
    main()
