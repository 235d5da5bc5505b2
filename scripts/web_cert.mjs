// The browser build's own TLS certificate. A phone gives tilt, the share sheet, the clipboard and
// offline play (a service worker) only to a secure page it trusts, and a page from a LAN address
// is secure only over https, so the server on the local network needs a certificate. This
// computer makes a small certificate authority of its own with `openssl` (its key readable by its
// owner only, never printed nor logged, and allowed to sign for local addresses only), which a
// phone can be told to trust once; it signs the server's certificate, which names localhost,
// 127.0.0.1 and this machine's LAN addresses. Either is remade when it has expired, or its key is
// missing, unmatched or readable by others; the server's also when it no longer names an address
// in use or was not signed by the authority.
import { execFile } from 'node:child_process';
import { X509Certificate, createPrivateKey, randomBytes } from 'node:crypto';
import { promises as fs } from 'node:fs';
import net from 'node:net';
import path from 'node:path';

export const kKeyFile = 'key.pem';
export const kCertFile = 'cert.pem';
export const kCaKeyFile = 'ca-key.pem';
export const kCaCertFile = 'ca-cert.pem';
const kValidDays = 365;
// Long enough that a phone is set up once; the README says how to remove it.
const kCaValidDays = 5 * 365;
// The addresses the authority may sign for: local and private networks only, so its key could
// never vouch for a site on the internet.
const kCaPermitted = ['DNS:localhost', 'IP:127.0.0.0/255.0.0.0', 'IP:10.0.0.0/255.0.0.0', 'IP:172.16.0.0/255.240.0.0',
                      'IP:192.168.0.0/255.255.0.0', 'IP:169.254.0.0/255.255.0.0', 'IP:100.64.0.0/255.192.0.0'];
// A certificate this close to its end is remade, so a session does not run into it.
const kRenewBeforeMs = 24 * 3600 * 1000;

// Whether the authority may sign for the IPv4 address `ip` (one of kCaPermitted's networks).
export function isLocalNetworkAddress(ip) {
  if (!net.isIPv4(ip)) return false;
  const value = (t) => t.split('.').reduce((v, p) => v * 256 + Number(p), 0);
  return kCaPermitted.filter((p) => p.startsWith('IP:')).some((p) => {
    const [base, mask] = p.slice(3).split('/');
    const m = value(mask);
    return (value(ip) & m) >>> 0 === (value(base) & m) >>> 0;
  });
}

// The names every certificate carries besides the LAN addresses.
const kLocalNames = { dns: ['localhost'], ip: ['127.0.0.1'] };

// The certificate `certFile` in `dir` with its key `keyFile`, or why it cannot serve at `now`.
async function readPair(dir, certFile, keyFile, now) {
  const keyPath = path.join(dir, keyFile);
  let certText, keyText, keyInfo;
  try {
    certText = await fs.readFile(path.join(dir, certFile));
  } catch {
    return { problem: 'no certificate yet' };
  }
  try {
    keyInfo = await fs.stat(keyPath);
    keyText = await fs.readFile(keyPath);
  } catch {
    return { problem: 'its key is missing' };
  }
  // A key others could read may have been copied: make a new one rather than tighten the mode.
  if ((keyInfo.mode & 0o777) !== 0o600) return { problem: 'its key file was readable by others' };
  let cert;
  try {
    cert = new X509Certificate(certText);
    if (!cert.checkPrivateKey(createPrivateKey(keyText))) return { problem: 'its key does not match it' };
  } catch {
    return { problem: 'it cannot be read' };
  }
  if (Date.parse(cert.validFrom) > now) return { problem: 'it is not valid yet' };
  if (Date.parse(cert.validTo) - kRenewBeforeMs <= now) return { problem: 'it has expired' };
  return { cert, problem: null };
}

// Why this computer's certificate authority in `dir` cannot sign at `now`, or null when it can.
export async function authorityProblem(dir, now = Date.now()) {
  const { cert, problem } = await readPair(dir, kCaCertFile, kCaKeyFile, now);
  if (problem) return problem;
  if (!cert.ca) return 'it is not a certificate authority';
  return null;
}

// Why the certificate in `dir` cannot serve `addresses` at time `now`, or null when it can.
export async function certificateProblem(dir, addresses, now = Date.now()) {
  const { cert, problem } = await readPair(dir, kCertFile, kKeyFile, now);
  if (problem) return problem;
  for (const name of kLocalNames.dns)
    if (cert.checkHost(name, { subject: 'never', wildcards: false }) !== name) return `it does not name ${name}`;
  for (const ip of [...kLocalNames.ip, ...addresses])
    if (cert.checkIP(ip) !== ip) return `it does not name ${ip}`;
  let ca = null;
  try {
    ca = new X509Certificate(await fs.readFile(path.join(dir, kCaCertFile)));
  } catch {}
  if (!ca || !cert.checkIssued(ca) || !cert.verify(ca.publicKey)) return 'this computer\'s certificate authority did not sign it';
  return null;
}

// The openssl configuration of a certificate for a server (not a CA) that names `addresses`.
function opensslConfig(addresses) {
  const names = [
    ...kLocalNames.dns.map((n) => `DNS:${n}`),
    ...[...new Set([...kLocalNames.ip, ...addresses])].map((a) => `IP:${a}`),
  ];
  return [
    '[req]',
    'prompt = no',
    'distinguished_name = dn',
    'x509_extensions = server',
    '[dn]',
    'CN = City Cargo Truck on this computer',
    '[server]',
    'basicConstraints = critical, CA:FALSE',
    'keyUsage = critical, digitalSignature',
    'extendedKeyUsage = serverAuth',
    'subjectKeyIdentifier = hash',
    'authorityKeyIdentifier = keyid',
    `subjectAltName = ${names.join(', ')}`,
    '',
  ].join('\n');
}

function authorityConfig() {
  return [
    '[req]',
    'prompt = no',
    'distinguished_name = dn',
    'x509_extensions = authority',
    '[dn]',
    'CN = City Cargo Truck local authority',
    '[authority]',
    'basicConstraints = critical, CA:TRUE, pathlen:0',
    'keyUsage = critical, keyCertSign, cRLSign',
    'subjectKeyIdentifier = hash',
    `nameConstraints = critical, ${kCaPermitted.map((p) => `permitted;${p}`).join(', ')}`,
    '',
  ].join('\n');
}

function run(command, args) {
  return new Promise((resolve, reject) => {
    execFile(command, args, { timeout: 60_000 }, (error, stdout, stderr) => {
      if (error) {
        const why = error.code === 'ENOENT' ? `${command} is not installed` : (stderr.trim() || error.message);
        reject(new Error(why));
      } else resolve();
    });
  });
}

const kNewKey = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-sha256', '-nodes'];

// Makes a new key and certificate pair in `dir` with `make(work, key, cert)`. Both are written in a
// private folder first and moved into place only when openssl has succeeded, so a failure leaves
// no half-made pair.
async function makePair(dir, keyFile, certFile, make) {
  await fs.mkdir(dir, { recursive: true, mode: 0o700 });
  await fs.chmod(dir, 0o700);
  const work = await fs.mkdtemp(path.join(dir, 'new-'));
  try {
    const key = path.join(work, keyFile);
    const cert = path.join(work, certFile);
    // The key file exists with mode 0600 before openssl writes into it.
    await (await fs.open(key, 'wx', 0o600)).close();
    await make(work, key, cert);
    await fs.chmod(key, 0o600);
    await fs.rename(key, path.join(dir, keyFile));
    await fs.rename(cert, path.join(dir, certFile));
  } finally {
    await fs.rm(work, { recursive: true, force: true });
  }
}

async function makeAuthority(dir, openssl) {
  await makePair(dir, kCaKeyFile, kCaCertFile, async (work, key, cert) => {
    const config = path.join(work, 'openssl.cnf');
    await fs.writeFile(config, authorityConfig());
    await run(openssl, ['req', '-x509', '-config', config, ...kNewKey, '-days', String(kCaValidDays), '-keyout', key, '-out', cert]);
  });
}

async function makeCertificate(dir, addresses, openssl) {
  await makePair(dir, kKeyFile, kCertFile, async (work, key, cert) => {
    const config = path.join(work, 'openssl.cnf');
    const request = path.join(work, 'request.pem');
    await fs.writeFile(config, opensslConfig(addresses));
    await run(openssl, ['req', '-new', '-config', config, ...kNewKey, '-keyout', key, '-out', request]);
    await run(openssl, [
      'x509', '-req', '-in', request, '-CA', path.join(dir, kCaCertFile), '-CAkey', path.join(dir, kCaKeyFile),
      '-set_serial', `0x${randomBytes(16).toString('hex')}`, '-sha256', '-days', String(kValidDays),
      '-extfile', config, '-extensions', 'server', '-out', cert,
    ]);
  });
}

// The key and certificate in `dir` for localhost, 127.0.0.1 and `addresses` (IPv4), made or
// remade first when needed. Resolves to { key, cert, made, reason, names, validTo }; `log` hears
// what was made and why, never the key.
export async function ensureCertificate({ dir, addresses = [], now = Date.now(), openssl = 'openssl', log = () => {} }) {
  for (const a of addresses)
    if (!net.isIPv4(a)) throw new Error(`web certificate: "${a}" is not an IPv4 address`);
    else if (!isLocalNetworkAddress(a)) throw new Error(`web certificate: ${a} is not on a local network, and this computer's authority signs for local networks only`);
  const caReason = await authorityProblem(dir, now);
  if (caReason) {
    try {
      await makeAuthority(dir, openssl);
    } catch (e) {
      throw new Error(`web certificate: cannot make a certificate authority in ${dir}: ${e.message}`);
    }
  }
  const reason = await certificateProblem(dir, addresses, now);
  if (reason) {
    try {
      await makeCertificate(dir, addresses, openssl);
    } catch (e) {
      throw new Error(`web certificate: cannot make one in ${dir}: ${e.message}`);
    }
  }
  const key = await fs.readFile(path.join(dir, kKeyFile));
  const cert = await fs.readFile(path.join(dir, kCertFile));
  const ca = await fs.readFile(path.join(dir, kCaCertFile));
  const x509 = new X509Certificate(cert);
  const authority = new X509Certificate(ca);
  const names = x509.subjectAltName.split(', ').map((n) => n.replace(/^(DNS|IP Address):/, ''));
  if (caReason) log(`Made this computer's certificate authority in ${dir} (${caReason}), valid until ${authority.validTo}`);
  if (reason) log(`Made a certificate for ${names.join(', ')} in ${dir} (${reason}), valid until ${x509.validTo}`);
  return {
    key, cert, ca, made: Boolean(reason), reason, madeAuthority: Boolean(caReason), names, validTo: x509.validTo,
    caFingerprint: authority.fingerprint256,
  };
}
