// The browser build in headless Chromium on a phone's landscape screen with touch: it loads, a
// finger taps through the splash and the menu into the first level, the bot delivers level 1,
// a reload keeps the coins of a delivery, a second tab leaves the first one's save alone, and
// Exit, Quit thanks the player with Play again, and a tap on the profile's name field opens the
// phone's keyboard, whose typing is saved. As an app: the loading screen's bar, the manifest
// and its icons, a second visit that downloads next to nothing, offline play, the new-version
// notice, and the page saying what is wrong when it cannot start. Prints the load time, the
// download size and the drive's frame rate.
//
// node browser_test.mjs [--root DIR] [--out DIR] [--chromium PATH] [--speed N] [--only abcdefghijklmno]
// The screenshots, the console's lines and the figures go to --out (build/web-test).
import { existsSync } from 'node:fs';
import { appendFile, cp, mkdir, mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { makeApp } from '../../scripts/web_app.mjs';
import { startServer } from '../../scripts/web_server.mjs';
import { treeCpuSeconds } from './cpu_time.mjs';
import { GameConsole } from './game_console.mjs';
import { crop, decodePng, variety } from './png.mjs';
import { Screen } from './screen.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const project = path.resolve(here, '../..');

function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const file = path.join(dir || '.', name);
    if (existsSync(file)) return file;
  }
  return null;
}

function parseArgs(argv) {
  const o = {
    root: path.join(project, 'build/web'),
    out: path.join(project, 'build/web-test'),
    chromium: process.env.CHROMIUM || onPath('chromium') || '/usr/bin/chromium',
    // The bot's game clock against real time (?speed=N), so a slow software renderer still plays
    // level 1 in a bounded time and CPU.
    speed: 4,
    only: 'abcdefghijklmno',
  };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i], v = argv[i + 1];
    if (a === '--root' && v) { o.root = path.resolve(v); ++i; }
    else if (a === '--out' && v) { o.out = path.resolve(v); ++i; }
    else if (a === '--chromium' && v) { o.chromium = v; ++i; }
    else if (a === '--only' && /^[a-o]+$/.test(v ?? '')) { o.only = v; ++i; }
    else if (a === '--speed' && /^\d+$/.test(v ?? '') && Number(v) >= 1) { o.speed = Number(v); ++i; }
    else throw new Error(`unknown or incomplete option "${a}"`);
  }
  return o;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mb = (bytes) => (bytes / 1e6).toFixed(1);

// The phone: a landscape screen of 844x390 CSS pixels at twice the density, with touch.
const kPhone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// Where the menu's buttons are, in the game's 1920x1080 design (centres of their boxes), with the
// share of a wider screen's extra width each moves by (0 kept left, 0.5 centred, 1 kept right).
const kAt = {
  splash: [960, 540, 0.5],
  claimDay1: [288, 778, 0.5],
  confirmProfile: [1580, 940, 0.5],
  nameField: [520, 345, 0.5],
  profileHeading: [960, 135, 0.5],
  play: [1640, 930, 1],
  garageNext: [1700, 990, 1],
  cargoDelivery: [380, 500],
  level1: [240, 425, 0.5],
  levelPlay: [1620, 910, 1],
  closeCalendar: [220, 200, 0.5],
  exit: [95, 75],
  quit: [730, 700, 0.5],
};

// A 20:9 phone at its own density, where the drive's speed is measured (not checked).
const kWidePhone = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };

class StepFailed extends Error {}
const fail = (why) => { throw new StepFailed(why); };

// The player's save as the browser's storage holds it (null when there is none).
const savedBytes = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('/data');
  open.onerror = () => reject(new Error('cannot open the save\'s storage'));
  open.onsuccess = () => {
    const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/save.db');
    get.onerror = () => reject(new Error('cannot read the save'));
    get.onsuccess = () => resolve(get.result ? Array.from(get.result.contents) : null);
  };
}));

async function main() {
  const t0 = Date.now();
  const o = parseArgs(process.argv.slice(2));
  await mkdir(o.out, { recursive: true });
  // A copy of the build, so a step can make a new build of it without touching the real one.
  const root = await mkdtemp(path.join(os.tmpdir(), 'tg-web-test-'));
  await cp(o.root, root, { recursive: true, preserveTimestamps: true });
  let served = await startServer({ root, port: 0 });
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await chromium.launch({
    executablePath: o.chromium,
    headless: true,
    chromiumSandbox: !asRoot,
    timeout: 60_000,
    args: [
      '--headless=new',
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-quic',
      '--no-first-run',
      '--autoplay-policy=no-user-gesture-required',
    ],
  });
  const results = [];
  const figures = {};
  let game = null;
  const consoleText = () => (game ? game.lines.map((l) => `${l.type}\t${l.text}`).join('\n') + '\n' : '');
  try {
    const context = await browser.newContext(kPhone);
    const page = await context.newPage();
    game = new GameConsole(page);
    const screen = await Screen.attach(page, context);
    const base = served.url;

    const step = async (name, body) => {
      if (!o.only.includes(name[0])) return;
      const started = Date.now();
      try {
        await body();
        results.push({ name, ok: true });
        console.log(`ok: ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      } catch (e) {
        results.push({ name, ok: false });
        // A slip of the test's own code shows where; a failed check or wait says what.
        const why = e instanceof TypeError || e instanceof ReferenceError ? e.stack : e.message;
        console.log(`FAILED: ${name}: ${why}`);
        const last = game.lines.slice(-15).map((l) => `    ${l.text}`).join('\n');
        if (last) console.log(`  the console's last lines:\n${last}`);
        await page.screenshot({ path: path.join(o.out, `failed-${name[0]}.png`) }).catch(() => {});
      }
    };

    // `area` is the part of the picture that must show something, in reference pixels.
    const lookAt = async (file, what, area = null) => {
      const png = await page.screenshot({ path: path.join(o.out, file) });
      let img = decodePng(png);
      if (area) {
        const f = await screen.fit();
        const lo = Screen.place(f, [area[0], area[1]]), hi = Screen.place(f, [area[2], area[3], 1]);
        img = crop(img, ...[lo.x, lo.y, hi.x, hi.y].map((v) => v * f.dpr));
      }
      const v = variety(img);
      if (v.colours < 16 || v.commonest > 0.9)
        fail(`the ${what} looks blank (${v.colours} colours, the commonest on ${(v.commonest * 100).toFixed(0)}% of the screen): ${file}`);
      return v;
    };

    // The same look at a picture taken before.
    const lookAtFile = async (file, what) => {
      const v = variety(decodePng(await readFile(path.join(o.out, file))));
      if (v.colours < 16 || v.commonest > 0.9)
        fail(`the ${what} looks blank (${v.colours} colours, the commonest on ${(v.commonest * 100).toFixed(0)}% of the screen): ${file}`);
    };

    await step('a. load the page', async () => {
      const t0 = Date.now();
      const bytes0 = served.stats.bytesSent;
      await page.goto(base, { waitUntil: 'commit', timeout: 30_000 });
      const first = await game.waitFor(/^truckgame: first frame/, 90_000, 'the game\'s first frame');
      figures.loadSeconds = (first.at - t0) / 1000;
      figures.downloadBytes = served.stats.bytesSent - bytes0;
      console.log(`  load: ${figures.loadSeconds.toFixed(2)} s to the first frame, ${mb(figures.downloadBytes)} MB downloaded`);
      // The files go compressed (7.4 MB as they are).
      if (figures.downloadBytes > 3e6) fail(`the first visit downloaded ${mb(figures.downloadBytes)} MB, more than 3 MB`);
      game.expectNoErrors('while the page loaded');
    });

    await step('b. tap through the splash and the menu into level 1', async () => {
      const from = game.mark();
      // The first tap also takes the page to full screen.
      await screen.tap(kAt.splash);
      await game.waitFor(/\]\s+Analytics: MainMenuAnalytics:/, 30_000, 'the main menu', from);
      await sleep(800);
      await screen.tapUntil('the calendar\'s day 1', kAt.claimDay1, game, /\]\s+Last claim was/, { tries: 3 });
      await screen.tapUntil('the profile\'s confirm', kAt.confirmProfile, game, /\]\s+Player name shown on/, { tries: 6, every: 1500 });
      await sleep(800);
      await lookAt('menu.png', 'main menu');
      await screen.tap(kAt.play);
      await sleep(1000);
      await screen.tap(kAt.garageNext);
      await screen.closeAdvert(6000);
      await sleep(1500);
      await screen.tapUntil('Cargo Delivery', kAt.cargoDelivery, game, /\]\s+BuyLevel0$/, { tries: 6, every: 1500 });
      await sleep(800);
      await screen.tap(kAt.level1);
      await sleep(800);
      await screen.tapUntil('the level\'s Play', kAt.levelPlay, game, /\]\s+Analytics: LevelSelectAnalytics :0$/, { tries: 3, every: 1500 });
      await screen.closeAdvert(6000);
      await game.waitFor(/\]\s+Level 1$/, 20_000, 'the drive of level 1', from);
      await sleep(3000);
      // The world between the drive's buttons and gauges, not only the buttons.
      await lookAt('drive.png', 'drive\'s world', [200, 200, 1720, 560]);
      // Tilting the phone: the device's orientation event reaches the game's input as gravity.
      const tiltFrom = game.mark();
      await page.evaluate(() => window.dispatchEvent(new DeviceOrientationEvent('deviceorientation', { alpha: 0, beta: 10, gamma: -60 })));
      const tilt = await game.waitFor(/^truckgame: tilt from the device's orientation events, gravity \((-?[\d.]+), (-?[\d.]+), (-?[\d.]+)\)/,
                                      10_000, 'the game reading the phone\'s tilt', tiltFrom);
      const gravity = tilt.match.slice(1, 4).map(Number);
      if (Math.abs(Math.hypot(...gravity) - 1) > 0.05) fail(`the tilt read as gravity (${gravity.join(', ')}), not of length 1`);
      game.expectNoErrors('while tapping into the level');
    });

    let delivered = null;
    await step('c. the bot delivers level 1 (?autoplay=1)', async () => {
      const from = game.mark();
      await page.goto(`${base}?autoplay=1${o.speed > 1 ? `&speed=${o.speed}` : ''}`, { waitUntil: 'commit', timeout: 30_000 });
      const up = await game.waitFor(/^bot t=\S+ menu: the drive is up, coins (\d+)$/, 120_000, 'the bot reaching the drive', from,
                                    /^bot .*(stuck|failed|time-out)/);
      const started = await game.waitFor(/^bot t=\S+ level 1: engine started/, 60_000, 'the bot starting the engine', from);
      const f0 = await screen.frameCount();
      const done = await game.waitFor(/^bot t=(\S+)s level 1: delivered, .*coins (\d+)$/, 600_000, 'the bot\'s delivery of level 1', from,
                                      /^bot .*(stuck|failed|time-out)/);
      const f1 = await screen.frameCount();
      delivered = Number(done.match[2]);
      // Otherwise the reload's check could not tell a kept save from a lost one.
      if (delivered <= Number(up.match[1])) fail(`the delivery paid nothing: coins ${up.match[1]} before it, ${delivered} after`);
      figures.fps = (f1 - f0) / ((done.at - started.at) / 1000);
      figures.botGameSeconds = Number(done.match[1]);
      figures.botRealSeconds = (done.at - started.at) / 1000;
      console.log(`  drive: ${figures.fps.toFixed(1)} frames per second in headless Chromium (the game's clock at ${o.speed}x), ` +
                  `${figures.botRealSeconds.toFixed(0)} s for the drive; coins ${delivered}`);
      await game.waitFor(/^truckgame: the bot's run is over, exit code 0$/, 20_000, 'the bot\'s run to end with exit code 0', from);
      game.expectNoErrors('while the bot played');
    });

    // The bot plays on a save folder of its own, so the delivery whose coins a reload must keep is
    // a packed script's that plays on the player's own save on purpose (its first line says so).
    await step('d. a reload keeps the coins a delivery paid (?script=own_save_delivery)', async () => {
      const from = game.mark();
      await page.goto(`${base}?script=own_save_delivery`, { waitUntil: 'commit', timeout: 30_000 });
      const before = await game.waitFor(/^key Coin: (?:int (\d+)|absent)$/, 120_000, 'the coins before the delivery', from);
      await game.waitFor(/^truckgame: the script \/qa\/own_save_delivery\.qa is over, exit code 0$/, 600_000, 'the delivery script\'s end', from);
      const after = game.lines.slice(before.index + 1).map((l) => l.text.match(/^key Coin: int (\d+)$/)).find((m) => m);
      if (!after) fail('the delivery script did not say the coins after the delivery');
      const paid = Number(after[1]);
      if (paid <= Number(before.match[1] ?? 0)) fail(`the delivery paid nothing: coins ${before.match[1] ?? 0} before it, ${paid} after`);
      await sleep(1500);  // the copy to the browser's storage after the script's last save
      const again = game.mark();
      await page.goto(`${base}?script=own_save_coins`, { waitUntil: 'commit', timeout: 30_000 });
      const kept = await game.waitFor(/^key Coin: (?:int (\d+)|absent)$/, 120_000, 'the coins after the reload', again);
      const coins = Number(kept.match[1] ?? 0);
      if (coins !== paid) fail(`the save did not survive the reload: ${coins} coins after it, ${paid} before`);
      game.expectNoErrors('while the delivery and the reload played');
    });

    await step('e. a script from the address leaves the player\'s save alone', async () => {
      const from = game.mark();
      // store_kinds renames the player, among other things.
      await page.goto(`${base}?script=store_kinds`, { waitUntil: 'commit', timeout: 30_000 });
      await game.waitFor(/^truckgame: the script \/qa\/store_kinds\.qa is over, exit code 0$/, 120_000, 'the script\'s end', from);
      await sleep(1000);  // any copy to the browser's storage it would have asked for
      const saved = await savedBytes(page);
      if (!saved) fail('no save of the player\'s in the browser\'s storage to look at (steps b and d make one)');
      if (Buffer.from(saved).includes('second line')) fail('the script wrote into the player\'s save (it renamed the player)');
      game.expectNoErrors('while the script ran');
    });

    await step('f. a second tab plays without saving and leaves the first one\'s save alone', async () => {
      const from = game.mark();
      await page.goto(base, { waitUntil: 'commit', timeout: 30_000 });
      await game.waitFor(/^truckgame: saves are kept in this browser's storage$/, 60_000, 'the first tab keeping the save', from);
      await game.waitFor(/\]\s+Analytics: MainMenuAnalytics:/, 60_000, 'the first tab\'s menu', from);
      await sleep(2000);  // its launch's writes and their copy to the browser's storage
      const before = await savedBytes(page);
      if (!before) fail('the first tab has no save in the browser\'s storage');
      const second = await context.newPage();
      const other = new GameConsole(second);
      try {
        await second.goto(base, { waitUntil: 'commit', timeout: 30_000 });
        await other.waitFor(/^truckgame: the game is open in another tab, which keeps the save; this one plays without saving$/,
                            60_000, 'the second tab saying the game is open in another tab');
        await other.waitFor(/^truckgame: first frame/, 60_000, 'the second tab\'s first frame');
        await sleep(500);
        // The notice over the game, at the top of the picture, shows in the screenshot.
        await second.screenshot({ path: path.join(o.out, 'second-tab.png') });
        // Its splash writes the launch's keys and its menu more; it must keep them to itself.
        await other.waitFor(/\]\s+Analytics: MainMenuAnalytics:/, 60_000, 'the second tab\'s menu');
        await sleep(1500);
        if (other.errors.length) fail(`the second tab wrote error lines:\n${other.errors.slice(0, 5).map((l) => `    ${l.text}`).join('\n')}`);
      } finally {
        await second.close({ runBeforeUnload: true });
      }
      await sleep(1500);
      const after = await savedBytes(page);
      if (!after || Buffer.compare(Buffer.from(after), Buffer.from(before)) !== 0)
        fail('the second tab changed the first tab\'s save in the browser\'s storage');
      game.expectNoErrors('while a second tab played');
    });

    await step('g. Exit, then Quit, thanks the player; Play again starts at the splash', async () => {
      const from = game.mark();
      await page.goto(base, { waitUntil: 'commit', timeout: 30_000 });
      await game.waitFor(/^truckgame: first frame/, 90_000, 'the game\'s first frame', from);
      await screen.tap(kAt.splash);
      await game.waitFor(/\]\s+Analytics: MainMenuAnalytics:/, 30_000, 'the main menu', from);
      await sleep(800);
      // The calendar opens over the profile: day 1 to claim on a fresh save, else its close button.
      if (game.lines.slice(from).some((l) => /\]\s+Last claim was/.test(l.text))) await screen.tap(kAt.closeCalendar);
      else await screen.tapUntil('the calendar\'s day 1', kAt.claimDay1, game, /\]\s+Last claim was/, { tries: 3 });
      await sleep(500);
      await screen.tapUntil('the profile\'s confirm', kAt.confirmProfile, game, /\]\s+Player name shown on/, { tries: 6, every: 1500 });
      await sleep(800);
      await screen.tap(kAt.exit);
      await sleep(800);
      await screen.tapUntil('the exit dialog\'s Quit', kAt.quit, game, /^truckgame: the player quit/, { tries: 3, every: 1500 });
      await sleep(500);
      const thanks = await page.evaluate(() => {
        const s = document.getElementById('thanks');
        const b = document.getElementById('thanks-again');
        if (!s || s.hidden || !b) return null;
        const r = b.getBoundingClientRect();
        const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return { text: s.innerText, x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height, onTop: top === b };
      });
      if (!thanks) fail('no thanks screen after Quit: the page shows the stopped game');
      await page.screenshot({ path: path.join(o.out, 'thanks.png') });
      if (!/Thanks for playing/.test(thanks.text)) fail(`the screen after Quit says "${thanks.text}", not "Thanks for playing"`);
      if (!/Play again/.test(thanks.text) || !thanks.onTop) fail('the thanks screen has no Play again to tap');
      if (thanks.w < 44 || thanks.h < 44) fail(`Play again is ${thanks.w.toFixed(0)}x${thanks.h.toFixed(0)} CSS px, less than a finger's 44`);
      const f0 = await screen.frameCount();
      await sleep(1000);
      if ((await screen.frameCount()) !== f0) fail('the game kept playing frames behind the thanks screen');
      const again = game.mark();
      await screen.tapPage(thanks.x, thanks.y);
      const back = await game.waitFor(/^truckgame: playing again from the scene "(\w+)"$/, 10_000, 'the game starting again', again);
      if (back.match[1] !== 'Splash') fail(`Play again started at the scene "${back.match[1]}", not at the splash`);
      if (await page.evaluate(() => !document.getElementById('thanks').hidden)) fail('the thanks screen stayed over the game');
      await sleep(1000);
      await lookAt('splash-again.png', 'splash after Play again');
      const menu = await game.waitFor(/\]\s+Analytics: MainMenuAnalytics:/, 30_000, 'the main menu after the splash', again);
      // The splash fills its bar for 3 s before the menu loads.
      if (menu.at - back.at < 2500) fail(`the menu came ${(menu.at - back.at) / 1000} s after Play again: the splash was skipped`);
      game.expectNoErrors('while quitting and playing again');
    });

    // The build's own files, as the page names them.
    const buildOf = async (p) => p.evaluate(() => window.TG_BUILD);
    const fileSize = async (file) => (await stat(path.join(root, file))).size;
    const visible = (p, id) => p.evaluate((id) => {
      const e = document.getElementById(id);
      if (!e || e.hidden) return null;
      const r = e.getBoundingClientRect();
      const style = getComputedStyle(e);
      if (!r.width || !r.height || style.display === 'none' || style.visibility === 'hidden' || Number(style.opacity) === 0) return null;
      return { text: e.innerText, x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
    }, id);

    await step('h. the loading screen: one bar over every download, then the game', async () => {
      // A fresh visit over a slow network (8 Mbit/s), so the bar has time to be seen.
      const slow = await browser.newContext(kPhone);
      const p = await slow.newPage();
      const c = new GameConsole(p);
      try {
        const cdp = await slow.newCDPSession(p);
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 1e6, uploadThroughput: 1e6 });
        await p.goto(base, { waitUntil: 'commit', timeout: 30_000 });
        await p.waitForFunction(() => window.tgLoading && window.tgLoading.state.fractions.some((f) => f > 0.2 && f < 0.8),
                                null, { timeout: 60_000 });
        const shown = await visible(p, 'loading');
        if (!shown) fail('no loading screen while the game downloads');
        if (!/City Cargo Truck/.test(shown.text) || !/\b\d{1,2}%/.test(shown.text))
          fail(`the loading screen says "${shown.text}", not the title and a percentage`);
        await p.screenshot({ path: path.join(o.out, 'loading.png') });
        await c.waitFor(/^truckgame: first frame/, 90_000, 'the game\'s first frame after the loading screen');
        const state = await p.evaluate(() => window.tgLoading.state);
        const sizes = (await Promise.all(['truckgame.js', 'truckgame.wasm', 'truckgame.data'].map(fileSize))).reduce((a, b) => a + b);
        if (state.total !== sizes) fail(`the bar counts ${state.total} bytes, not the code, module and data together (${sizes})`);
        const f = state.fractions;
        if (f.some((v, i) => i && v < f[i - 1])) fail('the bar went back');
        if (f[f.length - 1] !== 1) fail(`the bar ended at ${(f[f.length - 1] * 100).toFixed(0)}%, not 100%`);
        if (f.filter((v) => v > 0 && v < 1).length < 5) fail(`the bar moved in ${f.length} steps only`);
        const percent = await p.evaluate(() => document.getElementById('loading-percent').textContent);
        if (percent !== '100%') fail(`the loading screen ended on "${percent}", not 100%`);
        await sleep(1000);
        if (await visible(p, 'loading')) fail('the loading screen stayed over the game');
        const text = await p.evaluate(() => document.body.innerText);
        if (/Downloading|Preparing|Running\.\.\./.test(text)) fail(`the page shows the runtime's raw words: "${text}"`);
        if (c.errors.length) fail(`error lines:\n${c.errors.slice(0, 5).map((l) => `    ${l.text}`).join('\n')}`);
      } finally {
        await slow.close();
      }
      await lookAtFile('loading.png', 'loading screen');
    });

    await step('i. the manifest is valid and installable, its icons served', async () => {
      await page.goto(base, { waitUntil: 'commit', timeout: 30_000 });
      await game.waitFor(/^truckgame: first frame/, 90_000, 'the game\'s first frame');
      // The page may still be swapping its document for the service worker's: ask again on a fresh session.
      let got, cdp;
      for (let tries = 0; ; ++tries) {
        try {
          cdp = await context.newCDPSession(page);
          got = await cdp.send('Page.getAppManifest');
          break;
        } catch (e) {
          if (tries >= 2) throw e;
          await sleep(1000);
        }
      }
      if (!got.url || !got.url.endsWith('/manifest.webmanifest')) fail(`the page names no manifest (${got.url})`);
      if (got.errors.length) fail(`the manifest has errors: ${got.errors.map((e) => e.message).join('; ')}`);
      const manifest = JSON.parse(got.data);
      const want = { name: 'City Cargo Truck', display: 'fullscreen', orientation: 'landscape', theme_color: '#1B2A49', background_color: '#1B2A49' };
      for (const [k, v] of Object.entries(want)) if (manifest[k] !== v) fail(`the manifest's ${k} is "${manifest[k]}", not "${v}"`);
      if (!manifest.short_name) fail('the manifest has no short name');
      // The test's browser profile is a private one, which never installs apps: that one is the test's.
      const installable = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
      if (installable.length) fail(`not installable: ${installable.map((e) => e.errorId).join(', ')}`);
      const icons = [...manifest.icons, { src: 'apple-touch-icon.png', sizes: '180x180' }];
      for (const purpose of ['any', 'maskable'])
        if (!manifest.icons.some((i) => i.sizes === '512x512' && i.purpose === purpose)) fail(`no 512 px ${purpose} icon`);
      if (!manifest.icons.some((i) => i.sizes === '192x192')) fail('no 192 px icon');
      for (const icon of icons) {
        const r = await page.request.get(new URL(icon.src, got.url).href);
        if (r.status() !== 200 || r.headers()['content-type'] !== 'image/png') fail(`the icon ${icon.src}: ${r.status()} ${r.headers()['content-type']}`);
        const png = decodePng(await r.body());
        if (`${png.width}x${png.height}` !== icon.sizes) fail(`the icon ${icon.src} is ${png.width}x${png.height}, not ${icon.sizes}`);
      }
      const touchIcon = await page.evaluate(() => document.querySelector('link[rel="apple-touch-icon"]')?.getAttribute('href'));
      if (touchIcon !== 'apple-touch-icon.png') fail(`the page's apple-touch-icon is ${touchIcon}`);
      game.expectNoErrors('while the manifest was read');
    });

    // The service worker keeps the build: a visit after the first downloads next to nothing.
    const workerReady = async (p) => {
      await p.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 60_000 })
        .catch(() => fail('no service worker controls the page'));
    };
    await step('j. a second visit downloads under 100 KB', async () => {
      await page.goto(base, { waitUntil: 'commit', timeout: 30_000 });
      await game.waitFor(/^truckgame: first frame/, 90_000, 'the game\'s first frame');
      await workerReady(page);
      await sleep(1000);
      const from = game.mark();
      const bytes0 = served.stats.bytesSent;
      await page.goto(base, { waitUntil: 'commit', timeout: 30_000 });
      await game.waitFor(/^truckgame: first frame/, 90_000, 'the second visit\'s first frame', from);
      await sleep(1500);
      figures.secondVisitBytes = served.stats.bytesSent - bytes0;
      console.log(`  second visit: ${(figures.secondVisitBytes / 1000).toFixed(1)} KB downloaded`);
      if (figures.secondVisitBytes >= 100_000) fail(`the second visit downloaded ${(figures.secondVisitBytes / 1000).toFixed(0)} KB`);
      game.expectNoErrors('while the page came again');
    });

    await step('k. with the server stopped, a reload still plays (offline)', async () => {
      await page.goto(base, { waitUntil: 'commit', timeout: 30_000 });
      await workerReady(page);
      const port = served.port;
      await served.close();
      try {
        const from = game.mark();
        await page.reload({ waitUntil: 'commit', timeout: 30_000 });
        await game.waitFor(/^truckgame: first frame/, 90_000, 'the first frame offline', from);
        await game.waitFor(/\]\s+Analytics: MainMenuAnalytics:/, 60_000, 'the menu offline', from);
        await sleep(500);
        await lookAt('offline.png', 'game offline');
        // The worker's look for a new version finds no server: that is all that may go wrong.
        game.errors = game.errors.filter((l) => !/service_worker\.js|Failed to fetch|ERR_CONNECTION_REFUSED|An unknown error occurred when fetching the script/.test(l.text));
        game.expectNoErrors('while the game played offline');
      } finally {
        served = await startServer({ root, port });
      }
    });

    await step('l. a new build shows "A new version is ready - tap to reload", and the tap loads it', async () => {
      await page.goto(base, { waitUntil: 'commit', timeout: 30_000 });
      await game.waitFor(/^truckgame: first frame/, 90_000, 'the game\'s first frame');
      await workerReady(page);
      const old = await buildOf(page);
      // A new build: the game's code changed, the build step made again.
      await appendFile(path.join(root, 'truckgame.js'), '\n// the next build\n');
      const made = await makeApp(root, { log: () => {} });
      if (made.id === old.id) fail('the new build has the old one\'s name');
      const from = game.mark();
      await page.goto(base, { waitUntil: 'commit', timeout: 30_000 });
      await game.waitFor(/^truckgame: a new version is ready$/, 60_000, 'the new version\'s notice', from);
      const notice = await visible(page, 'update');
      if (!notice) fail('the new version\'s notice is not on the page');
      if (notice.text !== 'A new version is ready - tap to reload') fail(`the notice says "${notice.text}"`);
      if (notice.h < 44) fail(`the notice is ${notice.h.toFixed(0)} CSS px high, less than a finger's 44`);
      // The player's game is not switched under them: the page still plays the old build.
      if ((await buildOf(page)).id !== old.id) fail('the page switched to the new build by itself');
      await sleep(500);
      await page.screenshot({ path: path.join(o.out, 'update.png') });
      const again = game.mark();
      await Promise.all([
        page.waitForEvent('framenavigated', { timeout: 30_000 }),
        screen.tapPage(notice.x, notice.y).catch(() => {}),
      ]);
      await game.waitFor(/^truckgame: first frame/, 90_000, 'the new build\'s first frame', again);
      const now = await buildOf(page);
      if (now.id !== made.id) fail(`after the tap the page plays the build ${now.id}, not the new ${made.id}`);
      if (await visible(page, 'update')) fail('the notice stayed after the new version loaded');
      game.expectNoErrors('while the new version came');
    });

    await step('m. the page says what keeps the game from starting', async () => {
      // A script the game does not have, and an address that is no script's name.
      for (const [query, words] of [['?script=no_such_script', 'This game has no script "no_such_script"'],
                                    ['?script=..%2Fsave', 'not a script\'s name']]) {
        const from = game.mark();
        await page.goto(`${base}${query}`, { waitUntil: 'commit', timeout: 30_000 });
        await game.waitFor(/^truckgame: starting in the browser/, 60_000, 'the game\'s start', from);
        await page.waitForFunction(() => window.tgLoading && window.tgLoading.state.problem, null, { timeout: 10_000 })
          .catch(() => fail(`${query}: the page says nothing`));
        const shown = await visible(page, 'loading');
        if (!shown || !shown.text.includes(words)) fail(`${query}: the page says "${shown?.text}", not "${words}"`);
        if (query.includes('no_such')) await page.screenshot({ path: path.join(o.out, 'no-such-script.png') });
        game.errors = game.errors.filter((l) => !l.text.includes(words) && !l.text.includes('script takes the name'));
      }
      // The start line: an address of any length prints 200 of its characters.
      const from = game.mark();
      await page.goto(`${base}?seed=1&${'x'.repeat(10_000)}`, { waitUntil: 'commit', timeout: 30_000 });
      const start = await game.waitFor(/^truckgame: starting in the browser \((.*)\)$/, 60_000, 'the start line', from);
      if (start.match[1].length > 203) fail(`the start line holds ${start.match[1].length} characters of the address`);
      game.errors = game.errors.filter((l) => !/unknown option "x+\.\.\."/.test(l.text));
      // A storage that neither opens nor fails: the game plays without saving and says so.
      const stuck = await browser.newContext(kPhone);
      try {
        await stuck.addInitScript(() => { IDBFactory.prototype.open = function () { return {}; }; });
        const p = await stuck.newPage();
        const c = new GameConsole(p);
        const t0 = Date.now();
        await p.goto(base, { waitUntil: 'commit', timeout: 30_000 });
        await c.waitFor(/^truckgame: this browser cannot keep the save \(its storage did not answer within \d+ s\)/, 30_000,
                        'the game giving up on the storage');
        await c.waitFor(/^truckgame: first frame/, 30_000, 'the first frame without storage');
        console.log(`  a storage that never answers: the game starts after ${((Date.now() - t0) / 1000).toFixed(1)} s`);
        await sleep(1500);
        await p.screenshot({ path: path.join(o.out, 'no-storage.png') });
      } finally {
        await stuck.close();
      }
      game.expectNoErrors('while the page said what was wrong');
    });

    await step('n. a tap on the profile\'s name field opens the keyboard, and what it types is saved', async () => {
      const from = game.mark();
      await page.goto(base, { waitUntil: 'commit', timeout: 30_000 });
      await game.waitFor(/^truckgame: first frame/, 90_000, 'the game\'s first frame', from);
      await screen.tap(kAt.splash);
      await game.waitFor(/\]\s+Analytics: MainMenuAnalytics:/, 30_000, 'the main menu', from);
      await sleep(800);
      if (game.lines.slice(from).some((l) => /\]\s+Last claim was/.test(l.text))) await screen.tap(kAt.closeCalendar);
      else await screen.tapUntil('the calendar\'s day 1', kAt.claimDay1, game, /\]\s+Last claim was/, { tries: 3 });
      await sleep(800);
      // Where the page's own input is, and whether it has the focus a phone's keyboard opens for.
      const keyboard = () => page.evaluate(() => {
        const input = document.getElementById('keyboard-input');
        if (!input) return null;
        const r = input.getBoundingClientRect();
        return { focused: document.activeElement === input, value: input.value, x0: r.left, y0: r.top, x1: r.right, y1: r.bottom,
                 scrolled: scrollX !== 0 || scrollY !== 0 || (visualViewport ? visualViewport.scale !== 1 || visualViewport.offsetTop !== 0 : false) };
      });
      const tapField = async () => {
        for (let i = 0; i < 4; ++i) {
          await screen.tap(kAt.nameField);
          await screen.frames(2);
          const k = await keyboard();
          if (!k) fail('the page has no text input of its own (#keyboard-input)');
          if (k.focused) return k;
          await sleep(1000);  // the profile may still be coming in
        }
        return fail('a tap on the name field left the page\'s text input without the focus: no keyboard would open');
      };
      const k = await tapField();
      const at = await screen.toPage(kAt.nameField);
      if (!(at.x >= k.x0 && at.x <= k.x1 && at.y >= k.y0 && at.y <= k.y1))
        fail(`the page's input (${k.x0.toFixed(0)},${k.y0.toFixed(0)})-(${k.x1.toFixed(0)},${k.y1.toFixed(0)}) is not over the tapped field at (${at.x.toFixed(0)},${at.y.toFixed(0)})`);
      if (k.scrolled) fail('focusing the page\'s input scrolled or zoomed the page');
      for (let i = 0; i < [...k.value].length; ++i) await page.keyboard.press('Backspace');
      await page.keyboard.type('Ana ');
      // An input method composes a word before it is chosen; the choice replaces the composition.
      let composed = false;
      try {
        await screen.cdp.send('Input.imeSetComposition', { text: 'ros', selectionStart: 3, selectionEnd: 3 });
        await screen.frames(2);
        await screen.cdp.send('Input.imeSetComposition', { text: 'rosé', selectionStart: 4, selectionEnd: 4 });
        await screen.frames(2);
        await page.screenshot({ path: path.join(o.out, 'name-composing.png') });
        await screen.cdp.send('Input.insertText', { text: 'Rosé' });
        composed = true;
      } catch (e) {
        console.log(`  this Chromium composes nothing through its debugging protocol (${e.message}); typing the word instead`);
        await page.keyboard.type('Rosé');
      }
      await screen.frames(2);
      await page.keyboard.press('Backspace');
      await page.keyboard.insertText('a');
      await screen.frames(2);
      // Past the field's 14 characters: the rest is cut.
      await page.keyboard.type('lindamente');
      await screen.frames(3);
      const typed = 'Ana Rosalindam';
      const held = await keyboard();
      if (held.value !== typed) fail(`the page's input holds "${held.value}" after the typing, not the field's "${typed}"`);
      await page.keyboard.press('Enter');
      await screen.frames(2);
      if ((await keyboard()).focused) fail('Enter left the page\'s input focused: the keyboard would stay open');
      // Tapped again, then a tap beside it: the keyboard closes.
      await tapField();
      await screen.tap(kAt.profileHeading);
      await screen.frames(2);
      if ((await keyboard()).focused) fail('a tap off the field left the page\'s input focused: the keyboard would stay open');
      await page.screenshot({ path: path.join(o.out, 'name-typed.png') });
      await screen.tapUntil('the profile\'s confirm', kAt.confirmProfile, game, /\]\s+Player name shown on/, { tries: 6, every: 1500 });
      const name = Buffer.from(typed, 'utf8');
      let saved = null;
      for (let i = 0; i < 20 && !(saved && Buffer.from(saved).includes(name)); ++i) {
        await sleep(500);
        saved = await savedBytes(page);
      }
      if (!saved || !Buffer.from(saved).includes(name)) fail(`the saved profile does not hold the typed name "${typed}"`);
      if (Buffer.from(saved).includes(Buffer.from(`${typed}e`, 'utf8'))) fail('the saved name runs past the field\'s 14 characters');
      console.log(`  typed "${typed}" ${composed ? 'with a composition ' : ''}on the phone's keyboard; saved`);
      game.expectNoErrors('while typing the name');
    });
    await context.close();

    // The drive's speed on a 20:9 phone at its own density, reported with the figures only: the
    // bot drives level 1 for 20 s after its engine start.
    await step('o. the drive\'s frames per second at 915x412 x2.625 (reported, not checked)', async () => {
      const wide = await browser.newContext(kWidePhone);
      try {
        const p = await wide.newPage();
        const g = new GameConsole(p);
        const s = await Screen.attach(p, wide);
        await p.goto(`${base}?autoplay=1${o.speed > 1 ? `&speed=${o.speed}` : ''}`, { waitUntil: 'commit', timeout: 30_000 });
        await g.waitFor(/^bot t=\S+ level 1: engine started/, 180_000, 'the bot starting the engine', 0, /^bot .*(stuck|failed|time-out)/);
        const t0 = Date.now(), f0 = await s.frameCount();
        await sleep(20_000);
        figures.wideFps = ((await s.frameCount()) - f0) / ((Date.now() - t0) / 1000);
        const backing = await p.evaluate(() => { const c = document.querySelector('canvas'); return [c.width, c.height]; });
        figures.wideBacking = backing;
        await p.screenshot({ path: path.join(o.out, 'drive-915x412.png') });
        console.log(`  drive at 915x412 x2.625: ${figures.wideFps.toFixed(1)} frames per second, canvas ${backing.join('x')}`);
      } finally {
        await wide.close();
      }
    });
  } finally {
    // Before the browser ends: its processes are this one's children.
    const cpu = treeCpuSeconds(process.pid);
    if (cpu !== null) figures.cpuSeconds = cpu;
    await browser.close().catch(() => {});
    await served.close();
    await rm(root, { recursive: true, force: true });
  }
  await writeFile(path.join(o.out, 'console.txt'), consoleText());
  await writeFile(path.join(o.out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  const wall = (Date.now() - t0) / 1000;
  figures.wallSeconds = wall;
  console.log(`  time: ${wall.toFixed(0)} s, CPU ${figures.cpuSeconds?.toFixed(0) ?? '(unknown)'} s (the test and the browser)`);
  const failed = results.filter((r) => !r.ok).length;
  console.log(`web: ${results.length - failed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

// Bounded whatever happens inside: a hung browser fails the run instead of holding CI.
const watchdog = setTimeout(() => {
  console.log('FAILED: the browser test took more than 20 minutes');
  process.exit(1);
}, 20 * 60_000);
watchdog.unref();

main().then(
  (code) => process.exit(code),
  (e) => {
    console.log(`FAILED: ${e.message}`);
    process.exit(1);
  },
);
