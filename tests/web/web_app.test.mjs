// The build's app step (scripts/web_app.mjs): the page names the files by their content's hash,
// a new build gets new names and drops the old ones, each file has its compressed copies, and the
// manifest, icons and service worker are there.
import assert from 'node:assert/strict';
import { mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';

import { makeApp } from '../../scripts/web_app.mjs';
import { decodePng } from './png.mjs';

let dir;
const quiet = { log: () => {} };
const build = async (code) => {
  await writeFile(path.join(dir, 'truckgame.js'), code);
  return makeApp(dir, quiet);
};
const kBuild = /var TG_BUILD = (.*);$/m;

before(async () => {
  dir = await mkdtemp(path.join(os.tmpdir(), 'tg-web-app-'));
  await writeFile(path.join(dir, 'truckgame.wasm'), Buffer.alloc(50000, 7));
  await writeFile(path.join(dir, 'truckgame.data'), 'packed files '.repeat(1000));
  await writeFile(path.join(dir, 'index.html'), 'the build\'s copy of the shell');
});
after(async () => { await rm(dir, { recursive: true, force: true }); });

test('the page names hashed files with their sizes, each with compressed copies', async () => {
  const made = await build('console.log("one");'.repeat(100));
  const page = await readFile(path.join(dir, 'index.html'), 'utf8');
  const named = JSON.parse(page.match(kBuild)[1]);
  assert.equal(named.id, made.id);
  assert.deepEqual(Object.keys(named.files).sort(), ['page_loader.js', 'truckgame.data', 'truckgame.js', 'truckgame.wasm']);
  for (const [file, hashed] of Object.entries(named.files)) {
    assert.match(hashed, new RegExp(`^${file.replace(/\.(\w+)$/, '')}\\.[0-9a-f]{12}\\.${file.split('.').pop()}$`));
    const bytes = await readFile(path.join(dir, hashed));
    assert.equal(named.sizes[file], bytes.length, file);
    assert.deepEqual(zlib.gunzipSync(await readFile(path.join(dir, `${hashed}.gz`))), bytes, file);
    assert.deepEqual(zlib.brotliDecompressSync(await readFile(path.join(dir, `${hashed}.br`))), bytes, file);
  }
  assert.ok(page.includes(`src="${named.files['page_loader.js']}"`), 'the page loads its hashed loader');
  assert.ok(page.includes('rel="manifest"') && page.includes('rel="apple-touch-icon"'));
  // Made again from the same files, the build is the same.
  assert.equal((await makeApp(dir, quiet)).id, made.id);
});

test('a new build has new names, a new worker, and the old build\'s files are gone', async () => {
  const one = await build('console.log("one");'.repeat(100));
  const two = await build('console.log("two");'.repeat(100));
  assert.notEqual(two.id, one.id);
  assert.notEqual(two.files['truckgame.js'], one.files['truckgame.js']);
  assert.equal(two.files['truckgame.wasm'], one.files['truckgame.wasm']);
  const files = await readdir(dir);
  assert.ok(!files.some((f) => f.startsWith(one.files['truckgame.js'])), files.join(' '));
  const worker = await readFile(path.join(dir, 'service_worker.js'), 'utf8');
  const kept = JSON.parse(worker.match(/^self\.TG_BUILD = (.*);$/m)[1]);
  assert.equal(kept.id, two.id);
  for (const f of kept.files) assert.ok(files.includes(f), f);
  assert.ok(kept.files.includes('index.html') && kept.files.includes(two.files['truckgame.js']));
});

test('the manifest makes an installable, landscape, full-screen app with its icons', async () => {
  await build('console.log("three");');
  const manifest = JSON.parse(await readFile(path.join(dir, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.name, 'City Cargo Truck');
  assert.ok(manifest.short_name && manifest.short_name.length <= 12);
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  assert.equal(manifest.theme_color, '#1B2A49');
  assert.equal(manifest.background_color, '#1B2A49');
  assert.equal(manifest.start_url, './');
  const bySize = Object.fromEntries(manifest.icons.map((i) => [`${i.sizes} ${i.purpose}`, i]));
  for (const want of ['192x192 any', '512x512 any', '512x512 maskable']) assert.ok(bySize[want], want);
  for (const icon of [...manifest.icons, { src: 'apple-touch-icon.png', sizes: '180x180', purpose: 'maskable' }]) {
    const png = decodePng(await readFile(path.join(dir, icon.src)));
    assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
    // The corners: a rounded tile is clear there, a maskable icon (and iOS's) fills them with navy.
    const corner = png.rgba.subarray(0, 4);
    if (icon.purpose === 'maskable') assert.deepEqual([...corner], [0x1b, 0x2a, 0x49, 255], icon.src);
    else assert.equal(corner[3], 0, icon.src);
    // The truck's colours are in it: green, amber.
    const colours = new Set();
    for (let i = 0; i < png.rgba.length; i += 4) colours.add(png.rgba.readUInt32BE(i));
    assert.ok(colours.has(0x3ddc84ff) && colours.has(0xf2a900ff), icon.src);
  }
});
