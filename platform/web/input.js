// Input on the page (WebLoop.cpp): pointer, touch and keys on the game's canvas, the browser's
// Back, the page hidden and shown, and the first release that starts sound, queued until the game
// takes them before each frame.

mergeInto(LibraryManager.library, {
  $PW: Object.assign(LibraryManager.library.$PW, {
    // Input and the page's own events, queued until the next frame.
    input: [],
  }),

  // Input, as the game's loop takes it before each frame: [kind, x, y] with kinds
  // 1 move, 2 down, 3 up, 4 back, 5 inactive, 6 active, 7 down before sound could start; x and
  // y in the canvas's pixels (the game takes them through the stage's fit, the same one it
  // draws by).
  pw_input_start__deps: ['$PW'],
  pw_input_start: function() {
    // The page's tables, for the benchmarks that weigh what they hold (bench/browser).
    Module['PW'] = PW;
    var c = document.getElementById('game');
    var pointer = -1;
    var at = function(e) {
      var r = c.getBoundingClientRect();
      return [(e.clientX - r.left) * c.width / Math.max(r.width, 1), (e.clientY - r.top) * c.height / Math.max(r.height, 1)];
    };
    c.addEventListener('pointerdown', function(e) {
      if (pointer !== -1 || (e.pointerType === 'mouse' && e.button !== 0)) return;
      pointer = e.pointerId;
      window.plumLastPress = performance.now();
      try { c.setPointerCapture(e.pointerId); } catch (err) {}
      var p = at(e);
      // A press made before the first release says so (kind 7): its release is the tap that
      // starts sound. (Only that one: a browser that never starts sound must not keep every
      // press on the sound toggle from the game.)
      PW.input.push([1, p[0], p[1]], [PW.soundRunning() || PW.unlockTried ? 2 : 7, p[0], p[1]]);
      e.preventDefault();
    });
    // Sound starts in a release's handler: the one gesture every browser counts.
    var unlock = function() {
      PW.unlockTried = true;
      PW.startAudio();
    };
    ['pointerup', 'touchend', 'click', 'keydown'].forEach(function(type) {
      window.addEventListener(type, unlock, true);
    });
    c.addEventListener('pointermove', function(e) {
      if (pointer !== -1 && e.pointerId !== pointer) return;
      if (pointer === -1 && e.pointerType !== 'mouse') return;
      var p = at(e);
      PW.input.push([1, p[0], p[1]]);
    });
    var up = function(e) {
      if (e.pointerId !== pointer) return;
      pointer = -1;
      var p = at(e);
      PW.input.push([3, p[0], p[1]]);
    };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    window.addEventListener('keydown', function(e) {
      if (e.key === 'Escape' && !e.repeat) { PW.input.push([4, 0, 0]); e.preventDefault(); }
    });
    // The browser's Back: one entry of our own stays on the history, so Back comes here.
    history.pushState({plum: 1}, '');
    window.addEventListener('popstate', function() {
      PW.input.push([4, 0, 0]);
      history.pushState({plum: 1}, '');
    });
    // Hidden is the background (the game mutes itself); shown again, a context the browser
    // suspended or interrupted meanwhile is resumed, so its sound comes back.
    document.addEventListener('visibilitychange', function() {
      PW.input.push([document.hidden ? 5 : 6, 0, 0]);
      if (!document.hidden && PW.audio) PW.startAudio();
    });
  },
  // Copies up to `max` waiting input events (three doubles each) to `out`; returns how many.
  pw_input_take__deps: ['$PW'],
  pw_input_take: function(out, max) {
    var n = Math.min(max, PW.input.length);
    for (var i = 0; i < n; ++i) {
      var e = PW.input[i];
      HEAPF64[(out >> 3) + 3 * i] = e[0];
      HEAPF64[(out >> 3) + 3 * i + 1] = e[1];
      HEAPF64[(out >> 3) + 3 * i + 2] = e[2];
    }
    PW.input.splice(0, n);
    return n;
  },
});
