// Where the page's frame time goes on a phone (844x390 at pixel ratio 3, the CPU slowed 4x):
// Chromium's sampling profiler over a few seconds of a scene, self time summed by function
// (the program's own functions carry names in a build linked with --profiling-funcs).
//   node bench/web/profile.mjs [scene] [seconds]     (after sh scripts/web.sh --build-only)
import path from 'node:path';

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const { openBrowser, openGame } = await import(path.join(repo, 'web/test/harness.mjs'));
const scene = process.argv[2] || '1';
const seconds = Number(process.argv[3] || 5);

const session = await openBrowser();
const { page } = await openGame(session, {
  query: { scene, seed: '3' },
  viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
});
await new Promise((r) => setTimeout(r, 1500));
await page.emulateCPUThrottling(4);
const cdp = await page.createCDPSession();
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
await cdp.send('Profiler.start');
await new Promise((r) => setTimeout(r, seconds * 1000));
const { profile } = await cdp.send('Profiler.stop');
await page.emulateCPUThrottling(1);
await session.close();

const self = new Map();
const dt = new Map();
for (let i = 0; i < profile.samples.length; i++) dt.set(i, profile.timeDeltas[i] || 0);
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
let total = 0;
profile.samples.forEach((id, i) => {
  const n = byId.get(id);
  const f = n.callFrame;
  const name = `${f.functionName || '(anonymous)'} ${f.url ? path.basename(f.url) : ''}:${f.lineNumber}`;
  const us = profile.timeDeltas[i + 1] || 0;
  self.set(name, (self.get(name) || 0) + us);
  total += us;
});
const rows = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 40);
console.log(`scene ${scene}, ${seconds} s sampled, self time by function:`);
for (const [name, us] of rows) console.log(`${((100 * us) / total).toFixed(1).padStart(6)} %  ${(us / 1000).toFixed(0).padStart(6)} ms  ${name}`);
