// Runs the browser test, or says in one line why it cannot run (exit 77: ctest's "skipped") when
// its tools could not be installed: the page, Chromium, puppeteer-core or the native game.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const page = process.env.QB_WEB_PAGE || path.join(repo, 'build/web');
const chromium = process.env.QB_CHROMIUM || '/usr/bin/chromium';
const native = process.env.QB_NATIVE_GAME || path.join(repo, 'build/debug/app/quillbarrow');
const skipNote = process.env.QB_WEB_SKIP || path.join(repo, 'build/web-skip.txt');

function missing() {
  if (fs.existsSync(skipNote)) return fs.readFileSync(skipNote, 'utf8').trim();
  if (!fs.existsSync(path.join(page, 'index.html'))) return `no page in ${page} (sh scripts/web.sh --build-only builds it)`;
  if (!fs.existsSync(chromium)) return `no Chromium at ${chromium} (sh scripts/web-setup.sh installs it)`;
  if (!fs.existsSync(path.join(here, '../node_modules/puppeteer-core'))) return 'puppeteer-core is not installed (cd web && npm ci)';
  if (!fs.existsSync(native)) return `no native game at ${native}`;
  return '';
}

const why = missing();
if (why) {
  console.log(`browser test skipped: ${why}`);
  process.exit(77);
}
const r = spawnSync(process.execPath, ['--test', path.join(here, 'browser.test.mjs')], { stdio: 'inherit' });
process.exit(r.status === null ? 1 : r.status);
