// The browser side of the web bindings: canvases, drawings, text, sound, fetch, downloads and
// input. The C++ side (platform/web/*.cpp) calls the pw_* functions; everything the page holds
// (canvases, sounds, requests) is kept here in tables and named by small integer handles.

mergeInto(LibraryManager.library, {
  $PW: {
    canvases: [null],   // handle -> canvas (0 is never a handle)
    free: [],
    images: {},         // drawing src -> {img, state: 0 loading, 1 ready, -1 failed, used: when last drawn}
    imageKeepMs: 10000,  // a drawing's image is let go this long after it was last rasterised
    swept: 0,
    loading: 0,
    targets: [],        // the drawing targets, innermost last: {canvas, ctx, left, top}
    screen: null,
    family: 'Andika',
    measure: null,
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
    font: function(size, bold) { return (bold ? 'bold ' : '') + size + 'px ' + PW.family; },
    // WebKit rounds each glyph's advance to a whole pixel of the font's size, so at 20 px the
    // letters of a line drift by up to half a pixel each and some words nearly run together.
    // Text is measured and drawn at this size and scaled down to its own, where a whole pixel
    // is nothing: both engines then place each glyph where the font's metrics put it.
    textSize: 1000,
    // The width of `text` at `size`, measured on PW.measure set to PW.font(PW.textSize, bold).
    width: function(text, size) { return PW.measure.measureText(text).width * size / PW.textSize; },
    // Lines of `text` set at `size` in a field `width` wide (0: no width), as the desktop sets
    // them: paragraphs at newlines, words moved to the next line when they do not fit, and a
    // word longer than the whole width broken between characters.
    layout: function(text, size, bold, width, shrink) {
      if (!PW.measure) PW.measure = PW.canvas(1, 1).getContext('2d');
      PW.measure.font = PW.font(PW.textSize, bold);
      var fits = function(t) { return PW.width(t, size) <= width; };
      if (width > 0 && shrink) {
        for (var step = 0; step < 8; ++step) {
          var need = PW.width(text.replace(/\n/g, ' '), size);
          if (need <= width || size <= 1) break;
          size = Math.max(1, size * Math.min(width / need, 0.98));
        }
        return {size: size, lines: [text.replace(/\n/g, ' ')]};
      }
      var lines = [];
      var paragraphs = text.split('\n');
      for (var p = 0; p < paragraphs.length; ++p) {
        var words = paragraphs[p].split(/( +)/);
        var line = '';
        for (var i = 0; i < words.length; ++i) {
          var w = words[i];
          var trial = line + w;
          if (!(width > 0) || fits(trial.replace(/ +$/, '')) || line === '') {
            line = trial;
            // A word wider than the field on its own is broken between characters.
            while (width > 0 && !fits(line.replace(/ +$/, '')) && line.length > 1) {
              var cut = line.length - 1;
              while (cut > 1 && !fits(line.slice(0, cut))) --cut;
              lines.push(line.slice(0, cut));
              line = line.slice(cut);
            }
          } else {
            lines.push(line.replace(/ +$/, ''));
            line = w.trim() === '' ? '' : w;
          }
        }
        lines.push(line.replace(/ +$/, ''));
      }
      return {size: size, lines: lines};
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
    // Sound: one context, made on the first tap (browsers start sound only after a gesture).
    audio: null,
    master: null,
    sounds: {},        // name -> AudioBuffer, or pending {rate, channels, data}
    voices: {},        // channel id -> {source, gain, name}
    pending: {},
    volume: 1,
    // A stopped sound fades out over a few milliseconds instead of being cut, which would click.
    stopVoice: function(id) {
      var v = PW.voices[id];
      if (!v) return;
      if (v.waiting) {
        delete PW.voices[id];
        return;
      }
      try {
        v.gain.gain.setTargetAtTime(0, PW.audio.currentTime, 0.005);
        v.source.stop(PW.audio.currentTime + 0.015);
      } catch (e) {}
      delete PW.voices[id];
    },
    // Made, or resumed, in the handler of a touch's or a click's release: a browser counts the
    // release (not the press) as the gesture that may start sound. The music asked for before
    // then waits for it and starts there.
    startAudio: function() {
      if (PW.audio) {
        if (PW.audio.state !== 'running' && PW.audio.state !== 'closed') PW.audio.resume().catch(function() {});
        return;
      }
      var Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) return;
      try {
        PW.audio = new Ctx();
      } catch (e) {
        return;
      }
      PW.master = PW.audio.createGain();
      PW.master.gain.value = PW.volume;
      PW.master.connect(PW.audio.destination);
      for (var name in PW.pending) PW.makeBuffer(name, PW.pending[name]);
      PW.pending = {};
      PW.startWaiting();
    },
    // Whether sound can be heard from now on (the context made and running).
    soundRunning: function() { return !!PW.audio && PW.audio.state === 'running'; },
    // Starts the voices that wait for the audio context or for their sound's samples.
    startWaiting: function() {
      if (!PW.audio) return;
      for (var id in PW.voices) {
        var v = PW.voices[id];
        if (v.waiting && PW.sounds[v.name]) PW.startVoice(id, v);
      }
    },
    startVoice: function(id, v) {
      var b = PW.sounds[v.name];
      var src = PW.audio.createBufferSource();
      src.buffer = b;
      var gain = PW.audio.createGain();
      gain.gain.value = v.volume;
      src.connect(gain);
      gain.connect(PW.master);
      v.source = src;
      v.gain = gain;
      v.waiting = false;
      if (v.loops > 1) {
        src.loop = true;
        src.start(0);
        src.stop(PW.audio.currentTime + b.duration * v.loops);
      } else {
        src.start(0);
      }
      src.onended = function() { v.ended = true; if (PW.voices[id] === v) delete PW.voices[id]; };
      PW.voices[id] = v;
    },
    // The worker that makes the sounds off the page's thread (sounds-worker.js): null until
    // first wanted, false where the page has none or it failed.
    maker: null,
    made: {},          // name -> true once the worker has sent it (with or without a sound)
    asked: {},         // name -> true once the worker was asked for it
    worker: function() {
      if (PW.maker === null) {
        PW.maker = false;
        if (typeof Worker !== 'undefined') {
          try {
            var w = new Worker('sounds-worker.js');
            w.onmessage = function(e) {
              var m = e.data;
              if (!m || typeof m.name !== 'string') return;
              // A sound the page made itself meanwhile (it was wanted at once) stays as it is.
              if (m.data && !PW.sounds[m.name] && !PW.pending[m.name]) PW.loadSamples(m.name, m.rate, m.channels, m.data);
              PW.made[m.name] = true;
              // Once it has sent every sound asked of it, the worker ends: its program and heap
              // held 9 MB of the renderer's for nothing. A sound asked later starts a new one.
              for (var name in PW.asked) if (!PW.made[name]) return;
              if (PW.maker === w) {
                w.terminate();
                PW.maker = null;
              }
            };
            w.onerror = function() { PW.maker = false; };
            PW.maker = w;
          } catch (e) {}
        }
      }
      return PW.maker;
    },
    loadSamples: function(name, rate, channels, data) {
      for (var id in PW.voices) if (PW.voices[id].name === name && !PW.voices[id].waiting) PW.stopVoice(id);
      delete PW.sounds[name];
      if (PW.audio) PW.makeBuffer(name, {rate: rate, channels: channels, data: data});
      else PW.pending[name] = {rate: rate, channels: channels, data: data};
      PW.startWaiting();
    },
    makeBuffer: function(name, p) {
      var frames = p.data.length / p.channels;
      var b = PW.audio.createBuffer(p.channels, frames, p.rate);
      for (var ch = 0; ch < p.channels; ++ch) {
        var out = b.getChannelData(ch);
        for (var i = 0; i < frames; ++i) out[i] = p.data[i * p.channels + ch] / 32768;
      }
      PW.sounds[name] = b;
    },
    // Requests: the browser's fetch, handed to the game only by pw_http_drain.
    requests: {},
    events: [],
    // Input and the page's own events, queued until the next frame.
    input: [],
  },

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

  // A text field's raster at (sx, sy) pixels per unit. Writes originX, originY (units) and the
  // pixel width and height to `info` (four doubles). 0 for text that shows nothing.
  pw_text__deps: ['$PW'],
  pw_text: function(textPtr, size, color, align, bold, width, shrink, sx, sy, info) {
    var text = UTF8ToString(textPtr);
    var lay = PW.layout(text, size, bold, width, shrink);
    var m = PW.measure;
    // Measured and drawn at PW.textSize, scaled by k to the field's own size.
    var k = lay.size / PW.textSize;
    var probe = m.measureText('Hg');
    var ascent = probe.fontBoundingBoxAscent ? probe.fontBoundingBoxAscent * k : lay.size * 0.9;
    var descent = probe.fontBoundingBoxDescent ? probe.fontBoundingBoxDescent * k : lay.size * 0.3;
    var lineH = ascent + descent;
    var widest = 0;
    for (var i = 0; i < lay.lines.length; ++i) widest = Math.max(widest, PW.width(lay.lines[i], lay.size));
    if (widest <= 0) return 0;
    var boxW = width > 0 ? Math.max(width, widest) : widest;
    var pad = 2;
    var left = -pad, topU = -pad;
    var pw = Math.max(1, Math.ceil((boxW + 2 * pad + lay.size * 0.2) * sx));
    var ph = Math.max(1, Math.ceil((lineH * lay.lines.length + 2 * pad) * sy));
    var c = PW.canvas(pw, ph);
    var ctx = c.getContext('2d');
    ctx.setTransform(sx * k, 0, 0, sy * k, pad * sx, pad * sy);
    ctx.font = PW.font(PW.textSize, bold);
    ctx.fillStyle = '#' + ('000000' + (color & 0xFFFFFF).toString(16)).slice(-6);
    ctx.textBaseline = 'alphabetic';
    for (var n = 0; n < lay.lines.length; ++n) {
      var lw = PW.width(lay.lines[n], lay.size);
      var x = 0;
      if (width > 0 && align === 1) x = (width - lw) / 2;
      else if (width > 0 && align === 2) x = width - lw;
      ctx.fillText(lay.lines[n], x / k, (ascent + n * lineH) / k);
    }
    HEAPF64[(info >> 3)] = left;
    HEAPF64[(info >> 3) + 1] = topU;
    HEAPF64[(info >> 3) + 2] = pw;
    HEAPF64[(info >> 3) + 3] = ph;
    return PW.put(c);
  },

  pw_text_lines__deps: ['$PW'],
  pw_text_lines: function(textPtr, size, bold, width, shrink) {
    return PW.layout(UTF8ToString(textPtr), size, bold, width, shrink).lines.length;
  },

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

  // A new canvas holding canvas `h` passed through `count` colour matrices (20 floats each, at
  // `matrices`), in one pass over its pixels. The canvas hands out straight (unpremultiplied)
  // colour, which is what the matrices work on; each result is clamped to 0..255.
  pw_filter__deps: ['$PW'],
  pw_filter: function(h, matrices, count) {
    var src = PW.canvases[h];
    if (!src) return 0;
    var c = PW.canvas(src.width, src.height);
    var ctx = c.getContext('2d', {willReadFrequently: true});
    ctx.drawImage(src, 0, 0);
    var img = ctx.getImageData(0, 0, c.width, c.height);
    var d = img.data;
    var ms = [];
    for (var k = 0; k < count; ++k) ms.push(HEAPF32.subarray((matrices >> 2) + 20 * k, (matrices >> 2) + 20 * k + 20));
    var clamp = function(v) { return v > 0 ? (v < 255 ? v : 255) : 0; };
    for (var j = 0; j < d.length; j += 4) {
      var r = d[j], g = d[j + 1], b = d[j + 2], a = d[j + 3];
      for (var n = 0; n < ms.length; ++n) {
        var m = ms[n];
        var r2 = clamp(m[0] * r + m[1] * g + m[2] * b + m[3] * a + m[4]);
        var g2 = clamp(m[5] * r + m[6] * g + m[7] * b + m[8] * a + m[9]);
        var b2 = clamp(m[10] * r + m[11] * g + m[12] * b + m[13] * a + m[14]);
        var a2 = clamp(m[15] * r + m[16] * g + m[17] * b + m[18] * a + m[19]);
        r = r2; g = g2; b = b2; a = a2;
      }
      d[j] = r; d[j + 1] = g; d[j + 2] = b; d[j + 3] = a;
    }
    ctx.putImageData(img, 0, 0);
    return PW.put(c);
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

  // --- Sound ----------------------------------------------------------------------------------
  pw_audio_load__deps: ['$PW'],
  pw_audio_load: function(namePtr, rate, channels, samples, count) {
    var name = UTF8ToString(namePtr);
    PW.loadSamples(name, rate, channels, new Int16Array(HEAP16.subarray(samples >> 1, (samples >> 1) + count)));
  },
  // The worker that makes sounds: true while the page has one that has not failed.
  pw_audio_worker__deps: ['$PW'],
  pw_audio_worker: function() { return PW.worker() ? 1 : 0; },
  // Asks the worker for the sound `name`; it is loaded as pw_audio_load loads, when it comes.
  pw_audio_make_later__deps: ['$PW'],
  pw_audio_make_later: function(namePtr) {
    var w = PW.worker();
    if (!w) return;
    var name = UTF8ToString(namePtr);
    PW.asked[name] = true;
    w.postMessage(name);
  },
  pw_audio_made__deps: ['$PW'],
  pw_audio_made: function(namePtr) { return PW.made[UTF8ToString(namePtr)] ? 1 : 0; },
  pw_audio_unload__deps: ['$PW'],
  pw_audio_unload: function(namePtr) {
    var name = UTF8ToString(namePtr);
    delete PW.sounds[name];
    delete PW.pending[name];
  },
  // Starts voice `id` playing `name` `loops` times; false when it cannot start. Before the first
  // tap there is no audio context (browsers require a gesture): a looping sound (the music) then
  // waits for it, and for its samples if they are still being made; a short effect is not played.
  pw_audio_play__deps: ['$PW'],
  pw_audio_play: function(id, namePtr, loops, volume) {
    var name = UTF8ToString(namePtr);
    var v = {name: name, loops: loops, volume: volume, ended: false, waiting: true};
    if (!PW.audio) {
      if (loops <= 1) return 0;
      PW.voices[id] = v;
      return 1;
    }
    if (!PW.sounds[name]) return 0;
    PW.startVoice(id, v);
    return 1;
  },
  pw_audio_stop__deps: ['$PW'],
  pw_audio_stop: function(id) { PW.stopVoice(id); },
  pw_audio_volume__deps: ['$PW'],
  pw_audio_volume: function(id, volume) {
    var v = PW.voices[id];
    if (!v) return;
    v.volume = volume;
    if (v.gain) v.gain.gain.value = volume;
  },
  pw_audio_master__deps: ['$PW'],
  pw_audio_master: function(volume) {
    PW.volume = volume;
    if (PW.master) PW.master.gain.value = volume;
  },
  pw_audio_playing__deps: ['$PW'],
  pw_audio_playing: function(id) { return PW.voices[id] ? 1 : 0; },
  pw_audio_ready__deps: ['$PW'],
  pw_audio_ready: function() { return PW.audio ? 1 : 0; },

  // --- Fetch ----------------------------------------------------------------------------------
  // Starts request `id`; its pieces, end or failure wait in PW.events for pw_http_drain.
  // Failures: 1 refused (a redirect left http/https), 2 network, 3 timed out, 4 too large.
  pw_http_get__deps: ['$PW'],
  pw_http_get: function(id, urlPtr, timeoutMs, maxBytes) {
    var url = UTF8ToString(urlPtr);
    var ctl = new AbortController();
    var r = {ctl: ctl, over: false, timedOut: false};
    PW.requests[id] = r;
    var fail = function(kind) {
      if (r.over) return;
      r.over = true;
      clearTimeout(r.timer);
      PW.events.push({id: id, fail: kind});
      try { ctl.abort(); } catch (e) {}
    };
    r.timer = setTimeout(function() { r.timedOut = true; fail(3); }, timeoutMs);
    r.fail = fail;
    fetch(url, {signal: ctl.signal, redirect: 'follow', credentials: 'omit', cache: 'no-store'}).then(function(resp) {
      if (!/^https?:/i.test(resp.url || url)) { fail(1); return; }
      var length = Number(resp.headers.get('content-length'));
      if (length > maxBytes) { fail(4); return; }
      var reader = resp.body.getReader();
      var got = 0;
      var pump = function() {
        return reader.read().then(function(step) {
          if (r.over) return;
          if (step.done) {
            r.over = true;
            clearTimeout(r.timer);
            PW.events.push({id: id, done: true});
            return;
          }
          got += step.value.length;
          if (got > maxBytes) { fail(4); return; }
          PW.events.push({id: id, data: step.value});
          return pump();
        });
      };
      return pump();
    }).catch(function() { fail(r.timedOut ? 3 : 2); });
  },
  pw_http_cancel__deps: ['$PW'],
  pw_http_cancel: function(id) {
    var r = PW.requests[id];
    if (!r) return;
    r.over = true;
    clearTimeout(r.timer);
    try { r.ctl.abort(); } catch (e) {}
    delete PW.requests[id];
    PW.events = PW.events.filter(function(e) { return e.id !== id; });
  },
  // Hands every waiting event to the game, in order, through plum_web_http_event.
  pw_http_drain__deps: ['$PW', 'malloc', 'free'],
  pw_http_drain: function() {
    var events = PW.events;
    PW.events = [];
    for (var i = 0; i < events.length; ++i) {
      var e = events[i];
      if (!PW.requests[e.id]) continue;  // cancelled meanwhile
      if (e.data) {
        var p = _malloc(e.data.length);
        HEAPU8.set(e.data, p);
        Module['_plum_web_http_event'](e.id, 0, p, e.data.length);
        _free(p);
      } else {
        delete PW.requests[e.id];
        Module['_plum_web_http_event'](e.id, e.done ? 1 : 2, 0, e.fail || 0);
      }
    }
  },

  // --- The page -------------------------------------------------------------------------------
  // The saved picture as a download.
  pw_download__deps: ['$PW'],
  pw_download: function(bytes, count, namePtr) {
    var blob = new Blob([HEAPU8.slice(bytes, bytes + count)], {type: 'image/jpeg'});
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = UTF8ToString(namePtr);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
  },
  pw_open_link: function(urlPtr) {
    window.open(UTF8ToString(urlPtr), '_blank', 'noopener');
  },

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
  // The frame's size in device pixels: the page's size times the pixel ratio.
  pw_screen_size: function(out) {
    var dpr = window.devicePixelRatio || 1;
    HEAP32[out >> 2] = Math.max(1, Math.round(window.innerWidth * dpr));
    HEAP32[(out >> 2) + 1] = Math.max(1, Math.round(window.innerHeight * dpr));
  },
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
