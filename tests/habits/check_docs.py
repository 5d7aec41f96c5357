#!/usr/bin/env python3
"""The documents that explain the tree, held to it.

glossary: every control name of the windows in the legacy style (TBMyLXAdd, TeTS_Import, DTPPaper,
suiDBGrid4, tefxButton1, Label63, MainFrm, AddMyLXLB, ...) stands in docs/GLOSSARY.md, in
backticks; a name made with a number or a key (TeSB_Main_Panel%1) stands there with a placeholder
(`TeSB_Main_Panel<n>`).

layout: the layout block of README.md names every folder of src/ that holds code, and nothing that
is not there."""
import pathlib
import re
import sys

check, root = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()

# The prefixes of the control set the first version was drawn with and of its kinds of control.
legacy = re.compile(r'^(T[A-Z]|Te[A-Za-z_]|TE[A-Z]|te[a-z]*[A-Z]|tb[A-Z]|tlv|sui|sDB|Rz|DTP|DataSource|DataModule|'
                    r'Label|GroupBox|Edit[A-Z]|L_|PB[A-Z]|My[A-Z]|Qrt)'
                    # the forms and the menu items without the T of their class: MainFrm, AddMyLXLB
                    r'|^[A-Z]\w*(Frm|LB)$')
literal = re.compile(r'"([A-Za-z_][A-Za-z0-9_%]*)"')


def glossary():
    text = (root / 'docs' / 'GLOSSARY.md').read_text(encoding='utf-8')
    words = re.findall(r'`([^`]+)`', text)
    # `TLVStat_<key>` stands for TLVStat_Dept, TLVStat_Gender, ...
    patterns = [re.compile(re.sub(r'<[^>]*>', '.+', re.escape(w).replace(r'\<', '<').replace(r'\>', '>')))
                for w in words]

    def explained(name):
        probe = name.replace('%1', '0')
        return (any(p.fullmatch(probe) for p in patterns)
                or any(name.replace('%1', '') in w for w in words))

    missing = {}
    for folder in ('src/gui', 'src/app'):
        for source in sorted((root / folder).rglob('*')):
            if source.suffix not in ('.h', '.cpp'):
                continue
            for name in literal.findall(source.read_text(encoding='utf-8')):
                if legacy.match(name) and not explained(name):
                    missing.setdefault(name, source.relative_to(root).as_posix())
    for name, source in sorted(missing.items()):
        print(f'{name} ({source}) is not in docs/GLOSSARY.md')
    return not missing


def layout():
    text = (root / 'README.md').read_text(encoding='utf-8')
    section = text.split('\n## Layout\n', 1)[1].split('\n## ', 1)[0]
    block = section.split('```', 2)[1]
    named = set(re.findall(r'^(src/[\w/]+?)/?\s', block, re.M))
    folders = {path.parent.relative_to(root).as_posix() for path in (root / 'src').rglob('*')
               if path.suffix in ('.h', '.cpp')}
    for folder in sorted(folders - named):
        print(f'{folder}/ is not in the layout block of README.md')
    for folder in sorted(named - folders):
        print(f'{folder}/ is in the layout block of README.md, but holds no code')
    return folders == named


ok = {'glossary': glossary, 'layout': layout}[check]()
sys.exit(0 if ok else 1)
