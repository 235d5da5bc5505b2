// The page's console as the game writes it: every line with the time it came, waits for a line,
// and the lines that say something went wrong.

// What counts as an error besides the console's own error level: the game's error lines, a
// wasm abort, and WebGL refusing a call (the picture is then wrong).
const kErrorLine = /^\[\s*[\d.]+\] error: |^Aborted\(|RuntimeError|^exception thrown|GL_INVALID_|GL_OUT_OF_MEMORY|CONTEXT_LOST/;

export class GameConsole {
  constructor(page) {
    this.lines = [];
    this.errors = [];
    this.checkedErrors = 0;
    this.waiters = new Set();
    page.on('console', (msg) => {
      const text = msg.text();
      // The browser asks for an icon the page does not have; that is no fault of the game.
      if (/\/favicon\.ico$/.test(msg.location()?.url ?? '')) return;
      for (const line of text.split('\n')) this.add(line, msg.type());
    });
    page.on('pageerror', (e) => this.add(`page error: ${e.message}`, 'error'));
    page.on('crash', () => this.add('page error: the page crashed', 'error'));
  }

  add(text, type) {
    const line = { text, type, at: Date.now(), index: this.lines.length };
    this.lines.push(line);
    if (type === 'error' || kErrorLine.test(text)) this.errors.push(line);
    for (const w of this.waiters) w(line);
  }

  // Where the lines of a step start.
  mark() {
    return this.lines.length;
  }

  // The first line from `from` on that matches, with its match; a line matching `stop` first
  // ends the wait with it.
  waitFor(pattern, timeoutMs, what, from = 0, stop = null) {
    const look = (line) => {
      const m = line.text.match(pattern);
      if (m) return { ...line, match: m };
      if (stop && stop.test(line.text)) return { ...line, stopped: true };
      return null;
    };
    for (const line of this.lines.slice(from)) {
      const hit = look(line);
      if (hit) return hit.stopped ? Promise.reject(new Error(`waiting for ${what}: "${hit.text}"`)) : Promise.resolve(hit);
    }
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiters.delete(waiter);
        reject(new Error(`no sign of ${what} within ${(timeoutMs / 1000).toFixed(0)} s (no console line matching ${pattern})`));
      }, timeoutMs);
      const waiter = (line) => {
        const hit = look(line);
        if (!hit) return;
        clearTimeout(timer);
        this.waiters.delete(waiter);
        if (hit.stopped) reject(new Error(`waiting for ${what}: "${hit.text}"`));
        else resolve(hit);
      };
      this.waiters.add(waiter);
    });
  }

  // Throws with the error lines written since the last check.
  expectNoErrors(when) {
    const fresh = this.errors.slice(this.checkedErrors);
    this.checkedErrors = this.errors.length;
    if (fresh.length) throw new Error(`${fresh.length} error line(s) ${when}:\n${fresh.slice(0, 10).map((l) => `    ${l.text}`).join('\n')}`);
  }
}
