#!/usr/bin/env python3
# Writes data/demo.txt, the invented traffic the demo plays: fixed stations,
# digipeaters, weather stations, mobiles moving along real roads around
# Annapolis and Baltimore, objects, messages and a few lines the station
# refuses. Seeded, so it writes the same file every time.
import os
import math, random
random.seed(7)

def lat_t(lat):
    d = int(lat); m = (lat - d) * 60
    if round(m, 2) >= 60: d += 1; m = 0
    return f"{d:02d}{m:05.2f}N"
def lon_t(lon):
    d = int(lon); m = (lon - d) * 60
    if round(m, 2) >= 60: d += 1; m = 0
    return f"{d:03d}{m:05.2f}W"
def dm(deg, minutes): return deg + minutes / 60.0

PATHS = ["APRS,RELAY*,WIDE", "APRS,N3XDG-1*,WIDE", "APRS,WIDE*", "APRS,RELAY,WIDE*",
         "APRS", "APRS,K3DGJ-2*", "APRS,RELAY*", "APRS,N3XDG-1,K3DGJ-2*"]
def path(): return random.choice(PATHS)

N = 360
slots = [[] for _ in range(N)]
def put(t, line):
    t = max(0, min(N - 1, int(t)))
    slots[t].append(line)

def stamp(t):
    # the capture starts at 14:00 on the 21st
    m = 14 * 60 + t // 60
    return f"21{m // 60:02d}{m % 60:02d}"

# ---- fixed stations: call, lat, lon, symbol, comment, how shown
fixed = [
    ("N3QJX",   dm(38, 58.72), dm(76, 29.48), "-", "Annapolis - Eastport QTH"),
    ("W3XKV",   dm(39, 4.11),  dm(76, 33.27), "-", "Severna Park, mon 147.105"),
    ("KB3QZV",  dm(39, 10.05), dm(76, 37.42), "-", "Glen Burnie"),
    ("K3VXQ",   dm(38, 57.30), dm(76, 44.15), "-", "Bowie MD  APRS since 93"),
    ("N3ZQW",   dm(39, 12.40), dm(76, 51.80), "-", "Columbia - Owen Brown"),
    ("WB3QXJ",  dm(38, 59.10), dm(76, 19.60), "-", "Stevensville, Kent Island"),
    ("KC3XQB",  dm(38, 56.90), dm(76, 33.10), "-", "Edgewater - South River"),
    ("N3JXZ",   dm(39, 0.55),  dm(76, 41.20), "-", "Crofton"),
    ("W3ZJQ",   dm(39, 5.00),  dm(76, 42.10), "-", "Odenton near Ft Meade"),
    ("KB3JXW",  dm(39, 6.50),  dm(76, 34.30), "-", "Pasadena - Lake Shore"),
    ("N3XWQ",   dm(39, 24.10), dm(76, 36.20), "-", "Towson"),
    ("K3QXZ",   dm(39, 16.20), dm(76, 47.90), "-", "Ellicott City"),
    ("WA3XQZ",  dm(39, 2.10),  dm(76, 30.40), "-", "Arnold - Broadneck"),
    ("N3VQZ",   dm(38, 41.40), dm(76, 32.10), "-", "Chesapeake Beach"),
    ("KC3JQX",  dm(38, 47.20), dm(76, 33.40), "-", "Deale - Herring Bay"),
    ("W3QXV",   dm(39, 1.80),  dm(76, 35.60), "y", "Millersville  2m/70cm beam"),
    ("KB3XZQ",  dm(39, 17.10), dm(76, 36.90), "-", "Baltimore - Federal Hill"),
    ("N3QZX",   dm(39, 20.40), dm(76, 29.80), "-", "Dundalk-Essex"),
    ("K3ZQJ",   dm(38, 46.20), dm(76, 4.40),  "-", "Easton MD"),
    ("W3JXQ",   dm(39, 8.20),  dm(76, 26.10), "-", "Gibson Island"),
    ("KC3ZXJ",  dm(38, 53.40), dm(76, 30.90), "-", "Shady Side"),
    ("N3XQV",   dm(39, 9.30),  dm(76, 40.10), "-", "Linthicum near BWI"),
    ("WB3ZXQ",  dm(39, 3.40),  dm(76, 38.90), "-", "Gambrills"),
    ("K3JQW",   dm(38, 58.90), dm(76, 29.90), "K", "USNA radio club"),
    ("N3QVJ",   dm(38, 58.40), dm(76, 30.30), "h", "AAMC hospital ARES"),
    ("KB3QWX",  dm(39, 0.10),  dm(76, 24.00), "-", "Sandy Point"),
    ("W3VZQ",   dm(39, 13.30), dm(76, 40.80), "-", "Elkridge"),
    ("N3ZJX",   dm(38, 55.60), dm(76, 36.40), "-", "Davidsonville"),
    ("KC3QZX",  dm(39, 18.90), dm(76, 24.30), "-", "Middle River"),
    ("K3XJV",   dm(38, 52.10), dm(76, 16.70), "-", "Tilghman Island"),
]
digis = [
    ("N3XDG-1", dm(39, 4.15), dm(76, 33.80), "#", "RELAY WIDE digi Severna Park 400ft"),
    ("K3DGJ-2", dm(39, 17.60), dm(76, 37.20), "#", "WIDE digi Baltimore downtown"),
    ("W3DGQ-3", dm(38, 58.20), dm(76, 20.10), "#", "RELAY digi Kent Island"),
]
wx = [
    ("N3WXA",  dm(38, 58.50), dm(76, 28.90), "Annapolis harbor WX"),
    ("KB3WXQ", dm(39, 4.60),  dm(76, 32.70), "Severna Park WX"),
    ("W3WXZ",  dm(39, 10.80), dm(76, 40.20), "BWI area WX"),
    ("KC3WXJ", dm(38, 59.40), dm(76, 18.20), "Kent Island WX"),
    ("N3WXV",  dm(39, 0.90),  dm(76, 41.60), "Crofton WX"),
]

def bang(lat, lon, sym, rest=""):
    return f"!{lat_t(lat)}/{lon_t(lon)}{sym}{rest}"

for i, (call, la, lo, sym, cmt) in enumerate(fixed):
    kind = i % 5
    first = random.randint(2, 150)
    for rep in range(random.choice([2, 3, 3, 4])):
        t = first + rep * random.randint(70, 110)
        if kind == 3:
            put(t, f"{call}>{path()}:/{stamp(t)}/{lat_t(la)}/{lon_t(lo)}{sym}{cmt}")
        elif kind == 4:
            put(t, f"{call}>{path()}:KIVO 5.06 {bang(la, lo, sym, ' ' + cmt)}")
        else:
            put(t, f"{call}>{path()}:{bang(la, lo, sym, cmt)}")
for j, (call, la, lo, sym, cmt) in enumerate(digis):
    put(5 + j * 40, f"{call}>APRS:{bang(la, lo, sym, cmt)}")
    put(170 + j * 40, f"{call}>ID:{call}/R RELAY/D WIDE/D")
    put(290 + j * 10, f"{call}>APRS:{bang(la, lo, sym, cmt)}")

def hexwx(dirn, speed, temp, rain):
    d = int(round(dirn / 22.5)) % 16
    return "#" + f"{d:X}" + f"{int(speed * 1.6):02X}" + f"{temp + 56:02X}" + "0000" + f"{rain:04X}"

for j, (call, la, lo, cmt) in enumerate(wx):
    t0 = 10 + j * 23
    dirn = random.choice([315, 337, 292, 270, 247])
    spd = random.randint(4, 14)
    temp = random.randint(36, 44)
    put(t0, f"{call}>{path()}:{bang(la, lo, '_', f'{dirn:03d}/{spd:03d}/T{temp:03d}/R00/P01/B{random.randint(120, 160):03d} {cmt}')}")
    rain = 300 + j * 17
    for k in range(1, 6):
        t = t0 + k * 55
        dirn2 = (dirn + random.choice([-22.5, 0, 22.5])) % 360
        temp2 = temp + random.choice([-1, 0, 0, 1])
        p = hexwx(dirn2, spd + random.randint(-2, 3), temp2, rain + k)
        assert len(p) == 14, p
        put(t, f"{call}>{path()}:{p}")

# ---- mobiles: waypoints (lat, lon), speed mph, period, format, symbol
def lerp_route(route, dist):
    # route: list of (lat, lon); dist in miles along it
    for a, b in zip(route, route[1:]):
        dy = (b[0] - a[0]) * 60 * 1.15
        dx = -(b[1] - a[1]) * 60 * 1.15 * math.cos(math.radians(a[0]))
        seg = math.hypot(dx, dy)
        if dist <= seg or b == route[-1]:
            f = min(1.0, dist / seg) if seg else 0
            course = (math.degrees(math.atan2(dx, dy)) + 360) % 360
            return a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, course
        dist -= seg
    return route[-1][0], route[-1][1], 0

mobiles = [
    # US-50 from Kent Island west over the Bay Bridge to Annapolis and on toward Bowie
    ("N3XYZ-9", [(dm(38, 58.9), dm(76, 18.9)), (dm(39, 0.5), dm(76, 23.5)), (dm(38, 59.9), dm(76, 27.5)),
                 (dm(38, 59.2), dm(76, 32.0)), (dm(38, 58.2), dm(76, 38.0)), (dm(38, 57.8), dm(76, 44.0))],
     58, 21, "bang", ">", "Tom - on the road, 146.52"),
    # I-97 north from Annapolis toward Glen Burnie and Baltimore
    ("KC3QVX-9", [(dm(39, 0.2), dm(76, 34.0)), (dm(39, 3.5), dm(76, 36.2)), (dm(39, 8.0), dm(76, 37.8)),
                  (dm(39, 11.5), dm(76, 39.0))],
     62, 24, "slash", "k", "Mike in the pickup"),
    # MD-2 south from Severna Park to Annapolis and Edgewater
    ("W3JQZ-7", [(dm(39, 5.0), dm(76, 33.5)), (dm(39, 1.8), dm(76, 32.2)), (dm(38, 59.5), dm(76, 31.0)),
                 (dm(38, 57.5), dm(76, 33.2))],
     42, 27, "at", "j", "Handheld in the jeep"),
    # I-695 around the south of Baltimore, position by GPS sentences
    ("K3XVB-9", [(dm(39, 12.3), dm(76, 32.5)), (dm(39, 12.9), dm(76, 37.0)), (dm(39, 14.2), dm(76, 40.8)),
                 (dm(39, 16.8), dm(76, 43.9))],
     55, 22, "nmea", ">", ""),
    # a sailboat on the Bay off Annapolis
    ("N3YQX-11", [(dm(38, 57.8), dm(76, 26.5)), (dm(38, 59.6), dm(76, 25.2)), (dm(39, 0.8), dm(76, 24.9))],
     7, 35, "z", "Y", "S/V Osprey - sailing, QRV 2m"),
    # I-95 southbound from Baltimore toward Washington
    ("KB3ZQJ-9", [(dm(39, 15.8), dm(76, 39.9)), (dm(39, 12.5), dm(76, 44.5)), (dm(39, 8.9), dm(76, 48.2)),
                  (dm(39, 5.5), dm(76, 51.0))],
     66, 23, "bang", "v", "Van to DC, wide2"),
    # a bicycle on the B&A trail
    ("W3ZQX-5", [(dm(39, 8.9), dm(76, 37.0)), (dm(39, 5.9), dm(76, 34.4)), (dm(39, 3.0), dm(76, 32.4))],
     14, 30, "bang", "b", "B&A trail ride"),
]

def nmea_cs(s):
    c = 0
    for ch in s: c ^= ord(ch)
    return f"{c:02X}"

for m, (call, route, mph, period, fmt, sym, cmt) in enumerate(mobiles):
    t = 3 + m * 4
    while t < N:
        speed = max(1, mph + random.randint(-6, 4))
        dist = mph * t / 3600.0
        la, lo, course = lerp_route(route, dist)
        cs = f"{int(round(course)) % 360:03d}/{speed:03d}"
        if fmt == "bang":
            line = f"{call}>{path()}:{bang(la, lo, sym, cs + ' ' + cmt)}"
        elif fmt == "slash":
            line = f"{call}>{path()}:/{stamp(t)}/{lat_t(la)}/{lon_t(lo)}{sym}{cs}/{cmt}"
        elif fmt == "at":
            line = f"{call}>{path()}:@{stamp(t)}/{lat_t(la)}/{lon_t(lo)}{sym}{cs}/{cmt}"
        elif fmt == "z":
            line = f"{call}>{path()}:z{stamp(t)}/{lat_t(la)}/{lon_t(lo)}{sym}{cs}/{cmt}"
        else:
            hh = 14 * 3600 + t
            tm = f"{hh // 3600 + 5:02d}{hh // 60 % 60:02d}{hh % 60:02d}"  # UTC
            knots = speed / 1.15
            body = (f"GPRMC,{tm},A,{lat_t(la)[:-1]},N,{lon_t(lo)[:-1]},W,"
                    f"{knots:05.1f},{course:05.1f},211226,011.0,W")
            line = f"{call}>GPSMV,{random.choice(['RELAY*,WIDE', 'WIDE*', 'K3DGJ-2*'])}:${body}*{nmea_cs(body)}"
        put(t, line)
        t += period + random.randint(-3, 3)

# ---- objects (name blank-padded to 9, then "*" live or "-" killed)
def obj(sender, name, t, la, lo, sym, text, mark="*"):
    put(t, f"{sender}>{path()}:{name:<9}{mark}{stamp(t)}/{lat_t(la)}/{lon_t(lo)}{sym}{text}")
obj("N3QJX", "HAMFEST", 12, dm(39, 0.10), dm(76, 36.90), "E", "Hamfest Sat 0800 fairgrounds")
obj("N3QJX", "HAMFEST", 160, dm(39, 0.10), dm(76, 36.90), "E", "Hamfest Sat 0800 fairgrounds")
obj("N3QJX", "HAMFEST", 300, dm(39, 0.10), dm(76, 36.90), "E", "Hamfest Sat 0800 fairgrounds")
obj("W3QXV", "SKYWARN", 40, dm(39, 1.80), dm(76, 35.60), "T", "Net on 147.105 at 1900")
obj("W3QXV", "SKYWARN", 220, dm(39, 1.80), dm(76, 35.60), "T", "Net on 147.105 at 1900")
obj("K3JQW", "REGATTA", 60, dm(38, 57.20), dm(76, 27.40), "Y", "Frostbite race committee boat")
obj("K3JQW", "REGATTA", 240, dm(38, 57.25), dm(76, 27.10), "Y", "Frostbite race committee boat")
obj("KB3QZV", "ACCIDENT", 90, dm(39, 7.40), dm(76, 37.10), "a", "I-97 NB lane 2 blocked")
obj("KB3QZV", "ACCIDENT", 200, dm(39, 7.40), dm(76, 37.10), "a", "I-97 NB cleared", mark="-")
obj("N3QVJ", "EOC-AA", 130, dm(38, 59.00), dm(76, 31.80), "+", "County EOC ARES 146.73")
obj("WB3QXJ", "BAYBRIDGE", 250, dm(38, 59.90), dm(76, 23.40), "/", "Bridge wind warning")

# ---- messages (addressee padded to 9, ":" text, optional "{n")
def msg(t, frm, to, text):
    put(t, f"{frm}>{path()}:{to:<9}:{text}")
msg(25, "N3XYZ-9", "W3QXV", "On 50 at the bridge, ETA 20 min{1")
msg(29, "W3QXV", "N3XYZ-9", "ack1")
msg(48, "W3QXV", "N3XYZ-9", "Roger, coffee is on{7")
msg(62, "W3QXV", "N3XYZ-9", "Roger, coffee is on{7")
msg(66, "N3XYZ-9", "W3QXV", "ACK7")
msg(110, "KC3QVX-9", "KB3QZV", "Wreck on 97 near exit 14{3")
msg(113, "KB3QZV", "KC3QVX-9", "ack3")
msg(140, "N3YQX-11", "K3JQW", "Start delayed 15 min?{2")
msg(171, "K3JQW", "N3YQX-11", "ack2")
msg(175, "K3JQW", "N3YQX-11", "Yes, new start 1430{4")
msg(181, "N3YQX-11", "K3JQW", "ack4")
msg(205, "KB3ZQJ-9", "N3ZQW", "Passing Columbia, QSY 146.55?{5")
msg(265, "KB3ZQJ-9", "N3ZQW", "Passing Columbia, QSY 146.55?{5")
msg(80, "W3XKV", "BLN1", "AACRAC meeting Tue 1930 at the library")
msg(240, "N3QVJ", "BLN2", "ARES drill Sat 0900 - check in on 146.73")
msg(300, "W3XKV", "BLN1", "AACRAC meeting Tue 1930 at the library")

# ---- plain beacons, status texts, a query, grid squares
put(15, f"W3ZJQ>{path()}:Monitoring 145.79 APRS and 146.805 rptr")
put(55, f"KB3XZQ>CQ,RELAY*,WIDE:CQ CQ de KB3XZQ - anyone for a sked on 6m?")
put(95, f"K3VXQ>BEACON,WIDE*:Bowie APRS - Packet BBS on 145.01")
put(150, f"N3ZJX>{path()}:[FM18] Davidsonville, QRV 2m SSB")
put(185, f"WA3XQZ>{path()}:[FM19ha] portable from the park")
put(215, f"N3XWQ>{path()}:?APRS?")
put(235, f"KC3XQB>{path()}:Ping! (test pkt via RELAY,WIDE)")
put(275, f"W3ZJQ>{path()}:Monitoring 145.79 APRS and 146.805 rptr")
put(310, f"N3JXZ>BEACON:Crofton net Thurs 2000 on 147.225")

# ---- lines the station refuses (each marked for the capture test)
refused = {
    45:  ("source call too short", f"K3>{path()}:!3859.00N/07630.00W-short call"),
    120: ("a destination the beacons-only filter drops", f"N3ZQW>TEST,RELAY*:hello test 1 2 3"),
    190: ("no header", "GARBLED ,,-*(&$#@ noise burst"),
    255: ("payload too short", f"W3VZQ>{path()}:ok"),
    280: ("longer than 128 characters",
          f"KB3QWX>{path()}:" + "This beacon text runs on and on well past what a TNC line may carry, "
          "so the station throws it away instead of storing a cut line"),
}

out = ["# KIVO demo capture: TNC-2 monitor lines from around Annapolis and Baltimore,",
       "# Maryland. Callsigns and traffic are invented. Played by the TNC simulator",
       "# (sim:data/demo.txt); lines starting with # are skipped.", ""]
count = 0
for t in range(N):
    if t in refused:
        why, line = refused[t]
        out.append(f"# refused on purpose: {why}")
        out.append(line); count += 1
    for line in slots[t]:
        assert len(line) <= 128, line
        out.append(line); count += 1
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "demo.txt"), "w").write("\n".join(out) + "\n")
print(count)
