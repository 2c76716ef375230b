// Writes the page's two generated files into the build folder: index.html with the package index and
// the build's name, and sw.js with the list of files to keep offline and their digests. The build's
// name is a digest of every file the page uses, so any change makes a new worker.
// Usage: node web/page.mjs WEB_SOURCE_FOLDER OUT_FOLDER PACKAGES.json
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [source, out, indexFile] = process.argv.slice(2);
if (!source || !out || !indexFile) {
  console.error('usage: node web/page.mjs WEB_SOURCE_FOLDER OUT_FOLDER PACKAGES.json');
  process.exit(2);
}
const index = JSON.parse(fs.readFileSync(indexFile, 'utf8'));
const digestOf = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 16);

// Everything but the page and the worker, which are written below.
const files = ['manifest.webmanifest', 'mahjong.js', 'mahjong.wasm',
  ...fs.readdirSync(path.join(out, 'icons')).sort().map((f) => 'icons/' + f),
  ...Object.values(index.packages).map((p) => p.url)];
const digests = files.map((f) => {
  const file = path.join(out, f);
  if (!fs.existsSync(file)) throw new Error(`page: ${f} is missing`);
  return digestOf(fs.readFileSync(file));
});
const build = digestOf(JSON.stringify([files, digests, fs.readFileSync(path.join(source, 'sw.js'), 'utf8'),
  fs.readFileSync(path.join(source, 'index.html'), 'utf8')]));

const page = fs.readFileSync(path.join(source, 'index.html'), 'utf8')
    .replace('/*@PACKAGES@*/{"packages": {}, "start": []}', () => JSON.stringify(index))
    .replace('@BUILD_ID@', build)
    .replaceAll('@CORE_PACKAGE@', index.packages.core.url);
fs.writeFileSync(path.join(out, 'index.html'), page);
const list = [['./', digestOf(page)], ...files.map((f, i) => [f, digests[i]])];
const worker = fs.readFileSync(path.join(source, 'sw.js'), 'utf8')
    .replace('@BUILD_ID@', build)
    .replace('[@FILES@]', () => JSON.stringify(list));
fs.writeFileSync(path.join(out, 'sw.js'), worker);
console.log(build);
