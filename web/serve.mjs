// A plain static server for build/web on 127.0.0.1 only, gzipping as an ordinary static host does.
// No special headers: the page must work without cross-origin isolation.
// Usage: node web/serve.mjs FOLDER [PORT]   (PORT 0 picks a free one; the chosen URL is printed)
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.css': 'text/css',
};

// `log`, when given, gets {url, status, bytes, at} for every answer: bytes are the body as sent (gzipped
// when it was) plus the status line and headers, `at` the time (Date.now).
export function serve(folder, port = 0, {log} = {}) {
  const root = path.resolve(folder);
  // Compressed copies, made when the server starts, as a static host keeps them (compressing a file on
  // the first request would time the server, not the page): path → {mtime, body}.
  const gzipped = new Map();
  const compress = (file, mtime, body) => new Promise((resolve) => {
    zlib.gzip(body, {level: 6}, (error, packed) => {
      if (!error) gzipped.set(file, {mtime, body: packed});
      resolve();
    });
  });
  const everyFile = (dir) => fs.readdirSync(dir, {withFileTypes: true}).flatMap((entry) => {
    const file = path.join(dir, entry.name);
    return entry.isDirectory() ? everyFile(file) : entry.isFile() ? [file] : [];
  });
  const ready = Promise.all(everyFile(root).map((file) => compress(file, fs.statSync(file).mtimeMs, fs.readFileSync(file))));
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end('bad request');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end('forbidden');
      return;
    }
    if (log) {
      res.on('finish', () => {
        log.push({url: req.url, status: res.statusCode, bytes: (res.sentBody || 0) + (res._header || '').length,
                  at: Date.now()});
      });
    }
    fs.stat(file, (error, info) => {
      if (error || !info.isFile()) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found: ' + name);
        return;
      }
      // Validators, as any static host sends them: a copy the browser holds is confirmed with a 304.
      const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'ETag': etag,
        'Last-Modified': info.mtime.toUTCString(),
      };
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers).end();
        return;
      }
      const body = fs.readFileSync(file);
      const send = () => {
        const entry = gzipped.get(file);
        if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && entry) {
          headers['Content-Encoding'] = 'gzip';
          headers['Vary'] = 'Accept-Encoding';
          headers['Content-Length'] = entry.body.length;
          res.sentBody = req.method === 'HEAD' ? 0 : entry.body.length;
          res.writeHead(200, headers).end(req.method === 'HEAD' ? undefined : entry.body);
        } else {
          headers['Content-Length'] = body.length;
          res.sentBody = req.method === 'HEAD' ? 0 : body.length;
          res.writeHead(200, headers).end(req.method === 'HEAD' ? undefined : body);
        }
      };
      const entry = gzipped.get(file);
      // A file written after the start is compressed now, off the event loop.
      if (!entry || entry.mtime !== info.mtimeMs) compress(file, info.mtimeMs, body).then(send);
      else send();
    });
  });
  return ready.then(() => new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  }));
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  const folder = process.argv[2] || 'build/web';
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve: no ${folder}/index.html (run make web first)`);
    process.exit(1);
  }
  const server = await serve(folder, Number(process.argv[3] || 8080));
  console.log(`serving ${folder} on http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
