// Makes the browser build in build/web/ an app that downloads once: the page (index.html, from
// src/web/shell.html) names the build's files by their content's hash, so a browser never mixes a
// new page with an old file it kept; each file gets gzip and brotli copies for the server to send;
// the app's manifest, icons and service worker (offline play, the new-version notice) are written
// beside them. Run by scripts/build-web.sh after the game's build; safe to run again.
//
// node scripts/web_app.mjs [--dir build/web]
import { createHash } from 'node:crypto';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { drawIcon, encodePng, kIcons } from './lib/web_icons.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const kSources = path.resolve(here, '../src/web');
const kIconsSource = path.join(here, 'lib/web_icons.mjs');

// The files the page loads, hashed into their names: name.HASH.ext.
const kHashed = ['truckgame.js', 'truckgame.wasm', 'truckgame.data', 'page_loader.js'];
export const kHashedName = /^(truckgame|page_loader)\.[0-9a-f]{12}\.(js|wasm|data)$/;
// What the page shows before the game's own fonts arrive.
const kName = 'City Cargo Truck';
const kShortName = 'Cargo Truck';
const kNavy = '#1B2A49';

const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');
const hashedName = (file, bytes) => file.replace(/\.(\w+)$/, `.${sha(bytes).slice(0, 12)}.$1`);

async function exists(file) {
  try {
    await fs.access(file);
    return true;
  } catch {
    return false;
  }
}

async function newer(file, than) {
  try {
    return (await fs.stat(file)).mtimeMs >= (await fs.stat(than)).mtimeMs;
  } catch {
    return false;
  }
}

// Writes `file` only when its bytes change, so its date (Last-Modified) stays with its content.
async function writeIfChanged(file, bytes) {
  try {
    if (Buffer.compare(await fs.readFile(file), Buffer.from(bytes)) === 0) return false;
  } catch {}
  await fs.writeFile(file, bytes);
  return true;
}

export function manifest() {
  return {
    id: './',
    name: kName,
    short_name: kShortName,
    description: 'Drive a cargo truck through the city and deliver on time.',
    start_url: './',
    scope: './',
    display: 'fullscreen',
    orientation: 'landscape',
    theme_color: kNavy,
    background_color: kNavy,
    icons: kIcons.filter((i) => i.file.startsWith('icon-')).map((i) => ({
      src: i.file, sizes: `${i.size}x${i.size}`, type: 'image/png', purpose: i.maskable ? 'maskable' : 'any',
    })),
  };
}

// gzip and brotli copies of `file` beside it, for a browser that takes them. A hashed file's
// copies are made once: its name says its content.
async function compress(file) {
  const hashed = kHashedName.test(path.basename(file));
  const bytes = await fs.readFile(file);
  const out = { size: bytes.length };
  for (const [ext, pack] of [
    ['.gz', (b) => zlib.gzipSync(b, { level: 9 })],
    ['.br', (b) => zlib.brotliCompressSync(b, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length },
    })],
  ]) {
    const target = file + ext;
    if (!(hashed && (await exists(target)) && (await newer(target, file)))) {
      const packed = pack(bytes);
      // A copy no smaller than the file is no use: the server then sends the file.
      if (packed.length < bytes.length) await writeIfChanged(target, packed);
      else await fs.rm(target, { force: true });
    }
    out[ext] = (await exists(target)) ? (await fs.stat(target)).size : null;
  }
  return out;
}

export async function makeApp(dir, { log = (l) => console.log(l) } = {}) {
  const files = {};
  const sizes = {};
  for (const file of kHashed) {
    const from = file === 'page_loader.js' ? path.join(kSources, file) : path.join(dir, file);
    const bytes = await fs.readFile(from);
    const name = hashedName(file, bytes);
    files[file] = name;
    sizes[file] = bytes.length;
    await writeIfChanged(path.join(dir, name), bytes);
  }
  for (const icon of kIcons) {
    const target = path.join(dir, icon.file);
    if (!(await newer(target, kIconsSource))) await fs.writeFile(target, encodePng(icon.size, icon.size, drawIcon(icon.size, icon)));
  }
  const manifestText = JSON.stringify(manifest(), null, 2) + '\n';
  await writeIfChanged(path.join(dir, 'manifest.webmanifest'), manifestText);

  // The build's name: everything the page is made of.
  const shell = await fs.readFile(path.join(kSources, 'shell.html'), 'utf8');
  const worker = await fs.readFile(path.join(kSources, 'service_worker.js'), 'utf8');
  const id = sha(JSON.stringify({ files, shell, worker, manifestText, icons: await Promise.all(
    kIcons.map(async (i) => sha(await fs.readFile(path.join(dir, i.file))))) })).slice(0, 12);
  const build = { id, files, sizes };
  const marker = /^(\s*)var TG_BUILD = .*;$/m;
  if (!marker.test(shell)) throw new Error('src/web/shell.html has no "var TG_BUILD = ...;" line for the build to fill in');
  let page = shell.replace(marker, (_, indent) => `${indent}var TG_BUILD = ${JSON.stringify(build)};`);
  page = page.replace(/(src=")page_loader\.js(")/, `$1${files['page_loader.js']}$2`);
  await writeIfChanged(path.join(dir, 'index.html'), page);

  // The worker keeps exactly this build: the page, its hashed files, the manifest and the icons.
  const kept = ['index.html', ...Object.values(files), 'manifest.webmanifest', ...kIcons.map((i) => i.file)];
  await writeIfChanged(path.join(dir, 'service_worker.js'),
    `self.TG_BUILD = ${JSON.stringify({ id, files: kept })};\n${worker}`);

  // An older build's hashed files and copies go: only this build's names are served.
  const keep = new Set([...Object.values(files), 'index.html', 'service_worker.js', 'manifest.webmanifest']);
  for (const f of await fs.readdir(dir)) {
    const base = f.replace(/\.(gz|br)$/, '');
    if ((kHashedName.test(base) || base !== f) && !keep.has(base))
      await fs.rm(path.join(dir, f), { force: true });
  }
  const report = {};
  for (const f of keep) report[f] = await compress(path.join(dir, f));
  const total = (ext) => Object.values(report).reduce((s, r) => s + (r[ext] ?? r.size), 0);
  log(`web app ${id}: ${(total('size') / 1e6).toFixed(2)} MB, ${(total('.gz') / 1e6).toFixed(2)} MB with gzip, ` +
      `${(total('.br') / 1e6).toFixed(2)} MB with brotli`);
  return { id, files, sizes, compressed: report };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const argv = process.argv.slice(2);
  let dir = path.resolve(here, '../build/web');
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--dir' && argv[i + 1]) dir = path.resolve(argv[++i]);
    else {
      process.stderr.write(`web_app: unknown option "${argv[i]}"\nusage: web_app.mjs [--dir DIR]\n`);
      process.exit(2);
    }
  }
  makeApp(dir).catch((e) => {
    process.stderr.write(`web_app: ${e.message}\n`);
    process.exit(1);
  });
}
