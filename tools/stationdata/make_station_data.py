#!/usr/bin/env python3
"""Writes the shipped CAPGRID.dat and NWSposns.dat into the data folder.

    python3 tools/stationdata/make_station_data.py [DATA_DIR]

CAPGRID.dat comes from the chart table below. NWSposns.dat is read from
Debian's weather-util-data package (/usr/share/weather-util/stations.gz,
the NOAA/NWS observing stations with their positions); install it with
`apt-get install weather-util-data` first. data/STATION-DATA-SOURCES.md
says where each figure comes from.
"""
import gzip
import math
import os
import re
import sys

# Sectional aeronautical charts of the contiguous United States, on which
# the Civil Air Patrol numbers its 15-minute search cells: name (6
# characters), north edge and south edge (degrees north), west edge and
# east edge (degrees west). The limits are whole or quarter degrees and
# tile the country without overlaps, so that every point is on one chart.
CHARTS = [
    ("ALBUQ", 36.0, 32.0, 109.0, 102.0),
    ("ATLNTA", 36.0, 32.0, 88.0, 81.0),
    ("BILLNG", 49.0, 44.5, 109.0, 101.0),
    ("BRWNSV", 28.0, 24.0, 103.0, 97.0),
    ("CHARLT", 36.0, 32.0, 81.0, 75.0),
    ("CHEYNE", 44.5, 40.0, 109.0, 101.0),
    ("CHICGO", 44.0, 40.0, 93.0, 85.0),
    ("CINCIN", 40.0, 36.0, 84.0, 78.0),
    ("DALFTW", 36.0, 32.0, 102.0, 95.0),
    ("DENVER", 40.0, 36.0, 111.0, 104.0),
    ("DETRT", 44.0, 40.0, 85.0, 77.0),
    ("ELPASO", 32.0, 28.0, 109.0, 103.0),
    ("GRNBAY", 48.25, 44.0, 93.0, 85.0),
    ("GRTFLS", 49.0, 44.5, 117.0, 109.0),
    ("HALFAX", 48.0, 44.0, 69.0, 61.0),
    ("HOUSTN", 32.0, 28.0, 97.0, 91.0),
    ("JAXVIL", 32.0, 28.0, 85.0, 79.0),
    ("KANCTY", 40.0, 36.0, 97.0, 90.0),
    ("KLMFLS", 44.5, 40.0, 125.0, 117.0),
    ("LASVGS", 40.0, 36.0, 118.0, 111.0),
    ("LHURON", 48.0, 44.0, 85.0, 77.0),
    ("LOSANG", 36.0, 32.0, 122.0, 115.0),
    ("MEMPHS", 36.0, 32.0, 95.0, 88.0),
    ("MIAMI", 28.0, 24.0, 83.0, 77.0),
    ("MONTRL", 48.25, 44.0, 77.0, 69.0),
    ("NEWYRK", 44.0, 40.0, 77.0, 69.0),
    ("NORLNS", 32.0, 28.0, 91.0, 85.0),
    ("OMAHA", 44.5, 40.0, 101.0, 93.0),
    ("PHOENX", 36.0, 32.0, 115.0, 109.0),
    ("SANANT", 32.0, 28.0, 103.0, 97.0),
    ("SANFRN", 40.0, 36.0, 125.0, 118.0),
    ("SEATTL", 49.0, 44.5, 125.0, 117.0),
    ("SLTLAK", 44.5, 40.0, 117.0, 109.0),
    ("STLOUS", 40.0, 36.0, 90.0, 84.0),
    ("TWNCTY", 49.0, 44.5, 101.0, 93.0),
    ("WASHDC", 40.0, 36.0, 78.0, 72.0),
    ("WICHTA", 40.0, 36.0, 104.0, 97.0),
]


def degrees(x):
    """A degree value in the 5 columns of a chart record."""
    for digits in (2, 1, 0):
        t = f"{x:.{digits}f}"
        if len(t) <= 5:
            return t.rjust(5)
    raise ValueError(x)


def cap_grid():
    assert len(CHARTS) == 37, len(CHARTS)
    assert CHARTS[0][0].startswith("ALB")  # the station's "already loaded" mark
    lines = []
    for name, north, south, west, east in CHARTS:
        cols, rows = (west - east) * 4, (north - south) * 4
        assert cols == int(cols) and rows == int(rows) and 0 < cols < 100 and 0 < rows < 100, name
        line = f"{name:<6} {degrees(north)} {degrees(west)} {int(cols):2d} {int(rows):2d}"
        assert len(line) == 24 and "," not in line, line
        lines.append(line)
    return lines


def nws_positions(stations_gz):
    """ICAO id, latitude and west longitude (degrees), name: every station
    north of the equator and west of Greenwich with a known position."""
    text = gzip.open(stations_gz, "rt", encoding="utf-8").read()
    out = []
    for block in re.split(r"\n(?=\[)", text):
        m = re.match(r"\[([a-z0-9]{4})\]", block)
        if not m:
            continue
        fields = dict(re.findall(r"^(\w+) = (.*)$", block, re.M))
        loc = re.match(r"\(([-0-9.]+), ([-0-9.]+)\)", fields.get("location", ""))
        name = fields.get("description", "")
        if not loc or name.startswith("unknown station"):
            continue
        if not name.endswith(", United States"):
            continue
        lat, lon = math.degrees(float(loc.group(1))), math.degrees(float(loc.group(2)))
        if lat <= 0 or lon >= 0:
            continue
        name = name[: -len(", United States")]
        name = name.encode("ascii", "replace").decode("ascii").replace("?", " ")
        out.append((m.group(1).upper(), lat, -lon, name))
    return sorted(out)


def ddmm(x, width):
    d = int(x)
    m = round((x - d) * 60)
    if m == 60:
        d, m = d + 1, 0
    return f"{d}{m:02d}".rjust(width)


def nws_lines(stations):
    lines = []
    for ident, lat, west, name in stations:
        line = f"{ident:<5}  {ddmm(lat, 4)} {ddmm(west, 5)}  {name}"
        assert line[7:11] == ddmm(lat, 4) and line[12:17] == ddmm(west, 5), line
        lines.append(line[:79])
    return lines


def write(path, lines):
    with open(path, "w", newline="\r\n", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    write(os.path.join(data, "CAPGRID.dat"), cap_grid())
    stations = nws_positions("/usr/share/weather-util/stations.gz")
    write(os.path.join(data, "NWSposns.dat"), nws_lines(stations))
    print(f"CAPGRID.dat: {len(CHARTS)} charts; NWSposns.dat: {len(stations)} stations")


if __name__ == "__main__":
    main()
