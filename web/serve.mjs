// Serves the page folder on 127.0.0.1 only, with the headers the folder's _headers file asks for
// and gzip for whoever accepts it, and answers conditional requests (ETag, Last-Modified) as a
// static host would. Used by scripts/web.sh, the tests and the benchmark; `server.requests` lists
// what was asked ({url, status}), for the tests that count round trips.
//   node web/serve.mjs [folder] [port]        (port 0: any free port; the URL is printed)
import crypto from 'node:crypto';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml', '.txt': 'text/plain; charset=utf-8',
};

// The _headers format: a path pattern on its own line, then indented "Name: value" lines.
export function readHeaderRules(file) {
  const rules = [];
  if (!fs.existsSync(file)) return rules;
  let current = null;
  for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
    const line = raw.replace(/\s+$/, '');
    if (!line || line.trimStart().startsWith('#')) continue;
    if (!/^\s/.test(line)) {
      current = { pattern: line.trim(), headers: [] };
      rules.push(current);
    } else if (current) {
      const at = line.indexOf(':');
      if (at > 0) current.headers.push([line.slice(0, at).trim(), line.slice(at + 1).trim()]);
    }
  }
  return rules;
}

function matches(pattern, urlPath) {
  const re = new RegExp('^' + pattern.split('*').map((p) => p.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*') + '$');
  return re.test(urlPath);
}

export function startServer(root, port = 0) {
  root = path.resolve(root);
  const rules = readHeaderRules(path.join(root, '_headers'));
  const compressed = new Map();
  const tags = new Map();
  const requests = [];
  const server = http.createServer((req, res) => {
    res.on('finish', () => requests.push({ url: req.url, status: res.statusCode }));
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (urlPath.endsWith('/')) urlPath += 'index.html';
    const file = path.join(root, path.normalize(urlPath));
    if (!file.startsWith(root + path.sep) || path.basename(file).startsWith('_')) {
      res.writeHead(404).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' };
      for (const r of rules) if (matches(r.pattern, urlPath)) for (const [k, v] of r.headers) headers[k] = v;
      // A tag of the contents, so a rebuilt but unchanged file is still "not modified".
      let tag = tags.get(file);
      if (!tag || tag.mtimeMs !== st.mtimeMs || tag.size !== st.size) {
        const hash = crypto.createHash('sha256').update(fs.readFileSync(file)).digest('base64url').slice(0, 22);
        tag = { mtimeMs: st.mtimeMs, size: st.size, etag: `"${hash}"` };
        tags.set(file, tag);
      }
      headers['ETag'] = tag.etag;
      headers['Last-Modified'] = st.mtime.toUTCString();
      const since = Date.parse(req.headers['if-modified-since'] || '');
      const notModified = req.headers['if-none-match'] ? req.headers['if-none-match'].split(/\s*,\s*/).includes(tag.etag)
        : !Number.isNaN(since) && Math.floor(st.mtimeMs / 1000) * 1000 <= since;
      if (notModified) {
        res.writeHead(304, { ETag: tag.etag, 'Last-Modified': headers['Last-Modified'], ...(headers['Cache-Control'] ? { 'Cache-Control': headers['Cache-Control'] } : {}) });
        res.end();
        return;
      }
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && !/\.(png)$/.test(file);
      if (gzip) {
        headers['Content-Encoding'] = 'gzip';
        headers['Vary'] = 'Accept-Encoding';
      } else {
        headers['Content-Length'] = st.size;
      }
      if (!gzip) {
        res.writeHead(200, headers);
        if (req.method === 'HEAD') res.end();
        else fs.createReadStream(file).pipe(res);
        return;
      }
      // Compressed once per version of a file, as a host compresses ahead of time.
      let packed = compressed.get(file);
      if (!packed || packed.mtimeMs !== st.mtimeMs || packed.size !== st.size) {
        packed = { mtimeMs: st.mtimeMs, size: st.size, bytes: zlib.gzipSync(fs.readFileSync(file), { level: 6 }) };
        compressed.set(file, packed);
      }
      headers['Content-Length'] = packed.bytes.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : packed.bytes);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(Object.assign(server, { requests })));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  const root = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || 8080);
  const server = await startServer(root, port);
  console.log(`Quillbarrow is served at http://127.0.0.1:${server.address().port}/  (Ctrl+C stops)`);
}
