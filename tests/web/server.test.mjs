// The static server: types the browser needs, and nothing served from outside its folder, over
// http and https; and the certificate the https server is given.
import assert from 'node:assert/strict';
import { X509Certificate } from 'node:crypto';
import { chmod, copyFile, mkdtemp, mkdir, readdir, readFile, rm, stat, symlink, unlink, utimes, writeFile } from 'node:fs/promises';
import http from 'node:http';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';

import { ensureCertificate, kCaCertFile, kCaKeyFile, kCertFile, kKeyFile } from '../../scripts/web_cert.mjs';
import { resolveRequest, startAuthorityServer, startServer } from '../../scripts/web_server.mjs';

// A raw request, so paths reach the server exactly as written (no client-side clean-up of `..`).
// Over https the client trusts only `ca` and checks that it names 127.0.0.1.
function getRaw(port, rawPath, method = 'GET', ca = null) {
  return new Promise((resolve, reject) => {
    const client = ca ? https : http;
    const req = client.request({ host: '127.0.0.1', port, path: rawPath, method, ...(ca ? { ca } : {}) }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body: Buffer.concat(chunks).toString() }));
    });
    req.on('error', reject);
    req.end();
  });
}

for (const scheme of ['http', 'https']) describe(`web server over ${scheme}`, () => {
  let dir, root, served, ca = null;
  const get = (port, rawPath, method = 'GET') => getRaw(port, rawPath, method, ca);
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
    let tls = null;
    if (scheme === 'https') {
      tls = await ensureCertificate({ dir: path.join(dir, 'cert') });
      // The client trusts only this computer's authority, as a phone told to trust it does.
      ca = tls.ca;
    }
    served = await startServer({ root, port: 0, tls });
    assert.ok(served.url.startsWith(`${scheme}://127.0.0.1:`), served.url);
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
});

test('a request path maps inside the root or to nothing', () => {
  assert.equal(resolveRequest('/r', '/a/b.js'), path.join('/r', 'a', 'b.js'));
  assert.equal(resolveRequest('/r', '/a/'), path.join('/r', 'a', 'index.html'));
  assert.equal(resolveRequest('/r', 'a.js'), null);
  assert.equal(resolveRequest('/r', '/a/./b.js'), null);
});

describe('web certificate', () => {
  let dir;
  before(async () => { dir = await mkdtemp(path.join(os.tmpdir(), 'tg-web-cert-')); });
  after(async () => { await rm(dir, { recursive: true, force: true }); });
  const fresh = async (name) => path.join(dir, name);
  const fingerprint = async (d) => new X509Certificate(await readFile(path.join(d, kCertFile))).fingerprint256;

  test('names localhost, 127.0.0.1 and the addresses given, and nothing else', async () => {
    const d = await fresh('names');
    const made = await ensureCertificate({ dir: d, addresses: ['192.168.1.20', '10.0.0.7'] });
    assert.equal(made.made, true);
    assert.deepEqual(made.names, ['localhost', '127.0.0.1', '192.168.1.20', '10.0.0.7']);
    const cert = new X509Certificate(made.cert);
    for (const ip of ['127.0.0.1', '192.168.1.20', '10.0.0.7']) assert.equal(cert.checkIP(ip), ip);
    assert.equal(cert.checkIP('192.168.1.21'), undefined);
    assert.equal(cert.checkHost('localhost', { subject: 'never' }), 'localhost');
    assert.equal(cert.ca, false);
    // Valid for a year from now, give or take the test's own run.
    const days = (Date.parse(cert.validTo) - Date.now()) / 86400e3;
    assert.ok(days > 364 && days <= 366, `${days} days`);
    // The same or fewer addresses keep it.
    for (const addresses of [['192.168.1.20', '10.0.0.7'], ['10.0.0.7'], []]) {
      const again = await ensureCertificate({ dir: d, addresses });
      assert.equal(again.made, false, addresses.join());
    }
  });

  test('is remade when it cannot serve any more', async () => {
    const later = (cert, ms) => Date.parse(new X509Certificate(cert).validTo) + ms;
    const earlier = (cert, ms) => Date.parse(new X509Certificate(cert).validFrom) - ms;
    const cases = [
      ['expired', async () => ({ now: later(await readFile(path.join(d0(), kCertFile)), 3600e3) }), /expired/],
      ['about to expire', async () => ({ now: later(await readFile(path.join(d0(), kCertFile)), -3600e3) }), /expired/],
      ['not valid yet', async () => ({ now: earlier(await readFile(path.join(d0(), kCertFile)), 3600e3) }), /not valid yet/],
      ['an address it does not name', async () => ({ addresses: ['10.0.0.7', '10.0.0.8'] }), /10\.0\.0\.8/],
      ['its key readable by others', async () => { await chmod(path.join(d0(), kKeyFile), 0o644); return {}; }, /readable/],
      ['its key gone', async () => { await unlink(path.join(d0(), kKeyFile)); return {}; }, /key is missing/],
      ['another certificate\'s key', async () => {
        const other = await fresh('other');
        await ensureCertificate({ dir: other });
        await copyFile(path.join(other, kKeyFile), path.join(d0(), kKeyFile));
        await chmod(path.join(d0(), kKeyFile), 0o600);
        return {};
      }, /does not match/],
      ['a damaged certificate', async () => { await writeFile(path.join(d0(), kCertFile), 'not a certificate'); return {}; }, /cannot be read/],
    ];
    let current;
    const d0 = () => current;
    for (const [name, spoil, reason] of cases) {
      current = await fresh(`remade-${cases.findIndex((c) => c[0] === name)}`);
      await ensureCertificate({ dir: current, addresses: ['10.0.0.7'] });
      const before = await fingerprint(current);
      const options = await spoil();
      const remade = await ensureCertificate({ dir: current, addresses: ['10.0.0.7'], ...options });
      assert.equal(remade.made, true, name);
      assert.match(remade.reason, reason, name);
      assert.notEqual(await fingerprint(current), before, name);
      assert.ok(remade.names.includes('10.0.0.7') && remade.names.includes('127.0.0.1'), name);
      // The new one serves now and is kept.
      assert.equal((await ensureCertificate({ dir: current, addresses: ['10.0.0.7'] })).made, false, name);
    }
  });

  test('keeps its key private: mode 0600 in a 0700 folder, never logged', async () => {
    const d = await fresh('private');
    const lines = [];
    const made = await ensureCertificate({ dir: d, addresses: ['10.0.0.7'], log: (l) => lines.push(l) });
    assert.equal((await stat(path.join(d, kKeyFile))).mode & 0o777, 0o600);
    assert.equal((await stat(d)).mode & 0o777, 0o700);
    assert.equal((await stat(path.join(d, kCaKeyFile))).mode & 0o777, 0o600);
    assert.equal(lines.length, 2);
    assert.match(lines[0], /certificate authority/);
    assert.match(lines[1], /10\.0\.0\.7/);
    const keyBody = [made.key, await readFile(path.join(d, kCaKeyFile))].flatMap((k) => k.toString().split('\n'))
      .filter((l) => l && !l.startsWith('-----'));
    for (const l of lines) {
      assert.ok(!l.includes('PRIVATE'), l);
      for (const k of keyBody) assert.ok(!l.includes(k), l);
    }
    // Only the pair is left behind: no work folder, no openssl configuration.
    assert.deepEqual((await readdir(d)).sort(), [kCaCertFile, kCaKeyFile, kCertFile, kKeyFile].sort());
  });

  test('is signed by this computer\'s authority, which may sign for local addresses only', async () => {
    const d = await fresh('authority');
    const made = await ensureCertificate({ dir: d, addresses: ['192.168.1.20'] });
    assert.equal(made.madeAuthority, true);
    const ca = new X509Certificate(made.ca);
    const cert = new X509Certificate(made.cert);
    assert.equal(ca.ca, true);
    assert.ok(cert.checkIssued(ca) && cert.verify(ca.publicKey));
    assert.equal(made.caFingerprint, ca.fingerprint256);
    const days = (Date.parse(ca.validTo) - Date.now()) / 86400e3;
    assert.ok(days > 5 * 365 - 2 && days <= 5 * 365 + 1, `${days} days`);
    // The constraints themselves, as openssl wrote them.
    const { execFileSync } = await import('node:child_process');
    const text = execFileSync('openssl', ['x509', '-noout', '-text', '-in', path.join(d, kCaCertFile)]).toString();
    assert.match(text, /Name Constraints: critical/);
    for (const net of ['DNS:localhost', 'IP:192.168.0.0/255.255.0.0', 'IP:10.0.0.0/255.0.0.0', 'IP:127.0.0.0/255.0.0.0'])
      assert.ok(text.includes(net), net);
    // Kept as long as it serves; a server certificate from another authority, or a new
    // authority, makes a new server certificate.
    const again = await ensureCertificate({ dir: d, addresses: ['192.168.1.20'] });
    assert.equal(again.made || again.madeAuthority, false);
    const other = await fresh('authority-other');
    await ensureCertificate({ dir: other, addresses: ['192.168.1.20'] });
    await copyFile(path.join(other, kCertFile), path.join(d, kCertFile));
    await copyFile(path.join(other, kKeyFile), path.join(d, kKeyFile));
    const resigned = await ensureCertificate({ dir: d, addresses: ['192.168.1.20'] });
    assert.equal(resigned.made, true);
    assert.match(resigned.reason, /authority did not sign it/);
    await chmod(path.join(d, kCaKeyFile), 0o640);
    const newAuthority = await ensureCertificate({ dir: d, addresses: ['192.168.1.20'] });
    assert.equal(newAuthority.madeAuthority, true);
    assert.equal(newAuthority.made, true);
    assert.notEqual(newAuthority.caFingerprint, made.caFingerprint);
  });

  test('refuses what is not a local IPv4 address and reports a missing openssl', async () => {
    for (const bad of ['localhost', '10.0.0.1, DNS:example.org', '10.0.0.1\nCN = x', '::1', '']) {
      const d = await fresh('bad');
      await assert.rejects(ensureCertificate({ dir: d, addresses: [bad] }), /not an IPv4 address/, JSON.stringify(bad));
      await assert.rejects(stat(path.join(d, kKeyFile)), JSON.stringify(bad));
    }
    // Its authority signs for local networks only.
    for (const outside of ['8.8.8.8', '192.0.2.2', '172.32.0.1', '100.128.0.1']) {
      const d = await fresh('outside');
      await assert.rejects(ensureCertificate({ dir: d, addresses: [outside] }), /not on a local network/, outside);
    }
    const d = await fresh('no-openssl');
    await assert.rejects(ensureCertificate({ dir: d, openssl: path.join(dir, 'no-such-openssl') }), /not installed/);
    await assert.rejects(stat(path.join(d, kKeyFile)));
    assert.deepEqual(await readdir(d), []);
  });
});

// A phone fetches the authority's certificate over plain http, with the steps to trust it.
test('the authority\'s page gives its certificate and the steps for Android and iOS', async () => {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'tg-web-ca-page-'));
  const tls = await ensureCertificate({ dir, addresses: ['192.168.1.20'] });
  const page = await startAuthorityServer({ ca: tls.ca, gameUrls: ['https://192.168.1.20:8080/'] });
  try {
    const home = await getRaw(page.port, '/');
    assert.equal(home.status, 200);
    for (const words of ['Android', 'iPhone', 'Certificate Trust Settings', 'To remove it', tls.caFingerprint,
                         'href="truckgame-ca.crt"', 'https://192.168.1.20:8080/'])
      assert.ok(home.body.includes(words), words);
    const der = await new Promise((resolve, reject) => {
      http.get({ host: '127.0.0.1', port: page.port, path: '/truckgame-ca.crt' }, (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ type: res.headers['content-type'], body: Buffer.concat(chunks) }));
      }).on('error', reject);
    });
    assert.equal(der.type, 'application/x-x509-ca-cert');
    assert.equal(new X509Certificate(der.body).fingerprint256, tls.caFingerprint);
    assert.equal(new X509Certificate((await getRaw(page.port, '/truckgame-ca.pem')).body).fingerprint256, tls.caFingerprint);
    for (const p of ['/ca-key.pem', '/key.pem', '/index.html']) assert.equal((await getRaw(page.port, p)).status, 404, p);
  } finally {
    await page.close();
    await rm(dir, { recursive: true, force: true });
  }
});

// The build's compressed copies, sent to a browser that takes them, and "not modified" for a
// browser that has the file already.
describe('web server: compressed copies, caching and 304', () => {
  let dir, served;
  const page = '<title>game</title>'.repeat(50);
  const code = 'console.log("code");'.repeat(200);
  const request = (p, headers = {}, method = 'GET') => new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: served.port, path: p, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
  const decoded = (r) => (r.headers['content-encoding'] === 'br' ? zlib.brotliDecompressSync(r.body)
    : r.headers['content-encoding'] === 'gzip' ? zlib.gunzipSync(r.body) : r.body).toString();
  before(async () => {
    dir = await mkdtemp(path.join(os.tmpdir(), 'tg-web-cache-'));
    await writeFile(path.join(dir, 'index.html'), page);
    await writeFile(path.join(dir, 'index.html.gz'), zlib.gzipSync(page));
    await writeFile(path.join(dir, 'index.html.br'), zlib.brotliCompressSync(page));
    await writeFile(path.join(dir, 'truckgame.0123456789ab.js'), code);
    await writeFile(path.join(dir, 'truckgame.0123456789ab.js.gz'), zlib.gzipSync(code));
    // A copy older than its file is left alone: it would be an old build's.
    await writeFile(path.join(dir, 'stale.js'), code);
    await writeFile(path.join(dir, 'stale.js.gz'), zlib.gzipSync('old'));
    const past = new Date(Date.now() - 3600e3);
    await utimes(path.join(dir, 'stale.js.gz'), past, past);
    served = await startServer({ root: dir, port: 0 });
  });
  after(async () => {
    await served.close();
    await rm(dir, { recursive: true, force: true });
  });

  test('sends brotli or gzip as the browser asks, else the file', async () => {
    const cases = [
      ['/', 'gzip, deflate, br, zstd', 'br', page],
      ['/index.html', 'gzip', 'gzip', page],
      ['/index.html', 'br;q=0, gzip;q=0.5', 'gzip', page],
      ['/index.html', 'gzip;q=0, br;q=0', undefined, page],
      ['/index.html', '', undefined, page],
      ['/truckgame.0123456789ab.js', 'br, gzip', 'gzip', code],  // no brotli copy: gzip
      ['/stale.js', 'gzip', undefined, code],
    ];
    for (const [p, accept, encoding, body] of cases) {
      const r = await request(p, accept ? { 'Accept-Encoding': accept } : {});
      assert.equal(r.status, 200, `${p} ${accept}`);
      assert.equal(r.headers['content-encoding'], encoding, `${p} ${accept}`);
      assert.equal(Number(r.headers['content-length']), r.body.length, `${p} ${accept}`);
      assert.equal(decoded(r), body, `${p} ${accept}`);
      assert.equal(r.headers.vary, 'Accept-Encoding');
      if (encoding) assert.ok(r.body.length < Buffer.byteLength(body), `${p} ${accept}: smaller`);
    }
  });

  test('a hashed name is kept for a year, the page is asked after each time', async () => {
    assert.equal((await request('/truckgame.0123456789ab.js')).headers['cache-control'], 'public, max-age=31536000, immutable');
    assert.equal((await request('/index.html')).headers['cache-control'], 'no-cache');
    assert.equal((await request('/stale.js')).headers['cache-control'], 'no-cache');
  });

  test('answers 304 to a browser that has the same file', async () => {
    const first = await request('/index.html', { 'Accept-Encoding': 'br' });
    const { etag, 'last-modified': modified } = first.headers;
    assert.ok(etag && modified);
    const gz = await request('/index.html', { 'Accept-Encoding': 'gzip' });
    assert.notEqual(gz.headers.etag, etag, 'each encoding is its own body');
    const later = new Date(Date.parse(modified) + 5000).toUTCString();
    const earlier = new Date(Date.parse(modified) - 5000).toUTCString();
    const cases = [
      [{ 'If-None-Match': etag }, 304],
      [{ 'If-None-Match': `"other", ${etag}` }, 304],
      [{ 'If-None-Match': `W/${etag}` }, 304],
      [{ 'If-None-Match': '*' }, 304],
      [{ 'If-None-Match': gz.headers.etag }, 200],
      [{ 'If-None-Match': '"other"', 'If-Modified-Since': later }, 200],  // the tag decides
      [{ 'If-Modified-Since': modified }, 304],
      [{ 'If-Modified-Since': later }, 304],
      [{ 'If-Modified-Since': earlier }, 200],
      [{ 'If-Modified-Since': 'not a date' }, 200],
    ];
    for (const [headers, status] of cases) {
      const r = await request('/index.html', { 'Accept-Encoding': 'br', ...headers });
      assert.equal(r.status, status, JSON.stringify(headers));
      if (status === 304) {
        assert.equal(r.body.length, 0);
        assert.equal(r.headers.etag, etag);
      }
    }
    // A changed file is a new tag.
    await writeFile(path.join(dir, 'index.html'), page + '<!-- new -->');
    const changed = await request('/index.html', { 'Accept-Encoding': 'br', 'If-None-Match': etag });
    assert.equal(changed.status, 200);
    assert.equal(changed.headers['content-encoding'], undefined, 'its old brotli copy is not sent');
    assert.equal(decoded(changed), page + '<!-- new -->');
  });
});
