// Her album on the page (WebAlbum.cpp): the looks kept in the page's own database (IndexedDB).

mergeInto(LibraryManager.library, {
  // Her album: the looks kept in the page's own database. The page reads them all once, into
  // `looks`; the game reads and changes that copy, and each change is written behind it. Only
  // records of the album's own shape are taken ({id: a whole number, jpeg: bytes}, no larger than
  // 4 MiB); the game checks the bytes themselves.
  $PWAlbum: {
    looks: [],      // {id, jpeg: Uint8Array}, in no order
    db: null,
    waiting: [],    // writes asked for before the database was open
    lastId: 0,
    opened: false,
    maxBytes: 4 << 20,
    find: function(id) {
      for (var i = 0; i < PWAlbum.looks.length; ++i) if (PWAlbum.looks[i].id === id) return i;
      return -1;
    },
    write: function(fn) {
      if (PWAlbum.db) { try { fn(PWAlbum.db.transaction('album', 'readwrite').objectStore('album')); } catch (e) {} }
      else PWAlbum.waiting.push(fn);
    },
    take: function(records) {
      for (var i = 0; i < records.length; ++i) {
        var r = records[i];
        if (!r || typeof r.id !== 'number' || !Number.isSafeInteger(r.id) || r.id < 1) continue;
        var bytes = r.jpeg instanceof Uint8Array ? r.jpeg : r.jpeg instanceof ArrayBuffer ? new Uint8Array(r.jpeg) : null;
        if (!bytes || bytes.length === 0 || bytes.length > PWAlbum.maxBytes || PWAlbum.find(r.id) >= 0) continue;
        PWAlbum.looks.push({id: r.id, jpeg: bytes});
        PWAlbum.lastId = Math.max(PWAlbum.lastId, r.id);
      }
    },
  },
  pw_album_open__deps: ['$PWAlbum'],
  pw_album_open: function() {
    if (PWAlbum.opened) return;
    PWAlbum.opened = true;
    var ready = function(db) {
      PWAlbum.db = db;
      var waiting = PWAlbum.waiting;
      PWAlbum.waiting = [];
      for (var i = 0; i < waiting.length; ++i) PWAlbum.write(waiting[i]);
    };
    try {
      var req = indexedDB.open('plum-twist', 1);
      req.onupgradeneeded = function() { req.result.createObjectStore('album', {keyPath: 'id'}); };
      req.onsuccess = function() {
        var db = req.result;
        try {
          var all = db.transaction('album', 'readonly').objectStore('album').getAll();
          all.onsuccess = function() { PWAlbum.take(all.result || []); window.plumAlbumRead = true; ready(db); };
          all.onerror = function() { window.plumAlbumRead = true; ready(db); };
        } catch (e) { window.plumAlbumRead = true; }
      };
      req.onerror = function() { window.plumAlbumRead = true; };
    } catch (e) {
      // No database here: the album lasts as long as the page.
      window.plumAlbumRead = true;
    }
  },
  pw_album_count__deps: ['$PWAlbum'],
  pw_album_count: function() { return PWAlbum.looks.length; },
  pw_album_id__deps: ['$PWAlbum'],
  pw_album_id: function(i) { return i >= 0 && i < PWAlbum.looks.length ? PWAlbum.looks[i].id : 0; },
  pw_album_size__deps: ['$PWAlbum'],
  pw_album_size: function(id) {
    var i = PWAlbum.find(id);
    return i < 0 ? -1 : PWAlbum.looks[i].jpeg.length;
  },
  pw_album_read__deps: ['$PWAlbum'],
  pw_album_read: function(id, out, count) {
    var i = PWAlbum.find(id);
    if (i < 0) return;
    HEAPU8.set(PWAlbum.looks[i].jpeg.subarray(0, count), out);
  },
  pw_album_add__deps: ['$PWAlbum'],
  pw_album_add: function(bytes, count) {
    if (count <= 0 || count > PWAlbum.maxBytes) return 0;
    // Ids grow with time, so a look kept before the database was read still comes after it.
    var id = Math.max(Date.now() * 1000, PWAlbum.lastId + 1);
    PWAlbum.lastId = id;
    var look = {id: id, jpeg: HEAPU8.slice(bytes, bytes + count)};
    PWAlbum.looks.push(look);
    PWAlbum.write(function(store) { store.put(look); });
    return id;
  },
  pw_album_remove__deps: ['$PWAlbum'],
  pw_album_remove: function(id) {
    var i = PWAlbum.find(id);
    if (i < 0) return;
    PWAlbum.looks.splice(i, 1);
    PWAlbum.write(function(store) { store.delete(id); });
  },
});
