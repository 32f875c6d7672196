// The painter's side of the page (WebRenderer.cpp): the canvases named by handles, the drawing
// targets (the screen, a bitmap read back, the scratch canvases of groups and masks), the
// drawings' images loaded from art/ and let go when unused, and what is drawn on the targets:
// rasters, pictures, colour filters, groups, masks and clips.

mergeInto(LibraryManager.library, {
  $PW: Object.assign(LibraryManager.library.$PW, {
    canvases: [null],   // handle -> canvas (0 is never a handle)
    free: [],
    images: {},         // drawing src -> {img, state: 0 loading, 1 ready, -1 failed, used: when last drawn}
    imageKeepMs: 10000,  // a drawing's image is let go this long after it was last rasterised
    swept: 0,
    loading: 0,
    targets: [],        // the drawing targets, innermost last: {canvas, ctx, left, top}
    screen: null,
    put: function(c) {
      var h = PW.free.length ? PW.free.pop() : PW.canvases.length;
      PW.canvases[h] = c;
      return h;
    },
    canvas: function(w, h) {
      var c = document.createElement('canvas');
      c.width = Math.max(1, w | 0);
      c.height = Math.max(1, h | 0);
      return c;
    },
    // The canvases groups and masks are drawn on, one per nesting depth, kept from frame to
    // frame: each only grows, so a frame makes no new canvas for them and leaves none behind.
    scratch: [],
    scratchCanvas: function(depth, w, h) {
      var c = PW.scratch[depth];
      if (!c) c = PW.scratch[depth] = PW.canvas(w, h);
      if (c.width < w || c.height < h) {
        c.width = Math.max(c.width, w);
        c.height = Math.max(c.height, h);
      }
      var ctx = c.getContext('2d');
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.globalCompositeOperation = 'source-over';
      ctx.clearRect(0, 0, w, h);
      return c;
    },
    // A group or mask target of w x h pixels at device point (left, top).
    pushScratch: function(left, top, w, h) {
      var t = PW.pushTarget(PW.scratchCanvas(PW.targets.length, w, h), left, top);
      t.w = w;
      t.h = h;
      return t;
    },
    top: function() { return PW.targets[PW.targets.length - 1]; },
    // Each target's context maps device pixels of the frame to its own pixels.
    place: function(t) { t.ctx.setTransform(1, 0, 0, 1, -t.left, -t.top); },
    pushTarget: function(canvas, left, top, readBack) {
      var t = {canvas: canvas, ctx: canvas.getContext('2d', {willReadFrequently: !!readBack}), left: left, top: top};
      PW.targets.push(t);
      return t;
    },
    // Lets go of the images of drawings rasterised once and not drawn since imageKeepMs: their
    // rasters are in the renderer's cache, and a drawing wanted again is loaded again.
    sweepImages: function(now) {
      if (now - PW.swept < 1000) return;
      PW.swept = now;
      for (var src in PW.images) {
        var e = PW.images[src];
        if (e.state === 1 && e.used !== undefined && now - e.used > PW.imageKeepMs) delete PW.images[src];
      }
    },
    // Starts loading a drawing; its state says when it can be drawn.
    image: function(src) {
      var e = PW.images[src];
      if (e) return e;
      e = PW.images[src] = {img: new Image(), state: 0};
      PW.loading++;
      // A made file's address is let go once the image has it.
      var done = function(state) {
        if (e.blob) URL.revokeObjectURL(e.blob);
        e.blob = null;
        e.state = state;
        PW.loading--;
      };
      e.img.onload = function() { done(1); };
      e.img.onerror = function() { done(-1); };
      e.img.decoding = 'async';
      var hash = src.indexOf('#');
      var url = 'art/' + (hash < 0 ? src : src.slice(0, hash)).split('/').map(encodeURIComponent).join('/');
      if (hash < 0) {
        e.img.src = url;
        return e;
      }
      // A client's drawing: the file's text with her colours swapped in, each colour once.
      var swaps = {};
      src.slice(hash + 1).split(',').forEach(function(pair) {
        var p = pair.split(':');
        if (p.length === 2) swaps[p[0].toUpperCase()] = '#' + p[1];
      });
      fetch(url, {credentials: 'omit'}).then(function(resp) {
        if (!resp.ok) throw new Error('status ' + resp.status);
        return resp.text();
      }).then(function(text) {
        text = text.replace(/#([0-9a-fA-F]{6})(?![0-9a-fA-F])/g, function(all, hex) {
          return swaps[hex.toUpperCase()] || all;
        });
        e.blob = URL.createObjectURL(new Blob([text], {type: 'image/svg+xml'}));
        e.img.src = e.blob;
      }).catch(function() {
        if (e.state === 0) { e.state = -1; PW.loading--; }
      });
      return e;
    },
  }),

  pw_frame_begin__deps: ['$PW'],
  pw_frame_begin: function(width, height) {
    if (!PW.screen) PW.screen = document.getElementById('game');
    PW.sweepImages(performance.now());
    var c = PW.screen;
    if (c.width !== width || c.height !== height) {
      c.width = width;
      c.height = height;
      // The canvas is shown at exactly its pixels' shape, whatever the page's own units say of
      // its height (a browser's bar coming and going), so the stage fitted in it keeps its shape.
      var dpr = window.devicePixelRatio || 1;
      if (c.style) { c.style.width = width / dpr + 'px'; c.style.height = height / dpr + 'px'; }
    }
    PW.targets = [];
    var t = PW.pushTarget(c, 0, 0);
    t.ctx.setTransform(1, 0, 0, 1, 0, 0);
    t.ctx.globalAlpha = 1;
    t.ctx.globalCompositeOperation = 'source-over';
    t.ctx.fillStyle = '#fff';
    t.ctx.fillRect(0, 0, width, height);
  },

  pw_bitmap_begin__deps: ['$PW'],
  pw_bitmap_begin: function(width, height, argb) {
    var c = PW.canvas(width, height);
    PW.targets = [];
    var t = PW.pushTarget(c, 0, 0, true);  // read back whole at the end
    var a = ((argb >>> 24) & 255) / 255;
    if (a > 0) {
      // The background is premultiplied: its colour is divided back out.
      var r = ((argb >>> 16) & 255) / a, g = ((argb >>> 8) & 255) / a, b = (argb & 255) / a;
      t.ctx.fillStyle = 'rgba(' + Math.round(r) + ',' + Math.round(g) + ',' + Math.round(b) + ',' + a + ')';
      t.ctx.fillRect(0, 0, width, height);
    }
  },

  // Reads the bitmap target back as premultiplied ARGB words into `out`.
  pw_bitmap_end__deps: ['$PW'],
  pw_bitmap_end: function(out) {
    var t = PW.targets[0];
    var w = t.canvas.width, h = t.canvas.height;
    var d = t.ctx.getImageData(0, 0, w, h).data;
    var words = HEAPU32.subarray(out >> 2, (out >> 2) + w * h);
    for (var i = 0, j = 0; i < w * h; ++i, j += 4) {
      var a = d[j + 3];
      var r = Math.round(d[j] * a / 255), g = Math.round(d[j + 1] * a / 255), b = Math.round(d[j + 2] * a / 255);
      words[i] = ((a << 24) | (r << 16) | (g << 8) | b) >>> 0;
    }
    PW.targets = [];
  },

  pw_release__deps: ['$PW'],
  pw_release: function(h) {
    if (h > 0 && PW.canvases[h]) {
      PW.canvases[h].width = 0;  // lets the browser drop the pixels at once
      PW.canvases[h] = null;
      PW.free.push(h);
    }
  },

  // A drawing's raster: its viewBox (x, y, w, h) at (sx, sy) pixels per unit. Returns the canvas
  // handle, 0 while the drawing is still loading, -1 when it cannot be read.
  pw_art__deps: ['$PW'],
  pw_art: function(srcPtr, w, h, sx, sy) {
    var e = PW.image(UTF8ToString(srcPtr));
    if (e.state !== 1) return e.state;
    e.used = performance.now();
    var pw = Math.max(1, Math.ceil(w * sx)), ph = Math.max(1, Math.ceil(h * sy));
    var c = PW.canvas(pw, ph);
    var ctx = c.getContext('2d');
    try {
      ctx.drawImage(e.img, 0, 0, w * sx, h * sy);
    } catch (err) {
      e.state = -1;
      return -1;
    }
    // Reading a pixel makes the canvas rasterise the drawing now, in this call, rather than
    // when it is first composited into a frame.
    try { ctx.getImageData(0, 0, 1, 1); } catch (err) {}
    return PW.put(c);
  },

  pw_art_begin__deps: ['$PW'],
  pw_art_begin: function(w, h) {
    // Read back (a pixel) after every band.
    var c = PW.canvas(w, h);
    c.getContext('2d', {willReadFrequently: true});
    return PW.put(c);
  },
  pw_art_band__deps: ['$PW'],
  pw_art_band: function(h, srcPtr, w, vh, sx, sy, top, bottom) {
    var c = PW.canvases[h];
    var e = PW.images[UTF8ToString(srcPtr)];
    if (!c || !e || e.state !== 1) return 0;
    e.used = performance.now();
    var ctx = c.getContext('2d');
    try {
      ctx.save();
      ctx.beginPath();
      ctx.rect(0, top, c.width, bottom - top);
      ctx.clip();
      ctx.drawImage(e.img, 0, 0, w * sx, vh * sy);
      ctx.restore();
    } catch (err) {
      e.state = -1;
      return 0;
    }
    try { ctx.getImageData(0, top, 1, 1); } catch (err) {}
    return 1;
  },

  pw_art_state__deps: ['$PW'],
  pw_art_state: function(srcPtr, limit) {
    var src = UTF8ToString(srcPtr);
    var e = PW.images[src];
    if (!e && limit > 0 && PW.loading >= limit) return 0;
    return PW.image(src).state;
  },

  // Starts loading drawings ahead of need; true while any is still on its way.
  pw_art_prefetch__deps: ['$PW'],
  pw_art_prefetch: function(srcPtr) { PW.image(UTF8ToString(srcPtr)); },
  pw_art_loading__deps: ['$PW'],
  pw_art_loading: function() { return PW.loading; },

  // A picture (premultiplied ARGB words) as a canvas.
  pw_picture__deps: ['$PW'],
  pw_picture: function(pixels, w, h) {
    var c = PW.canvas(w, h);
    var ctx = c.getContext('2d');
    var img = ctx.createImageData(w, h);
    var d = img.data;
    var words = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + w * h);
    for (var i = 0, j = 0; i < w * h; ++i, j += 4) {
      var p = words[i], a = p >>> 24;
      if (a === 0) continue;
      d[j] = Math.min(255, Math.round(((p >>> 16) & 255) * 255 / a));
      d[j + 1] = Math.min(255, Math.round(((p >>> 8) & 255) * 255 / a));
      d[j + 2] = Math.min(255, Math.round((p & 255) * 255 / a));
      d[j + 3] = a;
    }
    ctx.putImageData(img, 0, 0);
    return PW.put(c);
  },

  // A filter: a new canvas holding a copy of canvas `h`, whose pixels the program then reads a
  // band of rows at a time, passes through the colour matrices and puts back. The canvas hands
  // out straight (unpremultiplied) colour, which is what the matrices work on.
  pw_filter_copy__deps: ['$PW'],
  pw_filter_copy: function(h) {
    var src = PW.canvases[h];
    if (!src) return 0;
    var c = PW.canvas(src.width, src.height);
    c.getContext('2d', {willReadFrequently: true}).drawImage(src, 0, 0);
    return PW.put(c);
  },
  pw_filter_read__deps: ['$PW'],
  pw_filter_read: function(h, top, width, rows, out) {
    var c = PW.canvases[h];
    var d = c.getContext('2d', {willReadFrequently: true}).getImageData(0, top, width, rows).data;
    HEAPU8.set(d, out);
  },
  pw_filter_write__deps: ['$PW'],
  pw_filter_write: function(h, top, width, rows, from) {
    var c = PW.canvases[h];
    var ctx = c.getContext('2d', {willReadFrequently: true});
    var img = ctx.createImageData(width, rows);
    img.data.set(HEAPU8.subarray(from, from + width * rows * 4));
    ctx.putImageData(img, 0, top);
  },

  // Paints canvas `h` onto the current target: raster pixel (u, v) lands on device point
  // (ox + u * rx, oy + v * ry). `unit` snaps it to whole pixels without smoothing.
  pw_composite__deps: ['$PW'],
  pw_composite: function(h, ox, oy, rx, ry, alpha, unit) {
    var src = PW.canvases[h];
    if (!src) return;
    var t = PW.top();
    var ctx = t.ctx;
    ctx.globalAlpha = alpha;
    if (unit) {
      ctx.imageSmoothingEnabled = false;
      ctx.setTransform(rx > 0 ? 1 : -1, 0, 0, ry > 0 ? 1 : -1, Math.round(ox) - t.left, Math.round(oy) - t.top);
    } else {
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'low';
      ctx.setTransform(rx, 0, 0, ry, ox - t.left, oy - t.top);
    }
    ctx.drawImage(src, 0, 0);
    ctx.globalAlpha = 1;
  },

  // A group: what is drawn until pw_group_end lands on a canvas covering the device box
  // (left, top, w, h) and is then painted onto the target below as one picture.
  pw_group_begin__deps: ['$PW'],
  pw_group_begin: function(left, top, w, h) {
    PW.pushScratch(left, top, Math.max(1, w | 0), Math.max(1, h | 0));
  },
  // Mixes the group's colour toward white by `amount`, keeping its alpha.
  pw_group_brighten__deps: ['$PW'],
  pw_group_brighten: function(amount) {
    var t = PW.top();
    t.ctx.setTransform(1, 0, 0, 1, 0, 0);
    t.ctx.globalCompositeOperation = 'source-atop';
    t.ctx.globalAlpha = amount;
    t.ctx.fillStyle = '#fff';
    t.ctx.fillRect(0, 0, t.w, t.h);
    t.ctx.globalCompositeOperation = 'source-over';
    t.ctx.globalAlpha = 1;
  },
  // The mask is drawn on a canvas of its own over the group's box; pw_mask_end keeps the group
  // only where the mask drew, weighted by the mask's alpha.
  pw_mask_begin__deps: ['$PW'],
  pw_mask_begin: function() {
    var g = PW.top();
    PW.pushScratch(g.left, g.top, g.w, g.h);
  },
  pw_mask_end__deps: ['$PW'],
  pw_mask_end: function() {
    var m = PW.targets.pop();
    var g = PW.top();
    g.ctx.setTransform(1, 0, 0, 1, 0, 0);
    g.ctx.globalAlpha = 1;
    g.ctx.globalCompositeOperation = 'destination-in';
    g.ctx.drawImage(m.canvas, 0, 0, m.w, m.h, 0, 0, m.w, m.h);
    g.ctx.globalCompositeOperation = 'source-over';
  },
  pw_clip_begin__deps: ['$PW'],
  pw_clip_begin: function(x, y, w, h) {
    var t = PW.top();
    t.ctx.save();
    t.ctx.setTransform(1, 0, 0, 1, -t.left, -t.top);
    t.ctx.beginPath();
    t.ctx.rect(x, y, w, h);
    t.ctx.clip();
  },
  pw_clip_end__deps: ['$PW'],
  pw_clip_end: function() { PW.top().ctx.restore(); },
  pw_group_end__deps: ['$PW'],
  pw_group_end: function() {
    var g = PW.targets.pop();
    var t = PW.top();
    t.ctx.setTransform(1, 0, 0, 1, -t.left, -t.top);
    t.ctx.globalAlpha = 1;
    t.ctx.imageSmoothingEnabled = false;
    t.ctx.drawImage(g.canvas, 0, 0, g.w, g.h, g.left, g.top, g.w, g.h);
  },
});
