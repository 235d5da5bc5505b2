// The static server: types the browser needs, and nothing served from outside its folder.
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, rm, symlink, writeFile } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { resolveRequest, startServer } from '../../scripts/web_server.mjs';

// A raw request, so paths reach the server exactly as written (no client-side clean-up of `..`).
function get(port, rawPath, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: rawPath, method }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body: Buffer.concat(chunks).toString() }));
    });
    req.on('error', reject);
    req.end();
  });
}

describe('web server', () => {
  let dir, root, served;
  before(async () => {
    dir = await mkdtemp(path.join(os.tmpdir(), 'tg-web-server-'));
    root = path.join(dir, 'web');
    await mkdir(path.join(root, 'assets'), { recursive: true });
    await writeFile(path.join(root, 'index.html'), '<title>game</title>');
    await writeFile(path.join(root, 'truckgame.js'), 'console.log(1)');
    await writeFile(path.join(root, 'truckgame.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
    await writeFile(path.join(root, 'truckgame.data'), 'packed');
    await writeFile(path.join(root, 'assets', 'a b.json'), '{}');
    await writeFile(path.join(dir, 'secret.txt'), 'outside');
    await symlink(path.join(dir, 'secret.txt'), path.join(root, 'link-out.txt'));
    served = await startServer({ root, port: 0 });
  });
  after(async () => {
    await served.close();
    await rm(dir, { recursive: true, force: true });
  });

  test('serves each file with the type a browser expects', async () => {
    const cases = [
      ['/', 'text/html; charset=utf-8', '<title>game</title>'],
      ['/index.html', 'text/html; charset=utf-8', '<title>game</title>'],
      ['/truckgame.js', 'text/javascript; charset=utf-8', 'console.log(1)'],
      ['/truckgame.wasm', 'application/wasm', null],
      ['/truckgame.data', 'application/octet-stream', 'packed'],
      ['/assets/a%20b.json', 'application/json; charset=utf-8', '{}'],
      ['/index.html?autoplay=1', 'text/html; charset=utf-8', '<title>game</title>'],
    ];
    for (const [p, type, body] of cases) {
      const r = await get(served.port, p);
      assert.equal(r.status, 200, p);
      assert.equal(r.type, type, p);
      if (body !== null) assert.equal(r.body, body, p);
    }
  });

  test('never leaves its folder nor lists one', async () => {
    const cases = [
      ['/../secret.txt', 400],
      ['/assets/../../secret.txt', 400],
      ['/%2e%2e/secret.txt', 400],
      ['/assets/%2E%2E/%2e%2e/secret.txt', 400],
      ['/..%2fsecret.txt', 400],
      ['/..%5csecret.txt', 400],
      ['/assets/..\\..\\secret.txt', 400],
      ['/index.html%00.png', 400],
      ['/%E0%A4%A', 400],
      ['//etc/passwd', 400],
      ['/link-out.txt', 404],
      ['/assets', 404],
      ['/assets/', 404],
      ['/missing.wasm', 404],
    ];
    for (const [p, status] of cases) {
      const r = await get(served.port, p);
      assert.equal(r.status, status, p);
      assert.ok(!r.body.includes('outside'), p);
      assert.ok(!r.body.includes('a b.json'), p);
    }
  });

  test('takes only GET and HEAD', async () => {
    assert.equal((await get(served.port, '/index.html', 'HEAD')).status, 200);
    assert.equal((await get(served.port, '/index.html', 'POST')).status, 405);
    assert.equal((await get(served.port, '/index.html', 'PUT')).status, 405);
  });

  test('a request path maps inside the root or to nothing', () => {
    assert.equal(resolveRequest('/r', '/a/b.js'), path.join('/r', 'a', 'b.js'));
    assert.equal(resolveRequest('/r', '/a/'), path.join('/r', 'a', 'index.html'));
    assert.equal(resolveRequest('/r', 'a.js'), null);
    assert.equal(resolveRequest('/r', '/a/./b.js'), null);
  });
});
