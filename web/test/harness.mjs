// Drives the built page (build/web) in Debian's headless Chromium through puppeteer-core, served
// on 127.0.0.1 only. Shared by the browser test and the page benchmark.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { startServer } from '../serve.mjs';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.QB_WEB_PAGE || path.join(repo, 'build/web');
export const nativeGame = process.env.QB_NATIVE_GAME || path.join(repo, 'build/debug/app/quillbarrow');
export const chromiumPath = process.env.QB_CHROMIUM || '/usr/bin/chromium';

// Chromium's own notes about its software GL are not the page's errors.
const IGNORED = [/GL Driver Message/, /software WebGL/i, /GPU stall/];

// `gestureForSound`: sound waits for a touch or key, as on a phone (else it may start at once).
export async function openBrowser({ gestureForSound = false } = {}) {
  const server = await startServer(pageDir, 0);
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--mute-audio',
      gestureForSound ? '--autoplay-policy=user-gesture-required' : '--autoplay-policy=no-user-gesture-required'],
  });
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    base,
    browser,
    server,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// A page of the game: `query` holds the game's options (scene, seed, input...), `files` are
// written into the page's file system before the game starts, `viewport` as puppeteer takes it.
export async function openGame(session, { query = {}, files = {}, viewport = { width: 1280, height: 720 }, context, beforeLoad, beforeLoadArgs = [] } = {}) {
  const page = await (context || session.browser).newPage();
  const problems = [];
  const logs = [];
  page.on('console', (m) => {
    logs.push(m.text());
    if (m.type() === 'error' && !IGNORED.some((re) => re.test(m.text()))) problems.push('console error: ' + m.text());
  });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('requestfailed', (r) => problems.push('request failed: ' + r.url() + ' ' + (r.failure() || {}).errorText));
  await page.setViewport(viewport);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad, ...beforeLoadArgs);
  if (Object.keys(files).length) {
    await page.evaluateOnNewDocument((fileList) => {
      window.Module = {
        preRun: [
          (M) => {
            for (const [name, text] of Object.entries(fileList)) M.FS.writeFile(name, text);
          },
        ],
      };
    }, files);
  }
  const url = session.base + (Object.keys(query).length ? '?' + new URLSearchParams(query) : '');
  const started = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null, {
    timeout: 90000,
  });
  return { page, problems, logs, loadMs: Date.now() - started };
}

export function gameState(page) {
  return page.evaluate(() => Object.assign({}, window.qbPage.state));
}

export async function waitFrames(page, n) {
  const start = (await gameState(page)).frame;
  await page.waitForFunction((target) => window.qbPage.state.frame >= target, { timeout: 30000 }, start + n);
}

export function waitStopped(page) {
  return page.waitForFunction(() => window.qbPage.state.stopped !== null, { timeout: 60000 });
}

export function readGameFile(page, name) {
  return page.evaluate((n) => Array.from(Module.FS.readFile(n)), name).then((a) => Buffer.from(a));
}

// A scripted run: frame times of 1/60 s and the events given as [frame, text] pairs.
export function inputScript(seed, frames, events) {
  const lines = ['quillbarrow-input 1', `seed ${seed}`];
  const byFrame = new Map();
  for (const [f, text] of events) byFrame.set(f, [...(byFrame.get(f) || []), text]);
  for (let f = 0; f < frames; f++) {
    lines.push(`${f} dt 0.016666668`);
    for (const text of byFrame.get(f) || []) lines.push(`${f} ${text}`);
  }
  lines.push(`${frames} end`);
  return lines.join('\n') + '\n';
}

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(process.env.TMPDIR || '/tmp', prefix));
}
