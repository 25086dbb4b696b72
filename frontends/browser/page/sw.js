// Zelvane's offline copy: every file of the site, kept together under this build's version,
// so the page opens with no network and a new build replaces all of the old files at once.
'use strict';

const version = '@ZELVANE_SITE_VERSION@';
const files = [
  './',
@ZELVANE_SITE_FILES@];
const cacheName = 'zelvane-' + version;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName)
                      .then(function (cache) { return cache.addAll(files); })
                      .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys()
                      .then(function (names) {
                        return Promise.all(names.filter(function (name) {
                          return name.startsWith('zelvane-') && name !== cacheName;
                        }).map(function (name) { return caches.delete(name); }));
                      })
                      .then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  // The page under any address of its own (a picture's seed and letters) is the one page.
  const options = {ignoreSearch: request.mode === 'navigate'};
  event.respondWith(caches.open(cacheName)
                        .then(function (cache) { return cache.match(request, options); })
                        .then(function (found) { return found || fetch(request); }));
});
