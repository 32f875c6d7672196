// The page's side of WebPictures.h: downloaded pictures decoded by the browser, off the page's
// thread. Each job gets a worker of its own, which checks the bytes as the desktop's decoder does
// (the kind by its first bytes, the size from the header, a JPEG's scans, a PNG's data inflating
// to no more than its rows need) before the browser decodes anything, has createImageBitmap decode it at its kept size, and sends back premultiplied
// ARGB words. The page only copies the bytes out and the words in; answers wait in PWP.answers
// until pw_picture_collect hands them to the game, between frames. A job that has not answered
// within its time is refused and its worker ended, whatever the browser was doing with it.

mergeInto(LibraryManager.library, {
  $PWP: {
    jobs: {},         // ticket -> {worker, timer, started}
    answers: [],      // {ticket, w, h, words} or {ticket, code, w, h}
    workerUrl: null,  // the workers' program, made once from PWP.work
    inWorkers: true,  // false once a worker has said it cannot draw (the page decodes instead)
    // The work of one job, run in a worker (or, where workers cannot draw, on the page). It uses
    // nothing from outside itself: its source is the worker's program.
    // Refusal codes (WebPictures.cpp words them): 1 not a picture, 2 an empty picture, 3 too
    // large (w, h), 4 too many scans, 5 took too long, 6 a broken picture.
    work: function() {
      var be32 = function(b, i) { return ((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]) >>> 0; };
      // A JPEG's size from its first frame header, and its scans counted through the whole file
      // (the entropy-coded data between them skipped to the next marker).
      var jpegHeader = function(b) {
        var n = b.length, i = 2, w = -1, h = -1, scans = 0;
        while (i < n) {
          if (b[i] !== 0xFF) {
            if (scans === 0) return {code: 6};
            while (i + 1 < n && !(b[i] === 0xFF && b[i + 1] !== 0 && !(b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7))) ++i;
            if (i + 1 >= n) break;
          }
          while (i < n && b[i] === 0xFF) ++i;  // fill bytes
          if (i >= n) break;
          var m = b[i++];
          if (m === 0xD9) break;
          if (m === 0x00 || m === 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;
          if (i + 1 >= n) break;
          var len = (b[i] << 8) | b[i + 1];
          if (len < 2) return {code: 6};
          if (m >= 0xC0 && m <= 0xCF && m !== 0xC4 && m !== 0xC8 && m !== 0xCC && w < 0) {
            if (i + 6 >= n) return {code: 6};
            h = (b[i + 3] << 8) | b[i + 4];
            w = (b[i + 5] << 8) | b[i + 6];
          }
          if (m === 0xDA) {
            if (w < 0) return {code: 6};
            ++scans;
          }
          i += len;
        }
        if (w < 0) return {code: 6};
        return {w: w, h: h, scans: scans};
      };
      var check = function(b, maxSide, maxScans) {
        var w, h, type, scans = 0;
        if (b.length >= 8 && b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4E && b[3] === 0x47 && b[4] === 13 &&
            b[5] === 10 && b[6] === 26 && b[7] === 10) {
          // The first chunk is the header: 13 bytes named IHDR.
          if (b.length < 33 || be32(b, 8) !== 13 || b[12] !== 0x49 || b[13] !== 0x48 || b[14] !== 0x44 || b[15] !== 0x52)
            return {code: 6};
          w = be32(b, 16);
          h = be32(b, 20);
          type = 'image/png';
        } else if (b.length >= 3 && b[0] === 0xFF && b[1] === 0xD8 && b[2] === 0xFF) {
          var j = jpegHeader(b);
          if (j.code) return j;
          w = j.w;
          h = j.h;
          scans = j.scans;
          type = 'image/jpeg';
        } else if (b.length >= 4 && b[0] === 0x47 && b[1] === 0x49 && b[2] === 0x46 && b[3] === 0x38) {
          if (b.length < 13) return {code: 6};
          w = b[6] | (b[7] << 8);
          h = b[8] | (b[9] << 8);
          type = 'image/gif';
        } else {
          return {code: 1};
        }
        if (w < 1 || h < 1) return {code: 2};
        if (w > maxSide || h > maxSide) return {code: 3, w: w, h: h};
        if (scans > maxScans) return {code: 4};
        return {w: w, h: h, type: type};
      };
      // As the desktop reads a PNG: its compressed data may inflate to what its rows need and no
      // more, else it is a broken picture. The data is inflated at most one row past that.
      // Resolves true when the PNG passes (or where the browser has no DecompressionStream).
      var pngRowsFit = function(b) {
        if (typeof DecompressionStream === 'undefined') return Promise.resolve(true);
        var w = be32(b, 16), h = be32(b, 20), depth = b[24], type = b[25], interlaced = b[28] === 1;
        var channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[type] || 4;
        var rowBytes = function(cols) { return cols > 0 ? 1 + Math.ceil(cols * channels * depth / 8) : 0; };
        var need = 0;
        if (!interlaced) {
          need = h * rowBytes(w);
        } else {
          var passes = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]];
          for (var p = 0; p < passes.length; ++p) {
            var cols = Math.ceil((w - passes[p][0]) / passes[p][2]), rows = Math.ceil((h - passes[p][1]) / passes[p][3]);
            if (cols > 0 && rows > 0) need += rows * rowBytes(cols);
          }
        }
        var limit = need;
        var parts = [];
        for (var i = 8; i + 8 <= b.length;) {
          var len = be32(b, i);
          var kind = String.fromCharCode(b[i + 4], b[i + 5], b[i + 6], b[i + 7]);
          if (kind === 'IDAT') parts.push(b.subarray(i + 8, Math.min(b.length, i + 8 + len)));
          if (kind === 'IEND') break;
          i += 12 + len;
        }
        var reader = new Blob(parts).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
        var got = 0;
        var step = function() {
          return reader.read().then(function(r) {
            if (r.done) return true;
            got += r.value.length;
            if (got > limit) {
              reader.cancel();
              return false;
            }
            return step();
          });
        };
        // A stream the inflater rejects is left to the browser's own decoder to judge.
        return step().catch(function() { return got <= limit; });
      };
      // PictureFit::keptSize: mode 0 whole, 1 scaled into fw x fh, 2 cropped to it.
      var keptSize = function(w, h, mode, fw, fh) {
        fw = Math.max(fw, 1);
        fh = Math.max(fh, 1);
        if (mode === 2) return {w: Math.min(w, fw), h: Math.min(h, fh)};
        if (mode === 1 && (w > fw || h > fh)) {
          var s = Math.min(fw / w, fh / h);
          var clamp = function(v, most) { return Math.min(Math.max(v, 1), most); };
          return {w: clamp(Math.round(w * s), fw), h: clamp(Math.round(h * s), fh)};
        }
        return {w: w, h: h};
      };
      var run = function(job, makeCanvas) {
        var head = check(job.bytes, job.maxSide, job.maxScans);
        if (head.code) return Promise.resolve(head);
        var kept = keptSize(head.w, head.h, job.mode, job.fw, job.fh);
        if (head.type === 'image/png') {
          return pngRowsFit(job.bytes).then(function(fits) {
            return fits ? decode(job, head, kept, makeCanvas) : {code: 6};
          });
        }
        return decode(job, head, kept, makeCanvas);
      };
      var decode = function(job, head, kept, makeCanvas) {
        // Colours as stored, as the desktop reads them: no colour profile or gamma applied.
        var opts = {colorSpaceConversion: 'none'};
        var blob = new Blob([job.bytes], {type: head.type});
        var decoding;
        if (kept.w < head.w || kept.h < head.h) {
          if (job.mode === 2) {
            decoding = createImageBitmap(blob, 0, 0, kept.w, kept.h, opts);
          } else {
            opts.resizeWidth = kept.w;
            opts.resizeHeight = kept.h;
            opts.resizeQuality = 'high';
            decoding = createImageBitmap(blob, opts);
          }
        } else {
          decoding = createImageBitmap(blob, opts);
        }
        return decoding.then(function(bitmap) {
          var w = kept.w, h = kept.h;
          var c = makeCanvas(w, h);
          var ctx = c.getContext('2d', {willReadFrequently: true});
          ctx.drawImage(bitmap, 0, 0);
          bitmap.close();
          var d = ctx.getImageData(0, 0, w, h).data;
          var words = new Uint32Array(w * h);
          for (var i = 0, k = 0; i < words.length; ++i, k += 4) {
            var a = d[k + 3];
            if (a === 0) continue;
            var r = Math.round(d[k] * a / 255), g = Math.round(d[k + 1] * a / 255), bl = Math.round(d[k + 2] * a / 255);
            words[i] = ((a << 24) | (r << 16) | (g << 8) | bl) >>> 0;
          }
          return {w: w, h: h, words: words};
        }, function() { return {code: 6}; });
      };
      return {run: run, check: check, keptSize: keptSize};
    },
    // The workers' program: one job, answered once.
    workerSource: function() {
      return 'var work = (' + PWP.work.toString() + ')();\n' +
             'onmessage = function(e) {\n' +
             '  if (typeof OffscreenCanvas === "undefined" || typeof createImageBitmap === "undefined") {\n' +
             '    postMessage({unsupported: true});\n' +
             '    return;\n' +
             '  }\n' +
             '  work.run(e.data, function(w, h) { return new OffscreenCanvas(w, h); }).then(function(a) {\n' +
             '    postMessage(a, a.words ? [a.words.buffer] : []);\n' +
             '  });\n' +
             '};\n';
    },
    finish: function(ticket, answer) {
      var job = PWP.jobs[ticket];
      if (!job) return;
      delete PWP.jobs[ticket];
      clearTimeout(job.timer);
      if (job.worker) job.worker.terminate();
      answer.ticket = ticket;
      PWP.answers.push(answer);
      // For the measurements: how long each job took from its bytes to its answer.
      if (!window.plumPictures) window.plumPictures = [];
      window.plumPictures.push({ms: performance.now() - job.started, code: answer.code || 0, w: answer.w || 0, h: answer.h || 0});
    },
    // The page decodes the job itself (the browser's decoder still works off the page's thread;
    // the page reads back only the kept picture).
    onPage: function(ticket, job) {
      if (typeof createImageBitmap === 'undefined') {
        PWP.finish(ticket, {code: 6});
        return;
      }
      PWP.work().run(job, function(w, h) {
        var c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        return c;
      }).then(function(a) { PWP.finish(ticket, a); });
    },
    start: function(ticket, job) {
      if (PWP.inWorkers) {
        try {
          if (!PWP.workerUrl) PWP.workerUrl = URL.createObjectURL(new Blob([PWP.workerSource()], {type: 'text/javascript'}));
          var worker = new Worker(PWP.workerUrl);
          PWP.jobs[ticket].worker = worker;
          worker.onmessage = function(e) {
            if (e.data && e.data.unsupported) {
              PWP.inWorkers = false;
              worker.terminate();
              if (PWP.jobs[ticket]) PWP.jobs[ticket].worker = null;
              PWP.onPage(ticket, job);
              return;
            }
            PWP.finish(ticket, e.data);
          };
          worker.onerror = function() { PWP.finish(ticket, {code: 6}); };
          worker.postMessage(job, [job.bytes.buffer]);
          return;
        } catch (err) {
          PWP.inWorkers = false;
        }
      }
      PWP.onPage(ticket, job);
    },
  },

  // Starts decoding `count` bytes for `ticket`; its answer waits for pw_picture_collect.
  pw_picture_decode__deps: ['$PWP'],
  pw_picture_decode: function(ticket, bytes, count, mode, fw, fh, maxSide, maxScans, maxMs) {
    var job = {bytes: HEAPU8.slice(bytes, bytes + count), mode: mode, fw: fw, fh: fh, maxSide: maxSide, maxScans: maxScans};
    PWP.jobs[ticket] = {worker: null, started: performance.now(),
                        timer: setTimeout(function() { PWP.finish(ticket, {code: 5}); }, maxMs)};
    PWP.start(ticket, job);
  },

  // Forgets a job: its worker ends and its answer, waiting or to come, is dropped.
  pw_picture_forget__deps: ['$PWP'],
  pw_picture_forget: function(ticket) {
    var job = PWP.jobs[ticket];
    if (job) {
      clearTimeout(job.timer);
      if (job.worker) job.worker.terminate();
      delete PWP.jobs[ticket];
    }
    PWP.answers = PWP.answers.filter(function(a) { return a.ticket !== ticket; });
  },

  // Hands every waiting answer to the game, in the order they came.
  pw_picture_collect__deps: ['$PWP'],
  pw_picture_collect: function() {
    var answers = PWP.answers;
    PWP.answers = [];
    for (var i = 0; i < answers.length; ++i) {
      var a = answers[i];
      if (a.words) {
        var p = Module['_plum_web_picture_begin'](a.ticket, a.w, a.h);
        // HEAPU32 is read after the call: the picture's buffer may have grown the memory.
        if (p) {
          HEAPU32.set(a.words, p >> 2);
          Module['_plum_web_picture_done'](a.ticket);
        }
      } else {
        Module['_plum_web_picture_refused'](a.ticket, a.code || 6, a.w || 0, a.h || 0);
      }
    }
  },
});
