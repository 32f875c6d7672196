// Requests on the page (FetchHttpClient.cpp): the browser's fetch, its pieces, end or failure
// queued for the game until pw_http_drain hands them over.

mergeInto(LibraryManager.library, {
  $PW: Object.assign(LibraryManager.library.$PW, {
    // Requests: the browser's fetch, handed to the game only by pw_http_drain.
    requests: {},
    events: [],
  }),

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
});
