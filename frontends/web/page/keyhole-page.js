"use strict";
// The browser page of Keyhole: it runs the game module (keyhole.js), moves its
// clock on with requestAnimationFrame, draws the display list on a canvas that
// fills the window, and passes the player's input and the page's lifecycle to
// the game. On a phone it behaves as an installed app: the first tap asks for
// full screen in landscape, held upright the game holds behind a "turn your
// phone" screen, and a service worker keeps the whole game for playing
// offline. ?speed=X runs game time X times faster (tests).
(function () {
  const STAGE_W = 800;
  const STAGE_H = 480;
  const KEYS = { Escape: 0, F1: 1, F3: 2 };  // back, menu, search

  const canvas = document.getElementById("stage");
  const painter = keyholePainter(canvas, STAGE_W, STAGE_H);
  const notice = document.getElementById("notice");
  const speed = Math.min(Math.max(Number(new URLSearchParams(location.search).get("speed")) || 1, 0.1), 100);

  let K = null;        // the game's functions
  let items = [];      // the display list drawn last
  let last = null;     // time of the previous animation frame
  let carry = 0;       // the part of a millisecond not yet given to the game
  let over = false;
  let pointerId = null;
  let holding = null;  // the game is held (page hidden, or phone upright); null before the first look
  let played = false;  // the player has pressed something since the page loaded
  const upright = matchMedia("(orientation: portrait)");  // as the turn screen's CSS
  const sound = keyholeSound(() => K);

  function say(text) {
    notice.textContent = text;
    notice.style.display = "flex";
  }

  // ------------------------------------------------------- screen stays on

  const screen = {
    wanted: false, lock: null,
    async apply() {
      const want = this.wanted && !document.hidden && navigator.wakeLock;
      try {
        if (want && !this.lock) {
          this.lock = await navigator.wakeLock.request("screen");
          this.lock.addEventListener("release", () => { this.lock = null; });
        } else if (!want && this.lock) {
          await this.lock.release();
          this.lock = null;
        }
      } catch (e) {
        this.lock = null;  // not offered here (an insecure page): the screen behaves as usual
      }
    },
  };

  // ------------------------------------------------- held as a phone app

  // The first tap asks for full screen and a landscape lock, where the
  // browser allows it (a tap's release is what lets a page ask; a mouse's
  // click does not ask: the window is the player's to size).
  const phone = { asked: false, fullScreen: false, locked: false };
  function holdAsPhoneApp(e) {
    if (phone.asked || e.pointerType !== "touch") return;
    phone.asked = true;
    const lock = () => {
      const o = window.screen.orientation;
      if (o && o.lock) o.lock("landscape").then(() => { phone.locked = true; }, () => {});
    };
    const root = document.documentElement;
    if (document.fullscreenElement || !root.requestFullscreen) return lock();
    root.requestFullscreen({ navigationUI: "hide" }).then(() => {
      phone.fullScreen = true;
      lock();
    }, () => lock());  // refused (an installed app is full screen already): the lock may still be had
  }

  // The game holds when the page is hidden or the phone is upright (the
  // turn screen covers the stage), as an app sent to the background: it
  // pauses and saves; it goes on once shown and turned back.
  function hold() {
    if (over || !K) return;
    const held = document.hidden || upright.matches;
    if (held === holding) return;
    holding = held;
    if (held) {
      K.deactivate();
    } else {
      last = null;
      K.activate();
    }
    sound.pause(held);
    screen.apply();
  }

  // The canvas matches its place on the page in device pixels, so pictures
  // and words are drawn at the screen's own resolution; no words are drawn
  // smaller than 11 CSS pixels high, however small the window.
  function fit() {
    size();
    painter.draw(items);
  }
  function size() {
    const ratio = window.devicePixelRatio || 1;
    const r = canvas.getBoundingClientRect();
    const w = Math.max(1, Math.round(r.width * ratio));
    const h = Math.max(1, Math.round(r.height * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    painter.setSmallestText(11 * (h / Math.max(r.height, 1)));
  }

  // ------------------------------------------------------ kept offline

  // The service worker keeps every file of this version; a newer version,
  // once wholly kept, takes over at the next start, or at once (the page
  // reloads) while nothing has been played yet.
  function keepOffline() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    const workers = navigator.serviceWorker;
    let takingOver = false;
    workers.addEventListener("controllerchange", () => { if (takingOver) location.reload(); });
    const offer = (worker) => {
      if (!worker || !workers.controller || played || takingOver) return;
      takingOver = true;
      worker.postMessage("take-over");
    };
    // A worker being installed (here, or found by the browser's own look) is offered once it has kept its version whole.
    // It may have got there before this page started listening: look at once as well.
    const track = (w) => {
      if (!w) return;
      if (w.state === "installed") offer(w);
      w.addEventListener("statechange", () => { if (w.state === "installed") offer(w); });
    };
    workers.register("service-worker.js").then((reg) => {
      offer(reg.waiting);
      track(reg.installing);
      reg.addEventListener("updatefound", () => track(reg.installing || reg.waiting));
      // Events between the worker and the page can pass unseen on a busy
      // machine: until something is played, look for a waiting version now
      // and then as well.
      const look = setInterval(() => {
        if (played || takingOver) clearInterval(look);
        else offer(reg.waiting);
      }, 1000);
      // Each start looks for a new version at once (the browser's own look may come much later).
      if (workers.controller && !reg.installing && !reg.waiting) reg.update().catch(() => {});  // offline: next time
    }, (e) => console.warn("keyhole: the game cannot be kept for playing offline: " + e.message));
  }

  // ----------------------------------------------------------- game loop

  function present(force) {
    const list = K.displayList(force ? 1 : 0);
    if (list) {
      items = JSON.parse(list);
      painter.draw(items);
    }
  }

  function frame(now) {
    if (over) return;
    if (last !== null && !holding) {
      // A long stall (the tab slept) does not replay minutes of game.
      const ms = Math.min(Math.max(now - last, 0), 1000) * speed + carry;
      const whole = Math.floor(ms);
      carry = ms - whole;
      K.advance(whole);
    }
    last = now;
    if (K.quitRequested()) return finish();
    present(false);
    requestAnimationFrame(frame);
  }

  function finish() {
    over = true;
    sound.stopAll();
    say("Keyhole has closed. Reload the page to play again.");
  }

  // --------------------------------------------------------------- input

  function stagePoint(e) {
    const r = canvas.getBoundingClientRect();
    return [((e.clientX - r.left) * STAGE_W) / Math.max(r.width, 1), ((e.clientY - r.top) * STAGE_H) / Math.max(r.height, 1)];
  }

  function afterInput() {
    if (K.quitRequested()) finish();
    else present(false);
  }

  function listen() {
    // The mouse's left button and the first finger on the screen are the pointer.
    canvas.addEventListener("pointerdown", (e) => {
      if (over || !e.isPrimary || (e.pointerType === "mouse" && e.button !== 0) || pointerId !== null) return;
      e.preventDefault();
      played = true;
      sound.unlock();
      pointerId = e.pointerId;
      try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* released already */ }
      const [x, y] = stagePoint(e);
      K.pointer(1, x, y);
      afterInput();
    });
    const release = (e) => {
      if (e.pointerId !== pointerId) return;
      pointerId = null;
      if (over) return;
      holdAsPhoneApp(e);
      const [x, y] = stagePoint(e);
      K.pointer(0, x, y);
      afterInput();
    };
    canvas.addEventListener("pointerup", release);
    // A pointer the browser took away (a gesture, a lost capture) frees the way for the next press.
    const forget = (e) => { if (e.pointerId === pointerId) pointerId = null; };
    canvas.addEventListener("pointercancel", forget);
    canvas.addEventListener("lostpointercapture", forget);
    // A long press opens no menu, a double tap or a pinch zooms nothing, a
    // drag selects nothing, anywhere on the page (the CSS's touch-action
    // does most; these are for browsers that do not follow it).
    for (const type of ["contextmenu", "selectstart", "dblclick", "gesturestart", "gesturechange"]) {
      document.addEventListener(type, (e) => e.preventDefault());
    }
    document.addEventListener("touchmove", (e) => { if (e.touches.length > 1) e.preventDefault(); }, { passive: false });

    window.addEventListener("keydown", (e) => {
      if (over || holding) return;
      if (e.key === "h" || e.key === "H") {
        K.outlines(1);
        return;
      }
      if (!(e.key in KEYS)) return;
      e.preventDefault();  // the browser's own use of these keys (find, help) gives way
      if (e.repeat) return;
      played = true;
      sound.unlock();
      K.key(KEYS[e.key]);
      afterInput();
    });
    window.addEventListener("keyup", (e) => {
      if (e.key === "h" || e.key === "H") K.outlines(0);
    });

    // The browser's back navigation is the back key: a guard entry in the
    // history takes it, and is put back each time.
    history.pushState({ keyhole: true }, "");
    window.addEventListener("popstate", () => {
      if (over) return;
      history.pushState({ keyhole: true }, "");
      if (holding) return;
      played = true;
      K.key(KEYS.Escape);
      afterInput();
    });

    // A hidden page is an app in the background: the game pauses and saves.
    document.addEventListener("visibilitychange", hold);
    upright.addEventListener("change", hold);
    window.addEventListener("pagehide", () => {
      if (over) return;
      K.deactivate();
      holding = true;
    });
    window.addEventListener("pageshow", hold);

    const connection = () => K.network(navigator.onLine ? 1 : 0);
    window.addEventListener("online", connection);
    window.addEventListener("offline", connection);
    window.addEventListener("resize", fit);
  }

  // --------------------------------------------------------------- start

  const page = {
    playOnce: (name) => sound.playOnce(name),
    playLoop: (name) => sound.playLoop(name),
    stopAll: () => sound.stopAll(),
    openUrl: (url) => window.open(url, "_blank", "noopener"),
    keepScreenOn: (_, on) => {
      screen.wanted = !!on;
      screen.apply();
    },
    quit: () => {},  // seen by the loop through quitRequested
  };

  function wrap(module) {
    const c = (name, ret, args) => module.cwrap(name, ret, args);
    return {
      module,
      start: c("keyhole_start", "number", []),
      prepare: c("keyhole_prepare", null, []),
      advance: c("keyhole_advance", null, ["number"]),
      pointer: c("keyhole_pointer", null, ["number", "number", "number"]),
      key: c("keyhole_key", null, ["number"]),
      activate: c("keyhole_activate", null, []),
      deactivate: c("keyhole_deactivate", null, []),
      network: c("keyhole_network", null, ["number"]),
      outlines: c("keyhole_outlines", null, ["number"]),
      quitRequested: c("keyhole_quit_requested", "number", []),
      displayList: c("keyhole_display_list", "string", ["number"]),
      pictures: c("keyhole_pictures", "string", []),
      dump: c("keyhole_dump", "string", []),
      targetBox: c("keyhole_target_box", "string", ["string"]),
      soundRate: c("keyhole_sound_rate", "number", []),
      soundLength: c("keyhole_sound_length", "number", ["string"]),
      soundSamples: c("keyhole_sound_samples", "number", ["string"]),
    };
  }

  let preloaded = null;
  const pageLoaded = document.readyState === "complete" ? Promise.resolve()
    : new Promise((ok) => window.addEventListener("load", ok, { once: true }));

  // The game's first screen as the build saw it (the loader): drawn, and its
  // pictures fetched and rasterised, while the module still downloads and
  // compiles; the game's own first frame then finds them ready. Copies of
  // its pictures kept from an earlier visit (keyholeKept, in the page's
  // head) are decoded off the page's thread instead.
  const kept = window.keyholeKept || { listed: Promise.resolve([]), found: Promise.resolve([]), keep: () => {} };
  const firstScreen = document.getElementById("first-screen");
  let firstScreenDrawn = Promise.resolve();
  let keptIn = Promise.resolve();
  // The list drawn before the game ran and the canvas's pixels then: a first
  // frame that would draw the same is not drawn again.
  let drawnAhead = null;
  const sameAsAhead = (list) => !!drawnAhead && drawnAhead.w === canvas.width && drawnAhead.h === canvas.height &&
    drawnAhead.list === JSON.stringify(list);
  if (firstScreen) {
    try {
      items = JSON.parse(firstScreen.textContent);
    } catch (e) {
      items = [];  // drawn once the game runs, as without it
    }
    // Drawn once its pictures are in, rasterised or kept (unless the game
    // has started by then): drawn before, it would cost a frame of the
    // canvas, and its pictures rasterised at once. Kept copies are drawn
    // the moment they are decoded: the page's thread waits for the module
    // then, and the game's first frame finds the loader drawn.
    size();
    keptIn = kept.found.then(painter.keep);
    firstScreenDrawn = keptIn.then(() => painter.loaded(items)).then(() => {
      if (K) return;
      const how = painter.keptCovers(items) ? "kept" : "rasterised";
      fit();
      drawnAhead = { list: JSON.stringify(items), w: canvas.width, h: canvas.height, how };
      performance.mark("keyhole:" + how + "-drawn");
    });
  }

  // The module compiled by the page's head from its first moment (or here,
  // when the head did not start it).
  let failed = null;
  const instantiateFailed = new Promise((_, no) => { failed = no; });
  function instantiateWasm(imports, done) {
    const compiled = window.keyholeWasm ||
      fetch("keyhole.wasm", { credentials: "same-origin" }).then((r) => WebAssembly.compileStreaming(r));
    compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
      .catch((e) => failed(new Error("the game module cannot be loaded (" + e.message + ")")));
    return {};
  }

  // For tests and the curious: the game's state, and where a clip is on the page.
  window.keyhole = {
    firstFrame: null,  // performance.now() when the first frame that takes input was drawn
    ready: Promise.race([createKeyhole({ keyholePage: page, instantiateWasm }), instantiateFailed])
      .then(async (module) => {
        performance.mark("keyhole:module");
        // The first screen's pictures are in the page's hands before the
        // game takes its thread: they arrived while the module compiled, and
        // are rasterised once, here, instead of after the game's start.
        // Kept copies need not the page's thread: the game starts once the
        // worker has said which it has (their decoding then runs during the
        // start; started first, their answer would wait for its end, and
        // their decoding after it, in the way of the first frame).
        if (!(firstScreen && painter.fits(items, await kept.listed))) await firstScreenDrawn;
        performance.mark("keyhole:first-screen");
        K = wrap(module);
        if (K.start() !== 0) throw new Error("the game's content is broken (see the console)");
        performance.mark("keyhole:started");
        // The first screen waits for its own pictures, and only for them.
        items = JSON.parse(K.displayList(1));
        await keptIn;
        await painter.loaded(items);
        performance.mark("keyhole:pictures");
        listen();
        hold();
        size();
        // Drawn ahead as it is (the loader of a new game): it takes taps from now.
        const ahead = sameAsAhead(items);
        if (!ahead) painter.draw(items);
        present(false);
        window.keyhole.firstDrawn = ahead ? drawnAhead.how : "drawn";
        window.keyhole.firstFrame = performance.now();
        performance.mark("keyhole:frame");
        requestAnimationFrame(frame);
        // What the start left for later is bound while the page is idle.
        (window.requestIdleCallback || setTimeout)(() => { if (!over) K.prepare(); });
        // The first screen's pictures rasterised here are kept for the next
        // start; those drawn from kept copies have their files loaded now
        // (the loader's bar, growing, is drawn at other sizes).
        kept.keep(painter.rasterised(items), canvas.width + "x" + canvas.height);
        painter.preload([...new Set(items.filter((d) => d.t === "image").map((d) => d.src))]);
        // Every other picture is loaded from now on, ahead of need, once the
        // page's own load is over (they would hold back its load event).
        preloaded = pageLoaded.then(() => painter.preload(JSON.parse(K.pictures())));
        // Started from the kept site, the worker looks for a new version at
        // once; on a first visit it keeps the site once this start's own
        // pictures have all come (its requests then find them in the
        // browser's cache rather than downloading them twice).
        if (navigator.serviceWorker && navigator.serviceWorker.controller) keepOffline();
        else preloaded.then(keepOffline);
      })
      .catch((e) => {
        over = true;
        say("Keyhole could not start: " + e.message);
        throw e;
      }),
    dump: () => JSON.parse(K.dump()),
    // The display list drawn last, and a promise settled once its pictures
    // are loaded and drawn.
    drawn: () => items,
    pictures: () => painter.loaded(items)
      .then(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)))),
    // The centre of a clip (a path as in the headless scripts) in page pixels, or null.
    pagePoint(target) {
      const b = JSON.parse(K.targetBox(target));
      if (!b) return null;
      const r = canvas.getBoundingClientRect();
      return { x: r.left + ((b[0] + b[2] / 2) * r.width) / STAGE_W, y: r.top + ((b[1] + b[3] / 2) * r.height) / STAGE_H };
    },
    // Whether WebAudio runs, and the loop playing now ("" when none).
    sound: () => ({ started: !!sound.ctx, looping: sound.loopSource ? sound.loopName : "" }),
    // Whether the game holds, and what the first tap asked of the browser.
    held: () => holding,
    phone: () => ({ ...phone }),
    // The copies of pictures drawn from an earlier visit's ("file wxh").
    keptPictures: () => painter.keptCopies(),
    // How the first frame that takes input came: "kept" (drawn ahead from
    // kept copies), "rasterised" (drawn ahead from the pictures' files), or
    // "drawn" (by the started game); null before.
    firstDrawn: null,
    // The smallest words of the frame drawn last, in CSS pixels high (Infinity when none).
    smallestText: () => painter.smallestText() / (canvas.height / Math.max(canvas.getBoundingClientRect().height, 1)),
  };
})();
