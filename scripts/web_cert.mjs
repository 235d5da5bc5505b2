// The browser build's own TLS certificate. A phone gives tilt, the share sheet and the clipboard
// only to a secure page, and a page from a LAN address is secure only over https, so the server
// on the local network needs a certificate. It is self-signed, made here with `openssl` on first
// use, and names localhost, 127.0.0.1 and this machine's LAN addresses. It is remade when it has
// expired, no longer names an address in use, or its key is missing, unmatched or readable by
// others. The key stays in its file: it is never printed nor logged.
import { execFile } from 'node:child_process';
import { X509Certificate, createPrivateKey } from 'node:crypto';
import { promises as fs } from 'node:fs';
import net from 'node:net';
import path from 'node:path';

export const kKeyFile = 'key.pem';
export const kCertFile = 'cert.pem';
const kValidDays = 365;
// A certificate this close to its end is remade, so a session does not run into it.
const kRenewBeforeMs = 24 * 3600 * 1000;

// The names every certificate carries besides the LAN addresses.
const kLocalNames = { dns: ['localhost'], ip: ['127.0.0.1'] };

// Why the certificate in `dir` cannot serve `addresses` at time `now`, or null when it can.
export async function certificateProblem(dir, addresses, now = Date.now()) {
  const keyPath = path.join(dir, kKeyFile);
  let certText, keyText, keyInfo;
  try {
    certText = await fs.readFile(path.join(dir, kCertFile));
  } catch {
    return 'no certificate yet';
  }
  try {
    keyInfo = await fs.stat(keyPath);
    keyText = await fs.readFile(keyPath);
  } catch {
    return 'its key is missing';
  }
  // A key others could read may have been copied: make a new one rather than tighten the mode.
  if ((keyInfo.mode & 0o777) !== 0o600) return 'its key file was readable by others';
  let cert;
  try {
    cert = new X509Certificate(certText);
    if (!cert.checkPrivateKey(createPrivateKey(keyText))) return 'its key does not match it';
  } catch {
    return 'it cannot be read';
  }
  if (Date.parse(cert.validFrom) > now) return 'it is not valid yet';
  if (Date.parse(cert.validTo) - kRenewBeforeMs <= now) return 'it has expired';
  for (const name of kLocalNames.dns)
    if (cert.checkHost(name, { subject: 'never', wildcards: false }) !== name) return `it does not name ${name}`;
  for (const ip of [...kLocalNames.ip, ...addresses])
    if (cert.checkIP(ip) !== ip) return `it does not name ${ip}`;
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
    `subjectAltName = ${names.join(', ')}`,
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

// Makes a new key and certificate in `dir`. Both are written in a private folder first and moved
// into place only when openssl has succeeded, so a failure leaves no half-made pair.
async function makeCertificate(dir, addresses, openssl) {
  await fs.mkdir(dir, { recursive: true, mode: 0o700 });
  await fs.chmod(dir, 0o700);
  const work = await fs.mkdtemp(path.join(dir, 'new-'));
  try {
    const config = path.join(work, 'openssl.cnf');
    const key = path.join(work, kKeyFile);
    const cert = path.join(work, kCertFile);
    await fs.writeFile(config, opensslConfig(addresses));
    // The key file exists with mode 0600 before openssl writes into it.
    await (await fs.open(key, 'wx', 0o600)).close();
    await run(openssl, [
      'req', '-x509', '-config', config, '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1',
      '-sha256', '-nodes', '-days', String(kValidDays), '-keyout', key, '-out', cert,
    ]);
    await fs.chmod(key, 0o600);
    await fs.rename(key, path.join(dir, kKeyFile));
    await fs.rename(cert, path.join(dir, kCertFile));
  } finally {
    await fs.rm(work, { recursive: true, force: true });
  }
}

// The key and certificate in `dir` for localhost, 127.0.0.1 and `addresses` (IPv4), made or
// remade first when needed. Resolves to { key, cert, made, reason, names, validTo }; `log` hears
// what was made and why, never the key.
export async function ensureCertificate({ dir, addresses = [], now = Date.now(), openssl = 'openssl', log = () => {} }) {
  for (const a of addresses)
    if (!net.isIPv4(a)) throw new Error(`web certificate: "${a}" is not an IPv4 address`);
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
  const x509 = new X509Certificate(cert);
  const names = x509.subjectAltName.split(', ').map((n) => n.replace(/^(DNS|IP Address):/, ''));
  if (reason) log(`Made a certificate for ${names.join(', ')} in ${dir} (${reason}), valid until ${x509.validTo}`);
  return { key, cert, made: Boolean(reason), reason, names, validTo: x509.validTo };
}
