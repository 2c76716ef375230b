// The browser build's figures (make bench-web), in Debian's chromium with software WebGL, the page served
// on 127.0.0.1 by web/serve.mjs (gzip, validators):
//   bytes before the first level is playable on a first visit, the whole first visit's transfer against
//   the sizes of the files it fetched, a warm visit's transfer;
//   level ready on a phone (390 × 844 at 3×, touch) with the CPU slowed 4×, cold and warm;
//   the game's work per frame while the bot plays at 540 × 960, 1× pixels (median, p95, slowest): the
//   last 600 frames of the page up to 10 s after its level is ready (with fewer frames than that in
//   those seconds, the program's first frames too); the report says from when the counted frames run,
//   whether the program's first frame is among them, and when the slowest ones came;
//   the WebGL memory the game holds (textures and render buffers) after each of 20 levels in a row.
// Usage: node web/test/web-bench.mjs [build/web] [--levels N]
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serve} from '../serve.mjs';
import {frameTimer} from './frames.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const levelsAt = args.indexOf('--levels');
const levels = levelsAt >= 0 ? Number(args.splice(levelsAt, 2)[1]) : 20;
// --runs N: the cold and warm visits N times (a fresh profile each), each figure the median;
// --visits: those alone, without the frame and GPU memory figures.
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Math.max(1, Number(args.splice(runsAt, 2)[1])) : 1;
const visitsAt = args.indexOf('--visits');
const visitsOnly = visitsAt >= 0 && !!args.splice(visitsAt, 1);
const folder = path.resolve(args[0] || path.join(repo, 'build/web'));
const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
const mb = (bytes) => (bytes / 1048576).toFixed(2) + ' MB';

// Counts what the page allocates in WebGL: bytes of level 0 of every texture and render buffer alive.
function gpuTally() {
  const sizes = new Map();  // object → bytes
  const bound = new Map();  // context → {unit, textures: Map(unit:target → texture)}
  const tally = {bytes: 0, framebuffers: 0, peak: 0, framebufferChecks: 0};
  window.mahjongGpu = tally;
  const set = (object, bytes) => {
    if (!object) return;
    tally.bytes += bytes - (sizes.get(object) || 0);
    sizes.set(object, bytes);
    tally.peak = Math.max(tally.peak, tally.bytes);
  };
  for (const Context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!Context) continue;
    const p = Context.prototype;
    const state = (gl) => {
      if (!bound.has(gl)) bound.set(gl, {unit: 0, textures: new Map(), renderbuffer: null});
      return bound.get(gl);
    };
    const wrap = (name, after) => {
      const original = p[name];
      p[name] = function (...a) {
        const result = original.apply(this, a);
        after.call(this, a, result);
        return result;
      };
    };
    wrap('activeTexture', function (a) { state(this).unit = a[0]; });
    wrap('bindTexture', function (a) { state(this).textures.set(state(this).unit + ':' + a[0], a[1]); });
    wrap('texImage2D', function (a) {
      if (a[1] !== 0) return;
      const w = a.length >= 9 ? a[3] : (a[5] && a[5].width) || 0, h = a.length >= 9 ? a[4] : (a[5] && a[5].height) || 0;
      set(state(this).textures.get(state(this).unit + ':' + a[0]), w * h * 4);
    });
    wrap('deleteTexture', function (a) { set(a[0], 0); });
    wrap('bindRenderbuffer', function (a) { state(this).renderbuffer = a[1]; });
    wrap('renderbufferStorage', function (a) { set(state(this).renderbuffer, a[2] * a[3] * 4); });
    wrap('deleteRenderbuffer', function (a) { set(a[0], 0); });
    wrap('createFramebuffer', function () { ++tally.framebuffers; });
    wrap('checkFramebufferStatus', function () { ++tally.framebufferChecks; });
    wrap('deleteFramebuffer', function () { --tally.framebuffers; });
  }
}

async function levelReady(page, timeout = 120000) {
  return page.waitForFunction(() => window.mahjongLevelReady, null, {timeout}).then((h) => h.jsonValue());
}

// The visit's level ready: the page's own line awaited (asked before the navigation) instead of a poll
// of the page at every frame, whose work on the page's main thread would be timed with the start's.
function readyLine(page, timeout = 120000) {
  return page.waitForEvent('console', {predicate: (m) => /^page: level ready for play after/.test(m.text()), timeout})
      .then(() => page.evaluate(() => window.mahjongLevelReady));
}

// The start's steps (web/pre.js marks them), in milliseconds from the navigation: "script 210 code 640 ...".
async function steps(page) {
  const marks = await page.evaluate(() => performance.getEntriesByType('mark')
      .filter((m) => m.name.startsWith('mahjong:')).map((m) => [m.name.substring(8), Math.round(m.startTime)]));
  return marks.map(([name, at]) => `${name} ${at}`).join(', ');
}

async function visit(browser, base, log) {
  const figures = {};
  // A first visit and a warm one, the CPU slowed 4×.
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
  const start = Date.now();
  const coldReady = readyLine(page);
  await page.goto(base);
  figures.coldLevelReadyMs = Math.round(await coldReady);
  figures.coldSteps = await steps(page);
  const readyAt = await page.evaluate(() => performance.timeOrigin + window.mahjongLevelReady);
  // The start's images: decoded ahead by the browser, or by the game on the main thread.
  const images = await page.evaluate(() => Module.resourcePackages.imageStats || {ahead: 0, missed: []});
  figures.coldImagesDecodedAhead = images.ahead;
  figures.coldImagesDecodedByGame = images.missed.length;
  // Every package, then the worker with its cache.
  await page.waitForFunction(() => navigator.serviceWorker.controller || window.mahjongSwReady, null, {timeout: 120000})
      .catch(() => {});
  await page.evaluate(() => navigator.serviceWorker.ready);
  for (let quiet = 0; quiet < 20;) {  // two seconds without a request
    const n = log.length;
    await page.waitForTimeout(100);
    quiet = log.length === n ? quiet + 1 : 0;
  }
  const first = log.filter((e) => e.at >= start);
  const before = first.filter((e) => e.at <= readyAt);
  const sizes = new Map();
  for (const e of first) if (e.status === 200) sizes.set(e.url.split('?')[0], Math.max(sizes.get(e.url.split('?')[0]) || 0, e.bytes));
  const fileBytes = [...sizes.values()].reduce((a, b) => a + b, 0);
  figures.firstVisitBeforePlayable = mb(before.reduce((a, e) => a + e.bytes, 0));
  figures.firstVisitRequestsBeforePlayable = before.length;
  figures.firstVisitTotal = mb(first.reduce((a, e) => a + e.bytes, 0));
  figures.firstVisitFilesFetched = mb(fileBytes);
  figures.firstVisitTransferOverFiles = +(first.reduce((a, e) => a + e.bytes, 0) / fileBytes).toFixed(3);
  figures.firstVisitRepeatedDownloads = first.filter((e) => e.status === 200).length - sizes.size;

  // Warm: the player comes back (a new tab of the same browser profile, the first one closed, so the
  // time is this visit's, not the closing of the last one's).
  const warmFrom = log.length;
  await page.close();
  const again = await context.newPage();
  await (await context.newCDPSession(again)).send('Emulation.setCPUThrottlingRate', {rate: 4});
  const warmReady = readyLine(again);
  await again.goto(base);
  figures.warmLevelReadyMs = Math.round(await warmReady);
  figures.warmSteps = await steps(again);
  await again.waitForTimeout(3000);
  const warm = log.slice(warmFrom);
  const pageFiles = warm.filter((e) => !/^\/sw\.js/.test(e.url));
  figures.warmVisitBytes = pageFiles.reduce((a, e) => a + e.bytes, 0);
  figures.warmVisitWorkerCheckBytes = warm.filter((e) => /^\/sw\.js/.test(e.url)).reduce((a, e) => a + e.bytes, 0);
  await context.close();

  return figures;
}

async function main() {
  const log = [];
  const server = await serve(folder, 0, {log});
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
  });
  const figures = {};
  try {
    // A first visit and a warm one, the CPU slowed 4×: `runs` times, the medians.
    const visits = [];
    for (let run = 0; run < runs; ++run) {
      visits.push(await visit(browser, base, log));
      console.log(`bench-web: visit ${run + 1} of ${runs} ` + JSON.stringify(visits[run]));
    }
    const median = (values) => {
      const sorted = [...values].sort((a, b) => a - b);
      return sorted[Math.floor(sorted.length / 2)];
    };
    for (const key of Object.keys(visits[0])) {
      const values = visits.map((v) => v[key]);
      figures[key] = typeof values[0] === 'number' ? median(values) : values[Math.floor(values.length / 2)];
      if (runs > 1 && /LevelReadyMs$/.test(key)) figures[key.replace(/Ms$/, 'RunsMs')] = values;
    }
    console.log('bench-web: visits ' + JSON.stringify(figures));
    if (visitsOnly) return;

    // The game's own time per frame while the bot plays, at 1× pixels.
    const desk = await browser.newContext({viewport: {width: 540, height: 960}, deviceScaleFactor: 1});
    const bench = await desk.newPage();
    await bench.addInitScript(frameTimer);
    await bench.addInitScript(gpuTally);
    await bench.goto(base + '?no-sw&size=540x960&autoplay=1');
    const benchReady = await levelReady(bench);
    const checksBefore = await bench.evaluate(() => window.mahjongGpu.framebufferChecks);
    await bench.waitForTimeout(10000);
    // Synchronous framebuffer checks while the bot plays (none: no render target is switched to).
    figures.framebufferChecksDuringPlay = await bench.evaluate(() => window.mahjongGpu.framebufferChecks) - checksBefore;
    const timed = await bench.evaluate(() => ({all: window.mahjongFrames.length, starts: window.mahjongFrameStarts.slice(-600),
                                               frames: window.mahjongFrames.slice(-600)}));
    const frames = [...timed.frames].sort((a, b) => a - b);
    figures.framesMeasured = frames.length;
    // Which frames those are: times from the level's ready moment, and the program's first frame.
    const since = (at) => Math.round(at - benchReady);
    figures.framesCountedFromMs = since(timed.starts[0]);
    figures.framesCountedToMs = since(timed.starts[timed.starts.length - 1]);
    figures.framesCountedIncludeFirst = timed.all <= 600;
    figures.framesAfterReady = timed.starts.filter((at) => at >= benchReady).length;
    figures.frameSlowest = timed.frames.map((ms, i) => ({ms, i})).sort((a, b) => b.ms - a.ms).slice(0, 5)
        .map(({ms, i}) => `${ms.toFixed(1)} ms at ${since(timed.starts[i]) >= 0 ? '+' : ''}${since(timed.starts[i])} ms` +
                          (timed.all - timed.frames.length + i === 0 ? ' (first frame)' : ''));
    figures.frameMedianMs = +frames[Math.floor(frames.length / 2)].toFixed(2);
    figures.frameP95Ms = +frames[Math.floor(frames.length * 0.95)].toFixed(2);
    figures.frameMaxMs = +frames[frames.length - 1].toFixed(2);
    await desk.close();
    console.log('bench-web: frames ' + JSON.stringify(figures));

    // WebGL memory over levels in a row (the bot at ten times the pace: each frame 0.1 s of game time).
    const gpuContext = await browser.newContext({viewport: {width: 540, height: 960}, deviceScaleFactor: 1});
    await gpuContext.addInitScript(gpuTally);
    const gpu = await gpuContext.newPage();
    const readings = [];
    gpu.on('console', async (m) => {
      if (/ level ready for play$/.test(m.text())) {
        console.log(`bench-web: level ${readings.length + 1} ready`);
        readings.push(await gpu.evaluate(() => ({...window.mahjongGpu})).catch(() => null));
      }
    });
    await gpu.goto(base + `?no-sw&no-ads&size=540x960&autoplay=1&autoplay-levels=${levels}&fixed-dt=0.1`);
    await gpu.waitForFunction(() => window.mahjongStopped !== undefined, null, {timeout: levels * 120000});
    await gpu.waitForTimeout(200);
    const got = readings.filter(Boolean);
    if (got.length) {
      figures.gpuLevels = got.length;
      figures.gpuFirstLevel = mb(got[0].bytes);
      figures.gpuLastLevel = mb(got[got.length - 1].bytes);
      figures.gpuLastOverFirst = +(got[got.length - 1].bytes / got[0].bytes).toFixed(3);
      figures.gpuFramebuffersLast = got[got.length - 1].framebuffers;
      figures.gpuByLevelMB = got.map((r) => +(r.bytes / 1048576).toFixed(1));
    }
    await gpuContext.close();
  } finally {
    await browser.close();
    server.close();
  }
  console.log('bench-web: ' + JSON.stringify(figures, null, 1));
}

main().catch((e) => {
  console.error('web-bench: ' + (e && e.stack || e));
  process.exitCode = 1;
});
