// The browser side of the web bindings, one file per binding (painter.js, text.js, audio.js,
// fetch.js, services.js, input.js, album.js) and this one, the page itself. The C++ side
// (platform/web/*.cpp) calls the pw_* functions; everything the page holds (canvases, sounds,
// requests) is kept in tables and named by small integer handles. The shared table, $PW, is
// defined here and each binding's file adds its own part to it, so this file is linked first.
// Here too: the frame's size in device pixels, the page's own settings, the loading card taken
// away once the game shows, and the marks the browser tests and measurements read.

mergeInto(LibraryManager.library, {
  $PW: {},

  // The frame's size in device pixels: the page's size times the pixel ratio.
  pw_screen_size: function(out) {
    var dpr = window.devicePixelRatio || 1;
    HEAP32[out >> 2] = Math.max(1, Math.round(window.innerWidth * dpr));
    HEAP32[(out >> 2) + 1] = Math.max(1, Math.round(window.innerHeight * dpr));
  },

  // A setting of the page's own, from <meta name="NAME" content="VALUE"> in index.html, copied
  // into `out` (at most `max` bytes with its end); the length written, 0 when there is none.
  pw_page_setting: function(namePtr, out, max) {
    var meta = typeof document !== 'undefined' && document.querySelector
        ? document.querySelector('meta[name="' + UTF8ToString(namePtr).replace(/[^a-z0-9-]/gi, '') + '"]') : null;
    var value = meta ? String(meta.getAttribute('content') || '') : '';
    if (!value || lengthBytesUTF8(value) + 1 > max) return 0;
    stringToUTF8(value, out, max);
    return lengthBytesUTF8(value);
  },
  pw_page_shown: function() {
    var loading = document.getElementById('loading');
    if (loading && loading.id === 'loading' && loading.parentNode) loading.parentNode.removeChild(loading);
    // When the game first showed whole, for the measurements.
    if (typeof window !== 'undefined' && window.plumShownAt === undefined) window.plumShownAt = performance.now();
  },
  // Marks on the page for the browser tests and measurements.
  pw_mark: function(namePtr) {
    var name = UTF8ToString(namePtr);
    try { performance.mark(name); } catch (e) {}
    if (!window.plumMarks) window.plumMarks = {};
    if (!window.plumSincePress) window.plumSincePress = {};
    var now = performance.now();
    if (!(name in window.plumMarks)) window.plumMarks[name] = now;
    // How long the last press waited for this (a screen's first frame after its button).
    if (window.plumLastPress !== undefined && !(name in window.plumSincePress))
      window.plumSincePress[name] = now - window.plumLastPress;
  },
});
