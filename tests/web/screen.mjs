// The phone's screen as a player meets it: a finger on the game's picture (touch events through
// the browser's remote debugging protocol, never the mouse), and what the picture shows.
import { decodePng, pixel } from './png.mjs';

const kReference = { w: 1920, h: 1080 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The full-screen advert's colours (its cover and its close button) and where to look for them.
const kAdvertCover = [18, 18, 26];
const kAdvertClose = [89, 89, 102];
const kCoverAt = [[100, 1000], [960, 1040], [1800, 1000]];
const kCloseAt = [[1750, 60], [1860, 170]];
// The centre of its close button.
const kCloseButton = [1805, 115];

const near = (a, b, tolerance = 14) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

export class Screen {
  static async attach(page, context) {
    const s = new Screen();
    s.page = page;
    s.cdp = await context.newCDPSession(page);
    // Counts the page's animation frames, the frames the game draws in.
    await page.addInitScript(() => {
      window.__tgFrames = 0;
      const count = () => { window.__tgFrames += 1; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    return s;
  }

  // The game's own count of its frames where the page has one, else the page's animation frames.
  frameCount() {
    return this.page.evaluate(() => window.truckgameFrames ?? window.__tgFrames);
  }

  // The game's picture: the reference layout scaled into the canvas with its aspect kept,
  // centred between bars, in CSS pixels of the page.
  async fit() {
    const r = await this.page.evaluate(() => {
      const c = document.querySelector('canvas');
      const b = c ? c.getBoundingClientRect() : { left: 0, top: 0, width: innerWidth, height: innerHeight };
      return { left: b.left, top: b.top, width: b.width, height: b.height, dpr: devicePixelRatio };
    });
    const scale = Math.min(r.width / kReference.w, r.height / kReference.h);
    return {
      scale,
      dpr: r.dpr,
      x: r.left + (r.width - kReference.w * scale) / 2,
      y: r.top + (r.height - kReference.h * scale) / 2,
    };
  }

  async toPage([rx, ry]) {
    const f = await this.fit();
    return { x: f.x + rx * f.scale, y: f.y + ry * f.scale, fit: f };
  }

  async frames(n) {
    await this.page.evaluate((count) => new Promise((resolve) => {
      let left = count;
      const next = () => (--left <= 0 ? resolve() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    }), n);
  }

  // One finger down at a reference point and up again a few frames later, as a tap lasts.
  async tap(at) {
    const { x, y } = await this.toPage(at);
    await this.tapPage(x, y);
  }

  // The same at a point of the page, in CSS pixels (the page's own screens, over the game).
  async tapPage(x, y) {
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
    await this.frames(3);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await this.frames(2);
  }

  // Taps until the console shows `pattern`, a few times with a pause between, as a player taps
  // again when nothing happened; an advert that came up meanwhile is closed first.
  async tapUntil(what, at, game, pattern, { tries = 3, every = 1000 } = {}) {
    const from = game.mark();
    for (let i = 0; i < tries; ++i) {
      if (i > 0) await this.closeAdvert(0);
      await this.tap(at);
      try {
        return await game.waitFor(pattern, every, what, from);
      } catch {
        // not yet: the screen may still be coming in
      }
    }
    throw new Error(`tapping ${what} at (${at.join(', ')}) did nothing after ${tries} taps (no console line matching ${pattern})`);
  }

  async picture() {
    const png = await this.page.screenshot();
    return decodePng(png);
  }

  // Whether the full-screen advert covers the game.
  async advertShown() {
    const img = await this.picture();
    const f = await this.fit();
    const at = ([rx, ry]) => pixel(img, (f.x + rx * f.scale) * f.dpr, (f.y + ry * f.scale) * f.dpr);
    return kCloseAt.every((p) => near(at(p), kAdvertClose)) && kCoverAt.every((p) => near(at(p), kAdvertCover));
  }

  // Waits up to `waitMs` for an advert; when one comes, taps its close button until it is gone.
  // Returns whether there was one.
  async closeAdvert(waitMs) {
    const closeAt = kCloseButton;
    const end = Date.now() + waitMs;
    while (!(await this.advertShown())) {
      if (Date.now() > end) return false;
      await sleep(300);
    }
    for (let i = 0; i < 5; ++i) {
      await this.tap(closeAt);
      await sleep(500);
      if (!(await this.advertShown())) {
        console.log('  closed an advert');
        return true;
      }
    }
    throw new Error('the advert stays on screen after 5 taps on its close button');
  }
}
