// The page's service worker (build/web/sw.js): it keeps every file the game needs after the
// first visit, so that the page opens and plays with no network, from the cache first.
//
// scripts/web-page.py writes the line below with each build: the cache's name (a hash of every
// file in the list), the prefix every build's cache shares, and the files, as the page names them.
// A new build is a new worker: it fills a cache of its own, in full or not at all (one file that
// does not come fails the install, and the old build stays), and takes over only once no page of
// the old build is open, so a running game never gets a drawing of another build. Then the old
// caches are deleted.
const BUILD = {"cache": "plum-twist-dev", "prefix": "plum-twist-", "files": []};

const kept = new Set(BUILD.files);
const scope = new URL(self.registration ? self.registration.scope : self.location.href);

// The files are fetched past the browser's HTTP cache, which may still hold the old build's.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(BUILD.cache).then((cache) =>
    cache.addAll(BUILD.files.map((name) => new Request(new URL(name, scope).href, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(BUILD.prefix) && name !== BUILD.cache)
      .map((name) => caches.delete(name))))
    // The first visit's page came from the same build: it is served from the cache from now on.
    .then(() => self.clients.claim()));
});

// The page's own files come from the cache; anything else (the feeds, the pictures they name)
// goes to the network as it would without a worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  // The page itself, with or without its name and its query (?seed=N).
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) name = 'index.html';
  else if (url.search) return;
  if (!kept.has(name)) return;
  event.respondWith(caches.open(BUILD.cache)
    .then((cache) => cache.match(new URL(name, scope).href))
    .then((hit) => hit || fetch(request)));
});
