"use strict";
// The browser page of Keyhole: it runs the game module (keyhole.js), moves its
// clock on with requestAnimationFrame, draws the display list on a canvas that
// fills the window, and passes the player's input and the page's lifecycle to
// the game. ?speed=X runs game time X times faster (tests).
(function () {
  const STAGE_W = 800;
  const STAGE_H = 480;
  const KEYS = { Escape: 0, F1: 1, F3: 2 };  // back, menu, search
  const FONT = '"DejaVu Sans", "Verdana", sans-serif';
  const LINE_HEIGHT = 1.164;  // of DejaVu Sans, in font sizes

  const canvas = document.getElementById("stage");
  const ctx = canvas.getContext("2d");
  const notice = document.getElementById("notice");
  const speed = Math.min(Math.max(Number(new URLSearchParams(location.search).get("speed")) || 1, 0.1), 100);

  let K = null;        // the game's functions
  let items = [];      // the display list drawn last
  let last = null;     // time of the previous animation frame
  let carry = 0;       // the part of a millisecond not yet given to the game
  let over = false;
  let pointerId = null;

  function say(text) {
    notice.textContent = text;
    notice.style.display = "flex";
  }

  // ---------------------------------------------------------------- sound

  // The game's synthesised sounds played with WebAudio. The context can only
  // start after the player's first press or key; a loop asked for before
  // then starts at that moment.
  const sound = {
    ctx: null, buffers: {}, loopName: "", loopSource: null, effects: new Set(),
    unlock() {
      if (!this.ctx) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        this.ctx = new Context();
      }
      if (this.ctx.state === "suspended" && !document.hidden) this.ctx.resume();
      if (this.loopName && !this.loopSource) this.startLoop();
    },
    buffer(name) {
      if (!(name in this.buffers)) {
        const n = K.soundLength(name);
        let b = null;
        if (n > 0) {
          const at = K.soundSamples(name) >> 2;
          b = this.ctx.createBuffer(1, n, K.soundRate());
          b.copyToChannel(K.module.HEAPF32.slice(at, at + n), 0);
        }
        this.buffers[name] = b;
      }
      return this.buffers[name];
    },
    source(name) {
      const b = this.ctx && this.buffer(name);
      if (!b) return null;
      const s = this.ctx.createBufferSource();
      s.buffer = b;
      s.connect(this.ctx.destination);
      return s;
    },
    playOnce(name) {
      const s = this.source(name);
      if (!s) return;
      this.effects.add(s);
      s.onended = () => this.effects.delete(s);
      s.start();
    },
    playLoop(name) {
      this.stopLoop();
      this.loopName = name;
      this.startLoop();
    },
    startLoop() {
      const s = this.source(this.loopName);
      if (!s) return;
      s.loop = true;
      s.start();
      this.loopSource = s;
    },
    stopLoop() {
      if (this.loopSource) this.loopSource.stop();
      this.loopSource = null;
    },
    stopAll() {
      this.loopName = "";
      this.stopLoop();
      for (const s of this.effects) s.stop();
      this.effects.clear();
    },
    pause(hidden) {
      if (!this.ctx) return;
      if (hidden) this.ctx.suspend();
      else this.ctx.resume();
    },
  };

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

  // ------------------------------------------------------------- drawing

  function rgba(c, alpha) {
    const a = Math.min(Math.max((c[3] / 255) * alpha, 0), 1);
    return "rgba(" + c[0] + "," + c[1] + "," + c[2] + "," + a + ")";
  }

  function roundedRect(x, y, w, h, r) {
    r = Math.min(Math.max(r || 0, 0), Math.min(w, h) / 2);
    ctx.beginPath();
    if (r <= 0) {
      ctx.rect(x, y, w, h);
      return;
    }
    ctx.moveTo(x + r, y);
    ctx.arcTo(x + w, y, x + w, y + h, r);
    ctx.arcTo(x + w, y + h, x, y + h, r);
    ctx.arcTo(x, y + h, x, y, r);
    ctx.arcTo(x, y, x + w, y, r);
    ctx.closePath();
  }

  // Text in its box: centred vertically, placed by its alignment, shrunk
  // when too wide; lines split at line breaks and centred on each other.
  function text(d) {
    if (!d.text) return;
    const colour = d.fill || [255, 255, 255, 255];
    ctx.font = d.size + "px " + FONT;
    ctx.textBaseline = "middle";
    ctx.textAlign = "left";
    const lines = d.text.split("\n");
    const widths = lines.map((l) => ctx.measureText(l).width);
    let tw = Math.max(...widths);
    let th = lines.length * d.size * LINE_HEIGHT;
    const k = d.w > 0 && tw > d.w ? d.w / tw : 1;
    let tx = d.x + (d.w - tw * k) / 2;
    if (d.align === "left") tx = d.x;
    else if (d.align === "right") tx = d.x + d.w - tw * k;
    const ty = d.y + (d.h - th * k) / 2;
    ctx.fillStyle = rgba(colour, d.a);
    ctx.save();
    ctx.translate(tx, ty);
    ctx.scale(k, k);
    lines.forEach((line, i) => {
      ctx.fillText(line, (tw - widths[i]) / 2, (i + 0.5) * d.size * LINE_HEIGHT);
    });
    ctx.restore();
  }

  function shape(d, sx, sy) {
    // The clip's own units: its origin and scale on the stretched stage.
    ctx.setTransform(sx * d.s, 0, 0, sy * d.s, sx * d.ox, sy * d.oy);
    const onePixel = 1 / (d.s * Math.min(sx, sy));
    if (d.t === "text") return text(d);
    if (d.t === "line") {
      const c = d.stroke || d.fill;
      if (!c) return;
      ctx.beginPath();
      ctx.moveTo(d.x, d.y);
      ctx.lineTo(d.w, d.h);
      ctx.lineWidth = Math.max(d.sw, onePixel);
      ctx.strokeStyle = rgba(c, d.a);
      ctx.stroke();
      return;
    }
    if (d.t === "ellipse") {
      ctx.beginPath();
      ctx.ellipse(d.x + d.w / 2, d.y + d.h / 2, Math.max(d.w / 2, 0), Math.max(d.h / 2, 0), 0, 0, 2 * Math.PI);
    } else {
      roundedRect(d.x, d.y, Math.max(d.w, 0), Math.max(d.h, 0), d.r);
    }
    if (d.fill) {
      ctx.fillStyle = rgba(d.fill, d.a);
      ctx.fill();
    }
    if (d.stroke && d.sw > 0) {
      // At least one output pixel wide, so thin frames stay visible when the window is small.
      ctx.lineWidth = Math.max(d.sw, onePixel);
      ctx.strokeStyle = rgba(d.stroke, d.a);
      ctx.stroke();
    }
  }

  // A soft warm halo just outside the clip.
  function glow(b, sx, sy) {
    ctx.setTransform(sx, 0, 0, sy, 0, 0);
    [170, 100, 45].forEach((alpha, i) => {
      const grow = 2 + 2 * i;
      roundedRect(b[0] - grow, b[1] - grow, b[2] + 2 * grow, b[3] + 2 * grow, 4 + grow);
      ctx.lineWidth = 2;
      ctx.strokeStyle = "rgba(255,225,110," + alpha / 255 + ")";
      ctx.stroke();
    });
  }

  // What a tap reaches now (H held): magenta over black, in output pixels.
  function outline(b, sx, sy) {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    const x = b[0] * sx, y = b[1] * sy, w = b[2] * sx, h = b[3] * sy;
    ctx.lineWidth = 1;
    ctx.strokeStyle = "rgba(0,0,0,0.86)";
    ctx.strokeRect(x - 2.5, y - 2.5, w + 5, h + 5);
    ctx.lineWidth = 2;
    ctx.strokeStyle = "rgb(255,60,220)";
    ctx.strokeRect(x - 1, y - 1, w + 2, h + 2);
  }

  function draw() {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    const sx = canvas.width / STAGE_W, sy = canvas.height / STAGE_H;
    for (const d of items) {
      if (d.k === "shape") shape(d, sx, sy);
      else if (d.k === "glow") glow(d.box, sx, sy);
      else if (d.k === "outline") outline(d.box, sx, sy);
    }
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(window.innerWidth * ratio));
    const h = Math.max(1, Math.round(window.innerHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    draw();
  }

  // ----------------------------------------------------------- game loop

  function present(force) {
    const list = K.displayList(force ? 1 : 0);
    if (list) {
      items = JSON.parse(list);
      draw();
    }
  }

  function frame(now) {
    if (over) return;
    if (last !== null && !document.hidden) {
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
      const [x, y] = stagePoint(e);
      K.pointer(0, x, y);
      afterInput();
    };
    canvas.addEventListener("pointerup", release);
    canvas.addEventListener("pointercancel", (e) => { if (e.pointerId === pointerId) pointerId = null; });
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());

    window.addEventListener("keydown", (e) => {
      if (over) return;
      if (e.key === "h" || e.key === "H") {
        K.outlines(1);
        return;
      }
      if (!(e.key in KEYS)) return;
      e.preventDefault();  // the browser's own use of these keys (find, help) gives way
      if (e.repeat) return;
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
      K.key(KEYS.Escape);
      afterInput();
    });

    // A hidden page is an app in the background: the game pauses and saves.
    const visibility = () => {
      if (over) return;
      if (document.hidden) {
        K.deactivate();
      } else {
        last = null;
        K.activate();
      }
      sound.pause(document.hidden);
      screen.apply();
    };
    document.addEventListener("visibilitychange", visibility);
    window.addEventListener("pagehide", () => { if (!over) K.deactivate(); });
    window.addEventListener("pageshow", () => { if (!over && !document.hidden) K.activate(); });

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
      advance: c("keyhole_advance", null, ["number"]),
      pointer: c("keyhole_pointer", null, ["number", "number", "number"]),
      key: c("keyhole_key", null, ["number"]),
      activate: c("keyhole_activate", null, []),
      deactivate: c("keyhole_deactivate", null, []),
      network: c("keyhole_network", null, ["number"]),
      outlines: c("keyhole_outlines", null, ["number"]),
      quitRequested: c("keyhole_quit_requested", "number", []),
      displayList: c("keyhole_display_list", "string", ["number"]),
      dump: c("keyhole_dump", "string", []),
      targetBox: c("keyhole_target_box", "string", ["string"]),
      soundRate: c("keyhole_sound_rate", "number", []),
      soundLength: c("keyhole_sound_length", "number", ["string"]),
      soundSamples: c("keyhole_sound_samples", "number", ["string"]),
    };
  }

  // For tests and the curious: the game's state, and where a clip is on the page.
  window.keyhole = {
    ready: createKeyhole({ keyholePage: page })
      .then((module) => {
        K = wrap(module);
        if (K.start() !== 0) throw new Error("the game's content is broken (see the console)");
        listen();
        if (!document.hidden) K.activate();
        fit();
        present(true);
        requestAnimationFrame(frame);
      })
      .catch((e) => {
        over = true;
        say("Keyhole could not start: " + e.message);
        throw e;
      }),
    dump: () => JSON.parse(K.dump()),
    // The centre of a clip (a path as in the headless scripts) in page pixels, or null.
    pagePoint(target) {
      const b = JSON.parse(K.targetBox(target));
      if (!b) return null;
      const r = canvas.getBoundingClientRect();
      return { x: r.left + ((b[0] + b[2] / 2) * r.width) / STAGE_W, y: r.top + ((b[1] + b[3] / 2) * r.height) / STAGE_H };
    },
    // Whether WebAudio runs, and the loop playing now ("" when none).
    sound: () => ({ started: !!sound.ctx, looping: sound.loopSource ? sound.loopName : "" }),
  };
})();
