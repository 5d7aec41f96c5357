#!/usr/bin/env python3
"""Every C++ file of the program, its tests, benchmarks and tools is in the house style
(.clang-format). A file clang-format would change fails the run and is named, so that whoever
changed it runs clang-format -i on it before committing."""
import pathlib
import re
import subprocess
import sys

clang_format, root = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
files = sorted(str(path.relative_to(root)) for folder in ('src', 'tests', 'bench', 'tools')
               for path in (root / folder).rglob('*') if path.suffix in ('.h', '.cpp'))
try:
    run = subprocess.run([clang_format, '--dry-run', '--Werror', '--style=file', *files], cwd=root,
                         capture_output=True, text=True)
except OSError:
    print(f'{clang_format} cannot be run: scripts/install-deps.sh test installs clang-format')
    sys.exit(1)
# Each difference is reported as "file:line:column: error: code should be clang-formatted".
unformatted = sorted(set(re.findall(r'^(.+?):\d+:\d+: error:', run.stderr, re.M)))
print(f'{len(files)} files checked with {clang_format}')
if run.returncode != 0 and not unformatted:
    print(run.stderr)
    sys.exit(1)
for name in unformatted:
    print(f'not in the house style: {name}')
if unformatted:
    print('run: clang-format -i ' + ' '.join(unformatted))
sys.exit(1 if unformatted else 0)
