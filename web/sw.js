// Keeps the game's files for offline play. BUILD_ID changes with every build that changes a file, so
// a new build installs a new worker, which caches the new files and drops the old ones.
'use strict';
const BUILD = '@BUILD_ID@';
const CACHE = 'mahjong-' + BUILD;
const FILES = [@FILES@];

self.addEventListener('install', (event) => {
  // Fresh copies, not the browser's HTTP cache: the point is the new build's files.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('mahjong-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page itself is asked for with its query string (the flags): the cached copy is the same page.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, {ignoreSearch: true}))
    .then((hit) => hit || fetch(request)));
});
