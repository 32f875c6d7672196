#pragma once
// The player's first tap, as the page's sound sees it under node: a stand-in for the browser's
// audio context (its nodes keep the values given them and play nothing; a buffer source counts
// its starts), made as the page makes the real one on that tap.

#include <emscripten.h>

namespace plum::test {

inline void firstTap() {
  emscripten_run_script(R"JS(
    var node = function() { return {connect: function() {}, gain: {value: 1, setTargetAtTime: function() {}}}; };
    globalThis.window = globalThis.window || {innerWidth: 800, innerHeight: 600, devicePixelRatio: 1};
    window.AudioContext = function() {
      this.state = 'running'; this.currentTime = 0; this.destination = {};
      this.createGain = node;
      this.createBuffer = function(ch, frames, rate) {
        var data = new Float32Array(frames);
        return {duration: frames / rate, getChannelData: function() { return data; }};
      };
      this.createBufferSource = function() {
        var s = node(); s.started = 0; s.start = function() { s.started++; }; s.stop = function() {}; return s;
      };
    };
    PW.startAudio();
  )JS");
}

}  // namespace plum::test
