// The page's side of the browser services (src/web/browser_*.cpp): saves on IndexedDB, the
// device's tilt, the first tap, sharing, new tabs and the thanks screen after Quit. Linked with
// --js-library.
mergeInto(LibraryManager.library, {
  $TgPage__deps: ['$callUserCallback'],
  $TgPage: {
    motion: null,       // [x, y, z] m/s^2, accelerationIncludingGravity
    orientation: null,  // [beta, gamma] degrees
    listening: false,
    tapped: false,
    insets: null,       // [left, top, right, bottom] CSS px of the safe area, null: read again
    insetsWatched: false,

    // Calls an exported function of the game from an event, with a text made on the stack for
    // the call (the runtime's wrapper lets the main loop's start unwind quietly).
    callWithText: function(fn, number, text) {
      callUserCallback(function() {
        var top = stackSave();
        try {
          fn(number, allocateUTF8OnStack(String(text)));
        } finally {
          stackRestore(top);
        }
      });
    },
    leaving: function() {
      callUserCallback(function() { _tg_browser_page_leaving(); });
    },
    why: function(e) {
      if (!e) return 'unknown error';
      if (typeof e === 'string') return e;
      return (e.name ? e.name + ': ' : '') + (e.message || String(e));
    },
    screenAngle: function() {
      if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
      if (typeof window.orientation === 'number') return window.orientation;
      return 0;
    },
    onMotion: function(e) {
      var a = e.accelerationIncludingGravity;
      if (a && a.x !== null && a.y !== null && a.z !== null) TgPage.motion = [a.x, a.y, a.z];
    },
    onOrientation: function(e) {
      // A computer without sensors sends one event of nulls.
      if (e.beta !== null && e.gamma !== null) TgPage.orientation = [e.beta, e.gamma];
    },
    listen: function() {
      if (TgPage.listening) return;
      TgPage.listening = true;
      window.addEventListener('devicemotion', TgPage.onMotion);
      window.addEventListener('deviceorientation', TgPage.onOrientation);
    },
    // Safari asks the player before it gives the sensors' events, and only from a tap.
    askSensors: function() {
      var asks = [];
      if (typeof DeviceOrientationEvent !== 'undefined' && typeof DeviceOrientationEvent.requestPermission === 'function')
        asks.push(DeviceOrientationEvent.requestPermission());
      if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function')
        asks.push(DeviceMotionEvent.requestPermission());
      if (!asks.length) return;
      Promise.all(asks).then(function(answers) {
        var granted = answers.every(function(a) { return a === 'granted'; });
        console.log('truckgame: the tilt sensors are ' + (granted ? 'allowed' : 'not allowed') + ' in this browser');
        if (granted) {
          TgPage.listening = false;
          TgPage.listen();
        }
      }, function(e) {
        console.warn('truckgame: cannot ask for the tilt sensors: ' + TgPage.why(e));
      });
    },
    fullScreen: function() {
      var page = document.documentElement;
      var go = page.requestFullscreen || page.webkitRequestFullscreen;
      if (!go) {
        console.log('truckgame: this browser has no full screen for pages');
        return;
      }
      var landscape = function() {
        if (!screen.orientation || !screen.orientation.lock) return;
        screen.orientation.lock('landscape').then(function() {
          console.log('truckgame: the screen is held in landscape');
        }, function(e) {
          console.log('truckgame: the screen cannot be held in landscape here (' + TgPage.why(e) + ')');
        });
      };
      try {
        var asked = go.call(page, {navigationUI: 'hide'});
        if (asked && asked.then) {
          asked.then(function() {
            console.log('truckgame: full screen');
            landscape();
          }, function(e) {
            console.log('truckgame: full screen refused (' + TgPage.why(e) + ')');
          });
        } else {
          landscape();
        }
      } catch (e) {
        console.log('truckgame: full screen refused (' + TgPage.why(e) + ')');
      }
    },
    // Two tabs of the game would each write their own save over the other's: the first one
    // holds a lock as long as it lives, and a later one is told (held false). Web Locks where the
    // page is secure; elsewhere (plain http on a local network) tabs ask each other on a channel.
    holdSave: function(name, then) {
      var settled = false;
      var settle = function(held) {
        if (settled) return false;
        settled = true;
        then(held);
        return true;
      };
      if (navigator.locks && typeof navigator.locks.request === 'function') {
        var stop = typeof AbortController === 'function' ? new AbortController() : null;
        navigator.locks.request(name, stop ? {signal: stop.signal} : {}, function() {
          // Granted after the wait below gave up: this page has already gone on without it.
          if (!settle(true)) return undefined;
          return new Promise(function() {});
        }).catch(function(e) {
          if (!(e && e.name === 'AbortError')) console.warn('truckgame: cannot take the save\'s lock: ' + TgPage.why(e));
          settle(!(e && e.name === 'AbortError'));
        });
        // A reloaded page's old one may hold the lock a moment longer; more than that is another tab.
        setTimeout(function() {
          if (settle(false) && stop) stop.abort();
        }, 1500);
        return;
      }
      if (typeof BroadcastChannel !== 'function') {
        then(true);
        return;
      }
      var channel = new BroadcastChannel(name);
      var mine = false;
      channel.onmessage = function(e) {
        if (e.data === 'who keeps it?' && mine) channel.postMessage('I do');
        else if (e.data === 'I do') settle(false);
      };
      channel.postMessage('who keeps it?');
      setTimeout(function() {
        if (settled) return;
        mine = true;
        settle(true);
      }, 300);
    },
    // A finger's first tap; a computer's mouse never takes the page full screen by itself.
    firstTap: function(e) {
      if (e && e.type === 'pointerup' && e.pointerType === 'mouse') return;
      window.removeEventListener('pointerup', TgPage.firstTap, true);
      window.removeEventListener('touchend', TgPage.firstTap, true);
      if (TgPage.tapped) return;
      TgPage.tapped = true;
      TgPage.askSensors();
      TgPage.fullScreen();
    },
  },

  tg_js_page_start__deps: ['$TgPage'],
  tg_js_page_start: function() {
    TgPage.listen();
    // Full screen and permissions need the player's own gesture: the end of the first tap.
    window.addEventListener('pointerup', TgPage.firstTap, true);
    window.addEventListener('touchend', TgPage.firstTap, true);
  },

  tg_js_tilt_read__deps: ['$TgPage'],
  tg_js_tilt_read: function(out) {
    var d = out >> 3;
    var has = 0;
    if (TgPage.motion) {
      HEAPF64[d] = TgPage.motion[0];
      HEAPF64[d + 1] = TgPage.motion[1];
      HEAPF64[d + 2] = TgPage.motion[2];
      has |= 1;
    }
    if (TgPage.orientation) {
      HEAPF64[d + 3] = TgPage.orientation[0];
      HEAPF64[d + 4] = TgPage.orientation[1];
      has |= 2;
    }
    HEAPF64[d + 5] = TgPage.screenAngle();
    return has;
  },

  // The safe area as the page's CSS gives it (#safe-area's padding is env(safe-area-inset-*)),
  // read again only after a resize or a turn of the phone.
  // The canvas's backing store follows this ratio (SDL asks it): a phone's 2.6 or 3 would draw
  // two to three times the pixels of 2 for a picture the eye barely tells apart.
  emscripten_get_device_pixel_ratio: function() {
    var r = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(r, 2.0);
  },

  tg_js_safe_insets__deps: ['$TgPage'],
  tg_js_safe_insets: function(out) {
    if (!TgPage.insets) {
      TgPage.insets = [0, 0, 0, 0];
      var probe = document.getElementById('safe-area');
      if (probe) {
        var cs = getComputedStyle(probe);
        TgPage.insets = [cs.paddingLeft, cs.paddingTop, cs.paddingRight, cs.paddingBottom].map(function(v) {
          var n = parseFloat(v);
          return isFinite(n) && n > 0 ? n : 0;
        });
      }
      if (!TgPage.insetsWatched) {
        TgPage.insetsWatched = true;
        var again = function() { TgPage.insets = null; };
        window.addEventListener('resize', again);
        window.addEventListener('orientationchange', again);
      }
    }
    var d = out >> 3;
    for (var i = 0; i < 4; i++) HEAPF64[d + i] = TgPage.insets[i];
  },

  tg_js_saves_mount__deps: ['$TgPage', '$FS', '$IDBFS'],
  tg_js_saves_mount: function(dirPtr) {
    var dir = UTF8ToString(dirPtr);
    var loaded = function(ok, why) { TgPage.callWithText(_tg_browser_saves_loaded, ok, why || ''); };
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      FS.mkdirTree(dir);
      FS.mount(IDBFS, {}, dir);
    } catch (e) {
      setTimeout(function() { loaded(0, TgPage.why(e)); }, 0);
      return;
    }
    TgPage.holdSave('truckgame save ' + dir, function(held) {
      FS.syncfs(true, function(e) { loaded(e ? 0 : held ? 1 : 2, e ? TgPage.why(e) : ''); });
    });
    // Saved when the page goes out of sight or away; the game's flush starts the copy.
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') TgPage.leaving();
    });
    window.addEventListener('pagehide', TgPage.leaving);
  },

  tg_js_saves_persist__deps: ['$TgPage', '$FS'],
  tg_js_saves_persist: function() {
    FS.syncfs(false, function(e) { TgPage.callWithText(_tg_browser_saves_persisted, e ? 0 : 1, e ? TgPage.why(e) : ''); });
  },

  tg_js_share__deps: ['$TgPage'],
  tg_js_share: function(textPtr) {
    var text = UTF8ToString(textPtr);
    var answer = function(outcome, why) { TgPage.callWithText(_tg_browser_share_answered, outcome, why || ''); };
    var copy = function() {
      navigator.clipboard.writeText(text).then(function() { answer(2); }, function(e) { answer(0, TgPage.why(e)); });
    };
    var canCopy = navigator.clipboard && typeof navigator.clipboard.writeText === 'function';
    if (typeof navigator.share === 'function') {
      navigator.share({text: text}).then(function() { answer(1); }, function(e) {
        if (e && e.name === 'AbortError') answer(3);
        else if (canCopy) copy();  // a sheet that refuses (no tap to go with it): the clipboard
        else answer(0, TgPage.why(e));
      });
      return 1;
    }
    if (canCopy) {
      copy();
      return 1;
    }
    return 0;
  },

  // The thanks screen of shell.html, in the game's own font from the packed files; its Play
  // again hides it and starts the game again.
  tg_js_thanks_show__deps: ['$TgPage', '$FS'],
  tg_js_thanks_show: function() {
    var screen = document.getElementById('thanks');
    var again = document.getElementById('thanks-again');
    if (!screen || !again) {
      console.error('truckgame: the page has no thanks screen');
      return;
    }
    if (!TgPage.thanksFont && typeof FontFace === 'function') {
      TgPage.thanksFont = true;
      try {
        var bold = FS.readFile('/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf');
        var face = new FontFace('TgGame', bold, {weight: '700'});
        document.fonts.add(face);
        face.load().catch(function() {});
      } catch (e) {
        console.warn('truckgame: the thanks screen uses the browser\'s font (' + TgPage.why(e) + ')');
      }
    }
    if (!again.tgWired) {
      again.tgWired = true;
      again.addEventListener('click', function() {
        if (screen.hidden) return;
        screen.hidden = true;
        callUserCallback(function() { _tg_browser_play_again(); });
      });
    }
    screen.hidden = false;
  },

  tg_js_open_tab: function(urlPtr) {
    window.open(UTF8ToString(urlPtr), '_blank', 'noopener');
  },
});
