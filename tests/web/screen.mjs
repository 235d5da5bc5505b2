// The phone's screen as a player meets it: a finger on the game's picture (touch events through
// the browser's remote debugging protocol, never the mouse), and what the picture shows.
import { decodePng, pixel } from './png.mjs';

const kReference = { w: 1920, h: 1080 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The full-screen advert's colours (its cover and its close button) and where to look for them.
const kAdvertCover = [18, 18, 26];
const kAdvertClose = [89, 89, 102];
const kCoverAt = [[100, 1000], [960, 1040, 0.5], [1800, 1000, 1]];
const kCloseAt = [[1750, 60, 1], [1860, 170, 1]];
// The centre of its close button, kept to the right edge.
const kCloseButton = [1805, 115, 1];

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

  // The game's picture: the 1920x1080 design scaled by min(height / 1080, width / 1920) and
  // widened (or heightened) to fill the canvas, in CSS pixels of the page. `extra` is how many
  // reference pixels the screen has beyond the design's, across and down.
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
      x: r.left,
      y: r.top,
      extra: { x: Math.max(r.width / scale - kReference.w, 0), y: Math.max(r.height / scale - kReference.h, 0) },
    };
  }

  // A point of the design [x, y, across, down] where the screen puts it: `across` and `down` are
  // the shares of the screen's extra width and height it moves by (0 kept to the left or top
  // edge, 0.5 centred, 1 kept to the right or bottom edge), as the game lays its panels out.
  static place(f, [rx, ry, across = 0, down = 0]) {
    return { x: f.x + (rx + across * f.extra.x) * f.scale, y: f.y + (ry + down * f.extra.y) * f.scale };
  }

  async toPage(at) {
    const f = await this.fit();
    return { ...Screen.place(f, at), fit: f };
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
    const at = (p) => {
      const q = Screen.place(f, p);
      return pixel(img, q.x * f.dpr, q.y * f.dpr);
    };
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
