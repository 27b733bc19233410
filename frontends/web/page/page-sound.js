"use strict";
// The game's synthesised sounds played with WebAudio, for the page
// (keyhole-page.js). The samples come from the game module. The context can
// only start after the player's first press or key; a loop asked for before
// then starts at that moment.
// game() gives the module's functions once it is loaded.
function keyholeSound(game) {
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
        const n = game().soundLength(name);
        let b = null;
        if (n > 0) {
          const at = game().soundSamples(name) >> 2;
          b = this.ctx.createBuffer(1, n, game().soundRate());
          b.copyToChannel(game().module.HEAPF32.slice(at, at + n), 0);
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
  return sound;
}
