// The page's side of the browser services (src/web/browser_*.cpp): saves on IndexedDB, the
// device's tilt, the first tap, sharing, new tabs, the thanks screen after Quit and the phone's
// keyboard. Linked with --js-library.
mergeInto(LibraryManager.library, {
  $TgPage__deps: ['$callUserCallback', '$IDBFS'],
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
    // A storage that neither opens nor fails (some private windows) must not hold the game on
    // its loading screen: after a few seconds it plays without saving, and a late answer is
    // dropped, so it can never write an old save over the running game's folder.
    storageWaitMs: 5000,
    storageGaveUp: false,
    storageAnswer: function(loaded) {
      var answered = false;
      var reconcile = IDBFS.reconcile;
      IDBFS.reconcile = function(src, dst, callback) {
        if (TgPage.storageGaveUp) return callback(null);
        return reconcile(src, dst, callback);
      };
      setTimeout(function() {
        if (answered) return;
        answered = true;
        TgPage.storageGaveUp = true;
        loaded(0, 'its storage did not answer within ' + TgPage.storageWaitMs / 1000 + ' s');
      }, TgPage.storageWaitMs);
      return function(ok, why) {
        if (answered) return;
        answered = true;
        loaded(ok, why);
      };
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
      var read = TgPage.storageAnswer(loaded);
      FS.syncfs(true, function(e) { read(e ? 0 : held ? 1 : 2, e ? TgPage.why(e) : ''); });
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

  // The phone's keyboard. A browser opens it only for an editable element of the page focused
  // during a tap, so the page keeps a transparent text input (shell.html's #keyboard-input) that it
  // lays over the game's field being edited, and focuses it in its own tap handler when the tap
  // lands on a field the game said it shows. What is typed into it goes back to the game as edits
  // of that field: typed text, Backspace for each character taken away, the composition of an
  // input method, Return, and the end of the edit when it loses its focus.
  $TgKeys__deps: ['$callUserCallback'],
  $TgKeys: {
    fields: [],          // the game's latest: {id, x0, y0, x1, y1, limit, editing, text}, back to front
    next: [],
    started: false,
    input: null,
    field: null,         // the id of the field the input edits, or null
    sent: '',            // that field's text as the game has it, once it took what was sent
    composition: '',     // the composition the game shows
    composing: false,
    pending: '',         // the input method's latest composition
    down: null,          // the field a finger or the mouse went down on
    refocusing: false,

    // kind: 0 text, 1 key, 2 composition, 3 end (browser_keyboard.cpp).
    send: function(kind, text) {
      var field = TgKeys.field;
      callUserCallback(function() {
        var top = stackSave();
        try {
          _tg_browser_text_edit(kind, field, allocateUTF8OnStack(String(text)));
        } finally {
          stackRestore(top);
        }
      });
    },
    // The field under a tap (CSS pixels of the page), the frontmost one; none when the tap is on
    // something of the page's own over the game (the thanks screen).
    at: function(e) {
      if (!Module.canvas || e.target !== Module.canvas) return null;
      var c = Module.canvas.getBoundingClientRect(), x = e.clientX, y = e.clientY;
      for (var i = TgKeys.fields.length - 1; i >= 0; --i) {
        var f = TgKeys.fields[i];
        if (x >= c.left + f.x0 && x <= c.left + f.x1 && y >= c.top + f.y0 && y <= c.top + f.y1) return f;
      }
      return null;
    },
    place: function(f) {
      var c = Module.canvas ? Module.canvas.getBoundingClientRect() : {left: 0, top: 0};
      var st = TgKeys.input.style;
      st.left = (c.left + f.x0) + 'px';
      st.top = (c.top + f.y0) + 'px';
      st.width = Math.max(f.x1 - f.x0, 1) + 'px';
      st.height = Math.max(f.y1 - f.y0, 1) + 'px';
    },
    // The input's text without the composition in it: what the keyboard has typed so far.
    typed: function() {
      var v = TgKeys.input.value, c = TgKeys.pending;
      if (!TgKeys.composing || !c) return v;
      var end = typeof TgKeys.input.selectionEnd === 'number' ? TgKeys.input.selectionEnd : v.length;
      var start = end - c.length;
      if (start >= 0 && v.slice(start, end) === c) return v.slice(0, start) + v.slice(end);
      if (v.slice(-c.length) === c) return v.slice(0, v.length - c.length);
      return v;
    },
    // Sends what changed since the last time: the characters taken off the end, then the ones
    // added, then the composition. The game's field has no cursor, so an edit inside the text
    // takes the end off and types it again.
    sync: function() {
      if (TgKeys.field === null) return;
      var typed = TgKeys.typed();
      var composition = TgKeys.composing ? TgKeys.pending : '';
      var have = Array.from(TgKeys.sent), want = Array.from(typed);
      var same = 0;
      while (same < have.length && same < want.length && have[same] === want[same]) ++same;
      if (have.length > same && TgKeys.composition) {
        TgKeys.send(2, '');  // Backspace edits the text only without a composition
        TgKeys.composition = '';
      }
      for (var i = have.length; i > same; --i) TgKeys.send(1, 'Backspace');
      if (want.length > same) {
        TgKeys.send(0, want.slice(same).join(''));
        TgKeys.composition = '';  // typing ends the game's composition
      }
      TgKeys.sent = typed;
      if (composition !== TgKeys.composition) {
        TgKeys.send(2, composition);
        TgKeys.composition = composition;
      }
    },
    open: function(f) {
      var input = TgKeys.input;
      if (TgKeys.field === f.id && document.activeElement === input) {
        // Tapped again: a keyboard put away with the phone's back key comes back.
        TgKeys.refocusing = true;
        input.blur();
        input.focus({preventScroll: true});
        TgKeys.refocusing = false;
        return;
      }
      if (TgKeys.field !== null) TgKeys.close('');
      TgKeys.field = f.id;
      TgKeys.sent = f.text;
      TgKeys.composition = '';
      TgKeys.composing = false;
      TgKeys.pending = '';
      input.value = f.text;
      TgKeys.place(f);
      input.focus({preventScroll: true});
      try {
        input.setSelectionRange(input.value.length, input.value.length);
      } catch (e) {
        // an input that cannot say where its caret is
      }
    },
    // Ends the edit from the page's side: with Return or Escape (`key`) as the keyboard's, or
    // without a key when the input lost its focus; the keyboard closes.
    close: function(key) {
      if (TgKeys.field === null) return;
      TgKeys.composing = false;
      TgKeys.pending = '';
      TgKeys.sync();
      if (key) TgKeys.send(1, key);
      TgKeys.send(3, '');
      TgKeys.field = null;
      if (document.activeElement === TgKeys.input) TgKeys.input.blur();
    },
    start: function() {
      if (TgKeys.started) return;
      TgKeys.started = true;
      var input = document.getElementById('keyboard-input');
      if (!input) {
        input = document.createElement('input');
        input.id = 'keyboard-input';
        input.type = 'text';
        input.setAttribute('autocomplete', 'off');
        input.setAttribute('aria-hidden', 'true');
        input.style.cssText = 'position: fixed; opacity: 0; pointer-events: none; font-size: 16px; border: 0; padding: 0;';
        document.body.appendChild(input);
      }
      TgKeys.input = input;
      // The keys are the input's own: the game's window (which listens on the whole page) must not
      // take them as well, or every letter would come twice.
      var own = function(e) { e.stopPropagation(); };
      input.addEventListener('keypress', own);
      input.addEventListener('keyup', own);
      input.addEventListener('keydown', function(e) {
        e.stopPropagation();
        if (e.isComposing || e.keyCode === 229) return;
        if (e.key === 'Enter' || e.key === 'Escape') {
          e.preventDefault();
          TgKeys.close(e.key === 'Enter' ? 'Return' : 'Escape');
        } else if (e.key === 'Tab') {
          e.preventDefault();
        }
      });
      input.addEventListener('compositionstart', function() {
        TgKeys.composing = true;
        TgKeys.pending = '';
      });
      input.addEventListener('compositionupdate', function(e) { TgKeys.pending = e.data || ''; });
      input.addEventListener('compositionend', function() {
        TgKeys.composing = false;
        TgKeys.pending = '';
        TgKeys.sync();
      });
      input.addEventListener('input', function() { TgKeys.sync(); });
      input.addEventListener('blur', function() {
        if (!TgKeys.refocusing) TgKeys.close('');
      });
      // Taps: the game takes them from its canvas as always; the page looks first. A press off the
      // field being edited ends the edit (the game does the same), and a press and release on
      // one field focuses the input over it, inside the tap, where the browser lets the keyboard open.
      window.addEventListener('pointerdown', function(e) {
        var f = TgKeys.at(e);
        TgKeys.down = f ? f.id : null;
        if (TgKeys.field !== null && (!f || f.id !== TgKeys.field)) TgKeys.close('');
      }, true);
      window.addEventListener('pointerup', function(e) {
        var f = TgKeys.at(e);
        var down = TgKeys.down;
        TgKeys.down = null;
        if (f && f.id === down) TgKeys.open(f);
      }, true);
    },
    // After each frame that changed them: the input follows its field, takes back the text the
    // game holds (cut to the field's limit), and lets go when the game no longer edits it.
    shown: function() {
      if (TgKeys.field === null) return;
      var f = null;
      for (var i = 0; i < TgKeys.fields.length; ++i)
        if (TgKeys.fields[i].id === TgKeys.field) f = TgKeys.fields[i];
      if (!f || !f.editing) {
        TgKeys.field = null;
        if (document.activeElement === TgKeys.input) TgKeys.input.blur();
        return;
      }
      TgKeys.place(f);
      if (!TgKeys.composing && f.text !== TgKeys.sent) {
        TgKeys.input.value = f.text;
        TgKeys.sent = f.text;
      }
    },
  },

  tg_js_text_fields_clear__deps: ['$TgKeys'],
  tg_js_text_fields_clear: function() {
    TgKeys.next = [];
  },

  tg_js_text_field_add__deps: ['$TgKeys'],
  tg_js_text_field_add: function(field, x0, y0, x1, y1, limit, editing, textPtr) {
    TgKeys.next.push({id: field, x0: x0, y0: y0, x1: x1, y1: y1, limit: limit, editing: !!editing,
                      text: UTF8ToString(textPtr)});
  },

  tg_js_text_fields_done__deps: ['$TgKeys'],
  tg_js_text_fields_done: function() {
    TgKeys.start();
    TgKeys.fields = TgKeys.next;
    TgKeys.next = [];
    TgKeys.shown();
  },
});
