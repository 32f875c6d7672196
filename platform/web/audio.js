// Sound on the page (WebAudio.cpp): one Web Audio context made on the first tap, the sounds'
// buffers, the voices playing them, and the worker that makes the sounds off the page's thread.

mergeInto(LibraryManager.library, {
  $PW: Object.assign(LibraryManager.library.$PW, {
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
  }),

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
});
