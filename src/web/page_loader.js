// The page's loading screen: one bar over every download the game needs (its code, the wasm
// module and the packed data, by their sizes), then the game's own splash. It fetches the files
// itself, so the bar counts them all, and hands them to the runtime. It also keeps the app for
// offline play (service_worker.js) and offers a new version when one is served.
(function () {
  'use strict';
  var build = window.TG_BUILD || { files: {}, sizes: {} };
  var nameOf = function (file) { return build.files[file] || file; };
  var screen = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');
  var percent = document.getElementById('loading-percent');
  var bar = document.getElementById('loading-bar');
  var downloads = ['truckgame.js', 'truckgame.wasm', 'truckgame.data'];
  var got = {}, total = {};
  // What the bar showed, for the browser test.
  var state = { shown: true, fractions: [], ended: false, problem: null };

  var show = function () {
    var all = 0, have = 0;
    downloads.forEach(function (f) { all += total[f] || 0; have += Math.min(got[f] || 0, total[f] || 0); });
    var fraction = all ? have / all : 0;
    state.total = all;
    var shown = Math.floor(fraction * 100);
    if (state.fractions.length && state.fractions[state.fractions.length - 1] === fraction) return;
    state.fractions.push(fraction);
    fill.style.width = (fraction * 100).toFixed(1) + '%';
    percent.textContent = shown + '%';
    bar.setAttribute('aria-valuenow', String(shown));
  };

  var problem = function (why) {
    state.problem = why;
    console.error('truckgame: ' + why);
    screen.hidden = false;
    screen.classList.add('problem');
    percent.textContent = why;
  };

  var end = function () {
    if (state.ended) return;
    state.ended = true;
    state.shown = false;
    screen.classList.add('gone');
    setTimeout(function () { screen.hidden = true; }, 400);
  };

  // The file's bytes, counted into the bar as they arrive (as the server sends them: compressed
  // on the wire, counted here as the file's own bytes).
  var compiled = null;
  var download = function (file) {
    return fetch(nameOf(file)).then(function (r) {
      if (!r.ok) throw new Error(file + ': ' + r.status + ' ' + r.statusText);
      // The module compiles while it arrives, as the runtime's own loading would.
      if (/\.wasm$/.test(file) && r.body && r.body.tee && WebAssembly.compileStreaming) {
        var branches = r.body.tee();
        compiled = WebAssembly.compileStreaming(new Response(branches[0], { headers: { 'Content-Type': 'application/wasm' } }));
        compiled.catch(function () {});
        r = new Response(branches[1], { headers: r.headers });
      }
      total[file] = build.sizes[file] || Number(r.headers.get('Content-Length')) || 0;
      if (!r.body || !r.body.getReader) {
        return r.arrayBuffer().then(function (b) { got[file] = total[file] = b.byteLength; show(); return b; });
      }
      var reader = r.body.getReader(), parts = [], size = 0;
      var next = function () {
        return reader.read().then(function (step) {
          if (step.done) {
            var all = new Uint8Array(size), at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            got[file] = total[file] = size;
            show();
            return all.buffer;
          }
          parts.push(step.value);
          size += step.value.length;
          got[file] = size;
          show();
          return next();
        });
      };
      return next();
    });
  };

  window.tgLoading = { end: end, problem: problem, state: state };
  downloads.forEach(function (f) { total[f] = build.sizes[f] || 0; });
  show();
  var status = Module.setStatus;
  Module.setStatus = function (text) {
    // The runtime's own progress words: the bar says it better.
    if (/^(Running|Downloading|Preparing)/.test(text)) return;
    status(text);
  };
  Module.locateFile = function (file) { return nameOf(file); };
  Promise.all(downloads.map(download)).then(function (bytes) {
    var code = new Blob([bytes[0]], { type: 'text/javascript' });
    Module.wasmBinary = bytes[1];
    if (compiled) {
      Module.instantiateWasm = function (imports, receive) {
        var fromBytes = function () { return WebAssembly.compile(bytes[1]); };
        compiled.catch(fromBytes).then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
        }).catch(function (e) { problem('The game\'s module could not start (' + (e && e.message ? e.message : e) + ')'); });
        return {};
      };
    }
    Module.getPreloadedPackage = function () { return bytes[2]; };
    var script = document.createElement('script');
    script.src = URL.createObjectURL(code);
    script.onerror = function () { problem('The game\'s code could not start'); };
    document.body.appendChild(script);
  }, function (e) {
    problem('The game could not be downloaded (' + (e && e.message ? e.message : e) + '): reload the page to try again');
  });

  // --- offline play and new versions ---------------------------------------------------------
  var update = document.getElementById('update');
  if (!build.id || !('serviceWorker' in navigator) || !window.isSecureContext) return;
  var asked = false;
  var offer = function (registration) {
    if (!update || !registration.waiting || !navigator.serviceWorker.controller) return;
    console.log('truckgame: a new version is ready');
    update.hidden = false;
    update.onclick = function () {
      if (!registration.waiting) return location.reload();
      asked = true;
      update.hidden = true;
      // The game hands its save to the browser's storage, as when the page closes, then reloads.
      window.dispatchEvent(new Event('pagehide'));
      var waiting = registration.waiting;
      setTimeout(function () { waiting.postMessage('take over'); }, 300);
    };
  };
  navigator.serviceWorker.addEventListener('controllerchange', function () {
    // Only after the player's tap: a new version never replaces the page under the player.
    if (asked) location.reload();
  });
  navigator.serviceWorker.register('service_worker.js').then(function (registration) {
    var watch = function (worker) {
      if (!worker) return;
      worker.addEventListener('statechange', function () { if (worker.state === 'installed') offer(registration); });
    };
    offer(registration);
    watch(registration.installing);
    registration.addEventListener('updatefound', function () { watch(registration.installing); });
    // A page kept open for long still hears of a new version.
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'visible') registration.update().catch(function () {});
    });
  }, function (e) {
    console.warn('truckgame: no offline play in this browser (' + (e && e.message ? e.message : e) + ')');
  });
})();
