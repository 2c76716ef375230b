// Drives Debian's chromium through the browser build on a phone-sized touch screen (390 × 844 at 3×):
// the page loads without errors, the first frame shows, the data folder survives reloads at any
// moment, a tap is one tap, a lost WebGL context is survived, the resources come in packages, offline
// play works after the first visit. Prints the figures (load time, frame time) and writes screenshots
// to $MAHJONG_WEB_SCREENS (default: a folder under the system's temporary folder).
// Usage: node web/test/web-test.mjs [build/web]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serve} from '../serve.mjs';
import {frameTimer} from './frames.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const folder = path.resolve(process.argv[2] || path.join(repo, 'build/web'));
const screens = path.resolve(process.env.MAHJONG_WEB_SCREENS || path.join(os.tmpdir(), 'mahjong-web-screens'));
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const firstFrameTimeout = 60000;

let failures = 0, passes = 0;
const figures = {};
function check(ok, what, detail = '') {
  if (ok) {
    ++passes;
    console.log(`ok    ${what}`);
  } else {
    ++failures;
    console.log(`FAIL  ${what}${detail ? ': ' + detail : ''}`);
  }
}

// A page with its console and errors recorded.
async function open(context, url) {
  const page = await context.newPage();
  const log = [], errors = [];
  page.on('console', (m) => log.push({type: m.type(), text: m.text()}));
  page.on('pageerror', (e) => errors.push(String(e)));
  page.log = log;
  page.errors = errors;
  if (url) await load(page, url);
  return page;
}

async function load(page, url) {
  page.log.length = 0;
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.mahjongFirstFrame || window.mahjongStopped !== undefined ||
                                   document.getElementById('loader').className === 'failed',
                             null, {timeout: firstFrameTimeout});
  return page.evaluate(() => window.mahjongFirstFrame || 0);
}

// Milliseconds from navigation to the level taking taps, 0 if it never did.
async function levelReady(page) {
  return page.waitForFunction(() => window.mahjongLevelReady, null, {timeout: 60000})
      .then((handle) => handle.jsonValue()).then(Math.round, () => 0);
}

async function waitForLine(page, pattern, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    const hit = page.log.find((l) => pattern.test(l.text));
    if (hit) return hit.text;
    if (Date.now() > end) return null;
    await page.waitForTimeout(100);
  }
}

// The cache names of the service worker, once fn(names) holds (or as they stand after the timeout).
async function cachesWhen(page, fn, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const names = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('mahjong-')));
    if (fn(names) || Date.now() > end) return names;
    await page.waitForTimeout(200);
  }
}

// Waits until the data folder's copy to IndexedDB has finished.
async function dataSaved(page) {
  await page.waitForFunction(() => !Module.isDataSyncing(), null, {timeout: 10000});
}

// `page` is the game's address with its query (?no-sw): the checks add their flags to it.
async function levelChecks(context, address) {
  const at = (flags) => address + (flags ? '&' + flags : '');
  // ?autoplay=1 wins pack 1 level 1 (each frame a tenth of a second of the game's time, so the bot
  // plays faster than the clock); a reload opens level 2.
  const page = await open(context, at('autoplay=1&fixed-dt=0.1'));
  check(await waitForLine(page, /level: won/, 120000) !== null, 'autoplay wins pack 1 level 1',
        page.log.map((l) => l.text).slice(-6).join(' | '));
  // The autoplayed game quits a moment after the result: by then the progress is written and copied.
  await page.waitForFunction(() => window.mahjongStopped !== undefined, null, {timeout: 30000}).catch(() => {});
  await dataSaved(page);
  await load(page, at());
  const opened = await waitForLine(page, /open level \S+ (fresh|resumed)/);
  check(opened !== null && /open level 1-2 fresh/.test(opened), 'after a reload the game opens on level 2', opened || 'no level');
  await levelReady(page);  // the tiles have fallen into place
  await page.screenshot({path: path.join(screens, 'web-level.png')});

  // A run stopped in the middle of a level resumes it after a reload.
  await load(page, at('autoplay=1&frames=240'));
  await page.waitForFunction(() => window.mahjongStopped !== undefined, null, {timeout: 120000});
  await dataSaved(page);
  await load(page, at());
  const resumed = await waitForLine(page, /open level \S+ resumed with (\d+) tiles/);
  check(resumed !== null, 'a stopped level resumes after a reload', resumed || 'no "resumed with" line');

  // A tap with touch events on a free tile selects it: the tile's picture changes (the screenshot shows
  // the selection).
  await levelReady(page);
  const point = await page.evaluate(() => Module.ccall('mahjong_free_tile', 'string', [], []));
  const [x, y] = point.split(',').map(Number);
  const clip = {x: x - 20, y: y - 25, width: 40, height: 50};
  const before = point ? await page.screenshot({clip}) : null;
  const audioBefore = await page.evaluate(() => !!(Module.SDL2 && Module.SDL2.audioContext));
  if (point) await page.touchscreen.tap(x, y);
  await page.waitForTimeout(500);
  const after = point ? await page.screenshot({clip}) : null;
  check(point && !before.equals(after), 'a touch tap on a free tile selects it', `tile at "${point}"`);
  const audioAfter = await page.evaluate(() => !!(Module.SDL2 && Module.SDL2.audioContext));
  check(!audioBefore && audioAfter, 'the sound opens at the first tap, not before', `before ${audioBefore}, after ${audioAfter}`);
  await page.screenshot({path: path.join(screens, 'web-tap.png')});

  // The browser's Escape is the game's back key: on a level it opens a popup.
  page.log.length = 0;
  await page.keyboard.press('Escape');
  const popup = await waitForLine(page, /\bshow \w*Popup\b/, 5000);
  check(popup !== null, 'Escape is the back key', popup || 'no popup shown');
  await page.waitForTimeout(600);
  await page.screenshot({path: path.join(screens, 'web-back.png')});
  await page.close();
}

// Reloads and in-tab navigations at random moments of play keep every move made up to a moment before
// them (the board comes back with the tiles it had), and one right after a win keeps the win. The bot
// plays on after each reload (the address keeps ?autoplay=1).
async function reloadChecks(context, address) {
  let seed = 20261225;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const page = await open(context, address + '&autoplay=1');
  const rounds = [];
  for (let round = 0; round < 4; ++round) {
    const opened = await waitForLine(page, /open level \S+ (fresh|resumed)/);
    await waitForLine(page, /level ready for play$/);
    await page.waitForTimeout(1000 + random() * 4000);
    if (page.log.some((l) => /level: won/.test(l.text))) break;
    const navigate = round % 2 === 1;
    page.log.length = 0;
    // Counted and left in the same task: no frame, and so no move, comes between.
    const left = await page.evaluate((navigate) => {
      const n = Module.ccall('mahjong_tiles_left', 'number', [], []);
      // Another address of the same page: the flags in the other order.
      if (navigate) location.href = location.pathname + '?' + location.search.substring(1).split('&').reverse().join('&');
      else location.reload();
      return n;
    }, navigate).catch(() => -2);
    const back = await waitForLine(page, /open level \S+ (fresh|resumed)/);
    const level = (/open level (\S+)/.exec(opened || '') || [])[1];
    const m = /open level (\S+) resumed with (\d+) tiles/.exec(back || '');
    rounds.push(`${navigate ? 'navigation' : 'reload'} with ${left} tiles on ${level}: ${back}`);
    // The move in flight (two tiles on their way out) may be the one lost.
    check(m !== null && m[1] === level && left > 0 && +m[2] >= left && +m[2] <= left + 2,
          `a ${navigate ? 'navigation' : 'reload'} at a random moment of play resumes the board`, rounds.at(-1));
  }
  check(rounds.length >= 2, 'reloads at random moments: at least two rounds', rounds.join(' | '));

  // Right after a win: the won level's result is kept; its board never comes back.
  const won = await waitForLine(page, /level: won/, 180000);
  const playing = [...page.log].reverse().find((l) => /open level \S+/.test(l.text));
  await page.waitForTimeout(random() * 800);
  page.log.length = 0;
  await page.evaluate(() => location.reload()).catch(() => {});
  const after = await waitForLine(page, /open level \S+ (fresh|resumed)/);
  const wonLevel = playing ? /open level (\S+)/.exec(playing.text)[1] : '?';
  const next = wonLevel.replace(/-(\d+)$/, (_, n) => '-' + (+n + 1));
  check(won !== null && after !== null && after.includes(`open level ${next} fresh`),
        'a reload right after a win opens the next level', `${won} on ${wonLevel}, then ${after}`);
  await page.close();
}

// A lost WebGL context: the game draws again once it is back, and a tap still plays. One that never
// comes back: the page says so, and its button reloads into the saved game.
async function contextLossChecks(context, address) {
  const page = await open(context, address);
  await levelReady(page);
  await page.waitForTimeout(1500);
  const lose = () => page.evaluate(() => {
    const c = document.getElementById('canvas');
    const gl = c.getContext('webgl2') || c.getContext('webgl');
    window.mahjongLoseContext = gl && gl.getExtension('WEBGL_lose_context');
    if (!window.mahjongLoseContext) return false;
    window.mahjongLoseContext.loseContext();
    return true;
  });
  const lost = await lose();
  await page.waitForTimeout(500);
  page.log.length = 0;
  await page.evaluate(() => window.mahjongLoseContext.restoreContext());
  const rebuilt = await waitForLine(page, /the renderer and its textures are made again/, 10000);
  // Drawn again: a frame right after the game drew it holds the board's many colours, not one fill.
  // (Read in the frame itself: headless chromium's page capture stalls after a restored context.)
  const colours = await page.evaluate(() => new Promise((resolve) => {
    setTimeout(() => resolve(-1), 5000);
    Module.postMainLoop = () => {
      Module.postMainLoop = null;
      const c = document.getElementById('canvas');
      const gl = c.getContext('webgl2') || c.getContext('webgl');
      const row = new Uint8Array(c.width * 4), seen = new Set();
      for (const y of [0.3, 0.45, 0.6]) {
        gl.readPixels(0, Math.floor(c.height * y), c.width, 1, gl.RGBA, gl.UNSIGNED_BYTE, row);
        for (let i = 0; i < row.length; i += 4) seen.add((row[i] >> 4) << 8 | (row[i + 1] >> 4) << 4 | row[i + 2] >> 4);
      }
      resolve(seen.size);
    };
  }));
  // And a move still plays: the two tiles of a free pair, tapped, leave the board.
  const before = await page.evaluate(() => Module.ccall('mahjong_tiles_left', 'number', [], []));
  for (let tap = 0; tap < 2; ++tap) {
    const point = await page.evaluate(() => Module.ccall('mahjong_free_tile', 'string', [], []));
    if (!point) break;
    const [x, y] = point.split(',').map(Number);
    await page.touchscreen.tap(x, y);
    await page.waitForTimeout(400);
  }
  await page.waitForTimeout(1500);
  const after = await page.evaluate(() => Module.ccall('mahjong_tiles_left', 'number', [], []));
  check(lost && rebuilt !== null && colours > 20 && after < before && page.errors.length === 0,
        'after a lost WebGL context the game draws again and a move plays',
        JSON.stringify({lost, rebuilt, colours, before, after, errors: page.errors}));

  // Lost for good: the message and its button, which reloads into the game in progress.
  await lose();
  const shown = await page.waitForFunction(() => document.getElementById('loader').className === 'lost' &&
                                                 getComputedStyle(document.getElementById('reload')).display !== 'none',
                                           null, {timeout: 15000}).then(() => true, () => false);
  await page.screenshot({path: path.join(screens, 'web-context-lost.png')});
  page.log.length = 0;
  if (shown) await page.click('#reload');
  const resumed = await waitForLine(page, /open level \S+ resumed with \d+ tiles/, 30000);
  check(shown && resumed !== null, 'a context that never comes back: the page says so and its button resumes the game',
        JSON.stringify({shown, resumed}));
  await page.close();
}

// A new build replaces the cached one: served from a copy whose worker then changes its build id.
async function swReplacement(browser) {
  const copy = fs.mkdtempSync(path.join(path.dirname(folder), 'web-sw-'));
  const server = await (async () => {
    for (const f of fs.readdirSync(folder, {recursive: true})) {
      const from = path.join(folder, f), to = path.join(copy, f);
      if (fs.statSync(from).isDirectory()) fs.mkdirSync(to, {recursive: true});
      else fs.linkSync(from, to);
    }
    return serve(copy, 0);
  })();
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.newContext({viewport: {width: 390, height: 844}});
  try {
    const page = await open(context, url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const before = await cachesWhen(page, (names) => names.length > 0);
    const sw = path.join(copy, 'sw.js');
    const text = fs.readFileSync(sw, 'utf8');
    fs.unlinkSync(sw);  // a link into build/web: write a new file, not through the link
    fs.writeFileSync(sw, text.replace(/const BUILD = '([^']*)'/, "const BUILD = '$1-next'"));
    await load(page, url);
    const after = await cachesWhen(page, (names) => names.length === 1 && names[0].endsWith('-next'));
    check(before.length === 1 && after.length === 1 && after[0] === before[0] + '-next',
          'a new build replaces the cached files', JSON.stringify({before, after}));
  } finally {
    await context.close();
    server.close();
    fs.rmSync(copy, {recursive: true, force: true});
  }
}

// What the page says when the game cannot run: no WebAssembly, no WebGL, a file that fails to arrive.
async function loaderMessages(browser, base) {
  const cases = [
    {what: 'no WebAssembly', init: () => { delete window.WebAssembly; }, expect: /no WebAssembly/},
    {what: 'no WebGL', init: () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : get.call(this, kind, ...rest);
      };
    }, expect: /WebGL is off or missing/},
    {what: 'the resources fail to load', block: /\/pkg\/core\.[0-9a-f]+\.pack$/, expect: /failed to load/},
    {what: 'the wasm fails to load', block: /mahjong\.wasm$/, expect: /stopped while loading|failed to load/},
    {what: 'the code fails to load', block: /mahjong\.js$/, expect: /mahjong\.js\) failed to load/},
  ];
  // While the files arrive: the bar (the resources held back a moment, so the picture catches it).
  {
    const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 2});
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await context.route(/\.pack$/, async (route) => { await held; await route.continue(); });
    const page = await open(context);
    await page.goto(base + '?no-sw');
    await page.waitForTimeout(1000);
    const shown = await page.evaluate(() => getComputedStyle(document.getElementById('loader')).display !== 'none' &&
                                            document.getElementById('loader').className !== 'failed');
    await page.screenshot({path: path.join(screens, 'web-loading.png')});
    release();
    check(shown && await page.waitForFunction(() => window.mahjongFirstFrame, null, {timeout: firstFrameTimeout})
                            .then(() => true, () => false),
          'the loading screen shows while the files arrive, then the game');
    await context.close();
  }
  for (const c of cases) {
    const context = await browser.newContext({viewport: {width: 390, height: 844}});
    if (c.init) await context.addInitScript(c.init);
    if (c.block) await context.route(c.block, (route) => route.abort());
    const page = await open(context);
    let message = '';
    try {
      await load(page, base + '?no-sw');
      message = await page.evaluate(() => document.getElementById('loader').className === 'failed' &&
                                          document.getElementById('status').textContent);
    } catch (e) {
      message = 'no message: ' + e.message;
    }
    check(c.expect.test(message || ''), `the page says so when ${c.what}`, String(message));
    if (c.what === 'no WebGL') await page.screenshot({path: path.join(screens, 'web-no-webgl.png')});
    await context.close();
  }
}

// The services through the page's fetch, against a second local server that speaks the cross-origin
// rules a real one would: the remote configuration applied on a first run, the analytics collector
// taking the events, the daily reminder recorded but not raised, and a configuration server that never
// answers holding the first level back no longer than the desktop's cap.
async function serviceChecks(browser, base) {
  const http = await import('node:http');
  const received = [];  // every event the collector took
  let silentAskedAt = 0, posts = 0;
  const hanging = [];
  const services = http.createServer((req, res) => {
    const cors = {'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
                  'Access-Control-Allow-Headers': 'Content-Type'};
    if (req.method === 'OPTIONS') return res.writeHead(204, cors).end();
    if (req.method === 'GET' && req.url === '/config.json') {
      return res.writeHead(200, {...cors, 'Content-Type': 'application/json'})
          .end(JSON.stringify({auto_hint_time: 21, show_banner_duration: 1}));
    }
    if (req.method === 'GET' && req.url === '/large.json') {
      return res.writeHead(200, {...cors, 'Content-Type': 'application/json'})
          .end(JSON.stringify({auto_hint_time: 22, padding: 'x'.repeat(100000)}));
    }
    if (req.method === 'GET' && req.url === '/moved.json') {
      return res.writeHead(302, {...cors, Location: '/config.json'}).end();
    }
    if (req.method === 'GET' && req.url === '/silent.json') {
      silentAskedAt = Date.now();
      hanging.push(res);  // never answered
      return;
    }
    if (req.method === 'POST' && req.url === '/events') {
      let body = '';
      req.on('data', (chunk) => { body += chunk; });
      req.on('end', () => {
        if (++posts === 1) return res.writeHead(503, cors).end('busy');  // the first batch waits for a retry
        try {
          received.push(...JSON.parse(body));
          res.writeHead(200, cors).end('ok');
        } catch (e) {
          res.writeHead(400, cors).end('not a JSON array');
        }
      });
      return;
    }
    res.writeHead(404, cors).end();
  });
  await new Promise((resolve) => services.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${services.address().port}`;
  const query = (config) => `?no-sw&remote-config=${encodeURIComponent(origin + config)}` +
                            `&analytics=${encodeURIComponent(origin + '/events')}`;
  const firstLevel = /open level/;
  try {
    // A first run (a new context has empty storage): the values fetched, applied and the events sent.
    const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 2});
    const page = await open(context, base + query('/config.json'));
    const fetched = await waitForLine(page, /remote -- fetched/, 10000);
    check(fetched !== null && /auto_hint_time = 21/.test(fetched) && /show_banner_duration = 1/.test(fetched) &&
          await waitForLine(page, /finish done init remote/, 5000) !== null,
          'the remote configuration is fetched and applied', fetched || page.log.filter((l) => /remote/.test(l.text))
              .map((l) => l.text).join(' | '));
    await waitForLine(page, firstLevel, 10000);
    // The server has the events a moment before the page has its answer: the page's word is awaited.
    const accepted = await waitForLine(page, /the collector accepts events again/, 10000);
    check(received.some((e) => e.name === 'first_open' && e.service === 'attribution') && accepted !== null &&
          page.log.some((l) => /the collector refused a batch/.test(l.text)),
          'the collector receives the events, after a refused batch is retried', JSON.stringify(received).slice(0, 300));
    const outbox = await page.evaluate(() => {
      try { return FS.readFile('/persistent/dat/analytics-outbox.jsonl', {encoding: 'utf8'}); } catch (e) { return null; }
    });
    check(outbox === '', 'the accepted events leave the outbox', JSON.stringify(outbox));
    // The banner's delay came from the configuration: 1 s, where 10 s is the default.
    await page.waitForTimeout(2500);
    await page.screenshot({path: path.join(screens, 'web-services.png')});

    // Going to the background records the reminder and logs it; nothing is raised.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      Object.defineProperty(document, 'hidden', {value: true, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const reminder = await waitForLine(page, /Create notification: /, 5000);
    const stored = await page.evaluate(() => {
      try { return FS.readFile('/persistent/dat/notifications.json', {encoding: 'utf8'}); } catch (e) { return ''; }
    });
    check(reminder !== null && /"fireTime"/.test(stored) && !page.log.some((l) => /^notification: /.test(l.text)),
          'the daily reminder is recorded and logged, not raised', (reminder || 'no line') + ' | ' + stored.slice(0, 120));
    check(page.errors.length === 0, 'no page error with the services on', page.errors.join(' | '));
    await context.close();

    // The desktop's rules on what a configuration server sends: the defaults stay.
    for (const c of [{what: 'a body past the cap', path: '/large.json', expect: /larger than 65536 bytes/},
                     {what: 'a redirect', path: '/moved.json', expect: /redirect/},
                     {what: 'a status outside 2xx', path: '/missing.json', expect: /HTTP status 404/}]) {
      const refused = await browser.newContext({viewport: {width: 390, height: 844}});
      const p = await open(refused, base + query(c.path));
      const failed = await waitForLine(p, /remote -- fetch failed/, 10000);
      const played = await waitForLine(p, firstLevel, 10000);
      check(failed !== null && c.expect.test(failed) && !p.log.some((l) => /remote -- fetched/.test(l.text)) &&
            played !== null && p.errors.length === 0,
            `the remote configuration refuses ${c.what}`, (failed || 'no "fetch failed" line') + p.errors.join(' | '));
      await refused.close();
    }

    // A configuration server that never answers: the first level comes within about 3 s of the fetch.
    const slow = await browser.newContext({viewport: {width: 390, height: 844}});
    const waiting = await open(slow, base + query('/silent.json'));
    const opened = await waitForLine(waiting, firstLevel, 20000);
    const openedAt = Date.now();
    const waited = silentAskedAt ? openedAt - silentAskedAt : -1;
    figures.firstLevelAfterSilentConfigMs = waited;
    check(opened !== null && silentAskedAt > 0 && waited < 3500,
          'a configuration server that never answers holds the first level back at most about 3 s',
          `${waited} ms; ` + waiting.log.filter((l) => /remote/.test(l.text)).map((l) => l.text).join(' | '));
    await slow.close();
  } finally {
    for (const res of hanging) res.destroy();
    services.closeAllConnections();
    services.close();
  }
}

async function main() {
  if (!fs.existsSync(path.join(folder, 'index.html'))) throw new Error(`no ${folder}/index.html: run make web`);
  fs.mkdirSync(screens, {recursive: true});
  const server = await serve(folder, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
  });
  try {
    const context = await browser.newContext({
      viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
    });
    // MAHJONG_WEB_ONLY=reload,context runs only those groups (while working on them).
    const only = (process.env.MAHJONG_WEB_ONLY || '').split(',').filter(Boolean);
    if (only.length) {
      const groups = {level: levelChecks, reload: reloadChecks, context: contextLossChecks};
      for (const name of only) await groups[name](context, base + '?no-sw');
      console.log(`${passes} passed, ${failures} failed`);
      process.exitCode = failures ? 1 : 0;
      return;
    }

    // Cold load: no error, a first frame, then a fresh player's first level.
    const page = await open(context);
    const firstFrame = await load(page, base + '?no-sw');
    figures.firstFrameMs = Math.round(firstFrame);
    check(firstFrame > 0, 'the page shows its first frame', page.log.map((l) => l.text).slice(-5).join(' | '));
    check(page.errors.length === 0, 'no page error', page.errors.join(' | '));
    const consoleErrors = page.log.filter((l) => l.type === 'error');
    check(consoleErrors.length === 0, 'no error in the console', consoleErrors.map((l) => l.text).join(' | '));
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, dpr: devicePixelRatio};
    });
    check(canvas.cssW === 390 && canvas.cssH === 844 && canvas.w === 390 * 3 && canvas.h === 844 * 3,
          'the canvas fills the viewport at the device pixel ratio', JSON.stringify(canvas));
    // The page makes the game's WebGL context ahead of the game (index.html): with the attributes the
    // game asks for, or the game would draw on a context it did not ask for.
    const contexts = await page.evaluate(() => ({page: Module.contextAttributes,
                                                 game: GL.contexts.filter(Boolean).map((c) => c.attributes)}));
    const asked = contexts.game.map((a) => JSON.stringify({alpha: a.alpha, depth: a.depth, stencil: a.stencil, antialias: a.antialias}));
    check(asked.length === 1 && asked[0] === JSON.stringify(contexts.page),
          'the page\u2019s early WebGL context has the attributes the game asks for', JSON.stringify(contexts));
    // From navigation to the first frame where a tap plays (a fresh player starts on level 1).
    figures.levelReadyMs = await levelReady(page);
    check(figures.levelReadyMs > 0, 'the first level takes taps', page.log.map((l) => l.text).slice(-3).join(' | '));
    // The start's images came decoded from the browser (web/pack.mjs lists them), none decoded by the
    // game on the main thread; the sound waits for the player's first gesture.
    const images = await page.evaluate(() => Module.resourcePackages.imageStats);
    check(images.ahead > 10 && images.missed.length === 0, 'the start\u2019s images are decoded off the main thread',
          `${images.ahead} ahead; decoded by the game: ${images.missed.join(', ')}`);
    await page.waitForTimeout(1000);  // the board's tiles settle
    await page.screenshot({path: path.join(screens, 'web-first-level.png')});

    // Turned to landscape and back, the canvas follows the page.
    const canvasSize = async (w, h) => {
      await page.waitForFunction(([w, h]) => canvas.width === w && canvas.height === h, [w, h], {timeout: 5000})
          .catch(() => {});
      return page.evaluate(() => [canvas.width, canvas.height]);
    };
    await page.setViewportSize({width: 844, height: 390});
    const turned = await canvasSize(844 * 3, 390 * 3);
    await page.setViewportSize({width: 390, height: 844});
    const back = await canvasSize(390 * 3, 844 * 3);
    check(turned[0] === 844 * 3 && turned[1] === 390 * 3 && back[0] === 390 * 3 && back[1] === 844 * 3,
          'the canvas follows the page when it turns', JSON.stringify({turned, back}));

    // One tap is one tap: the touch is not followed by the browser's emulated mouse events.
    const counts = await page.evaluate(async () => {
      const c = document.getElementById('canvas');
      const seen = {touchstart: 0, mousedown: 0, click: 0};
      for (const type of Object.keys(seen)) c.addEventListener(type, () => ++seen[type]);
      window.mahjongTapCounts = seen;
      return seen;
    });
    await page.touchscreen.tap(195, 422);
    await page.waitForFunction(() => window.mahjongTapCounts.touchstart > 0, null, {timeout: 5000}).catch(() => {});
    await page.waitForTimeout(400);  // time for emulated mouse events, if any came
    const afterTouch = await page.evaluate(() => ({...window.mahjongTapCounts}));
    check(afterTouch.touchstart === 1 && afterTouch.mousedown === 0,
          'a touch tap reaches the game once (no emulated mouse)', JSON.stringify(afterTouch));
    await page.mouse.click(195, 422);
    await page.waitForFunction(() => window.mahjongTapCounts.mousedown > 0, null, {timeout: 5000}).catch(() => {});
    await page.waitForTimeout(200);
    const afterMouse = await page.evaluate(() => ({...window.mahjongTapCounts}));
    check(afterMouse.mousedown === 1, 'a mouse click reaches the game once', JSON.stringify({counts, afterMouse}));

    // The data folder survives a reload: a file flushed by a write, and one saved when the page hides.
    // A binary file too, handed over as the program's writes hand theirs (a copy of the heap's signed
    // view), with bytes above 127.
    const token = String(Date.now());
    const binary = [0, 127, 128, 195, 169, 255];
    await page.evaluate(([t, binary]) => {
      FS.mkdirTree('/persistent/dat');
      FS.writeFile('/persistent/dat/web-check-written', t);
      FS.writeFile('/persistent/dat/web-check-binary', new Int8Array(binary));
      Module.syncDataFolder();
    }, [token, binary]);
    await dataSaved(page);
    await page.evaluate((t) => {
      FS.writeFile('/persistent/dat/web-check-hidden', t);
      Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      Object.defineProperty(document, 'hidden', {value: true, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, token);
    await dataSaved(page);
    await load(page, base + '?no-sw');
    const kept = await page.evaluate(() => {
      const read = (f) => { try { return FS.readFile(f, {encoding: 'utf8'}); } catch (e) { return null; } };
      let bytes = null;
      try { bytes = Array.from(new Uint8Array(FS.readFile('/persistent/dat/web-check-binary'))); } catch (e) { bytes = null; }
      return [read('/persistent/dat/web-check-written'), read('/persistent/dat/web-check-hidden'), bytes];
    });
    check(kept[0] === token, 'a flushed write survives a reload', String(kept[0]));
    check(JSON.stringify(kept[2]) === JSON.stringify(binary), 'a binary file survives a reload byte for byte',
          JSON.stringify(kept[2]));
    check(kept[1] === token, 'a write saved when the page hides survives a reload', String(kept[1]));
    check(page.log.some((l) => /data folder: loaded/.test(l.text)), 'the data folder loads from the browser storage');

    // ?frames=N stops the game after N frames, as --frames does, and tells the page.
    await load(page, base + '?no-sw&frames=5');
    const stopped = await page.waitForFunction(() => window.mahjongStopped !== undefined, null, {timeout: 10000})
        .then(() => page.evaluate(() => window.mahjongStopped)).catch(() => 'never');
    check(stopped === 0 && page.log.some((l) => /the game stopped after 5 frames/.test(l.text)),
          '?frames=5 stops the game after 5 frames', String(stopped));
    await page.close();

    // A warm load with the service worker, then the same page offline.
    const online = await open(context, base);
    await online.evaluate(() => navigator.serviceWorker.ready);
    await cachesWhen(online, (names) => names.length > 0);
    const warm = await load(online, base);
    figures.firstFrameWarmMs = Math.round(warm);
    figures.levelReadyWarmMs = await levelReady(online);
    await context.setOffline(true);
    const offline = await load(online, base);
    check(offline > 0, 'the game starts offline after the first visit', online.log.map((l) => l.text).slice(-3).join(' | '));
    await context.setOffline(false);
    await online.close();

    // Without the browser storage the game still starts, on a folder in memory, and says so.
    const noStorage = await browser.newContext({viewport: {width: 390, height: 844}, hasTouch: true});
    await noStorage.addInitScript(() => { delete window.indexedDB; window.indexedDB = undefined; });
    const bare = await open(noStorage);
    check(await load(bare, base + '?no-sw') > 0 && bare.errors.length === 0, 'the game starts without the browser storage',
          bare.errors.join(' | '));
    check(bare.log.some((l) => /data folder: cannot open the browser storage/.test(l.text)),
          'a storage that cannot open is logged');
    await noStorage.close();

    await levelChecks(context, base + '?no-sw');
    await reloadChecks(context, base + '?no-sw');
    await contextLossChecks(context, base + '?no-sw');
    await context.close();

    await swReplacement(browser);
    await loaderMessages(browser, base);
    await serviceChecks(browser, base);

    // The frame's own time at 540 × 960 in software WebGL (between the loop's hooks, not the display rate).
    const desk = await browser.newContext({viewport: {width: 540, height: 960}, deviceScaleFactor: 1});
    const bench = await open(desk);
    await bench.addInitScript(frameTimer);
    // A frame of play: the bot playing pack 1.
    await load(bench, base + '?no-sw&size=540x960&autoplay=1');
    await bench.waitForTimeout(4000);
    const frames = await bench.evaluate(() => window.mahjongFrames.slice(30));
    frames.sort((a, b) => a - b);
    if (frames.length) {
      figures.frameMedianMs = +frames[Math.floor(frames.length / 2)].toFixed(2);
      figures.frameP95Ms = +frames[Math.floor(frames.length * 0.95)].toFixed(2);
      figures.framesMeasured = frames.length;
    }
    await desk.close();
  } finally {
    await browser.close();
    server.close();
  }
  console.log('figures: ' + JSON.stringify(figures));
  console.log(`${passes} passed, ${failures} failed`);
  process.exitCode = failures ? 1 : 0;
}

main().catch((e) => {
  console.error('web-test: ' + (e && e.stack || e));
  process.exitCode = 1;
});
