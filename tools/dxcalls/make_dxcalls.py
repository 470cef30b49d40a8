#!/usr/bin/env python3
"""Writes the station's call-prefix table, data/dxcalls.dat.

Each record is a prefix of up to 3 characters and the approximate centre
of the country or island that holds it, in whole degrees: latitude north
positive and longitude WEST positive, as the station reads them.

A call is placed by the last record whose prefix is not greater than the
call, so a record stands for every call from its prefix up to the next
record. That is why the table restores the parent country after a
sub-prefix ("EA8" Canary Islands, then "EA9" Ceuta, then "EB" Spain again)
and closes unallocated ranges with a 0,0 record (a zero coordinate gives
no position).

United States calls are looked up by "#" and the call-area digit and
Canadian VE calls by "*" and the digit; those records come first.

The allocations follow the ITU table of international call-sign series
and the usual amateur prefixes; positions are rounded country centres
(public knowledge, see data/DXCALLS-SOURCES.md).

Usage: make_dxcalls.py [OUTPUT]   (default: data/dxcalls.dat beside tools/)
"""
import os
import sys

NONE = None  # an unallocated range: no position

# (prefix, latitude, longitude EAST positive) -- converted on output.
# The United Kingdom's nations and islands, by the second letter of a G or
# M call (or a "2" call): England is restored after each of them.
UK = [("", 52.5, -1.5, "England"), ("D", 54.2, -4.5, "Isle of Man"), ("E", 52.5, -1.5, "England"),
      ("I", 54.6, -6.7, "Northern Ireland"), ("J", 49.2, -2.1, "Jersey"), ("K", 52.5, -1.5, "England"),
      ("M", 56.8, -4.2, "Scotland"), ("N", 52.5, -1.5, "England"), ("U", 49.5, -2.6, "Guernsey"),
      ("V", 52.5, -1.5, "England"), ("W", 52.3, -3.7, "Wales"), ("X", 52.5, -1.5, "England")]
UK_G = ("", "D", "I", "J", "M", "U", "W", "X")
UK_SHORT = ("", "M", "N", "W", "X")

CANADA = (56.0, -106.0)
SPAIN = (40.2, -3.7)
FRANCE = (46.5, 2.5)
ITALY = (42.5, 12.5)
JAPAN = (36.0, 138.0)
CHINA = (35.0, 105.0)
INDONESIA = (-2.0, 118.0)
PHILIPPINES = (12.9, 122.0)
S_KOREA = (36.5, 127.9)
N_KOREA = (40.0, 127.0)
GERMANY = (51.2, 10.4)
MEXICO = (23.0, -102.0)
RUSSIA_EU = (55.8, 37.6)
RUSSIA_AS = (60.0, 130.0)
SIBERIA_W = (57.0, 75.0)
INDIA = (22.0, 79.0)
BRAZIL = (-10.0, -53.0)
ARGENTINA = (-34.0, -64.0)
CHILE = (-33.4, -70.7)
CUBA = (21.8, -79.8)
PORTUGAL = (39.6, -8.0)
SWEDEN = (62.0, 15.0)
DENMARK = (56.0, 10.0)
FINLAND = (62.0, 26.0)
NORWAY = (61.0, 9.0)
AUSTRALIA = (-25.0, 134.0)
NEW_ZEALAND = (-41.0, 174.0)
S_AFRICA = (-29.0, 24.0)
EGYPT = (27.0, 30.0)
SAUDI = (24.0, 45.0)
GREECE = (38.3, 23.0)
TURKEY = (39.0, 35.0)
SERBIA = (44.0, 20.7)
BOSNIA = (44.0, 17.8)
POLAND = (52.0, 19.0)
CYPRUS = (35.0, 33.2)
IRAN = (32.0, 53.0)
IRAQ = (33.0, 44.0)
SYRIA = (35.0, 38.0)
MALAYSIA_W = (4.0, 102.0)
PANAMA = (8.8, -80.0)
COSTA_RICA = (10.0, -84.0)
GUATEMALA = (15.5, -90.3)
NICARAGUA = (12.9, -85.2)
HONDURAS = (14.8, -86.8)
EL_SALVADOR = (13.8, -88.9)
COLOMBIA = (4.0, -73.0)
VENEZUELA = (7.5, -66.0)
PERU = (-10.0, -76.0)
URUGUAY = (-33.0, -56.0)
LIBERIA = (6.4, -9.6)
MOROCCO = (32.0, -6.5)
ALGERIA = (28.0, 2.6)
TUNISIA = (34.0, 9.5)
SUDAN = (15.5, 30.0)
SOMALIA = (5.0, 46.0)
SINGAPORE = (1.35, 103.8)
ETHIOPIA = (9.0, 39.0)
MADAGASCAR = (-19.0, 46.7)
AFGHANISTAN = (34.0, 66.0)
HUNGARY = (47.2, 19.4)
SWITZERLAND = (46.8, 8.2)
ISRAEL = (31.4, 35.0)
THAILAND = (15.0, 101.0)
VIETNAM = (16.0, 108.0)
TAIWAN = (23.7, 121.0)

TABLE = [
    # United States call areas, by the area digit.
    ("#0", 41.0, -98.0), ("#1", 43.0, -71.5), ("#2", 42.0, -75.0), ("#3", 40.0, -77.0),
    ("#4", 34.0, -83.0), ("#5", 32.0, -97.0), ("#6", 37.0, -120.0), ("#7", 42.0, -114.0),
    ("#8", 41.0, -83.0), ("#9", 41.0, -88.0), ("#:", NONE),
    # Canadian VE calls, by the digit.
    ("*0", NONE), ("*1", 45.0, -63.0), ("*2", 47.0, -72.0), ("*3", 45.0, -79.0), ("*4", 50.0, -97.0),
    ("*5", 52.0, -106.0), ("*6", 53.0, -114.0), ("*7", 50.0, -123.0), ("*8", 62.0, -114.0),
    ("*9", 46.0, -66.0), ("*:", NONE),
    ("1A", *ITALY), ("1S", 10.0, 114.0),     ] + [("2" + s, lat, lon) for s, lat, lon, _ in UK if s in UK_SHORT] + [
    ("3A", 43.7, 7.4), ("3B", -20.3, 57.6),     ("3B9", -19.7, 63.4), ("3C", 1.9, 9.8),     ("3D", -18.0, 178.0), ("3DA", -26.5, 31.5),     ("3V", *TUNISIA), ("3W", *VIETNAM), ("3X", 10.0, -11.0),
    ("3Y", -54.4, 3.4),     ("4D", *PHILIPPINES), ("4J", 40.3, 47.7),     ("4O", 42.7, 19.3), ("4P", 7.5, 80.7), ("4T", *PERU),
    ("4U", 46.2, 6.1), ("4V", 19.0, -72.5), ("4W", -8.8, 125.7), ("4X", *ISRAEL),
    ("5A", 27.0, 17.0), ("5B", *CYPRUS), ("5C", *MOROCCO), ("5H", -6.4, 34.9),
    ("5N", 9.1, 8.7), ("5R", *MADAGASCAR),
    ("5T", 20.3, -10.3), ("5U", 17.0, 8.1), ("5V", 8.6, 0.8), ("5W", -13.8, -172.1),
    ("5X", 1.4, 32.3), ("5Y", -1.3, 36.8),
    ("6K", *S_KOREA),
    ("6P", 30.0, 70.0), ("6T", *SUDAN), ("6V", 14.5, -14.5),
    ("6Y", 18.1, -77.3),     ("7J", *JAPAN), ("7O", 15.5, 48.0), ("7P", -29.6, 28.2),
    ("7Q", -13.3, 34.3), ("7T", *ALGERIA), ("7Z", *SAUDI),
    ("8J", *JAPAN), ("8O", -22.3, 24.7), ("8P", 13.2, -59.5),
    ("8Q", 4.2, 73.5), ("8R", 5.0, -58.9),     ("9A", 45.1, 15.9), ("9B", *IRAN), ("9E", *ETHIOPIA), ("9G", 7.9, -1.0),
    ("9H", 35.9, 14.4), ("9I", -13.5, 28.0), ("9K", 29.3, 47.7), ("9L", 8.5, -11.8),
    ("9M", *MALAYSIA_W), ("9M6", 4.0, 115.0), ("9N", 28.4, 84.1), ("9O", -2.9, 23.7),
    ("9U", -3.4, 29.9), ("9V", *SINGAPORE), ("9X", -2.0, 29.9),
    ("9Y", 10.5, -61.3),
     # United States calls go by "#" and the area digit
    ("B", *CHINA), ("BM", *TAIWAN), ("BR", *CHINA), ("BU", *TAIWAN), ("BY", *CHINA),
    ("C2", -0.5, 166.9), ("C3", 42.5, 1.5), ("C5", 13.4, -16.6),
    ("C6", 24.3, -76.0), ("C8", -18.0, 35.0), ("CA", *CHILE),     ("CN", *MOROCCO), ("CO", *CUBA), ("CP", -17.0, -65.0), ("CQ", *PORTUGAL),
    ("CT3", 32.7, -16.9), ("CT4", *PORTUGAL), ("CU", 38.5, -28.0), ("CV", *URUGUAY),
        ("D2", -12.3, 17.5), ("D4", 15.1, -23.6), ("D6", -11.9, 43.9),
    ("DA", *GERMANY), ("DS", *S_KOREA), ("DU", *PHILIPPINES),
    ("E2", *THAILAND), ("E3", 15.2, 39.2), ("E4", 31.9, 35.2), ("E5", -21.2, -159.8),
    ("E6", -19.1, -169.9), ("E7", *BOSNIA), ("EA", *SPAIN), ("EA6", 39.6, 2.9), ("EA7", *SPAIN),
    ("EA8", 28.3, -15.8), ("EA9", 35.6, -4.5), ("EB", *SPAIN), ("EI", 53.3, -8.0),
    ("EK", 40.1, 45.0), ("EM", 49.0, 32.0), ("EP", *IRAN), ("ER", 47.2, 28.5),
    ("ES", 58.7, 25.0), ("ET", *ETHIOPIA), ("EU", 53.7, 27.9), ("EX", 41.2, 74.8),
    ("EZ", 39.0, 59.6),
    ("F", *FRANCE), ("FG", 16.2, -61.6), ("FH", -12.8, 45.2), ("FJ", 17.9, -62.8),
    ("FK", -21.5, 165.5), ("FM", 14.6, -61.0),     ("FO", -17.7, -149.4), ("FP", 46.9, -56.3), ("FR", -21.1, 55.5),
    ("FS", 18.1, -63.1), ("FT", -49.3, 69.5), ("FW", -13.3, -176.2),
    ("FY", 4.0, -53.0), ] + [("G" + s, lat, lon) for s, lat, lon, _ in UK if s in UK_G] + [
    ("H4", -9.4, 160.0),     ("HA", *HUNGARY), ("HB", *SWITZERLAND), ("HB0", 47.1, 9.5),
    ("HB1", *SWITZERLAND), ("HC", -1.8, -78.2), ("HC8", -0.7, -90.5), ("HC9", -1.8, -78.2),
    ("HE", *SWITZERLAND), ("HG", *HUNGARY), ("HH", 19.0, -72.5),
    ("HJ", *COLOMBIA), ("HK0", 12.5, -81.7), ("HK1", *COLOMBIA),
    ("HL", *S_KOREA), ("HO", *PANAMA), ("HQ", *HONDURAS),
    ("HS", *THAILAND), ("HU", *EL_SALVADOR), ("HV", 41.9, 12.5),
    ("HZ", *SAUDI),
    ("I", *ITALY), ("IM", 40.1, 9.0), ("IN", *ITALY), ("IS", 40.1, 9.0), ("IT", *ITALY),
    ("IT9", 37.6, 14.0), ("IU", *ITALY),
    ("J2", 11.8, 42.6), ("J3", 12.1, -61.7), ("J5", 12.0, -15.0),
    ("J6", 13.9, -61.0), ("JA", *JAPAN),
    ("JD1", 27.1, 142.2), ("JD2", *JAPAN), ("JT", 47.0, 105.0), ("JW", 78.2, 16.0),
    ("JX", 71.0, -8.3), ("JY", 31.2, 36.5),
    # United States entities outside the 48 states; the station looks up
    # AH, AL, KH, KL, KP, NH, NL, NP, WH, WL and WP calls (with a digit
    # third) under "K". KH7 is Hawaii, KP4 Puerto Rico with KP3.
    ("KH0", 15.2, 145.7), ("KH1", 0.5, -176.5), ("KH2", 13.4, 144.8), ("KH3", 16.7, -169.5),
    ("KH4", 28.2, -177.4), ("KH5", 5.9, -162.1), ("KH6", 20.8, -156.3), ("KH8", -14.3, -170.7),
    ("KH9", 19.3, 166.6), ("KL", 64.0, -150.0), ("KP1", 18.4, -75.0), ("KP2", 18.3, -64.9),
    ("KP3", 18.2, -66.5), ("KP5", 18.4, -67.5),
    ("L2", *ARGENTINA), ("LA", *NORWAY), ("LO", *ARGENTINA), ("LX", 49.8, 6.1),
    ("LY", 55.2, 23.9), ("LZ", 42.7, 25.5),
] + [("M" + s, lat, lon) for s, lat, lon, _ in UK if s in UK_SHORT] + [
     # United States
    ("OA", *PERU), ("OD", 33.9, 35.9), ("OE", 47.5, 14.5), ("OF", *FINLAND),
    ("OH1", *FINLAND),     ("OK", 49.8, 15.5), ("ON", 50.6, 4.5), ("OU", *DENMARK),
    ("OX", 72.0, -40.0), ("OY", 62.0, -6.8), ("OZ", *DENMARK),
    ("P2", -6.3, 147.0), ("P4", 12.5, -70.0),     ("PA", 52.1, 5.3), ("PJ", 12.2, -69.0), ("PJ5", 17.8, -63.1),
    ("PK", *INDONESIA), ("PP", *BRAZIL), ("PY0", -3.9, -32.4), ("PY1", *BRAZIL),
    ("PZ", 4.0, -56.0),
        ("R", *RUSSIA_EU), ("R0", *RUSSIA_AS), ("R1", *RUSSIA_EU), ("R8", *SIBERIA_W), ("RA", *RUSSIA_EU),
    ("S0", 24.7, -13.0), ("S2", 23.7, 90.4),     ("S5", 46.1, 14.8), ("S7", -4.7, 55.5), ("S9", 0.6, 6.7),
    ("SA", *SWEDEN), ("SN", *POLAND), ("SU", *EGYPT),
    ("SV", *GREECE), ("SV5", 36.4, 28.0), ("SV6", *GREECE), ("SV9", 35.2, 24.9),     ("T2", -8.5, 179.2), ("T30", 1.4, 173.0),     ("T32", 1.9, -157.4), ("T5", *SOMALIA),
    ("T6", *AFGHANISTAN), ("T7", 43.9, 12.5), ("T8", 7.5, 134.6), ("TA", *TURKEY),
    ("TF", 64.9, -19.0), ("TG", *GUATEMALA),
    ("TI", *COSTA_RICA), ("TI9", 5.5, -87.1), ("TJ", 5.7, 12.4),
    ("TK", 42.0, 9.0), ("TL", 6.6, 20.9), ("TM", *FRANCE), ("TN", -0.7, 15.2),     ("TS", *TUNISIA), ("TT", 15.5, 18.7), ("TU", 7.5, -5.5),     ("TY", 9.3, 2.3), ("TZ", 17.0, -4.0),
    ("U", *RUSSIA_EU), ("UA0", *RUSSIA_AS), ("UA1", *RUSSIA_EU), ("UA2", 54.7, 21.0),
    ("UA3", *RUSSIA_EU), ("UA8", *SIBERIA_W), ("UB", *RUSSIA_EU), ("UJ", 41.4, 64.6),
    ("UN", 48.0, 67.0), ("UR", 49.0, 32.0),
    ("V2", 17.1, -61.8), ("V3", 17.2, -88.5), ("V4", 17.3, -62.7), ("V5", -22.0, 17.1),
    ("V6", 6.9, 158.2), ("V7", 7.1, 171.2), ("V8", 4.5, 114.7), ("VA", *CANADA),
            ("VH", *AUSTRALIA), ("VO", *CANADA),
        ("VP2", 18.0, -63.5), ("VP5", 21.7, -71.8), ("VP6", -25.1, -130.1),
    ("VP8", -51.7, -59.0), ("VP9", 32.3, -64.8), ("VQ9", -7.3, 72.4),
    ("VR", 22.3, 114.2), ("VU", *INDIA), ("VX", *CANADA),          # United States
    ("XA", *MEXICO),     ("XS", *CHINA), ("XT", 12.3, -1.6), ("XU", 12.6, 104.9), ("XV", *VIETNAM), ("XW", 19.9, 102.5),
    ("XX9", 22.2, 113.5), ("XY", 21.0, 96.0),
    ("Y2", *GERMANY), ("YA", *AFGHANISTAN), ("YB", *INDONESIA), ("YI", *IRAQ),
    ("YJ", -16.0, 167.0), ("YL", 56.9, 24.6), ("YN", *NICARAGUA),
    ("YO", 45.9, 25.0), ("YS", *EL_SALVADOR), ("YT", *SERBIA), ("YV", *VENEZUELA),
        ("Z2", -19.0, 29.9), ("Z3", 41.6, 21.7),     ("Z8", 7.0, 30.0), ("ZA", 41.2, 20.0), ("ZB", 36.1, -5.4),
    ("ZC4", 34.6, 33.0), ("ZD7", -15.9, -5.7),
    ("ZD8", -7.9, -14.4), ("ZD9", -37.1, -12.3), ("ZF", 19.3, -81.2),     ("ZL", *NEW_ZEALAND), ("ZL7", -44.0, -176.5),
    ("ZM", *NEW_ZEALAND),     ("ZP", -23.4, -58.4), ("ZR", *S_AFRICA), ("ZS8", -46.9, 37.7), ("ZS9", *S_AFRICA),
    ]

MAX_RECORDS = 350  # what the station holds, the END record included


def degrees(x):
    """Whole degrees, rounded half away from zero; a real place never gets 0
    (0 means "no position"), so a value that rounds to 0 keeps its sign as 1."""
    r = int(abs(x) + 0.5)
    if r == 0:
        r = 1
    return r if x >= 0 else -r


def records():
    out = []
    for entry in TABLE:
        prefix = entry[0]
        if len(entry) == 2:
            out.append((prefix, 0, 0))
        else:
            lat, lon_east = entry[1], entry[2]
            out.append((prefix, degrees(lat), degrees(-lon_east)))
    return out


def lookup(recs, call):
    """The station's rule: the last record whose prefix is not greater than
    the call's first characters of the same length."""
    found = (0, 0)
    for prefix, lat, lon in recs:
        if prefix > call[: len(prefix)]:
            break
        found = (lat, lon)
    return found


def check(recs):
    prefixes = [p for p, _, _ in recs]
    assert prefixes == sorted(prefixes), "records out of order"
    assert len(set(prefixes)) == len(prefixes), "duplicate prefix"
    assert len(recs) + 1 <= MAX_RECORDS, f"{len(recs) + 1} records, at most {MAX_RECORDS}"
    for p, lat, lon in recs:
        assert 1 <= len(p) <= 3 and " " not in p and "," not in p, p
        assert -90 <= lat <= 90 and -180 <= lon <= 180, p
    samples = {
        "#6": (37, 120), "#9": (41, 88), "*3": (45, 79), "*0": (0, 0), "#A": (0, 0),
        "G4ABC": (53, 2), "GM3XYZ": (57, 4), "MW0AAA": (52, 4), "2E0XXX": (53, 2),
        "EA8BH": (28, 16), "EA5ZZ": (40, 4), "EB8AA": (40, 4), "EC1X": (40, 4),
        "DL1ABC": (51, -10), "JA1XYZ": (36, -138), "JD1BIC": (27, -142), "JE1": (36, -138),
        "ZL1ABC": (-41, -174), "ZS6XX": (-29, -24), "ZS8M": (-47, -38), "ZT1": (-29, -24),
        "VK2ABC": (-25, -134), "VA3XYZ": (56, 106), "VO1AA": (56, 106), "VY0X": (56, 106),
        "F5XYZ": (47, -3), "FO5AA": (-18, 149), "HB9XX": (47, -8), "HB0A": (47, -10),
        "PY2AA": (-10, 53), "UA9ABC": (57, -75), "UA3AA": (56, -38), "UA0XYZ": (60, -130), "R9ABC": (57, -75),
        "9M6XX": (4, -115), "9M2AB": (4, -102), "4X1AB": (31, -35), "0ABC": (0, 0),
        "T32XX": (2, 157), "5Y1AB": (-1, -37),
        "KH6ABC": (21, 156), "KH7X": (21, 156), "KL7AA": (64, 150), "KL0X": (64, 150),
        "KP4AB": (18, 67), "KP3A": (18, 67), "KP2A": (18, 65), "KH2AA": (13, -145), "KH0X": (15, -146),
        "KH9A": (19, -167), "KH8AA": (-14, 171),
    }
    for call, want in samples.items():
        got = lookup(recs, call)
        assert got == want, f"{call}: {got}, expected {want}"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "dxcalls.dat")
    recs = records()
    check(recs)
    with open(target, "w", newline="") as f:
        for p, lat, lon in recs:
            f.write(f"{p},{lat},{lon}\r\n")
        f.write("END,0,0\r\n")
    print(f"{target}: {len(recs) + 1} records")


if __name__ == "__main__":
    main()
