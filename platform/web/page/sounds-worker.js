// The page's sound maker, a worker: makes each sound the page names with the game's own synthesis
// (plum-sounds.js / .wasm) and sends its samples back, {name, rate, channels, data}; data is null
// for a name without a sound.
var ready = false, asked = [];
var make = function(name) {
  var n = lengthBytesUTF8(name) + 1, text = _malloc(n), info = _malloc(12);
  stringToUTF8(name, text, n);
  var samples = Module._plum_sound_make(text, info);
  var rate = HEAP32[info >> 2], channels = HEAP32[(info >> 2) + 1], count = HEAP32[(info >> 2) + 2];
  var data = samples ? new Int16Array(HEAP16.subarray(samples >> 1, (samples >> 1) + count)) : null;
  _free(text);
  _free(info);
  if (samples) _free(samples);
  postMessage({name: name, rate: rate, channels: channels, data: data}, data ? [data.buffer] : []);
};
var Module = {
  onRuntimeInitialized: function() {
    ready = true;
    asked.forEach(make);
    asked = [];
  }
};
onmessage = function(e) {
  if (typeof e.data !== 'string') return;
  if (ready) make(e.data);
  else asked.push(e.data);
};
importScripts('plum-sounds.js');
