// Text on the page (WebRenderer.cpp's text fields): the font, lines laid out as the desktop lays
// them, and a field's raster.

mergeInto(LibraryManager.library, {
  $PW: Object.assign(LibraryManager.library.$PW, {
    family: 'Andika',
    measure: null,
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
  }),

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
});
