// Where the page's main thread spends the start of a level, on a phone with the CPU slowed 4× (as
// make bench-web measures it): chromium's trace of a first visit and of a warm one (a new tab of the
// same profile), from the navigation to "level ready for play". Prints, for each, the main thread's
// busy time by kind of task and the functions (JavaScript and WebAssembly) with the most samples,
// and writes the traces (load them in chromium's performance panel) to OUT (default /tmp).
// Names of WebAssembly functions show when the game was linked with --profiling-funcs.
// Usage: node web/test/web-profile.mjs [build/web] [--out DIR] [--top N]
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serve} from '../serve.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : fallback;
};
const out = option('--out', '/tmp');
fs.mkdirSync(out, {recursive: true});
const top = Number(option('--top', 25));
const folder = path.resolve(args[0] || path.join(repo, 'build/web'));
const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
const categories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute',
  'disabled-by-default-v8.cpu_profiler', 'blink.user_timing', 'loading', 'toplevel'];

// The main thread of the page's renderer: the CrRendererMain that ran the game's script (the trace
// may hold other renderers, the browser's own pages among them).
function mainThread(events, host) {
  const names = events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain');
  let best = null, most = -1;
  for (const t of names) {
    const n = events.reduce((a, e) => a + (e.pid === t.pid && e.tid === t.tid && e.args &&
                                          JSON.stringify(e.args).includes(host) ? 1 : 0), 0);
    if (n > most) { most = n; best = t; }
  }
  return best && {pid: best.pid, tid: best.tid};
}

function summarise(label, events, readyMs, host) {
  const main = mainThread(events, host);
  if (!main) return console.log(`${label}: no renderer main thread in the trace`);
  const own = events.filter((e) => e.pid === main.pid && e.tid === main.tid);
  const nav = own.find((e) => e.name === 'navigationStart') || events.find((e) => e.name === 'navigationStart' && e.pid === main.pid);
  const from = nav ? nav.ts : Math.min(...own.filter((e) => e.ts).map((e) => e.ts));
  const to = from + readyMs * 1000;
  // Top-level tasks: busy time, and what ran inside them by event name (self time of nested X events).
  const tasks = own.filter((e) => e.ph === 'X' && (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask') && e.ts >= from && e.ts < to);
  const busy = tasks.reduce((a, e) => a + Math.min(e.dur, to - e.ts), 0) / 1000;
  const nested = own.filter((e) => e.ph === 'X' && e.ts >= from && e.ts < to && e.dur !== undefined &&
                             !/^(RunTask|ThreadControllerImpl::RunTask|ThreadPool_RunTask)$/.test(e.name))
      .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const self = new Map();
  const stack = [];
  for (const e of nested) {
    while (stack.length && stack[stack.length - 1].end <= e.ts) stack.pop();
    const parent = stack[stack.length - 1];
    if (parent) parent.self -= e.dur;
    const entry = {name: e.name, end: e.ts + e.dur, self: e.dur};
    stack.push(entry);
    entry.done = () => self.set(entry.name, (self.get(entry.name) || 0) + entry.self);
    (summarise.pending ||= []).push(entry);
  }
  for (const entry of summarise.pending || []) entry.done();
  summarise.pending = [];
  console.log(`\n${label}: level ready at ${readyMs.toFixed(0)} ms; main thread busy ${busy.toFixed(0)} ms in ${tasks.length} tasks`);
  const longTasks = tasks.filter((e) => e.dur > 50000).map((e) => `${((e.ts - from) / 1000).toFixed(0)}+${(e.dur / 1000).toFixed(0)}`);
  console.log(`  tasks over 50 ms (start+length, ms): ${longTasks.join(' ')}`);
  console.log('  by kind (self ms):');
  for (const [name, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 14))
    console.log(`    ${(us / 1000).toFixed(1).padStart(8)}  ${name}`);

  // Samples of the CPU profile on the main thread, self time by function.
  const nodes = new Map();
  const counts = new Map();
  const inclusive = new Map();
  const profiles = events.filter((e) => e.name === 'Profile' && e.pid === main.pid && e.tid === main.tid).map((e) => e.id);
  let time = null;
  for (const e of events.filter((x) => x.name === 'Profile' && profiles.includes(x.id))) time = e.args.data.startTime;
  for (const e of events.filter((x) => x.name === 'ProfileChunk' && profiles.includes(x.id))) {
    const data = e.args.data || {};
    const profile = data.cpuProfile || {};
    for (const n of profile.nodes || []) nodes.set(n.id, n);
    const samples = profile.samples || [];
    const deltas = data.timeDeltas || [];
    for (let i = 0; i < samples.length; ++i) {
      time += deltas[i] || 0;
      if (time < from || time > to) continue;
      const n = nodes.get(samples[i]);
      if (!n) continue;
      const f = n.callFrame;
      const key = (f.functionName || '(anonymous)') + (f.url ? ' ' + f.url.split('/').pop() + ':' + f.lineNumber : '');
      counts.set(key, (counts.get(key) || 0) + 1);
      // Inclusive: every function on the sample's stack, once.
      const seen = new Set();
      for (let up = n; up; up = nodes.get(up.parent)) {
        const name = up.callFrame.functionName || '(anonymous)';
        if (seen.has(name)) continue;
        seen.add(name);
        inclusive.set(name, (inclusive.get(name) || 0) + 1);
      }
    }
  }
  const total = [...counts.values()].reduce((a, b) => a + b, 0);
  console.log(`  samples on the main thread: ${total}; most frequent (share of the samples):`);
  for (const [key, n] of [...counts].filter(([k]) => k !== '(idle)').sort((a, b) => b[1] - a[1]).slice(0, top))
    console.log(`    ${(100 * n / total).toFixed(1).padStart(5)} %  ${key}`);
  console.log(`  inclusive (share of the samples with the function on the stack):`);
  for (const [key, n] of [...inclusive].filter(([k]) => !/^\((root|program|idle)\)$/.test(k)).sort((a, b) => b[1] - a[1]).slice(0, top * 2))
    console.log(`    ${(100 * n / total).toFixed(1).padStart(5)} %  ${key.slice(0, 150)}`);
  const idle = counts.get('(idle)') || 0;
  console.log(`    ${(100 * idle / Math.max(total, 1)).toFixed(1).padStart(5)} %  (idle)`);
}

async function traced(browser, page, label, url) {
  await (await page.context().newCDPSession(page)).send('Emulation.setCPUThrottlingRate', {rate: 4});
  await browser.startTracing(page, {categories});
  // The page's own line awaited: a poll of the page at every frame would be traced with the start.
  const line = page.waitForEvent('console', {predicate: (m) => /^page: level ready for play after/.test(m.text()), timeout: 120000});
  await page.goto(url);
  await line;
  const ready = await page.evaluate(() => window.mahjongLevelReady);
  await page.waitForTimeout(300);
  const buffer = await browser.stopTracing();
  const file = path.join(out, `mahjong-start-${label}.json`);
  fs.writeFileSync(file, buffer);
  const trace = JSON.parse(buffer.toString());
  summarise(label, trace.traceEvents || trace, ready, new URL(url).host);
  console.log(`  trace: ${file}`);
}

async function main() {
  const server = await serve(folder, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
  });
  try {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    await traced(browser, page, 'cold', base);
    // The worker and its cache, as a returning player has them.
    await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller, null, {timeout: 60000}).catch(() => {});
    await page.waitForTimeout(2000);
    await page.close();
    await traced(browser, await context.newPage(), 'warm', base);
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error('web-profile: ' + (e && e.stack || e));
  process.exitCode = 1;
});
