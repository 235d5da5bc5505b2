// A small static server for the browser build: the files of one folder, with the types a browser
// needs to compile the wasm while it streams in, and nothing outside that folder, over http or
// https (for a phone on the local network, see web_cert.mjs); compressed copies made at build time
// (scripts/web_app.mjs), with ETag and Last-Modified so a browser's copy is answered 304. Used by scripts/play-web.sh and the
// browser test (tests/web/).
import { X509Certificate } from 'node:crypto';
import { createReadStream, promises as fs } from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { ensureCertificate, isLocalNetworkAddress } from './web_cert.mjs';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

export function contentType(file) {
  return kTypes[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

// The file under `root` that a request path names, or null when it names none: a `..` or an empty
// segment, a backslash, a NUL or a bad escape never reaches the disk.
export function resolveRequest(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (!decoded.startsWith('/') || decoded.includes('\0') || decoded.includes('\\')) return null;
  const segments = decoded.split('/').slice(1);
  if (segments.some((s, i) => s === '..' || s === '.' || (s === '' && i !== segments.length - 1))) return null;
  if (decoded.endsWith('/')) segments[segments.length - 1] = 'index.html';
  return path.join(root, ...segments);
}

// A file whose name carries its content's hash (scripts/web_app.mjs) never changes: a browser
// keeps it for a year without asking. Anything else (the page, its worker) is asked after each time.
const kHashedName = /\.[0-9a-f]{12}\.\w+$/;
export function cacheControl(file) {
  return kHashedName.test(path.basename(file)) ? 'public, max-age=31536000, immutable' : 'no-cache';
}

// The encodings a request's Accept-Encoding takes (a q of 0 refuses one).
export function acceptedEncodings(header) {
  const out = new Set();
  for (const part of String(header ?? '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

// What to send for `file`: its brotli or gzip copy made at build time (file.br, file.gz) when the
// browser takes it and the copy is not older than the file, else the file itself. The ETag names
// the file's version and the encoding, as each is a different body.
export async function chooseEncoding(file, info, acceptEncoding) {
  const accepted = acceptedEncodings(acceptEncoding);
  const version = `${info.size.toString(36)}-${Math.floor(info.mtimeMs).toString(36)}`;
  for (const [encoding, ext] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!accepted.has(encoding)) continue;
    try {
      const copy = await fs.stat(file + ext);
      if (copy.isFile() && copy.mtimeMs >= info.mtimeMs)
        return { file: file + ext, size: copy.size, encoding, etag: `"${version}-${encoding}"` };
    } catch {}
  }
  return { file, size: info.size, encoding: null, etag: `"${version}"` };
}

// A conditional request the browser's copy answers: If-None-Match first, else If-Modified-Since
// (HTTP dates have whole seconds).
export function notModified(headers, etag, mtimeMs) {
  const inm = headers['if-none-match'];
  if (inm !== undefined) {
    return inm.split(',').map((t) => t.trim().replace(/^W\//, '')).some((t) => t === etag || t === '*');
  }
  const ims = Date.parse(headers['if-modified-since'] ?? '');
  return !Number.isNaN(ims) && Math.floor(mtimeMs / 1000) * 1000 <= ims;
}

// Starts serving `root` on host:port (port 0: a free one), over https when `tls` holds { key, cert }.
// Resolves to the server, its address and a count of the bytes it sent.
export async function startServer({ root, host = '127.0.0.1', port = 8080, tls = null, log = () => {} }) {
  const realRoot = await fs.realpath(root);
  const stats = { bytesSent: 0, requests: 0 };
  const handler = async (req, res) => {
    stats.requests += 1;
    const send = (status, text) => {
      res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text) });
      res.end(req.method === 'HEAD' ? undefined : text);
      log(`${status} ${req.method} ${req.url}`);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return send(405, 'method not allowed\n');
    const file = resolveRequest(realRoot, req.url ?? '');
    if (!file) return send(400, 'bad path\n');
    let real, info;
    try {
      // A link inside the folder must not lead out of it either.
      real = await fs.realpath(file);
      if (real !== realRoot && !real.startsWith(realRoot + path.sep)) return send(404, 'not found\n');
      info = await fs.stat(real);
    } catch {
      return send(404, 'not found\n');
    }
    // Folders are never listed.
    if (!info.isFile()) return send(404, 'not found\n');
    const sent = await chooseEncoding(real, info, req.headers['accept-encoding']);
    const headers = {
      'Content-Type': contentType(real),
      'Cache-Control': cacheControl(real),
      'ETag': sent.etag,
      'Last-Modified': new Date(info.mtimeMs).toUTCString(),
      'Vary': 'Accept-Encoding',
      'X-Content-Type-Options': 'nosniff',
    };
    if (notModified(req.headers, sent.etag, info.mtimeMs)) {
      res.writeHead(304, headers);
      res.end();
      log(`304 ${req.method} ${req.url}`);
      return;
    }
    if (sent.encoding) headers['Content-Encoding'] = sent.encoding;
    headers['Content-Length'] = sent.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    stats.bytesSent += sent.size;
    createReadStream(sent.file)
      .on('error', () => res.destroy())
      .pipe(res);
    log(`200 GET ${req.url} ${sent.size} B${sent.encoding ? ` (${sent.encoding})` : ''}`);
  };
  const server = tls ? https.createServer({ key: tls.key, cert: tls.cert }, handler) : http.createServer(handler);
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve());
  });
  const bound = server.address();
  return {
    server,
    stats,
    port: bound.port,
    url: `${tls ? 'https' : 'http'}://${host === '0.0.0.0' ? '127.0.0.1' : host}:${bound.port}/`,
    close: () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(() => resolve()); }),
  };
}

const escapeHtml = (t) => String(t).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

// The page a phone opens over plain http to trust this computer's certificate authority once:
// the steps for Android and iOS, how to remove it again, and the certificate itself.
export function authorityPage({ fingerprint, gameUrls = [] }) {
  const games = gameUrls.map((u) => `<a href="${escapeHtml(u)}">${escapeHtml(u)}</a>`).join(' or ');
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>City Cargo Truck: trust this computer</title>
<style>
  body { margin: 0; background: #1B2A49; color: #1B2A49; font: 16px/1.45 'DejaVu Sans', sans-serif; }
  main { max-width: 40em; margin: 1em auto; background: #F4F6FB; border: 2px solid #D5DBEA; border-radius: 18px; overflow: hidden; }
  h1 { margin: 0; padding: 0.6em 1em; background: #F2A900; font-size: 1.5em; }
  section { padding: 0 1.2em 0.6em; } h2 { font-size: 1.15em; margin: 1em 0 0.3em; }
  a.get { display: inline-block; margin: 0.4em 0; padding: 0.7em 1.2em; border-radius: 12px; background: #3DDC84;
          color: #1B2A49; font-weight: 700; text-decoration: none; min-height: 24px; }
  code { word-break: break-all; font-size: 0.85em; color: #6B7A99; } li { margin: 0.25em 0; }
</style></head><body><main>
<h1>Trust this computer's game server</h1>
<section>
<p>The game on this computer is served over https with a certificate made by this computer's own
certificate authority. Once your phone trusts it, the game opens without a warning, installs to the home
screen and plays offline. It can vouch only for addresses on local networks.</p>
<p><a class="get" href="truckgame-ca.crt">Download the certificate</a></p>
<p>Its SHA-256 fingerprint: <code>${escapeHtml(fingerprint)}</code></p>
<h2>Android</h2>
<ol><li>Tap <b>Download the certificate</b> above.</li>
<li>Open <b>Settings</b>, <b>Security and privacy</b>, <b>More security settings</b>, <b>Encryption and credentials</b>,
<b>Install a certificate</b>, <b>CA certificate</b> (the names vary a little between phones; search Settings for "CA certificate"),
tap <b>Install anyway</b> and pick <b>truckgame-ca.crt</b> from Downloads.</li>
<li>Chrome trusts it at once; Firefox only with its setting "Use third party CA certificates".</li></ol>
<p>To remove it: <b>Settings</b>, <b>Encryption and credentials</b>, <b>Trusted credentials</b>, <b>User</b>,
"City Cargo Truck local authority", <b>Remove</b>.</p>
<h2>iPhone and iPad</h2>
<ol><li>Open this page in <b>Safari</b> and tap <b>Download the certificate</b>, then <b>Allow</b>.</li>
<li>Open <b>Settings</b>, <b>General</b>, <b>VPN and Device Management</b> (or <b>Profile Downloaded</b> at the top of Settings),
tap the profile and <b>Install</b>.</li>
<li>Open <b>Settings</b>, <b>General</b>, <b>About</b>, <b>Certificate Trust Settings</b> and turn on
"City Cargo Truck local authority".</li></ol>
<p>To remove it: <b>Settings</b>, <b>General</b>, <b>VPN and Device Management</b>, the profile, <b>Remove Profile</b>.</p>
${games ? `<h2>Then play</h2><p>${games}</p>` : ''}
</section></main></body></html>
`;
}

// Serves the authority page and its certificate (DER for phones, PEM too) over plain http:
// a phone that does not trust the authority yet cannot open the https server.
export async function startAuthorityServer({ host = '127.0.0.1', port = 0, ca, gameUrls = [] }) {
  const x509 = new X509Certificate(ca);
  const files = {
    '/': ['text/html; charset=utf-8', Buffer.from(authorityPage({ fingerprint: x509.fingerprint256, gameUrls }))],
    '/truckgame-ca.crt': ['application/x-x509-ca-cert', x509.raw],
    '/truckgame-ca.pem': ['application/x-pem-file', Buffer.from(x509.toString())],
  };
  const server = http.createServer((req, res) => {
    const file = files[(req.url ?? '').split('?')[0]];
    if (!file || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
      return res.end('not found\n');
    }
    res.writeHead(200, { 'Content-Type': file[0], 'Content-Length': file[1].length, 'Cache-Control': 'no-cache',
                         'X-Content-Type-Options': 'nosniff' });
    res.end(req.method === 'HEAD' ? undefined : file[1]);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve());
  });
  return {
    server,
    port: server.address().port,
    close: () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(() => resolve()); }),
  };
}

// This machine's addresses on its local networks, for a phone to open.
export function lanAddresses() {
  const out = [];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list ?? []) if (a.family === 'IPv4' && !a.internal) out.push(a.address);
  return out;
}

function usage() {
  return 'usage: web_server.mjs [--root DIR] [--port N] [--lan] [--https --cert-dir DIR] [--quiet]\n';
}

async function main(argv) {
  let root = null, port = 8080, lan = false, quiet = false, secure = false, certDir = null;
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--root' && i + 1 < argv.length) root = argv[++i];
    else if (a === '--port' && i + 1 < argv.length) {
      const text = argv[++i];
      port = Number(text);
      if (!/^\d+$/.test(text) || port > 65535) {
        process.stderr.write(`web_server: bad port "${text}" (0 to 65535)\n`);
        process.exit(2);
      }
    } else if (a === '--lan') lan = true;
    else if (a === '--https') secure = true;
    else if (a === '--cert-dir' && i + 1 < argv.length) certDir = argv[++i];
    else if (a === '--quiet') quiet = true;
    else if (a === '--help') { process.stdout.write(usage()); return; }
    else { process.stderr.write(`web_server: unknown option "${a}"\n${usage()}`); process.exit(2); }
  }
  if (!root) { process.stderr.write(`web_server: --root is needed\n${usage()}`); process.exit(2); }
  if (secure && !certDir) { process.stderr.write(`web_server: --https needs --cert-dir\n${usage()}`); process.exit(2); }
  const addresses = lan ? lanAddresses() : [];
  let tls = null;
  if (secure) {
    try {
      // The authority vouches for local networks only; another address gets no certificate.
      for (const a of addresses.filter((x) => !isLocalNetworkAddress(x)))
        console.log(`${a} is not a local network address: a phone there gets a certificate warning (this computer's authority signs for local networks only)`);
      tls = await ensureCertificate({ dir: certDir, addresses: addresses.filter(isLocalNetworkAddress), log: (l) => console.log(l) });
    } catch (e) {
      process.stderr.write(`web_server: ${e.message}\n`);
      process.exit(1);
    }
  }
  let s;
  try {
    s = await startServer({ root, host: lan ? '0.0.0.0' : '127.0.0.1', port, tls, log: quiet ? () => {} : (l) => console.log(l) });
  } catch (e) {
    process.stderr.write(`web_server: cannot serve ${root} on port ${port}: ${e.message}\n`);
    process.exit(1);
  }
  const scheme = secure ? 'https' : 'http';
  console.log(`Serving ${root} at ${scheme}://127.0.0.1:${s.port}/`);
  if (lan) {
    if (!addresses.length) console.log('No local network address found: is the machine on a network?');
    for (const a of addresses) console.log(`On a phone on the same network: ${scheme}://${a}:${s.port}/`);
  }
  if (lan && !secure) console.log('Over plain http a phone gives no tilt steering, share sheet nor clipboard; https (play-web.sh --lan without --http) does.');
  let authority = null;
  if (secure && lan) {
    try {
      authority = await startAuthorityServer({ host: '0.0.0.0', port: port ? port + 1 : 0, ca: tls.ca,
                                               gameUrls: addresses.map((a) => `${scheme}://${a}:${s.port}/`) });
    } catch (e) {
      process.stderr.write(`web_server: cannot serve the certificate's page on port ${port + 1}: ${e.message}\n`);
      process.exit(1);
    }
    console.log('Once on each phone, to trust this computer (no warning, install to the home screen, offline play):');
    for (const a of addresses) console.log(`  open http://${a}:${authority.port}/ on the phone and follow its steps (Android, iOS)`);
    console.log('  (or accept the warning for this address: "Advanced", then "Proceed"; the game then plays, but not offline)');
  } else if (secure) {
    console.log('The browser warns once that this computer made its own certificate: accept it for this address ("Advanced", then "Proceed").');
  }
  console.log('Ctrl+C stops it.');
  const stop = () => Promise.all([s.close(), authority?.close()]).then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main(process.argv.slice(2));
