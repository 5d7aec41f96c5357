#!/usr/bin/env python3
"""Every folder of src/ is a static library that names the libraries below it. A wrong-way
include of a header with code behind it fails at link time, but one of a header-only class or a
constant links either way; this check reads every #include "folder/…" and holds it to the
libraries the including folder links, directly or through the ones it names. The core libraries
link no part of Qt that draws windows, prints or charts, not even through another library."""
import pathlib
import re
import sys

src = pathlib.Path(sys.argv[1]).resolve()
library_call = re.compile(r'employee_library\(\s*(\w+)(.*?)\)\s*$', re.S | re.M)
link_call = re.compile(r'target_link_libraries\(\s*([\w:-]+)(.*?)\)\s*$', re.S | re.M)
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

folder_of_library = {}
deps_of_library = {}
# Everything each library links, the libraries of the program and the others (Qt6::Widgets, ...).
links_of_library = {}
for cmake in src.rglob('CMakeLists.txt'):
    text = cmake.read_text(encoding='utf-8')
    for name, body in library_call.findall(text):
        words = body.split()
        deps = []
        if 'DEPS' in words:
            for word in words[words.index('DEPS') + 1:]:
                if word in ('SOURCES', 'PRIVATE_DEPS'):
                    break
                deps.append(word)
        private = []
        if 'PRIVATE_DEPS' in words:
            for word in words[words.index('PRIVATE_DEPS') + 1:]:
                if word in ('SOURCES', 'DEPS'):
                    break
                private.append(word)
        folder_of_library[name] = cmake.parent.relative_to(src).as_posix()
        deps_of_library[name] = [d for d in deps if d.startswith('employee_')]
        links_of_library.setdefault(name, []).extend(deps + private)
    for name, body in link_call.findall(text):
        links_of_library.setdefault(name, []).extend(
            w for w in body.split() if w not in ('PUBLIC', 'PRIVATE', 'INTERFACE'))

library_of_folder = {folder: lib for lib, folder in folder_of_library.items()}


def reachable(lib, seen=None):
    seen = set() if seen is None else seen
    if lib not in seen:
        seen.add(lib)
        for dep in deps_of_library.get(lib, []):
            reachable(dep, seen)
    return seen


def owning_folder(path):
    """The library folder an include path names: the longest folder prefix that is one."""
    parts = path.split('/')[:-1]
    for n in range(len(parts), 0, -1):
        folder = '/'.join(parts[:n])
        if folder in library_of_folder:
            return folder
    return None


faults = []
for folder, lib in sorted(library_of_folder.items()):
    allowed = {folder_of_library[d] for d in reachable(lib)}
    for source in sorted((src / folder).glob('*')):
        if source.suffix not in ('.h', '.cpp'):
            continue
        for target in include.findall(source.read_text(encoding='utf-8')):
            target_folder = owning_folder(target)
            if target_folder is not None and target_folder not in allowed:
                faults.append(f'{source.relative_to(src)} includes "{target}", but {lib} does not link '
                              f'{library_of_folder[target_folder]}')

core = ('data', 'history', 'accounts', 'spreadsheets', 'records', 'statistics', 'setup', 'printing')
# What only windows need; a core library stays usable by a tool without a display.
window_modules = ('Widgets', 'Charts', 'PrintSupport')


def linked(lib, seen=None):
    """The library and every library of the program it links, privately too: a static library
    brings along whatever it links."""
    seen = set() if seen is None else seen
    if lib not in seen:
        seen.add(lib)
        for dep in links_of_library.get(lib, []):
            if dep.startswith('employee_'):
                linked(dep, seen)
    return seen


def links_window_module(lib):
    """The window module the library links, and the library of the program it comes through."""
    for dep in sorted(linked(lib)):
        for link in links_of_library.get(dep, []):
            if re.fullmatch(r'Qt6?::(%s)' % '|'.join(window_modules), link):
                return link, dep
    return None


for folder in core:
    lib = library_of_folder.get(folder)
    if lib is None:
        faults.append(f'the core folder {folder} has no library')
        continue
    for dep in linked(lib):
        if folder_of_library.get(dep, '').startswith(('gui', 'app')):
            faults.append(f'the core library {lib} links the window library {dep}')
    found = links_window_module(lib)
    if found:
        module, through = found
        faults.append(f'the core library {lib} links {module}'
                      + ('' if through == lib else f' through {through}'))

print(f'{len(library_of_folder)} libraries checked')
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
