#!/usr/bin/env python3
"""Counts writes into a part of the station value from a folder that does not own it.

Every part of `Kivo` (src/base/kivo.h) has one owning folder (HACKING.md,
"Who writes what"); a few fields of `core` belong to base's clock, error trap,
screen name and key wait. Anything else reads through const access or calls
the owner. Counted, per (folder, part):

  W  a direct write: `kivo.part.field = ...`, `+=` and friends, `++`, `--`,
     and a whole part put back: `kivo.part = ...`
  A  a non-const alias: `Part& x = kivo.part;`, `auto& x = kivo.part.field;`
  F  a write through an alias into a field another folder owns

A place whose owner cannot be called from where it is (the owner sits
higher in the layers) is waived by a comment on its line that gives the
reason: `// owner-check: <reason>`. Waived places are listed, not counted.

The scan is textual (comments and strings are not parsed), so it is a
tripwire, not a proof. `--max N` fails when more than N are found; `--list`
prints every place.
"""
import argparse
import collections
import os
import re
import signal
import sys

# A part is owned by the folder whose state header declares its type (read
# from base/kivo.h and the headers), except these, declared low for the
# layers but written from above: the application starts the station and
# keeps its configuration, and the help panel is the help screens' own.
DECIDED = {'core': 'app', 'settings': 'app', 'keys': 'help'}
# Used when the tree has no base/kivo.h to read.
OWNERS = {
    'core': 'app', 'settings': 'app', 'keys': 'help',
    'tnc': 'tnc', 'schedule': 'tnc', 'terminal': 'tnc',
    'reception': 'reception', 'dx': 'reception',
    'lists': 'stations', 'screens': 'stations',
    'messages': 'messaging',
    'map': 'map', 'plot': 'map',
    'sensors': 'sensors',
    'datafiles': 'datafiles',
}

# Fields of a part kept by another folder than the part's owner.
FIELD_OWNERS = {
    'core': {
        'base': [
            # the clock fields (base/clock_fields)
            'now', 'dtg', 'dtgPadded', 'entryStamp', 'dayNow', 'hourNow', 'minuteNow', 'monthNow',
            # the error trap's record and the stop request (base/error_trap, base/core_fields)
            'currentFileName', 'lastErrorCode', 'errorCount', 'fatalError', 'quitRequested',
            # the screen on view and the alarm (base/core_fields)
            'screenName', 'messageWindowShown', 'alarmOn', 'alarmStation',
            # the one-key wait and the key being handled (base/prompts)
            'lastAnswer', 'answered', 'lastKeyTime', 'keyText',
            # the screen a dialogue left, shown while the loop works (base/core_fields)
            'heldScreen', 'screenHeld',
        ],
        # the ack a received message waits to send (messaging/messages)
        'messaging': ['pendingAckText', 'pendingAckTime'],
        # the sensor terminal's hold on the sensor port (tnc/terminal)
        'tnc': ['sensorPortHeld'],
    },
    'settings': {
        # the path the TNC reports and the weather symbol (base/settings_fields)
        'base': ['unprotoPath', 'wxAttached'],
    },
}

ROOTS = r'(?:kivo|k)'
ASSIGN = r'(?:[-+*/|&^%]|<<|>>)?=(?!=)'
# kivo.part.field[...].more = / += / ++ / --, and ++kivo.part.field
WRITE = re.compile(
    r'(?<![\w.])' + ROOTS + r'\.(\w+)\.(\w+)(?:\.\w+|\[[^\]]*\])*\s*(?:' + ASSIGN + r'|\+\+|--)'
    r'|(?:\+\+|--)\s*' + ROOTS + r'\.(\w+)\.(\w+)')
# kivo.part = ... (a whole part replaced)
WHOLE = re.compile(r'(?<![\w.])' + ROOTS + r'\.(\w+)\s*=(?!=)')
# Type& name = kivo.part;  Type& name = kivo.part.field[i];  (not const)
ALIAS = re.compile(
    r'(?:^|[;({]\s*|\s)(const\s+)?([\w:<>]+)\s*&\s*(\w+)\s*=\s*' + ROOTS + r'\.(\w+)((?:\.\w+|\[[^\]]*\])*)\s*;')
# `// owner-check: reason`; a waiver without a reason waives nothing.
WAIVER = re.compile(r'//\s*owner-check:\s*(\S.*?)\s*$')
NAME_WRITE = r'(?<![\w.])@\.(\w+)(?:\.\w+|\[[^\]]*\])*\s*(?:' + ASSIGN + r'|\+\+|--)|(?:\+\+|--)\s*@\.(\w+)'


def read_owners(root):
    """Part name -> owning folder, from the station value's declaration."""
    kivo_h = os.path.join(root, 'base', 'kivo.h')
    if not os.path.exists(kivo_h):
        return dict(OWNERS)
    body = open(kivo_h, errors='replace').read()
    body = body[body.index('struct Kivo'):]
    members = re.findall(r'^\s+(\w+)\s+(\w+);', body, re.M)
    declared = {}
    for top, _, files in os.walk(root):
        for name in files:
            if name.endswith('.h'):
                path = os.path.join(top, name)
                for t in re.findall(r'^struct (\w+) \{', open(path, errors='replace').read(), re.M):
                    declared[t] = os.path.relpath(path, root).split(os.sep)[0]
    owners = {part: declared[t] for t, part in members if t in declared}
    owners.update({part: folder for part, folder in DECIDED.items() if part in owners})
    return owners


def field_owner(part, field):
    for folder, fields in FIELD_OWNERS.get(part, {}).items():
        if field in fields:
            return folder
    return OWNERS[part]


def owners_of(part):
    return {OWNERS[part]} | set(FIELD_OWNERS.get(part, {}))


def code_of(line):
    """The line without its // comment and string literals."""
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    return line.split('//', 1)[0]


def scan(root, waived=None):
    """The places found; waived ones go to `waived` (with their reason) instead."""
    found = []  # (kind, folder, part, path, line number, text)
    if waived is None:
        waived = []
    for top, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(top, name)
            folder = os.path.relpath(path, root).split(os.sep)[0]
            aliases = {}  # name -> part, for the function being read
            with open(path, errors='replace') as f:
                for number, raw in enumerate(f, 1):
                    if raw.startswith('}'):
                        aliases = {}
                    line = code_of(raw)
                    waiver = WAIVER.search(raw)
                    into = found
                    if waiver:
                        into = []
                    for m in WRITE.finditer(line):
                        part, field = (m.group(1), m.group(2)) if m.group(1) else (m.group(3), m.group(4))
                        if part in OWNERS and field_owner(part, field) != folder:
                            into.append(('W', folder, part, path, number, raw.strip()))
                    for m in WHOLE.finditer(line):
                        part = m.group(1)
                        if part in OWNERS and OWNERS[part] != folder:
                            into.append(('W', folder, part, path, number, raw.strip()))
                    for m in ALIAS.finditer(line):
                        const, part, fields = m.group(1), m.group(4), m.group(5)
                        if part not in OWNERS or const:
                            continue
                        first = re.match(r'\.(\w+)', fields).group(1) if fields else None
                        if first:
                            if field_owner(part, first) != folder:
                                into.append(('A', folder, part, path, number, raw.strip()))
                        elif folder in owners_of(part):
                            # checked field by field below
                            aliases[m.group(3)] = part
                        else:
                            into.append(('A', folder, part, path, number, raw.strip()))
                    for alias, part in aliases.items():
                        for m in re.finditer(NAME_WRITE.replace('@', alias), line):
                            field = m.group(1) or m.group(2)
                            if field_owner(part, field) != folder:
                                into.append(('F', folder, part, path, number, raw.strip()))
                    if waiver:
                        waived.extend(place + (waiver.group(1),) for place in into)
    return found


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('root', nargs='?', default=os.path.join(here, '..', 'src'))
    ap.add_argument('--max', type=int, default=None, help='fail when more than this many are found')
    ap.add_argument('--list', action='store_true', help='print every place found')
    args = ap.parse_args()
    OWNERS.clear()
    OWNERS.update(read_owners(args.root))
    waived = []
    found = scan(args.root, waived)
    counts = collections.Counter((kind, folder, part) for kind, folder, part, *_ in found)
    kinds = collections.Counter(kind for kind, *_ in found)
    print('foreign writes %d, non-const foreign aliases %d, writes through an alias into another '
          'folder\'s fields %d, total %d' % (kinds['W'], kinds['A'], kinds['F'], len(found)))
    for (kind, folder, part), n in sorted(counts.items(), key=lambda x: (-x[1], x[0])):
        print('  %s %-10s -> %-10s %d' % (kind, folder, part, n))
    print('waived %d' % len(waived))
    if args.list:
        for kind, folder, part, path, number, text in found:
            print('%s %s:%d %s' % (kind, os.path.relpath(path, args.root), number, text))
        for kind, folder, part, path, number, text, reason in waived:
            print('waived %s %s:%d (%s)' % (kind, os.path.relpath(path, args.root), number, reason))
    if args.max is not None and len(found) > args.max:
        print('owner check: %d found, at most %d allowed' % (len(found), args.max))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
