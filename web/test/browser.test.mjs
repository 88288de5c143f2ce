// The browser test: the built page (build/web) in Debian's headless Chromium, on 127.0.0.1.
// Exits 77 (skipped, one line saying why) only when the page or the browser is not there.
//   node --test web/test/browser.test.mjs      (QB_WEB_SHOTS=DIR keeps the screenshots)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { decodePng, differingShare, colourCount, toCssPixels } from './png.mjs';
import {
  chromiumPath, gameState, inputScript, nativeGame, openBrowser, openGame, pageDir, readGameFile, tempDir,
  waitFrames, waitStopped,
} from './harness.mjs';
import { openWebKit, webkitMissing } from './webkit.mjs';

const shots = process.env.QB_WEB_SHOTS || tempDir('qb-web-shots-');
const TRAINING_ROOM = 1;

function keepShot(name, bytes) {
  fs.mkdirSync(shots, { recursive: true });
  fs.writeFileSync(path.join(shots, name), bytes);
}

let session;
before(async () => {
  session = await openBrowser();
});
after(async () => {
  if (session) await session.close();
});

describe('the page', () => {
  test('loads without errors, draws the game and fills the viewport', async () => {
    const { page, problems } = await openGame(session, { query: { seed: '3' } });
    await waitFrames(page, 30);
    const loadingShown = await page.$eval('#loading', (e) => getComputedStyle(e).display !== 'none');
    assert.equal(loadingShown, false, 'the loading screen is gone once the game draws');
    const canvas = await page.$eval('#canvas', (c) => ({ w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight }));
    assert.deepEqual(canvas, { w: 1280, h: 720, cw: 1280, ch: 720 }, 'the canvas fills the viewport, pixel for pixel');
    const png = await page.screenshot();
    keepShot('page-1280x720.png', png);
    assert.ok(colourCount(decodePng(png)) > 12, 'the canvas is not blank');
    const scroll = await page.evaluate(() => {
      window.scrollTo(0, 500);
      return [window.scrollY, document.documentElement.scrollHeight <= innerHeight];
    });
    assert.deepEqual(scroll, [0, true], 'the page does not scroll');
    assert.deepEqual(problems, []);
    await page.close();
  });

  // Plays one scripted run natively (headless) and in the page, and compares how both end: the
  // world's state checksum exactly, the picture within a small difference.
  async function compareWithNative(scene, seed, frames, events, shotName) {
    const script = inputScript(seed, frames, events);
    const dir = tempDir('qb-web-native-');
    fs.writeFileSync(path.join(dir, 'run.txt'), script);
    const nativeShot = path.join(dir, 'native.png');
    const nativeStats = execFileSync(nativeGame, ['--headless', '--scene', String(scene), '--input',
      path.join(dir, 'run.txt'), '--screenshot', nativeShot, '--stats', '--data-dir', path.join(dir, 'data')],
    { encoding: 'utf8', timeout: 60000 });
    const checksum = (text) => (/checksum\s+([0-9a-f]{16})/.exec(text) || [])[1];

    const { page, problems, logs } = await openGame(session, {
      query: { scene: String(scene), input: '/tmp/run.txt', screenshot: '/tmp/shot.png', stats: '' },
      files: { '/tmp/run.txt': script },
    });
    await waitStopped(page);
    const state = await gameState(page);
    assert.equal(state.stopped, 0);
    assert.equal(state.frame, frames);
    assert.ok(checksum(nativeStats), 'the native run reports its state checksum');
    assert.equal(checksum(logs.join('\n')), checksum(nativeStats), 'the world ends in the same state');
    const own = await readGameFile(page, '/tmp/shot.png');
    const onScreen = await page.screenshot();
    keepShot(shotName, onScreen);
    // The world is drawn by the game's own rasteriser and comes out the same; what may differ is
    // SDL's blending of the translucent controls (GPU against software) by a level or two, and a
    // few dust specks whose cosmetic drift goes through the C library's sines. A run that went
    // another way moves the camera and the skeletons: most of the frame would differ.
    const native = decodePng(fs.readFileSync(nativeShot));
    assert.ok(colourCount(native) > 12, 'the native frame is not blank');
    const ownDiff = differingShare(decodePng(own), native, 2);
    assert.ok(ownDiff < 0.005, `the game's own frame differs from the native one in ${(ownDiff * 100).toFixed(2)} % of pixels`);
    const screenDiff = differingShare(decodePng(onScreen), native, 8);
    assert.ok(screenDiff < 0.01, `what the canvas shows differs from the native frame in ${(screenDiff * 100).toFixed(2)} % of pixels`);
    console.log(`${shotName}: ${(ownDiff * 100).toFixed(3)} % of the frame differs from native, ${(screenDiff * 100).toFixed(3)} % on screen`);
    assert.deepEqual(problems, []);
    await page.close();
  }

  test('the title screen draws as it does natively', async () => {
    await compareWithNative(0, 3, 90, [], 'title-browser.png');
  });

  test('a seeded scripted run in the training room ends as the native one', async () => {
    await compareWithNative(TRAINING_ROOM, 11, 200, [
      [20, 'stick move 1 0'], [70, 'key down space'], [71, 'key up space'], [110, 'stick move 0 0'],
      [120, 'stick move -0.8 0.6'], [160, 'stick move 0 0'],
    ], 'scripted-run-browser.png');
  });

  test('a tap on play takes a returning player from the title screen to the hub', async () => {
    // A returning player's save (the tutorial passed), put in the browser's storage.
    const dir = tempDir('qb-web-save-');
    execFileSync(nativeGame, ['save', 'reset', '--data-dir', dir], { stdio: 'pipe' });
    const record = fs.readFileSync(path.join(dir, 'quillbarrow.quillbarrow'));
    record[258] = 1;  // _passTutorial, the first of the four flags
    const context = await session.browser.createBrowserContext();
    const { page, problems } = await openGame(session, {
      context,
      query: { seed: '6' },
      viewport: { width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true, deviceScaleFactor: 3 },
      beforeLoad: (bytes) => {
        window.Module = {
          onRuntimeInitialized() {
            Module.FS.mkdirTree('/persist/quillbarrow');
            Module.FS.writeFile('/persist/quillbarrow/quillbarrow.quillbarrow', new Uint8Array(bytes));
          },
        };
      },
      beforeLoadArgs: [Array.from(record)],
    });
    await waitFrames(page, 30);
    assert.equal((await gameState(page)).scene, 0, 'the game opens at the title screen');
    keepShot('title-844x390.png', await page.screenshot());
    await page.touchscreen.tap(422, 282);  // PLAY, centred above the bottom edge
    await page.waitForFunction(() => window.qbPage.state.scene === 4, { timeout: 30000 });
    await waitFrames(page, 30);
    keepShot('hub-844x390.png', await page.screenshot());
    assert.ok(await page.evaluate(() => window.qbPage.taggedPosition('Player')), 'the character stands in the hub');
    assert.deepEqual(problems, []);
    await page.close();
    await context.close();
  });

  test('at a phone size, touch on the movement stick moves the character and is not also a mouse click', async () => {
    const { page, problems } = await openGame(session, {
      query: { scene: String(TRAINING_ROOM), seed: '5' },
      viewport: { width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true, deviceScaleFactor: 3 },
    });
    await waitFrames(page, 30);
    keepShot('page-844x390-phone.png', await page.screenshot());
    const mice = await page.evaluate(() => {
      window.qbMouse = 0;
      window.addEventListener('mousedown', () => window.qbMouse++, true);
      return 0;
    });
    const from = await page.evaluate(() => window.qbPage.taggedPosition('Player'));
    assert.ok(from, 'the character is there');
    // The movement stick sits in the lower left corner; a thumb pushes it to the right.
    const ts = page.touchscreen;
    await ts.touchStart(70, 320);
    for (let x = 80; x <= 130; x += 10) await ts.touchMove(x, 320);
    await waitFrames(page, 45);
    keepShot('page-844x390-touch.png', await page.screenshot());
    await ts.touchEnd();
    const to = await page.evaluate(() => window.qbPage.taggedPosition('Player'));
    assert.ok(to[0] > from[0] + 0.5, `the character moved right: from x ${from[0]} to ${to[0]}`);
    assert.equal(await page.evaluate(() => window.qbMouse), mice, 'no mouse event copied from the touch');
    // A tap on the third weapon slot (top right) selects it: its frame lights up where it is drawn.
    const slot = async () => {
      const img = toCssPixels(decodePng(await page.screenshot({ clip: { x: 780, y: 16, width: 48, height: 48 } })), 48, 48);
      return img;
    };
    const before = await slot();
    await ts.touchStart(804, 40);
    await waitFrames(page, 2);
    await ts.touchEnd();
    await waitFrames(page, 10);
    const lit = await slot();
    keepShot('page-844x390-slot.png', await page.screenshot());
    assert.ok(differingShare(lit, before, 8) > 0.1, 'the tapped slot shows it is selected');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a hidden tab pauses the game and hands the data to storage; shown again, it goes on', async () => {
    const { page, problems } = await openGame(session, { query: { seed: '2' } });
    await waitFrames(page, 20);
    const setHidden = (hidden) =>
      page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
    await setHidden(true);
    await waitFrames(page, 5);
    const hiddenAt = await gameState(page);
    await waitFrames(page, 30);
    const stillHidden = await gameState(page);
    assert.equal(stillHidden.paused, true);
    assert.equal(stillHidden.time, hiddenAt.time, 'game time stands still while hidden');
    // Nothing of the data folder is left only in memory.
    await page.waitForFunction(() => window.qbPage.storageIdle(), { timeout: 10000 });
    const files = await page.evaluate(() => Module.FS.readdir('/persist/quillbarrow').filter((n) => n[0] !== '.')
      .map((n) => '/persist/quillbarrow/' + n));
    assert.ok(files.length > 0, 'the game has written its data folder');
    for (const f of files) assert.deepEqual(await storedFile(page, f), asStored(await readGameFile(page, f)), f);
    await setHidden(false);
    await waitFrames(page, 30);
    const shown = await gameState(page);
    assert.equal(shown.paused, false);
    assert.ok(shown.time > stillHidden.time + 0.2, 'game time runs again');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('sound waits for the first key, or the first touch', async () => {
    // A phone's browser starts every audio context suspended until a gesture; this one is made
    // to do the same, whatever its own policy.
    const suspendAtFirst = () => {
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        constructor(options) {
          super(options);
          this.suspend();
        }
      };
    };
    for (const gesture of ['key', 'touch']) {
      const { page, problems } = await openGame(session, {
        query: { seed: '1' },
        beforeLoad: suspendAtFirst,
        viewport: gesture === 'touch' ? { width: 844, height: 390, hasTouch: true, isMobile: true } : undefined,
      });
      await waitFrames(page, 10);
      const before = await page.evaluate(() => window.qbPage.audioState());
      assert.ok(before.length > 0 && before.every((s) => s === 'suspended'), `${gesture}: silent before: ${before}`);
      if (gesture === 'key') await page.keyboard.press('KeyD');
      else await page.touchscreen.tap(420, 200);
      await page.waitForFunction(() => window.qbPage.audioState().every((s) => s === 'running'), { timeout: 5000 });
      assert.deepEqual(problems, []);
      await page.close();
    }
  });

  test('a save and the preferences written in one page load are read in the next, and the page starts offline', async () => {
    const context = await session.browser.createBrowserContext();
    // The hub lays its starter weapon and saves the emptied slots at once.
    // What the data folder holds once the storage is read, before the game starts and writes.
    const captureAtStart = () => {
      window.Module = {
        onRuntimeInitialized() {
          const read = (p) => {
            try {
              return Array.from(Module.FS.readFile(p));
            } catch (e) {
              return null;
            }
          };
          window.qbAtStart = {
            save: read('/persist/quillbarrow/quillbarrow.quillbarrow'),
            prefs: read('/persist/quillbarrow/prefs.json'),
          };
        },
      };
    };
    const first = await openGame(session, { context, query: { scene: '4', seed: '9' }, beforeLoad: captureAtStart });
    assert.deepEqual(await first.page.evaluate(() => window.qbAtStart), { save: null, prefs: null }, 'a fresh browser');
    const save = '/persist/quillbarrow/quillbarrow.quillbarrow';
    await first.page.waitForFunction((p) => {
      try {
        return Module.FS.stat(p).size === 314 && window.qbPage.storageIdle() && window.qbPage.syncs > 0;
      } catch (e) {
        return false;
      }
    }, { timeout: 20000 }, save);
    const written = await readGameFile(first.page, save);
    // The hub also stores its sky among the preferences.
    const prefs = '/persist/quillbarrow/prefs.json';
    await first.page.waitForFunction((p) => {
      try {
        return Module.FS.stat(p).size > 0 && window.qbPage.storageIdle();
      } catch (e) {
        return false;
      }
    }, { timeout: 20000 }, prefs);
    const prefsWritten = await readGameFile(first.page, prefs);
    // The service worker has cached this build once it controls the page.
    await first.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
    assert.deepEqual(first.problems, []);

    await first.page.setOfflineMode(true);
    await first.page.reload({ waitUntil: 'load' });
    await first.page.waitForFunction(
      () => window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null, { timeout: 60000 });
    const atStart = await first.page.evaluate(() => window.qbAtStart);
    assert.deepEqual(Buffer.from(atStart.save), written, 'the record came back from the browser storage, offline');
    assert.deepEqual(Buffer.from(atStart.prefs), prefsWritten, 'and so did the preferences');
    assert.match(String(prefsWritten), /"sky"/);
    const source = await first.page.evaluate(() => String(Module.FS.readFile('/tmp/quillbarrow.log', { encoding: 'utf8' })));
    assert.doesNotMatch(source, /save file .* (is damaged|cannot be read)/, 'the game read the record without complaint');
    await first.page.close();
    await context.close();
  });

  // The sounds are rendered in the page from their tables while the game already runs: they must
  // come out byte for byte as the native build writes them (a 32-bit page once seeded its notes
  // differently), the game must take each up once it is there, and a second start must take them
  // from the browser's storage.
  test('the sounds are rendered on the first start, match the native ones and are kept for the next', async () => {
    const context = await session.browser.createBrowserContext();
    const first = await openGame(session, { context, query: { seed: '5' } });
    const tables = JSON.parse(fs.readFileSync(path.join(pageDir, 'sounds.json'), 'utf8')).sounds;
    await first.page.evaluate(() => window.qbPage.soundsReady);
    const made = await first.page.evaluate(() => window.qbPage.sounds);
    assert.equal(made.failed, null);
    assert.equal(await first.page.evaluate((t) => t.filter((s) => window.qbPage.soundPending('sounds/' + s.wav)).length, tables),
      0, 'none is pending once all are done');
    assert.equal(made.rendered, tables.length, 'a fresh browser renders every sound');
    assert.equal(made.cached, 0);
    const nativeSounds = path.join(path.dirname(nativeGame), '../assets/sounds');
    const differing = [];
    for (const { wav } of tables) {
      const page = await readGameFile(first.page, `/assets/build/sounds/${wav}`);
      if (!page.equals(fs.readFileSync(path.join(nativeSounds, wav)))) differing.push(wav);
    }
    assert.deepEqual(differing, [], 'every sound as the native build renders it');
    const log = await first.page.evaluate(() => String(Module.FS.readFile('/tmp/quillbarrow.log', { encoding: 'utf8' })));
    assert.doesNotMatch(log, /sounds\/.*(missing|cannot|damaged)/i, 'the game found every sound');
    assert.deepEqual(first.problems, []);

    await first.page.reload({ waitUntil: 'load' });
    await first.page.waitForFunction(
      () => window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null, { timeout: 60000 });
    const again = await first.page.evaluate(() => window.qbPage.sounds);
    assert.deepEqual([again.rendered, again.cached], [0, tables.length], 'the next start renders nothing');
    await first.page.close();
    await context.close();
  });

  test('a second tab waits while the first plays, saying why, and starts once it is closed', async () => {
    const context = await session.browser.createBrowserContext();
    const first = await openGame(session, { context, query: { seed: '6' } });
    const second = await context.newPage();
    await second.setViewport({ width: 1280, height: 720 });
    await second.goto(session.base + '?seed=6', { waitUntil: 'load' });
    await second.waitForFunction(() => window.qbPage && window.qbPage.waitingForOtherTab === true, { timeout: 10000 });
    assert.match(await second.$eval('#status', (e) => e.textContent), /already open in another tab/);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await second.evaluate(() => typeof window.Module === 'undefined' || !window.Module.calledRun), true,
      'the waiting tab has not started the game');
    await first.page.close();
    await second.waitForFunction(
      () => window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null, { timeout: 60000 });
    await second.close();
    await context.close();
  });
});

describe('the page on phones', () => {
  // A scripted run keeps its last frame on screen, so the same picture can be taken at every
  // pixel ratio; brought back to CSS pixels it must match the ratio-1 one over the whole viewport
  // (the HUD, the sticks and the menus included), and the canvas must keep the CSS-pixel count.
  test('the whole game shows at every pixel ratio, drawn at the CSS-pixel size', async () => {
    const css = { width: 844, height: 390 };
    for (const [scene, name] of [[0, 'title'], [TRAINING_ROOM, 'training']]) {
      const script = inputScript(4, 60, scene === TRAINING_ROOM ? [[10, 'stick move 1 0'], [40, 'stick move 0 0']] : []);
      let reference = null;
      for (const ratio of [1, 2, 3, 2.625]) {
        const { page, problems } = await openGame(session, {
          query: { scene: String(scene), input: '/tmp/run.txt' },
          files: { '/tmp/run.txt': script },
          viewport: { ...css, isMobile: true, hasTouch: true, isLandscape: true, deviceScaleFactor: ratio },
        });
        await waitStopped(page);
        const canvas = await page.$eval('#canvas', (c) => {
          const r = c.getBoundingClientRect();
          return { w: c.width, h: c.height, box: [r.left, r.top, r.width, r.height] };
        });
        assert.deepEqual(canvas, { w: css.width, h: css.height, box: [0, 0, css.width, css.height] },
          `${name} at ${ratio}: the canvas covers the viewport in CSS pixels`);
        const png = await page.screenshot();
        keepShot(`${name}-844x390-x${ratio}.png`, png);
        const shown = toCssPixels(decodePng(png), css.width, css.height);
        if (!reference) {
          reference = shown;
          assert.ok(colourCount(shown) > 12, `${name}: the picture is not blank`);
        } else {
          const diff = differingShare(shown, reference, 24);
          assert.ok(diff < 0.01, `${name} at ${ratio}: ${(diff * 100).toFixed(2)} % of the viewport differs from ratio 1`);
        }
        assert.deepEqual(problems, []);
        await page.close();
      }
    }
  });

  // The browser's own calls are replaced by counters: what counts is that the page asks once,
  // at the first gesture, and not when the player turned fullscreen off.
  test('fullscreen and the landscape lock are asked for once, at the first gesture, unless turned off', async () => {
    const stub = () => {
      window.qbAsked = [];
      Element.prototype.requestFullscreen = function () {
        window.qbAsked.push('fullscreen');
        return Promise.resolve();
      };
      Object.defineProperty(screen, 'orientation', {
        configurable: true,
        value: { lock: (o) => (window.qbAsked.push('lock ' + o), Promise.resolve()), unlock() {}, type: 'landscape-primary' },
      });
    };
    for (const [what, stored, expected] of [
      ['on by default', null, ['fullscreen', 'lock landscape']],
      ['turned off in the settings', '{"fullscreen": 0}', []],
    ]) {
      const context = await session.browser.createBrowserContext();
      if (stored) {
        // A first visit stores the preference; the next page load reads it.
        const first = await openGame(session, { context, query: { seed: '2' } });
        await first.page.evaluate((text) => {
          Module.FS.mkdirTree('/persist/quillbarrow');
          Module.FS.writeFile('/persist/quillbarrow/prefs.json', text);
          window.qbPage.syncStorage();
        }, stored);
        await first.page.waitForFunction(() => window.qbPage.storageIdle() && window.qbPage.syncs > 0, { timeout: 10000 });
        await first.page.close();
      }
      const { page, problems } = await openGame(session, {
        context,
        query: { seed: '2' },
        viewport: { width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true },
        beforeLoad: stub,
      });
      assert.deepEqual(await page.evaluate(() => window.qbAsked), [], `${what}: nothing asked before a gesture`);
      await page.touchscreen.tap(700, 60);
      await page.touchscreen.tap(700, 80);
      await page.keyboard.press('KeyD');
      await waitFrames(page, 5);
      assert.deepEqual(await page.evaluate(() => window.qbAsked), expected, what);
      assert.deepEqual(problems, []);
      await page.close();
      await context.close();
    }
  });
});

// The data folder as the browser's storage holds it (what the next page load will read).
function storedFile(page, name) {
  return page.evaluate((p) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/persist');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(p);
      get.onsuccess = () => {
        db.close();
        const c = get.result && get.result.contents;
        // As the next start will read it: the kind of array and every value.
        resolve(c ? { kind: c.constructor.name, bytes: Array.from(c) } : null);
      };
      get.onerror = () => reject(get.error);
    };
  }), name);
}
function asStored(bytes) {
  return { kind: 'Uint8Array', bytes: Array.from(bytes) };
}

describe('coming back to the page', () => {
  const SAVE = '/persist/quillbarrow/quillbarrow.quillbarrow';
  const captureAtStart = () => {
    window.Module = {
      onRuntimeInitialized() {
        let save = null;
        try {
          save = Array.from(Module.FS.readFile('/persist/quillbarrow/quillbarrow.quillbarrow'));
        } catch (e) {}
        window.qbAtStart = { save };
      },
    };
  };

  test('leaving the page and coming back in the same tab reaches the title with the save intact', async () => {
    const context = await session.browser.createBrowserContext();
    // The hub lays its starter weapon and saves the emptied slots at once.
    const { page, problems } = await openGame(session, { context, query: { scene: '4', seed: '9' }, beforeLoad: captureAtStart });
    await page.waitForFunction((p) => {
      try {
        return Module.FS.stat(p).size === 314 && window.qbPage.storageIdle() && window.qbPage.syncs > 0;
      } catch (e) {
        return false;
      }
    }, { timeout: 20000 }, SAVE);
    const game = await readGameFile(page, SAVE);
    assert.deepEqual(await storedFile(page, SAVE), asStored(game), 'the stored copy is the game\'s own');

    // Away and back through the history (the page may come back from the back/forward cache)...
    await page.goto('about:blank');
    await page.goBack({ waitUntil: 'load' });
    await page.waitForFunction(() => window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null, { timeout: 30000 });
    await waitFrames(page, 10);
    // ...then away again and the game opened anew in the same tab.
    await page.goto('about:blank');
    await page.goto(session.base, { waitUntil: 'load' });
    await page.waitForFunction(() => window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null, { timeout: 30000 });
    await waitFrames(page, 10);
    assert.equal((await gameState(page)).scene, 0, 'the title screen');
    const atStart = await page.evaluate(() => window.qbAtStart);
    assert.deepEqual(Buffer.from(atStart.save), game, 'the save came back as the game wrote it');
    assert.deepEqual(await storedFile(page, SAVE), asStored(game));
    assert.deepEqual(problems, []);
    await page.close();
    await context.close();
  });

  // WebKit once kept the old page's storage write open in its back/forward cache, and the new
  // page's first read never answered.
  const noWebKit = webkitMissing();
  test('in WebKit too, leaving the page and opening it again in the same tab reaches the title with the save intact',
    { skip: noWebKit ? `WebKit not available: ${noWebKit}` : false }, async () => {
      const wk = await openWebKit();
      try {
        const stored = `const done = arguments[arguments.length - 1];
          const o = indexedDB.open('/persist');
          o.onerror = () => done(null);
          o.onsuccess = () => {
            const db = o.result;
            const g = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('${SAVE}');
            g.onsuccess = () => { db.close(); const c = g.result && g.result.contents; done(c ? { kind: c.constructor.name, bytes: Array.from(c) } : null); };
          };`;
        const started = 'return !!(window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null)';
        await wk.goto(session.base + '?scene=4&seed=9');
        assert.ok(await wk.waitFor(started, 90000), 'the hub starts');
        assert.ok(await wk.waitFor(`try { return Module.FS.stat('${SAVE}').size === 314 && window.qbPage.storageIdle() && window.qbPage.syncs > 0; } catch (e) { return false; }`, 20000));
        const game = await wk.run(`return Array.from(Module.FS.readFile('${SAVE}'))`);
        assert.deepEqual(await wk.runAsync(stored), { kind: 'Uint8Array', bytes: game }, 'the stored copy is the game\'s own');
        // The canvas covers the viewport to the last pixel (WebKit once left a one-pixel seam).
        for (const [w, h] of [[844, 390], [915, 412], [853, 397]]) {
          await wk.resize(w, h);
          const fit = await wk.waitFor(`const c = document.getElementById('canvas');
            return c.width === innerWidth && c.height === innerHeight && c.clientWidth === innerWidth && innerWidth > 400 ? [c.width, c.height] : null;`, 5000);
          assert.ok(fit, `a window of ${w}x${h}: the canvas ${await wk.run("const c = document.getElementById('canvas'); return [c.width, c.height, c.clientWidth, innerWidth, innerHeight].join(' ')")}`);
        }
        for (let round = 0; round < 3; round++) {
          await wk.goto(session.base + 'manifest.webmanifest');
          await wk.goto(session.base);
          assert.ok(await wk.waitFor(started, 30000), `round ${round}: the game starts again (status: ${await wk.run('return document.getElementById("status").textContent')})`);
          assert.equal(await wk.run('return window.qbPage.state.scene'), 0, 'the title screen');
          assert.deepEqual(await wk.run(`return Array.from(Module.FS.readFile('${SAVE}'))`), game, 'the save came back');
        }
      } finally {
        await wk.close();
      }
    });

  test('a save whose storage write had not ended when the page was left is not lost', async () => {
    const context = await session.browser.createBrowserContext();
    const { page, problems } = await openGame(session, { context, query: { scene: '4', seed: '9' }, beforeLoad: captureAtStart });
    await page.waitForFunction((p) => {
      try {
        return Module.FS.stat(p).size === 314 && window.qbPage.storageIdle() && window.qbPage.syncs > 0;
      } catch (e) {
        return false;
      }
    }, { timeout: 20000 }, SAVE);
    // The next write to the storage never ends (a slow disk, a page frozen in the middle); the
    // game saves once more meanwhile (the quality setting lowered to 0.5).
    const saved = await page.evaluate((p) => {
      Module.FS.syncfs = () => {};
      const bytes = Module.FS.readFile(p);
      const quality = 279;  // QualSet, a little-endian float: 0.8 as the record starts
      if (bytes[quality] !== 0xcd || bytes[quality + 3] !== 0x3f) throw new Error('the record is not laid out as expected');
      bytes.set([0, 0, 0, 0x3f], quality);
      Module.FS.writeFile(p + '.tmp', bytes);
      Module.FS.rename(p + '.tmp', p);
      window.qbPage.syncStorage();
      return Array.from(bytes);
    }, SAVE);
    await page.goto('about:blank');
    await page.goto(session.base, { waitUntil: 'load' });
    await page.waitForFunction(() => window.qbPage && window.qbPage.state && window.qbPage.state.firstFrameAt !== null, { timeout: 30000 });
    assert.deepEqual((await page.evaluate(() => window.qbAtStart)).save, saved, 'the last save came back');
    await page.waitForFunction(() => window.qbPage.storageIdle() && localStorage.getItem('quillbarrow-unsynced') === null, { timeout: 10000 });
    assert.deepEqual(await storedFile(page, SAVE), asStored(saved), 'and is in the storage again');
    assert.deepEqual(problems.filter((p) => !/put back/.test(p)), []);
    await page.close();
    await context.close();
  });

  test('a first storage read that never answers ends in a message and a retry, not a hang', async () => {
    const context = await session.browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      window.qbStorageWaitMs = 1500;
      window.qbHoldStorage = true;
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (name, ...rest) {
        if (name === '/persist' && window.qbHoldStorage) return {};  // a request that never answers
        return open.call(this, name, ...rest);
      };
    });
    await page.goto(session.base, { waitUntil: 'load' });
    await page.waitForFunction(() => getComputedStyle(document.getElementById('retry')).display !== 'none', { timeout: 60000 });
    assert.match(await page.$eval('#status', (e) => e.textContent), /saved game could not be read.*has not answered/);
    assert.equal(await page.evaluate(() => window.qbPage.state.firstFrameAt), null, 'the game has not started without its data');
    await page.evaluate(() => {
      window.qbHoldStorage = false;
    });
    await page.click('#retry');
    await page.waitForFunction(() => window.qbPage.state.firstFrameAt !== null, { timeout: 30000 });
    assert.equal(await page.$eval('#loading', (e) => getComputedStyle(e).display), 'none');
    await page.close();
    await context.close();
  });
});

// A replay made by the native game, given the page's build id (the two builds of one tree may
// differ in their "-dirty" mark) and its check line made again to match.
function replayFor(buildId) {
  const dir = tempDir('qb-web-replay-');
  execFileSync(nativeGame, ['--headless', '--autoplay', '--seed', '4', '--seconds', '80', '--data-dir', dir],
    { stdio: 'ignore', env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
  const names = fs.readdirSync(path.join(dir, 'replays')).sort();
  assert.ok(names.length > 0, 'the native session recorded a run');
  let text = fs.readFileSync(path.join(dir, 'replays', names[0]), 'latin1');
  text = text.replace(/^build .*$/m, 'build ' + buildId);
  const body = text.slice(0, text.lastIndexOf('check '));
  let h = 0xcbf29ce484222325n;
  for (const c of Buffer.from(body, 'latin1')) h = BigInt.asUintN(64, (h ^ BigInt(c)) * 0x100000001b3n);
  return { name: names[0], bytes: Buffer.from(body + 'check ' + h.toString(16).padStart(16, '0') + '\n', 'latin1'),
    save: fs.readFileSync(path.join(dir, 'quillbarrow.quillbarrow')) };
}

describe('saved data', () => {
  const FOLDER = '/persist/quillbarrow';
  // Picks a file for the panel's import and waits for its one line.
  async function importFile(page, file) {
    // The file the picker gives (the picker itself is the browser's).
    const before = await page.evaluate(() => window.qbPage.savedData.last);
    const input = await page.$('#qb-saved input[type=file]');
    await input.uploadFile(file);
    await page.waitForFunction((b) => window.qbPage.savedData.last !== b, { timeout: 10000 }, before);
    return page.evaluate(() => document.querySelector('#qb-saved .qb-line').textContent);
  }
  function folderFiles(page) {
    return page.evaluate((root) => {
      const out = {};
      const walk = (d) => {
        for (const n of Module.FS.readdir(d)) {
          if (n === '.' || n === '..') continue;
          const p = d + '/' + n;
          if (Module.FS.isDir(Module.FS.stat(p).mode)) walk(p);
          else if (!n.endsWith('.log')) out[p] = Array.from(Module.FS.readFile(p));
        }
      };
      walk(root);
      return out;
    }, FOLDER);
  }

  test('a replay and the save go out and come back in through the panel; a damaged file changes nothing', async () => {
    const context = await session.browser.createBrowserContext();
    const { page, problems } = await openGame(session, { context, query: { scene: '4', seed: '9' } });
    await page.waitForFunction((p) => {
      try {
        return Module.FS.stat(p).size === 314 && window.qbPage.storageIdle();
      } catch (e) {
        return false;
      }
    }, { timeout: 20000 }, FOLDER + '/quillbarrow.quillbarrow');
    const buildId = await page.evaluate(() => Module.ccall('qb_build_id', 'string', [], []));
    const made = replayFor(buildId);
    const files = tempDir('qb-web-files-');
    const put = (name, bytes) => {
      fs.writeFileSync(path.join(files, name), bytes);
      return path.join(files, name);
    };
    // The way in the settings show (the game calls it as its settings panel opens and closes).
    await page.evaluate(() => window.qbPage.showSavedDataButton(true));
    await page.click('#qb-saved-open');
    await page.waitForSelector('#qb-saved button[data-do=import]', { visible: true });
    // Thumb-sized: every button of the panel at least 44 CSS pixels high.
    const heights = await page.$$eval('#qb-saved button, #qb-saved-open',
      (bs) => bs.map((b) => b.getBoundingClientRect().height));
    assert.ok(heights.length === 5 && heights.every((h) => h >= 44), `button heights ${heights}`);

    // The replay comes in, lands in the replays folder, and is what the export gives back.
    assert.match(await importFile(page, put(made.name, made.bytes)), /^Replay imported/);
    assert.deepEqual(await readGameFile(page, FOLDER + '/replays/' + made.name), made.bytes);
    const out = await page.evaluate(() => {
      const f = window.qbPage.exportFile('replay');
      return f && { name: f.name, bytes: Array.from(f.bytes) };
    });
    assert.equal(out.name, made.name);
    assert.deepEqual(Buffer.from(out.bytes), made.bytes);

    // The save goes out as a download, byte for byte.
    const downloads = tempDir('qb-web-downloads-');
    const cdp = await session.browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
    const mine = await readGameFile(page, FOLDER + '/quillbarrow.quillbarrow');
    await page.click('#qb-saved button[data-do=save]');
    const downloaded = path.join(downloads, 'quillbarrow.quillbarrow');
    for (let i = 0; i < 100 && !fs.existsSync(downloaded); i++) await new Promise((r) => setTimeout(r, 100));
    assert.deepEqual(fs.readFileSync(downloaded), mine);

    // Damaged files are refused in one line, and nothing of the folder changes.
    const before = await folderFiles(page);
    const badSave = Buffer.from(made.save);
    badSave[0] ^= 0x40;
    const cut = made.bytes.subarray(0, made.bytes.length - 40);
    for (const [name, bytes] of [['bad.quillbarrow', badSave], ['cut.qbreplay', cut], ['photo.png', Buffer.from('not a save')]]) {
      const line = await importFile(page, put(name, bytes));
      assert.match(line, new RegExp('^' + name.replace('.', '\\.') + ' was not imported: '), line);
    }
    assert.deepEqual(await folderFiles(page), before, 'a refused file changes nothing');

    // Another save comes in: the one in use is kept beside it, and the game starts again at the title.
    assert.match(await importFile(page, put('theirs.quillbarrow', made.save)), /^Save imported/);
    assert.deepEqual(await readGameFile(page, FOLDER + '/quillbarrow.quillbarrow'), made.save);
    assert.deepEqual(await readGameFile(page, FOLDER + '/quillbarrow.quillbarrow.before-import'), mine);
    await page.waitForFunction(() => window.qbPage.state.scene === 0, { timeout: 10000 });
    await page.waitForFunction(() => window.qbPage.storageIdle(), { timeout: 10000 });
    assert.deepEqual(problems, []);
    await page.close();
    await context.close();
  });
});

describe('a first visit', () => {
  test('asks the host for each file once: page, service worker and sound workers together', async () => {
    const context = await session.browser.createBrowserContext();
    const from = session.server.requests.length;
    const { page, problems } = await openGame(session, { context, viewport: { width: 844, height: 390, isMobile: true, hasTouch: true } });
    await page.evaluate(() => window.qbPage.offlineReady);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
    const asked = session.server.requests.slice(from).map((r) => r.url);
    const twice = asked.filter((u, i) => asked.indexOf(u) !== i);
    assert.deepEqual(twice, [], `each file once (asked: ${asked.join(' ')})`);
    for (const f of ['/', '/quillbarrow.js', '/quillbarrow.wasm', '/quillbarrow.data', '/quillbarrow-synth.wasm', '/sw.js'])
      assert.ok(asked.includes(f), `${f} was fetched`);
    // Everything the service worker keeps is in its cache.
    const missing = await page.evaluate(async () => {
      const cache = await caches.open('quillbarrow-' + window.qbBuild.id);
      const out = [];
      for (const f of window.qbBuild.files) if (!(await cache.match(f))) out.push(f);
      return out;
    });
    assert.deepEqual(missing, []);
    assert.deepEqual(problems, []);
    await page.close();
    await context.close();
  });
});

// Run directly: skip (exit 77) only when the page or the browser are genuinely not there.
export function missingTools() {
  if (!fs.existsSync(path.join(pageDir, 'index.html'))) return `no page at ${pageDir} (build it with sh scripts/web.sh --build-only)`;
  if (!fs.existsSync(chromiumPath)) return `no Chromium at ${chromiumPath}`;
  if (!fs.existsSync(nativeGame)) return `no native game at ${nativeGame}`;
  return '';
}
