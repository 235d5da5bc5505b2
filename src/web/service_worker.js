// Keeps one build of the game (self.TG_BUILD, written above by scripts/web_app.mjs) for offline
// play. A new build's worker waits until the page, on the player's tap, asks it to take over, so a
// game is never switched under the player; then the old build's files go.
'use strict';
const kCache = 'truckgame-' + self.TG_BUILD.id;
const kPage = new URL('index.html', self.registration.scope).href;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) =>
    // Past the browser's own cache, so a new worker never keeps an old page.
    cache.addAll(self.TG_BUILD.files.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('truckgame-') && k !== kCache).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // Every address of the page (?autoplay, ?script=...) is the one page.
  const key = request.mode === 'navigate' ? kPage : request;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(key))
    .then((kept) => kept || fetch(request)));
});
