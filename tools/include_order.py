#!/usr/bin/env python3
"""Checks that the station core's folders include one another in one order.

Bottom up: stations, map, screens, datafiles, tnc, messaging, sensors, reception. A
folder includes only the folders before it (and base, platform, morse);
what a lower folder needs of a higher one is passed down (HACKING.md,
"Layers"). State headers (`*_state.h`) are data only and not counted,
because base/kivo.h holds every part of the station value.

The edges listed in PENDING still go up and are on their way out; any
other upward include fails the check. `--list` prints every upward include.
"""
import argparse
import os
import re
import sys

ORDER = ['stations', 'map', 'screens', 'datafiles', 'tnc', 'messaging', 'sensors', 'reception']

# Upward includes on their way out, as (from, to); none are left.
PENDING = set()

INCLUDE = re.compile(r'\s*#\s*include\s+"(\w+)/([\w.]+)"')


def upward_includes(root):
    found = []  # (from folder, to folder, path, line number, header)
    for top, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(top, name)
            folder = os.path.relpath(path, root).split(os.sep)[0]
            if folder not in ORDER:
                continue
            with open(path, errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(1) not in ORDER or m.group(2).endswith('_state.h'):
                        continue
                    if ORDER.index(m.group(1)) > ORDER.index(folder):
                        found.append((folder, m.group(1), path, number, m.group(1) + '/' + m.group(2)))
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('root', nargs='?', default=os.path.join(here, '..', 'src'))
    ap.add_argument('--list', action='store_true', help='print every upward include')
    args = ap.parse_args()
    found = upward_includes(args.root)
    new = [f for f in found if (f[0], f[1]) not in PENDING]
    edges = sorted({(f[0], f[1]) for f in found})
    print('upward includes %d (%d edges), outside the pending list %d' % (len(found), len(edges), len(new)))
    for a, b in edges:
        print('  %s %-10s -> %s' % ('pending' if (a, b) in PENDING else 'NEW    ', a, b))
    for folder, to, path, number, header in found if args.list else new:
        print('%s:%d includes %s' % (os.path.relpath(path, args.root), number, header))
    return 1 if new else 0


if __name__ == '__main__':
    sys.exit(main())
