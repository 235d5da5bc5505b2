// CPU time of a process and everything under it, from /proc (Linux): the browser's renderer and
// GPU processes are its children, which the test's own process never waits for.
import { readdirSync, readFileSync } from 'node:fs';

const kTicks = 100; // USER_HZ on Linux

function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'latin1');
    // The name in parentheses may hold spaces; the fields after it are fixed.
    const f = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(f[1]), utime: Number(f[11]), stime: Number(f[12]), cutime: Number(f[13]), cstime: Number(f[14]) };
  } catch {
    return null;
  }
}

// Seconds of CPU used so far by `pid`, its live descendants and the children they reaped; null
// where /proc is not there.
export function treeCpuSeconds(pid) {
  let all;
  try {
    all = readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map(Number);
  } catch {
    return null;
  }
  const stats = new Map();
  for (const p of all) {
    const s = stat(p);
    if (s) stats.set(p, s);
  }
  if (!stats.has(pid)) return null;
  let ticks = 0;
  const todo = [pid];
  while (todo.length) {
    const p = todo.pop();
    const s = stats.get(p);
    ticks += s.utime + s.stime + s.cutime + s.cstime;
    for (const [child, cs] of stats) if (cs.ppid === p) todo.push(child);
  }
  return ticks / kTicks;
}
