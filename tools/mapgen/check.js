#!/usr/bin/env node
// Checks a made map set against its sources, as the station will use it:
//
//   node check.js ../../data [STEP]
//
// 1. Declared areas: a map is chosen for a view it holds when no later
//    listed map holds it (the station's rule), so at each range it is drawn
//    at, the views on a grid over its square that choose it (the corners
//    and edges among them) must find its data out to their own edges: the
//    outer fifth of such a view, on the side away from the map's centre, where
//    the sources hold a shore or a country border at the detail the map is
//    made from and the map holds nothing is a fault.
// 2. Views over land: on a grid of points over all land (every STEP
//    degrees, 0.5 unless given), at 8, 32, 256 and 1024 miles, the view the
//    station draws is empty when the sources hold a shore, river or border
//    in it and the chosen map draws none (or is too coarse to be drawn).
// Prints a table of counts and a sample of faults; exits 1 on any fault of
// the first kind or any empty view away from Antarctica.
'use strict';

const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const topojson = require('topojson-client');

const dataDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'data'));
const STEP = +(process.argv[3] || 0.5);
const RANGES = [8, 32, 256, 1024];

// ------------------------------------------------------------ the shipped set

function readList() {
  const lines = fs.readFileSync(path.join(dataDir, 'MAPLIST.kvo'), 'latin1').split(/\r?\n/);
  const at = lines.indexOf('* BEGIN *');
  const out = [];
  for (const l of lines.slice(at + 1)) {
    const v = l.split(',').map((s) => s.trim());
    if (v.length < 4 || !v[0] || v[0][0] === '*') continue;
    out.push({ name: v[0], lat: +v[1], lon: +v[2], cover: +v[3] });
  }
  return out;
}

// A map file's lines as segments in degrees (longitude west positive, as the
// station keeps it), with its grid units.
function readMap(m) {
  const lines = fs.readFileSync(path.join(dataDir, 'MAPS', m.name), 'latin1').split('\n');
  const oLat = +lines[0].split(/\s+/)[0], oLon = +lines[1].split(/\s+/)[0], units = +lines[2].split(/\s+/)[0];
  const seg = [];
  let prev = null;
  for (let i = 8; i < lines.length; i++) {
    const v = lines[i].split(',').map(Number);
    if (v.length < 2) continue;
    if (v[0] === 0 && v[1] === -1) break;
    if (v[0] === 0) {
      prev = null;
      continue;
    }
    const p = [oLon - v[0] / units, oLat - v[1] / units];
    if (prev) seg.push(prev[0], prev[1], p[0], p[1]);
    prev = p;
  }
  m.units = units;
  m.seg = Float64Array.from(seg);
}

// The station's choice for a view (index into the list).
function choose(list, lat, lon, range) {
  const cosLat = Math.cos(lat / 57.296);
  let pick = 0;
  for (let i = 0; i < list.length; i++) {
    const e = list[i];
    if (60 * Math.abs(lon - e.lon) * cosLat + range < e.cover && 60 * Math.abs(lat - e.lat) + range < e.cover) pick = i;
  }
  return pick;
}

// The part of the screen a view draws the map in (text rows 4 to 23), in
// degrees: x west positive.
function viewBox(lat, lon, range) {
  const ppd = 10000 / range;
  const hx = 320 / (ppd * 1.3714286 * Math.cos(lat / 57.296));
  return { w: lon - hx, e: lon + hx, s: lat - 147 / ppd, n: lat + 119 / ppd };
}

function segHitsBox(x1, y1, x2, y2, b) {
  let t0 = 0, t1 = 1;
  const dx = x2 - x1, dy = y2 - y1;
  const p = [-dx, dx, -dy, dy], q = [x1 - b.w, b.e - x1, y1 - b.s, b.n - y1];
  for (let i = 0; i < 4; i++) {
    if (p[i] === 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const t = q[i] / p[i];
    if (p[i] < 0) t0 = Math.max(t0, t);
    else t1 = Math.min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

function mapHits(m, b) {
  // A view wider than a turn (near a pole) shows every longitude.
  if (b.e - b.w >= 360) b = { ...b, w: -Infinity, e: Infinity };
  const s = m.seg;
  for (let i = 0; i < s.length; i += 4) if (segHitsBox(s[i], s[i + 1], s[i + 2], s[i + 3], b)) return true;
  return false;
}

// ------------------------------------------------------------ the sources

function gmt(args) {
  const run = spawnSync('gmt', [...args, '--GMT_HISTORY=false'], { cwd: fs.mkdtempSync('/tmp/mapcheck-'), encoding: 'utf8', maxBuffer: 1 << 30 });
  if (run.status !== 0) throw new Error(`gmt ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
}

function gmtLines(args) {
  const lines = [];
  let cur = null;
  for (const line of gmt(args).split('\n')) {
    if (line.startsWith('>')) lines.push((cur = []));
    else if (cur && line.trim()) {
      const [x, y] = line.split(/\s+/).map(Number);
      if (Number.isFinite(x) && Number.isFinite(y)) cur.push([x, y]);
    }
  }
  return lines;
}

function meshLines(topo) {
  const m = topojson.mesh(topo, topo.objects.countries, (a, b) => a !== b);
  return m.type === 'MultiLineString' ? m.coordinates : [m.coordinates];
}

// Source segments in buckets of a quarter degree, longitude west positive.
class Index {
  constructor(lines) {
    const seg = [];
    this.cells = new Map();
    for (const l of lines)
      for (let i = 1; i < l.length; i++) {
        const [ax, ay] = l[i - 1], [bx, by] = l[i];
        if (Math.abs(ax - bx) > 180) continue;
        const n = seg.length / 4;
        seg.push(-ax, ay, -bx, by);
        for (let cx = Math.floor(Math.min(-ax, -bx) * 4); cx <= Math.floor(Math.max(-ax, -bx) * 4); cx++)
          for (let cy = Math.floor(Math.min(ay, by) * 4); cy <= Math.floor(Math.max(ay, by) * 4); cy++) {
            const k = cx * 10000 + cy;
            if (!this.cells.has(k)) this.cells.set(k, []);
            this.cells.get(k).push(n);
          }
      }
    this.seg = Float64Array.from(seg);
  }
  // Whether a source line crosses the box (x west positive, any turn).
  hits(b) {
    if (b.e - b.w >= 360) b = { ...b, w: -180, e: 180 };
    for (const shift of [0, 360, -360, 720, -720]) {
      const w = b.w + shift, e = b.e + shift;
      if (e < -180 || w > 180) continue;
      const box = { w, e, s: b.s, n: b.n };
      for (let cx = Math.floor(Math.max(-180, w) * 4); cx <= Math.floor(Math.min(180, e) * 4); cx++)
        for (let cy = Math.floor(b.s * 4); cy <= Math.floor(b.n * 4); cy++) {
          const list = this.cells.get(cx * 10000 + cy);
          if (!list) continue;
          for (const n of list) {
            const s = this.seg;
            if (segHitsBox(s[4 * n], s[4 * n + 1], s[4 * n + 2], s[4 * n + 3], box)) return true;
          }
        }
    }
    return false;
  }
}

// ------------------------------------------------------------ the checks

const list = readList();
for (const m of list) readMap(m);
const drawnAt = (m, r) => 320 / m.units <= r;

// 1. Declared areas, against the shores and country borders every map
// carries, each at the detail the map itself is made from: the coarser
// outlines stray by a strip's width and more from the true lines at the
// ranges of the closer maps (the 1:110m Norway-Sweden border lies 10 km
// west of the true one).
const largeShores = gmtLines(['coast', '-R-180/180/-90/90', '-Dl', '-A2000', '-W', '-M']);
const fineShores = gmtLines(['coast', '-R-180/180/-90/90', '-Dh', '-A0', '-W', '-M']);
const bordersAt = (scale) => meshLines(require(`world-atlas/countries-${scale}.json`));
const fineBorders = bordersAt('10m');
const edgeSources = {
  world: new Index([...largeShores, ...bordersAt('110m')]),
  wide: new Index([...largeShores, ...bordersAt('50m')]),
  // Regional maps are made from the intermediate shores; the low ones
  // stray from them by a strip's width (South Georgia's south cape).
  region: new Index([...gmtLines(['coast', '-R-180/180/-90/90', '-Di', '-A2000', '-W', '-M']), ...fineBorders]),
  // Close maps are made from the full resolution, whose shores may pass
  // a strip's width from the high one's. Rocks and ponds under a square
  // kilometre by a drawn shore are left to the views over land below.
  close: new Index([...gmtLines(['coast', '-R-180/180/-90/90', '-Df', '-A1', '-W', '-M']), ...fineBorders]),
};
// As mapgen's detailFor() chooses the sources by a map's cover.
const edgeSource = (m) =>
  edgeSources[m.cover >= 6000 ? 'world' : m.cover >= 1100 ? 'wide' : m.cover >= 150 ? 'region' : 'close'];
let strips = 0, stripViews = 0, polarViews = 0;
const stripFaults = [];
for (let at = 1; at < list.length; at++) {
  const m = list[at];
  for (let r = 0.125; r < m.cover; r *= 2) {
    // At ranges far below a map's largest its simplified lines stray by
    // more than a strip is wide; a strip left without data shows at every
    // range, so the wider ones tell.
    if (!drawnAt(m, r) || r < m.cover / 16) continue;
    const dLat = ((m.cover - r) / 60) * 0.999;
    for (const sy of [-1, -0.5, 0, 0.5, 1]) {
      const lat = m.lat + sy * dLat;
      if (Math.abs(lat) > 89) continue;
      const dLon = ((m.cover - r) / 60 / Math.cos(lat / 57.296)) * 0.999;
      for (const sx of [-1, -0.5, 0, 0.5, 1]) {
        const lon = m.lon + sx * Math.min(dLon, 360);
        if (Math.abs(lon) > 180 || (sx === 0 && sy === 0)) continue;
        if (choose(list, lat, lon, r) !== at) continue; // a later map is drawn there
        const v = viewBox(lat, lon, r);
        // Views wider than a turn (near the poles) show each longitude more
        // than once; a map's lines are drawn once, where they lie.
        if (v.e - v.w >= 360) {
          polarViews++;
          continue;
        }
        const wx = (v.e - v.w) / 5, wy = (v.n - v.s) / 5;
        // A source line well inside the strip, and no map line in it or
        // within half its width (the map's lines are simplified).
        const edges = [];
        if (sx) edges.push(sx > 0 ? [{ ...v, w: v.e - 0.8 * wx, e: v.e - 0.2 * wx }, { ...v, w: v.e - 1.5 * wx }] : [{ ...v, w: v.w + 0.2 * wx, e: v.w + 0.8 * wx }, { ...v, e: v.w + 1.5 * wx }]);
        if (sy) edges.push(sy > 0 ? [{ ...v, s: v.n - 0.8 * wy, n: v.n - 0.2 * wy }, { ...v, s: v.n - 1.5 * wy }] : [{ ...v, s: v.s + 0.2 * wy, n: v.s + 0.8 * wy }, { ...v, n: v.s + 1.5 * wy }]);
        for (const [inner, b] of edges) {
          stripViews++;
          if (edgeSource(m).hits(inner) && !mapHits(m, b)) {
            strips++;
            if (stripFaults.length < 12)
              stripFaults.push(`${m.name} at ${r} mi, view ${lat.toFixed(2)} ${lon.toFixed(2)}: strip ${b.w.toFixed(2)}..${b.e.toFixed(2)} W, ${b.s.toFixed(2)}..${b.n.toFixed(2)} N`);
          }
        }
      }
    }
  }
}

// 2. Views over land, against the detailed sources.
const fine = new Index([
  ...fineShores,
  ...gmtLines(['coast', '-R-180/180/-90/90', '-Dh', '-I1', '-I2', '-M']),
  ...fineBorders,
]);
const grid = [];
for (let lat = -90 + STEP / 2; lat < 90; lat += STEP)
  for (let lon = -180 + STEP / 2; lon < 180; lon += STEP) grid.push(`${lon} ${lat}`);
function gmtSelect(points) {
  const run = spawnSync('gmt', ['select', '-R-180/180/-90/90', '-Dh', '-Ns/k/s/k/s', '--GMT_HISTORY=false'], {
    cwd: fs.mkdtempSync('/tmp/mapcheck-'),
    input: points.join('\n') + '\n',
    encoding: 'utf8',
    maxBuffer: 1 << 30,
  });
  if (run.status !== 0) throw new Error(`gmt select: ${run.stderr}`);
  return run.stdout
    .split('\n')
    .filter((l) => l.trim())
    .map((l) => l.split(/\s+/).map(Number))
    .map(([lonE, lat]) => ({ lat, lon: -lonE }));
}
const points = gmtSelect(grid);

const rows = [];
const emptySample = [];
let emptyAway = 0;
for (const r of RANGES) {
  const row = { range: r, views: 0, features: 0, empty: 0, emptyAntarctica: 0, notDrawn: 0, fullRes: 0 };
  for (const p of points) {
    row.views++;
    const v = viewBox(p.lat, p.lon, r);
    const inner = { w: p.lon - (v.e - p.lon) * 0.8, e: p.lon + (v.e - p.lon) * 0.8, s: p.lat - (p.lat - v.s) * 0.8, n: p.lat + (v.n - p.lat) * 0.8 };
    const m = list[choose(list, p.lat, p.lon, r)];
    if (r === 8 && m.cover < 150) row.fullRes++;
    if (!fine.hits(inner)) continue;
    row.features++;
    const drawn = drawnAt(m, r);
    if (drawn && mapHits(m, v)) continue;
    if (!drawn) row.notDrawn++;
    if (p.lat < -60) row.emptyAntarctica++;
    else {
      row.empty++;
      emptyAway++;
      if (emptySample.length < 30) emptySample.push(`${r} mi at ${p.lat.toFixed(2)} ${(-p.lon).toFixed(2)}E: ${m.name}${drawn ? '' : ' (not drawn at this range)'}`);
    }
  }
  rows.push(row);
}

console.log(
  `${list.length} maps; declared areas: ${stripViews} outer strips of views that choose the map, ${strips} without data (${polarViews} views wider than a turn left out)`,
);
for (const f of stripFaults) console.log(`  ${f}`);
console.log(`views on land every ${STEP} degrees (${points.length} points):`);
console.log('range | views | with lines in the sources | empty (not Antarctica) | empty in Antarctica | chosen map too coarse to draw | chosen map at full resolution');
for (const r of rows)
  console.log(
    `${String(r.range).padStart(5)} | ${String(r.views).padStart(5)} | ${String(r.features).padStart(5)} | ${String(r.empty).padStart(5)} | ${String(r.emptyAntarctica).padStart(5)} | ${String(r.notDrawn).padStart(5)} | ${r.range === 8 ? r.fullRes : '-'}`,
  );
for (const s of emptySample) console.log(`  empty: ${s}`);
process.exit(strips || emptyAway ? 1 : 0);
