// Packs the resources folder into the page's packages: the files a level needs to start ("core") and
// the rest, each group in its own package, which the page loads after the first level is ready or
// when the game first asks for one of their files. Each package is the files' bytes one after the
// other, named by a digest of its content (a build that changes nothing in it keeps the name, so a
// cached copy stays good). Writes OUT/pkg/NAME.DIGEST.pack and prints the index as JSON:
//   {"packages": {NAME: {"url", "size", "files": [[PATH, OFFSET, LENGTH], ...]}}, "start": [NAME...],
//    "images": [PATH...]}  (the start's images, decoded ahead)
// Usage: node web/pack.mjs RESOURCES_FOLDER OUT_FOLDER
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

// The package of a resource path (relative, with forward slashes). The default tile set's art and the
// first pack's levels are in the core: a fresh player starts there.
function packageOf(file) {
  let m;
  if (file.startsWith('UI/HowToPlay/')) return 'help';
  if (file.startsWith('MapIcon/') || file.startsWith('Config/ChaptersAtlas')) return 'browser';
  if ((m = /^BGM\/([A-Za-z0-9_-]+)\.ogg$/.exec(file))) return 'music-' + m[1];
  if ((m = /^Tilesets\/Atlas_Tile_([A-Za-z0-9]+)\./.exec(file)) && m[1] !== 'Classic') return 'tiles-' + m[1];
  if ((m = /^Backgrounds\/([A-Za-z0-9]+)\.png$/.exec(file)) && m[1] !== 'Classic') return 'tiles-' + m[1];
  if ((m = /^Packs\/(\d+)\//.exec(file)) && m[1] !== '1') return 'levels-' + m[1];
  if (file.startsWith('DailyData/')) return 'daily';
  if (file.startsWith('Tool/')) return 'tool';
  return 'core';
}

// The images the first level's screen shows (its interface, the default tile set and glow) and the
// effects read while its tiles fall: the page decodes them off its main thread while the game's code
// compiles. One the game loads before its level is ready and that is not here costs a decode on the
// main thread (the browser check counts them); the page also learns them for the next visit.
const startImages = [
  /^UI\/Common\/(Icon_(settings|menu|calendar)|HelpButton_|RoundButton_(Red|Orange|Blue)|Panel|Star_O|StarBar_|TutorialHand)/,
  /^Tilesets\/(Atlas_Tile|BgSample)_Classic\.png$/,
  /^Skins\/Glow0\.png$/,
  /^Tiles\/Overlays\.png$/,
  /^Effects\/(Trail|Explosion|Burst)\.png$/,
];

function walk(root, dir = '') {
  const out = [];
  for (const entry of fs.readdirSync(path.join(root, dir), {withFileTypes: true})) {
    const rel = dir ? dir + '/' + entry.name : entry.name;
    if (entry.isDirectory()) out.push(...walk(root, rel));
    else if (entry.isFile()) out.push(rel);
  }
  return out;
}

function main() {
  const [root, out] = process.argv.slice(2);
  if (!root || !out) {
    console.error('usage: node web/pack.mjs RESOURCES_FOLDER OUT_FOLDER');
    process.exit(2);
  }
  const groups = new Map();
  for (const file of walk(root).sort()) {
    const name = packageOf(file);
    if (!groups.has(name)) groups.set(name, []);
    groups.get(name).push(file);
  }
  const folder = path.join(out, 'pkg');
  fs.rmSync(folder, {recursive: true, force: true});
  fs.mkdirSync(folder, {recursive: true});
  const packages = {};
  for (const [name, files] of [...groups].sort(([a], [b]) => (a === 'core' ? -1 : b === 'core' ? 1 : a < b ? -1 : 1))) {
    const parts = [], list = [];
    let offset = 0;
    for (const file of files) {
      const bytes = fs.readFileSync(path.join(root, file));
      parts.push(bytes);
      list.push([file, offset, bytes.length]);
      offset += bytes.length;
    }
    const body = Buffer.concat(parts);
    const digest = crypto.createHash('sha256').update(body).update(JSON.stringify(list)).digest('hex').slice(0, 12);
    const url = `pkg/${name}.${digest}.pack`;
    fs.writeFileSync(path.join(out, url), body);
    packages[name] = {url, size: body.length, files: list};
  }
  // Loaded before the program starts on a first visit: the core, and the default music's package is
  // left to the background (browsers play no sound before the first tap anyway).
  const images = packages.core.files.map((f) => f[0]).filter((f) => f.endsWith('.png') && startImages.some((r) => r.test(f)));
  process.stdout.write(JSON.stringify({packages, start: ['core'], images}));
}

main();
