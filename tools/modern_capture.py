#!/usr/bin/env python3
"""Writes data/modern-demo.txt: plausible monitor lines in today's position
formats (Mic-E, "=" and alternate-table positions, zulu and HHMMSS time
stamps, objects, items, compressed positions), some in the station's own
older layouts, beacons and messages without a position, and a few damaged
frames. Callsigns and traffic are invented. Fixed seed: the file is the
same every run."""
import math
import random
import sys

rnd = random.Random(506)
B91 = lambda v, n: "".join(chr(33 + (v // 91 ** (n - 1 - i)) % 91) for i in range(n))


def pos_text(lat, lon):
    def part(v, w, p, m):
        h = round(abs(v) * 6000)
        return f"{h // 6000:0{w}d}{h % 6000 // 100:02d}.{h % 100:02d}" + (p if v >= 0 else m)
    return part(lat, 2, "N", "S"), part(lon, 3, "E", "W")


def compressed(lat, lon, table, symbol, course=None, speed=None):
    y = round(380926 * (90 - lat))
    x = round(190463 * (180 + lon))
    if table.isdigit():
        table = "abcdefghij"[int(table)]
    if course is None:
        cst = "   "
    else:
        cst = chr(33 + course // 4) + chr(33 + round(math.log(speed + 1) / math.log(1.08))) + "G"
    return table + B91(y, 4) + B91(x, 4) + symbol + cst


def mice(lat, lon, speed, course, symbol, table, status, typ="`", alt=None, msgbits=True):
    h = round(abs(lat) * 6000)
    d6 = f"{h // 6000:02d}{h % 6000 // 100:02d}{h % 100:02d}"
    deg = int(abs(lon))
    offset = deg < 10 or deg >= 100
    dest = ""
    for i, ch in enumerate(d6):
        n = int(ch)
        custom = (i < 3 and msgbits) or (i == 3 and lat >= 0) or (i == 4 and offset) or (i == 5 and lon < 0)
        dest += chr(ord("P") + n) if custom else ch
    mins = round((abs(lon) - deg) * 6000)
    m, hh = mins // 100, mins % 100
    if deg < 10:
        d = deg + 90
    elif deg < 100:
        d = deg
    elif deg < 110:
        d = deg - 20
    else:
        d = deg - 100
    mb = m + 60 if m < 10 else m
    sp, dc, se = speed // 10, (speed % 10) * 10 + course // 100, course % 100
    if sp < 4:
        sp += 80
    if dc < 4:
        dc += 4
    info = typ + "".join(chr(v + 28) for v in (d, mb, hh, sp, dc, se)) + symbol + table
    if alt is not None:
        info += B91(alt + 10000, 3) + "}"
    return dest, info + status


def zulu(minutes_before):
    t = 12 * 60 - minutes_before
    return f"21{t // 60:02d}{t % 60:02d}z"


def hms(minutes_before):
    t = 12 * 60 - minutes_before
    return f"{t // 60:02d}{t % 60:02d}{rnd.randrange(60):02d}h"


paths = ["WIDE1-1,WIDE2-1", "N3XDG-1*,WIDE2-1", "K3DGJ-2*,WIDE2*", "WIDE2-2", "N3XDG-1*"]
calls = set()


def call(prefix, ssid=""):
    while True:
        c = prefix + "".join(rnd.choice("ABCDEFGHJKLMNPQRSTUVWXYZ") for _ in range(3))
        c += ssid
        if c not in calls:
            calls.add(c)
            return c


def near():
    return 38.9 + rnd.uniform(-0.35, 0.35), -76.55 + rnd.uniform(-0.45, 0.45)


out = []
emit = lambda src, dest, payload: out.append(f"{src}>{dest},{rnd.choice(paths)}:{payload}")

# Mic-E mobiles and handhelds: several reports each while they move.
for i in range(22):
    src = call(rnd.choice(["KC3", "N3", "W3", "KB3"]), rnd.choice(["-9", "-7", "-5", ""]))
    lat, lon = near()
    course, speed = rnd.randrange(1, 360), rnd.randrange(0, 65)
    typ = "`" if i % 5 else "'"
    if i in (7, 13):
        typ = "\x1c" if i == 7 else "\x1d"
    table, symbol = [("/", ">"), ("/", "k"), ("/", "["), ("\\", "k"), ("/", "v"), ("2", "#")][i % 6]
    status = rnd.choice(["]Mike on the beltway", ">146.52 simplex", "`_%", " Heading home", ""])
    for n in range(rnd.randrange(2, 6)):
        lat += speed / 3600 * math.cos(math.radians(course)) * 0.1
        lon += speed / 3600 * math.sin(math.radians(course)) * 0.1
        alt = rnd.randrange(0, 120) if i % 3 == 0 else None
        dest, info = mice(lat, lon, speed, course, symbol, table, status, typ, alt, msgbits=i % 2 == 0)
        emit(src, dest + ("-" + str(rnd.randrange(1, 4)) if i % 4 == 0 else ""), info)

# Fixed stations: "=" and "!" positions with the alternate table and overlays.
fixed = [("/", "-"), ("\\", "-"), ("S", "#"), ("1", "#"), ("I", "&"), ("\\", "a"), ("/", "_"), ("R", "&"), ("\\", "j")]
for i in range(14):
    src = call(rnd.choice(["W3", "N3", "K3", "AB3"]))
    lat, lon = near()
    table, symbol = fixed[i % len(fixed)]
    la, lo = pos_text(lat, lon)
    if i % 7 == 3:  # position ambiguity
        la, lo = la[:5] + "  " + la[7], lo[:6] + "  " + lo[8]
    typ = "=" if i % 2 else "!"
    text = rnd.choice(["PHG5130 Severna Park", "Home QTH on 146.805", "Digi WIDE1-1", "iGate, RF to net", "WX site"])
    for _ in range(rnd.randrange(1, 4)):
        emit(src, "APRS" if i % 3 else "APDR15", typ + la + table + lo + symbol + text)

# Time-stamped reports: zulu, local and HHMMSS stamps.
for i in range(9):
    src = call(rnd.choice(["KC3", "N3", "W3"]), "-" + str(rnd.randrange(1, 15)))
    lat, lon = near()
    la, lo = pos_text(lat, lon)
    typ = "@" if i % 3 else "/"
    table, symbol = [("/", ">"), ("\\", ">"), ("/", "k"), ("3", "a")][i % 4]
    for n in range(rnd.randrange(1, 4)):
        stamp = hms(10 * n) if i % 5 == 4 else zulu(10 * n + i)
        ext = f"{rnd.randrange(1, 360):03d}/{rnd.randrange(0, 70):03d}" if i % 2 else ""
        emit(src, "APRS", typ + stamp + la + table + lo + symbol + ext + rnd.choice(["/A=000123 rolling", " Tracker", ""]))

# Compressed positions, with course and speed, altitude or nothing.
for i in range(8):
    src = call(rnd.choice(["KD3", "N3", "W3"]), rnd.choice(["-9", "-10", ""]))
    lat, lon = near()
    table, symbol = [("/", ">"), ("\\", "k"), ("/", "-"), ("5", "#"), ("/", "O")][i % 5]
    for n in range(rnd.randrange(1, 4)):
        if i % 3 == 0:
            c = compressed(lat, lon, table, symbol, rnd.randrange(0, 360), rnd.randrange(1, 60))
        elif i % 3 == 1:
            c = compressed(lat, lon, table, symbol)[:-3] + "S]1"  # altitude bytes
        else:
            c = compressed(lat, lon, table, symbol)
        kind = i % 4
        if kind == 0:
            payload = "!" + c + "Compressed tracker"
        elif kind == 1:
            payload = "=" + c + "Fixed, compressed"
        elif kind == 2:
            payload = "@" + zulu(5 * n) + c + "Balloon?"
        else:
            payload = "/" + zulu(5 * n) + c
        emit(src, "APOT21", payload)
        lat += 0.002

# Objects and items from a few senders.
senders = [call("W3"), call("N3"), call("K3")]
objects = ["NET CNTL", "LEADER", "SAG WAGON", "AID-STN4", "HAMFEST", "CARDFIELD"]
for i, name in enumerate(objects):
    lat, lon = near()
    la, lo = pos_text(lat, lon)
    table, symbol = [("/", "r"), ("\\", "E"), ("/", ">"), ("A", "!"), ("/", "E"), ("\\", "n")][i]
    for n in range(2):
        emit(senders[i % 3], "APRS", ";" + name.ljust(9) + "*" + zulu(20 * n) + la + table + lo + symbol + "Object comment")
emit(senders[2], "APRS", ";" + "CARDFIELD" + "_" + zulu(1) + la + table + lo + symbol + "gone")
items = ["AID1", "WATER", "TENT 3", "FIRST AID"]
for i, name in enumerate(items):
    lat, lon = near()
    if i == 1:
        emit(senders[i % 3], "APRS", ")" + name + "!" + compressed(lat, lon, "\\", "w") + "Water stop")
    else:
        la, lo = pos_text(lat, lon)
        emit(senders[i % 3], "APRS", ")" + name + "!" + la + "/" + lo + "a" + "Item")

# The station's older layouts, still heard.
for i in range(6):
    src = call(rnd.choice(["W3", "K3"]))
    lat, lon = near()
    la, lo = pos_text(lat, lon)
    if i % 2:
        emit(src, "APRS", "!" + la + "/" + lo + "-Old timer on 145.79")
    else:
        emit(src, "APRS", "/211130/" + la + "/" + lo + ">090/010 mobile")

# No position: beacons, status, messages, telemetry.
for i in range(8):
    src = call(rnd.choice(["W3", "N3"]))
    emit(src, "APRS", rnd.choice([">Monitoring 146.52", "Net tonight 2000 on 147.105",
                                  ":" + rnd.choice(list(calls)).ljust(9) + ":Are you on the net?{" + str(i),
                                  "T#123,100,050,020,000,000,00000000", "<IGATE,MSG_CNT=10"]))

# Damaged frames: a Mic-E destination with an invalid digit, a truncated
# compressed position, bytes out of the base-91 range, binary noise. The
# first three come from stations heard cleanly as well.
mic = [l for l in out if l.split(":", 1)[1][:1] == "`"]
src, rest = mic[0].split(">", 1)
emit(src, "S3M" + rest[3:6], rest.split(":", 1)[1])
emit(mic[1].split(">")[0], "APRS", "!/5L!!<<!")
emit(call("KC3"), "APRS", "=/5L|!<<!!>7EG")
emit(call("N3"), "APRS", "!\x01\x02\x7f\x80garbage\x00 bytes")

rnd.shuffle(out)
header = [
    "# KIVO capture of today's position formats: TNC-2 monitor lines around",
    "# Annapolis, Maryland, from fewer position-sending stations than the P-list holds.",
    "# Callsigns and traffic are invented (tools/modern_capture.py).",
    "# Lines starting with # are skipped.",
]
sys.stdout.buffer.write(("\n".join(header + out) + "\n").encode("latin-1"))
