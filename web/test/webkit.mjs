// A small WebDriver client for Debian's WebKitGTK driver (WebKitWebDriver, package
// webkit2gtk-driver) running its MiniBrowser headless: enough to open pages and run scripts in
// WebKit, the engine of every iPhone browser.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

export const webkitDriver = process.env.QB_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const browsers = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser'];
export const miniBrowser = process.env.QB_WEBKIT_BROWSER || browsers.find((b) => fs.existsSync(b));

// Why WebKit cannot be driven here, or '' when it can.
export function webkitMissing() {
  if (!fs.existsSync(webkitDriver)) return `no WebKit driver at ${webkitDriver} (apt-get install webkit2gtk-driver)`;
  if (!miniBrowser) return 'no WebKitGTK MiniBrowser (it comes with libwebkit2gtk)';
  return '';
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// MiniBrowser needs an X display even headless: a private Xvfb when there is none.
async function display() {
  if (process.env.DISPLAY) return { name: process.env.DISPLAY, stop() {} };
  const x = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const number = await new Promise((resolve, reject) => {
    x.once('error', reject);
    x.stdout.once('data', (d) => resolve(String(d).trim()));
  });
  return { name: ':' + number, stop: () => x.kill() };
}

export async function openWebKit() {
  const port = await freePort();
  const screen = await display();
  const env = { DISPLAY: screen.name };
  const driver = spawn(webkitDriver, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, ...env } });
  let stderr = '';
  driver.stderr.on('data', (d) => (stderr += d));
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const r = await fetch(base + path, { method, headers: { 'Content-Type': 'application/json' }, body: body ? JSON.stringify(body) : undefined });
    const j = await r.json();
    if (!r.ok || (j.value && j.value.error)) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(j.value).slice(0, 400)}`);
    return j.value;
  };
  for (let i = 0; ; i++) {
    try {
      await fetch(base + '/status');
      break;
    } catch (e) {
      if (i > 50) throw new Error('the WebKit driver did not start: ' + stderr);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  const session = await call('POST', '/session', {
    capabilities: { alwaysMatch: { browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } },
  });
  const id = session.sessionId;
  return {
    goto: (url) => call('POST', `/session/${id}/url`, { url }),
    back: () => call('POST', `/session/${id}/back`, {}),
    resize: (width, height) => call('POST', `/session/${id}/window/rect`, { width, height }),
    run: (script, ...args) => call('POST', `/session/${id}/execute/sync`, { script, args }),
    runAsync: (script, ...args) => call('POST', `/session/${id}/execute/async`, { script, args }),
    async waitFor(script, timeoutMs, ...args) {
      const until = Date.now() + timeoutMs;
      for (;;) {
        let v = null;
        try {
          v = await call('POST', `/session/${id}/execute/sync`, { script, args });
        } catch (e) {
          // a page in the middle of loading
        }
        if (v) return v;
        if (Date.now() > until) return null;
        await new Promise((r) => setTimeout(r, 200));
      }
    },
    async close() {
      try {
        await call('DELETE', `/session/${id}`);
      } finally {
        driver.kill();
        screen.stop();
      }
    },
  };
}
