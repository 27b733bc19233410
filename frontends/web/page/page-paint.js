"use strict";
// Draws the game's display list (frontends/display/display_json.h) on a
// canvas, the 800 x 480 stage stretched over the whole canvas in both
// directions, as the desktop renderer draws it in its window. Pictures are
// the SVG files under artBase (the site's art/ folder).
function keyholePainter(canvas, stageWidth, stageHeight, artBase = "art/") {
  const FONT = '"DejaVu Sans", "Verdana", sans-serif';
  const LINE_HEIGHT = 1.164;  // of DejaVu Sans, in font sizes
  const ctx = canvas.getContext("2d");
  let shown = [];        // the list drawn last
  let incomplete = false;  // it names a picture still loading
  let again = false;       // a redraw is asked for the next animation frame
  let floor = 0;           // the least height of words, in device pixels
  let smallest = Infinity; // the height of the smallest words drawn last, in device pixels

  // ------------------------------------------------------------ pictures

  // Each picture is loaded once, as an Image: the browser draws an SVG image
  // as vectors at the size it is drawn, so one Image serves every size.
  const pictures = new Map();  // file -> { img, ready, settled }
  function picture(file) {
    let p = pictures.get(file);
    if (p) return p;
    const img = new Image();
    p = { img, ready: false };
    // load and error rather than decode(), which some browsers refuse for SVG.
    p.settled = new Promise((ok) => {
      img.onload = () => {
        p.ready = true;
        // A frame drawn without it is drawn again.
        if (incomplete && !again) {
          again = true;
          requestAnimationFrame(() => {
            again = false;
            draw(shown);
          });
        }
        ok();
      };
      img.onerror = () => {
        // Asked for again when next needed, or when the connection is back.
        pictures.delete(file);
        promised.delete(file);
        if (navigator.onLine) console.error("keyhole: picture " + img.src + " cannot be loaded");
        ok();
      };
    });
    img.src = artBase + file.split("/").map(encodeURIComponent).join("/");
    pictures.set(file, p);
    return p;
  }

  // Loads these pictures ahead of need, a few at a time, so that hundreds of
  // them arriving at once never stall the frames of the game meanwhile (a
  // picture a screen needs now is loaded at once by loaded()). Resolves once
  // all are loaded (or failed).
  const AHEAD = 4;  // pictures in flight at once
  const waiting = [];  // files not yet asked for, in order
  const promised = new Map();  // file -> { promise, resolve } of a queued file
  let inFlight = 0;
  function next() {
    // Offline, nothing more is asked for: it would only fail.
    while (inFlight < AHEAD && waiting.length && navigator.onLine !== false) {
      const f = waiting.shift();
      const started = pictures.has(f);  // a screen needed it first
      if (!started) inFlight += 1;
      const queued = promised.get(f);
      picture(f).settled.then(() => {
        queued.resolve();
        if (!started) {
          inFlight -= 1;
          next();
        }
      });
    }
  }
  let ahead = [];  // every picture asked for ahead, to ask again once back online
  addEventListener("online", () => preload(ahead));
  function preload(files) {
    ahead = [...new Set([...ahead, ...files])];
    const all = files.map((f) => {
      if (pictures.has(f)) return pictures.get(f).settled;
      if (!promised.has(f)) {
        let resolve;
        const promise = new Promise((ok) => { resolve = ok; });
        promised.set(f, { promise, resolve });
        waiting.push(f);
      }
      return promised.get(f).promise;
    });
    next();
    return Promise.all(all);
  }

  // Resolves once every picture a display list names is loaded (or failed),
  // or has a copy kept from an earlier visit at the size it is drawn now
  // (its file is then not asked for).
  function loaded(items) {
    const sx = canvas.width / stageWidth, sy = canvas.height / stageHeight;
    return Promise.all(items.filter((d) => d.t === "image" && !keptFor(d, sx, sy)).map((d) => picture(d.src).settled));
  }

  // Drawing an SVG rasterises it anew each time, so each picture is kept
  // rasterised at the pixel sizes it is shown at (the least recently used go
  // first past a budget of pixels) and a frame only copies bitmaps.
  const BUDGET = 24 << 20;  // pixels, four bytes each
  const copies = new Map();  // "file wxh" -> canvas (or a kept ImageBitmap or VideoFrame), least recently used first
  let copiedPixels = 0;
  const pixels = (c) => (c.width ?? c.displayWidth) * (c.height ?? c.displayHeight);
  function copy(p, file, w, h) {
    const key = file + " " + w + "x" + h;
    let c = copies.get(key);
    if (c) {
      copies.delete(key);
    } else {
      c = document.createElement("canvas");
      c.width = w;
      c.height = h;
      // Drawn into a destination of its own pixel size the SVG is rasterised
      // there, sharp, however small its own size is.
      c.getContext("2d").drawImage(p.img, 0, 0, w, h);
      copiedPixels += w * h;
      for (const [k, old] of copies) {
        if (copiedPixels <= BUDGET) break;
        copiedPixels -= pixels(old);
        copies.delete(k);
        if (old.close) old.close();  // a kept one's memory goes at once
      }
    }
    copies.set(key, c);
    return c;
  }

  // Copies rasterised on an earlier visit ([{ file, w, h, bitmap }]) serve
  // as this visit's own; they are not kept again.
  const earlier = new Set();  // their keys
  function keep(found) {
    for (const { file, w, h, bitmap } of found) {
      const key = file + " " + w + "x" + h;
      if (copies.has(key)) continue;
      copies.set(key, bitmap);
      earlier.add(key);
      copiedPixels += w * h;
      // A VideoFrame is converted anew each time it is drawn: once the page
      // is idle it becomes an ImageBitmap, which is not.
      if (typeof VideoFrame !== "undefined" && bitmap instanceof VideoFrame) {
        (window.requestIdleCallback || setTimeout)(() => createImageBitmap(bitmap).then((b) => {
          if (copies.get(key) === bitmap) copies.set(key, b);
          else b.close();
          bitmap.close();
        }, () => {}));
      }
    }
  }

  // The copy kept from an earlier visit that draws this picture now, if any.
  function keptFor(d, sx, sy) {
    const b = box(d, sx, sy);
    const key = b && d.src + " " + b.w + "x" + b.h;
    return key && earlier.has(key) && copies.has(key) && b.w * b.h <= canvas.width * canvas.height ? key : null;
  }

  // Whether every picture of this list is drawn now from copies kept from an earlier visit.
  function keptCovers(items) {
    const sx = canvas.width / stageWidth, sy = canvas.height / stageHeight;
    return items.every((d) => d.t !== "image" || !!keptFor(d, sx, sy));
  }

  // The pictures of this list at the canvas's size now, as copies are kept:
  // [{ key, file, w, h }], each once.
  function copiesFor(items) {
    const sx = canvas.width / stageWidth, sy = canvas.height / stageHeight;
    const out = [];
    for (const d of items) {
      const b = d.t === "image" && box(d, sx, sy);
      const key = b && d.src + " " + b.w + "x" + b.h;
      if (key && !out.some((o) => o.key === key)) out.push({ key, file: d.src, w: b.w, h: b.h });
    }
    return out;
  }

  // The copies the pictures of this list were rasterised into here, at the
  // canvas's size now ([{ file, w, h, canvas }]), for keeping to a next visit.
  function rasterised(items) {
    return copiesFor(items).filter((c) => !earlier.has(c.key) && copies.get(c.key) instanceof HTMLCanvasElement)
      .map((c) => ({ ...c, canvas: copies.get(c.key) }));
  }

  // Whether a copy of this list's pictures kept from an earlier visit
  // ([{ file, w, h }]) is of the size drawn now.
  function fits(items, kept) {
    const wanted = copiesFor(items).map((c) => c.key);
    return kept.some(({ file, w, h }) => wanted.includes(file + " " + w + "x" + h));
  }

  // The box of a picture under its clip's transform, in device pixels (edges
  // rounded to whole pixels, so the copy lands on the screen one to one);
  // null when empty.
  function box(d, sx, sy) {
    if (!(d.w > 0) || !(d.h > 0)) return null;
    const x0 = Math.round(sx * (d.ox + d.x * d.s)), y0 = Math.round(sy * (d.oy + d.y * d.s));
    const w = Math.round(sx * (d.ox + (d.x + d.w) * d.s)) - x0, h = Math.round(sy * (d.oy + (d.y + d.h) * d.s)) - y0;
    return w > 0 && h > 0 ? { x0, y0, w, h } : null;
  }

  // The picture fills its box, stretched like the stage.
  function image(d, sx, sy) {
    // A kept copy is drawn without its picture's file (loaded after the
    // first frame, for the other sizes it is drawn at).
    const p = keptFor(d, sx, sy) ? null : picture(d.src);
    if (p && !p.ready) {
      incomplete = true;
      return;
    }
    const a = Math.min(Math.max(d.a, 0), 1);
    const b = a > 0 && box(d, sx, sy);
    if (!b) return;
    const { x0, y0, w, h } = b;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = a;
    // Past a screen's size (a zoom) the SVG is drawn directly instead.
    if (w * h > canvas.width * canvas.height) ctx.drawImage(p.img, x0, y0, w, h);
    else ctx.drawImage(copy(p, d.src, w, h), x0, y0);
    ctx.globalAlpha = 1;
  }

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
  // On a small screen words are drawn no lower than the floor (a phone's
  // stage is squeezed in height): a little larger, and narrowed rather than
  // shrunk when that would not fit the box.
  function text(d, sy) {
    if (!d.text) return;
    const colour = d.fill || [255, 255, 255, 255];
    const least = floor / Math.max(sy * d.s, 1e-9);  // the floor in the clip's units
    const size = Math.max(d.size, least);
    ctx.font = size + "px " + FONT;
    ctx.textBaseline = "middle";
    ctx.textAlign = "left";
    const lines = d.text.split("\n");
    const widths = lines.map((l) => ctx.measureText(l).width);
    let tw = Math.max(...widths);
    let th = lines.length * size * LINE_HEIGHT;
    const kx = d.w > 0 && tw > d.w ? d.w / tw : 1;
    const ky = Math.min(1, Math.max(kx, least / size));
    let tx = d.x + (d.w - tw * kx) / 2;
    if (d.align === "left") tx = d.x;
    else if (d.align === "right") tx = d.x + d.w - tw * kx;
    const ty = d.y + (d.h - th * ky) / 2;
    if (d.a > 0) smallest = Math.min(smallest, size * ky * sy * d.s);
    ctx.fillStyle = rgba(colour, d.a);
    ctx.save();
    ctx.translate(tx, ty);
    ctx.scale(kx, ky);
    lines.forEach((line, i) => {
      ctx.fillText(line, (tw - widths[i]) / 2, (i + 0.5) * size * LINE_HEIGHT);
    });
    ctx.restore();
  }

  function shape(d, sx, sy) {
    // The clip's own units: its origin and scale on the stretched stage.
    ctx.setTransform(sx * d.s, 0, 0, sy * d.s, sx * d.ox, sy * d.oy);
    const onePixel = 1 / (d.s * Math.min(sx, sy));
    if (d.t === "text") return text(d, sy);
    if (d.t === "image") return image(d, sx, sy);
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

  function coversStage(d) {
    return !!d && d.k === "shape" && d.t === "rect" && !(d.r > 0) && !!d.fill && d.fill[3] === 255 && d.a >= 1 &&
      d.s === 1 && d.ox === 0 && d.oy === 0 && d.x <= 0 && d.y <= 0 && d.x + d.w >= stageWidth && d.y + d.h >= stageHeight;
  }

  function draw(items) {
    shown = items;
    incomplete = false;
    smallest = Infinity;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    // A list that begins with an opaque rectangle over the whole stage (most
    // screens) paints every pixel itself: no clearing pass first.
    if (!coversStage(items[0])) {
      ctx.fillStyle = "#000";
      ctx.fillRect(0, 0, canvas.width, canvas.height);
    }
    const sx = canvas.width / stageWidth, sy = canvas.height / stageHeight;
    for (const d of items) {
      if (d.k === "shape") shape(d, sx, sy);
      else if (d.k === "glow") glow(d.box, sx, sy);
      else if (d.k === "outline") outline(d.box, sx, sy);
    }
  }

  return {
    draw, preload, loaded, keep, keptCovers, rasterised, fits,
    keptCopies: () => [...earlier],
    setSmallestText: (px) => { floor = px; },
    smallestText: () => smallest,
  };
}
