// The game's icons for the home screen, drawn here in the game's palette (a truck on navy) and
// written as PNG files with zlib: no picture files are kept in the project for them.
import zlib from 'node:zlib';

const kNavy = [0x1b, 0x2a, 0x49];
const kAmber = [0xf2, 0xa9, 0x00];
const kGreen = [0x3d, 0xdc, 0x84];
const kWhite = [0xf4, 0xf6, 0xfb];
const kBlue = [0x3d, 0x8b, 0xff];
const kMuted = [0x6b, 0x7a, 0x99];

// Signed distances (negative inside) in the icon's unit square.
const roundedBox = (x0, y0, x1, y1, r) => (x, y) => {
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const qx = Math.abs(x - cx) - ((x1 - x0) / 2 - r), qy = Math.abs(y - cy) - ((y1 - y0) / 2 - r);
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
};
const circle = (cx, cy, r) => (x, y) => Math.hypot(x - cx, y - cy) - r;

// The truck, facing right, in the unit square: a green cargo box, an amber cab with its window,
// white wheels with navy hubs, over a grey road line.
const kTruck = [
  [roundedBox(0.12, 0.755, 0.88, 0.785, 0.015), kMuted],
  [roundedBox(0.14, 0.28, 0.6, 0.64, 0.04), kGreen],
  [roundedBox(0.62, 0.4, 0.86, 0.64, 0.05), kAmber],
  [roundedBox(0.665, 0.44, 0.81, 0.53, 0.025), kBlue],
  [roundedBox(0.2, 0.34, 0.54, 0.37, 0.015), kWhite],
  [circle(0.3, 0.665, 0.085), kWhite],
  [circle(0.3, 0.665, 0.035), kNavy],
  [circle(0.72, 0.665, 0.085), kWhite],
  [circle(0.72, 0.665, 0.035), kNavy],
];

// RGBA pixels of an icon `size` px wide. `maskable`: the navy fills the whole square and the truck
// keeps to the middle 80%, which every launcher's mask leaves whole; otherwise a rounded tile.
export function drawIcon(size, { maskable = false } = {}) {
  const background = maskable ? () => -1 : roundedBox(0, 0, 1, 1, 0.18);
  const scale = maskable ? 0.74 : 0.92;
  const shapes = [[background, kNavy], ...kTruck.map(([d, c]) => [(x, y) => d((x - 0.5) / scale + 0.5, (y - 0.5) / scale + 0.5), c])];
  const pixels = Buffer.alloc(size * size * 4);
  const n = 4;  // samples across a pixel, each way, for smooth edges
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < n; ++sy) {
        for (let sx = 0; sx < n; ++sx) {
          const x = (px + (sx + 0.5) / n) / size, y = (py + (sy + 0.5) / n) / size;
          let colour = null;
          for (const [d, c] of shapes) if (d(x, y) <= 0) colour = c;
          if (colour) { r += colour[0]; g += colour[1]; b += colour[2]; a += 1; }
        }
      }
      const o = (py * size + px) * 4;
      if (a) { pixels[o] = Math.round(r / a); pixels[o + 1] = Math.round(g / a); pixels[o + 2] = Math.round(b / a); }
      pixels[o + 3] = Math.round((a / (n * n)) * 255);
    }
  }
  return pixels;
}

const kCrcTable = (() => {
  const t = new Uint32Array(256);
  for (let i = 0; i < 256; ++i) {
    let c = i;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[i] = c >>> 0;
  }
  return t;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = kCrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// A PNG file of RGBA pixels (8 bits a channel, no filter).
export function encodePng(width, height, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The icons the page and its manifest name: file, size, whether maskable.
export const kIcons = [
  { file: 'icon-192.png', size: 192, maskable: false },
  { file: 'icon-512.png', size: 512, maskable: false },
  { file: 'icon-maskable-512.png', size: 512, maskable: true },
  // iOS rounds the corners itself and shows no transparency: a full square.
  { file: 'apple-touch-icon.png', size: 180, maskable: true },
];

export const kPalette = { navy: '#1B2A49' };
