// The browser build's benchmark: what the page downloads (raw and compressed), its time to the
// first frame the player can act on over a shaped phone link (cold, and warm from the service
// worker's cache), the frame rate and frame gaps of a phone (844x390 at pixel ratio 3, the CPU
// slowed 4x) in the training room and a stage-7 dungeon, the frame work at ratio 3 against
// ratio 1, and the training room's frame cost in the page against the native build's.
//   node bench/web/page.mjs            (after sh scripts/web.sh --build-only; needs web/node_modules)
// QB_BENCH_RUNS sets the runs per figure (default 3); each figure is given as median [min-max].
// QB_NATIVE_GAME picks the native program (default: build/release, else build/debug).
// QB_BENCH_PARTS picks the figures (a comma list of download, first, frames, cost; default all).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const { openBrowser, openGame, pageDir, waitStopped } = await import(path.join(repo, 'web/test/harness.mjs'));

const native = process.env.QB_NATIVE_GAME ||
  [path.join(repo, 'build/release/app/quillbarrow'), path.join(repo, 'build/debug/app/quillbarrow')].find((p) => fs.existsSync(p));
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const parts = new Set((process.env.QB_BENCH_PARTS || 'download,first,frames,cost').split(','));
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
const mb = (n) => `${(n / 1048576).toFixed(2)} MiB`;

// 1. The download: every file the page fetches, as a host sends it gzipped.
// The sound renderer and its tables are fetched on a first start only (the rendered sounds are
// kept in the browser's storage), but they count here.
const files = ['index.html', 'quillbarrow.js', 'quillbarrow.wasm', 'quillbarrow.data', 'sounds.json', 'synth-worker.js',
  'quillbarrow-synth.js', 'quillbarrow-synth.wasm', 'manifest.webmanifest', 'icon.svg', 'sw.js'];
let raw = 0;
let packed = 0;
if (parts.has('download')) console.log('download (gzip -9 as a host would send it):');
for (const f of parts.has('download') ? files : []) {
  const bytes = fs.readFileSync(path.join(pageDir, f));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`  ${f.padEnd(22)} ${kb(bytes.length).padStart(10)}  -> ${kb(gz).padStart(10)}`);
}
if (parts.has('download')) console.log(`  total                  ${mb(raw).padStart(10)}  -> ${mb(packed).padStart(10)}`);

const runs = Number(process.env.QB_BENCH_RUNS || 3);
const spread = (a, digits = 0) => `${median(a).toFixed(digits)} [${Math.min(...a).toFixed(digits)}-${Math.max(...a).toFixed(digits)}]`;

// 2. First interactive frame over a phone's link: 1.6 Mbit/s each way and 150 ms of latency, from
// a host that answers conditional requests; milliseconds from the navigation to the first frame.
const session = await openBrowser();
const phoneLink = async (page) => {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8,
  });
};
const cold = [];
const warm = [];
for (let i = 0; i < (parts.has('first') ? runs : 0); i++) {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  await phoneLink(page);
  await page.setViewport({ width: 844, height: 390, isMobile: true, hasTouch: true });
  await page.goto(session.base, { waitUntil: 'load', timeout: 120000 });
  await page.waitForFunction(() => window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null, { timeout: 120000 });
  cold.push(await page.evaluate(() => window.qbPage.state.firstFrameAt));
  await page.evaluate(() => window.qbPage.offlineReady);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 120000 });
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null, { timeout: 120000 });
  warm.push(await page.evaluate(() => window.qbPage.state.firstFrameAt));
  await context.close();
}
if (parts.has('first')) console.log(`first interactive frame on a 1.6 Mbit/s, 150 ms link (${runs} runs, median [min-max]): cold ${spread(cold)} ms, ` +
  `warm from the offline cache ${spread(warm)} ms`);

// 3. A phone: 844x390 at pixel ratio 3, the CPU slowed 4x. Frames are timed by the browser's own
// frame callbacks over 8 s; a gap is a frame interval over 20 ms.
const stage7 = () => {
  window.Module = {
    onRuntimeInitialized() {
      Module.FS.mkdirTree('/persist/quillbarrow');
      Module.FS.writeFile('/persist/quillbarrow/prefs.json', '{"stage": 7}\n');
    },
  };
};
// A page that prepares its sounds while the game runs does so on a first start only: the frames
// are measured once they are kept (as on every later start), and the cache is filled first.
const soundsKept = (page) => page.evaluate(() => window.qbPage.soundsReady);
if (parts.has('frames') || parts.has('cost')) {
  const { page } = await openGame(session, { query: { scene: '1', seed: '3' } });
  await soundsKept(page);
  await page.close();
}
async function phoneFrames(scene, ratio, beforeLoad) {
  const { page } = await openGame(session, {
    query: { scene: String(scene), seed: '3' },
    viewport: { width: 844, height: 390, deviceScaleFactor: ratio, isMobile: true, hasTouch: true, isLandscape: true },
    beforeLoad,
  });
  await soundsKept(page);
  await new Promise((r) => setTimeout(r, 1500));  // the scene settles (rooms placed, sounds started)
  await page.emulateCPUThrottling(4);
  const r = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const workFrom = window.qbPage.work.length;
    const step = (t) => {
      times.push(t);
      if (t - times[0] < 8000) requestAnimationFrame(step);
      else {
        const gaps = [];
        for (let i = 1; i < times.length; i++) gaps.push(times[i] - times[i - 1]);
        const work = window.qbPage.work.slice(workFrom).sort((a, b) => a - b);
        resolve({ fps: gaps.length / ((times[times.length - 1] - times[0]) / 1000), over20: gaps.filter((g) => g > 20).length,
          frames: gaps.length, work: work[Math.floor(work.length / 2)] });
      }
    };
    requestAnimationFrame(step);
  }));
  await page.emulateCPUThrottling(1);
  await page.close();
  return r;
}
for (const [name, scene, beforeLoad] of parts.has('frames') ? [['training room', 1, undefined], ['stage-7 dungeon', 5, stage7]] : []) {
  const fps = [];
  const gaps = [];
  const work3 = [];
  const work1 = [];
  for (let i = 0; i < runs; i++) {
    const at3 = await phoneFrames(scene, 3, beforeLoad);
    const at1 = await phoneFrames(scene, 1, beforeLoad);
    fps.push(at3.fps);
    gaps.push((100 * at3.over20) / at3.frames);
    work3.push(at3.work);
    work1.push(at1.work);
  }
  const ratios = work3.map((w, i) => w / work1[i]);
  console.log(`${name}, 844x390 at ratio 3, CPU 4x slower (${runs} runs of 8 s, median [min-max]): ${spread(fps, 1)} fps, ` +
    `${spread(gaps, 1)} % of frame gaps over 20 ms; frame work ${spread(work3, 2)} ms at ratio 3 against ` +
    `${spread(work1, 2)} ms at ratio 1 (ratio ${spread(ratios, 2)})`);
}

// 4. The training room's frame cost: the game's own per-frame work (simulation and drawing).
if (!parts.has('cost')) {
  await session.close();
  process.exit(0);
}
const p50 = (text) => Number((/frame\s+p50\s+([\d.]+) ms/.exec(text) || [])[1]);
const seconds = '10';
// The training room and a stage-7 dungeon, page and native in turns (the machine's load drifts).
for (const [name, scene, beforeLoad, prefs] of [['training room', 1, undefined, null], ['stage-7 dungeon', 5, stage7, '{"stage": 7}\n']]) {
  const inPage = [];
  const inNative = [];
  for (let i = 0; i < runs; i++) {
    const { page, logs } = await openGame(session, { query: { scene: String(scene), seed: '3', seconds, stats: '' }, beforeLoad });
    await waitStopped(page);
    inPage.push(p50(logs.join('\n')));
    await page.close();
    if (!native) continue;
    const dir = fs.mkdtempSync('/tmp/qb-bench-web-');
    if (prefs) fs.writeFileSync(path.join(dir, 'prefs.json'), prefs);
    const out = execFileSync(native, ['--scene', String(scene), '--seed', '3', '--seconds', seconds, '--stats', '--data-dir', dir], {
      encoding: 'utf8',
      env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy', ALSOFT_DRIVERS: 'null' },
    });
    fs.rmSync(dir, { recursive: true, force: true });
    inNative.push(p50(out));
  }
  const ratios = inNative.length ? inPage.map((w, i) => w / inNative[i]) : [NaN];
  console.log(`${name} frame work (median over ${seconds} s at 60 fps, 1280x720, ${runs} runs, median [min-max]): ` +
    `page ${spread(inPage, 3)} ms, native ${inNative.length ? spread(inNative, 3) : 'NaN'} ms ` +
    `(${native ? path.relative(repo, native) : 'no native build'}, software renderer, dummy window); ratio ${spread(ratios, 2)}`);
}
await session.close();
