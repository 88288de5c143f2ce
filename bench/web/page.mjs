// The browser build's benchmark: what the page downloads (raw and compressed), its time to the
// first frame the player can act on (cold, and warm from the service worker's cache), and the
// training room's frame cost in the page against the native build's.
//   node bench/web/page.mjs            (after sh scripts/web.sh --build-only; needs web/node_modules)
// QB_NATIVE_GAME picks the native program (default: build/release, else build/debug).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const { openBrowser, openGame, pageDir, waitStopped } = await import(path.join(repo, 'web/test/harness.mjs'));

const native = process.env.QB_NATIVE_GAME ||
  [path.join(repo, 'build/release/app/quillbarrow'), path.join(repo, 'build/debug/app/quillbarrow')].find((p) => fs.existsSync(p));
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
const mb = (n) => `${(n / 1048576).toFixed(2)} MiB`;

// 1. The download: every file the page fetches, as a host sends it gzipped.
// The sound renderer and its tables are fetched on a first start only (the rendered sounds are
// kept in the browser's storage), but they count here.
const files = ['index.html', 'loader.js', 'build-info.js', 'quillbarrow.js', 'quillbarrow.wasm', 'quillbarrow.data',
  'sounds.json', 'synth-worker.js', 'quillbarrow-synth.js', 'quillbarrow-synth.wasm', 'manifest.webmanifest', 'icon.svg',
  'sw.js'];
let raw = 0;
let packed = 0;
console.log('download (gzip -9 as a host would send it):');
for (const f of files) {
  const bytes = fs.readFileSync(path.join(pageDir, f));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`  ${f.padEnd(22)} ${kb(bytes.length).padStart(10)}  -> ${kb(gz).padStart(10)}`);
}
console.log(`  total                  ${mb(raw).padStart(10)}  -> ${mb(packed).padStart(10)}`);

// 2. First interactive frame: milliseconds from the navigation to the first frame drawn.
const session = await openBrowser();
const firstFrame = async (context) => {
  const { page } = await openGame(session, { context, query: { seed: '3' } });
  const ms = await page.evaluate(() => window.qbPage.state.firstFrameAt);
  return { page, ms };
};
const cold = [];
const warm = [];
for (let i = 0; i < 3; i++) {
  const context = await session.browser.createBrowserContext();
  const first = await firstFrame(context);
  cold.push(first.ms);
  await first.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
  await first.page.reload({ waitUntil: 'load' });
  await first.page.waitForFunction(() => window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null);
  warm.push(await first.page.evaluate(() => window.qbPage.state.firstFrameAt));
  await context.close();
}
console.log(`first interactive frame: cold ${median(cold).toFixed(0)} ms (runs ${cold.map((m) => m.toFixed(0)).join(', ')}), ` +
  `warm from the offline cache ${median(warm).toFixed(0)} ms (runs ${warm.map((m) => m.toFixed(0)).join(', ')})`);

// 3. The training room's frame cost: the game's own per-frame work (simulation and drawing).
const p50 = (text) => Number((/frame\s+p50\s+([\d.]+) ms/.exec(text) || [])[1]);
const seconds = '10';
const { page, logs } = await openGame(session, { query: { scene: '1', seed: '3', seconds, stats: '' } });
await waitStopped(page);
const inPage = p50(logs.join('\n'));
await session.close();
let nativeP50 = NaN;
if (native) {
  const dir = fs.mkdtempSync('/tmp/qb-bench-web-');
  const out = execFileSync(native, ['--scene', '1', '--seed', '3', '--seconds', seconds, '--stats', '--data-dir', dir], {
    encoding: 'utf8',
    env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy', ALSOFT_DRIVERS: 'null' },
  });
  nativeP50 = p50(out);
}
console.log(`training room frame work (median over ${seconds} s at 60 fps, 1280x720): page ${inPage.toFixed(3)} ms, ` +
  `native ${nativeP50.toFixed(3)} ms (${native ? path.relative(repo, native) : 'no native build'}, software renderer, dummy window); ` +
  `ratio ${(inPage / nativeP50).toFixed(2)}`);
