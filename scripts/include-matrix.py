#!/usr/bin/env python3
"""Prints which folders of the game include which: a table of folder-to-folder #include counts.

Run from anywhere:  scripts/include-matrix.py [CHECKOUT]
A row is the including folder, a column the included one; a cell counts the #include lines of the
row's files that name a file of the column's folder. platform/ and app/web/ count by their own
subfolders, since those are the layers the house rules speak of. Tests, benchmarks and the build
folder are left out: the table shows the game's own code.
"""
import collections
import os
import re
import sys

LEFT_OUT = ('build', 'tests', 'bench', '.git', 'tmp')
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def folder(path):
    parts = path.split('/')
    if parts[0] == 'platform' and len(parts) > 2:
        return 'platform/' + parts[1]
    if parts[:2] == ['app', 'web'] and len(parts) > 2:
        return 'app/web'
    return parts[0]


def sources(root):
    found = {}
    for here, _, names in os.walk(root):
        rel = os.path.relpath(here, root)
        if rel.startswith(LEFT_OUT):
            continue
        for name in names:
            if name.endswith(('.h', '.hpp', '.cpp')):
                found[os.path.normpath(os.path.join(rel, name))] = os.path.join(here, name)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    files = sources(root)
    counts = collections.Counter()
    for rel, full in files.items():
        with open(full, errors='replace') as f:
            for line in f:
                m = INCLUDE.match(line)
                if not m:
                    continue
                beside = os.path.normpath(os.path.join(os.path.dirname(rel), m.group(1)))
                target = beside if beside in files else m.group(1) if m.group(1) in files else None
                if target and folder(target) != folder(rel):
                    counts[(folder(rel), folder(target))] += 1
    names = sorted({a for a, _ in counts} | {b for _, b in counts})
    print('| from \\ to | ' + ' | '.join(names) + ' |')
    print('|' + '---|' * (len(names) + 1))
    for a in names:
        print('| ' + a + ' | ' + ' | '.join(str(counts[(a, b)]) if counts[(a, b)] else '' for b in names) + ' |')


if __name__ == '__main__':
    main()
