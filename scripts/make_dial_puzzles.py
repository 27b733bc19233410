#!/usr/bin/env python3
"""Writes content/60_dial_puzzles.json: the dial locks, the cell grid and their
companions as placeholder art. Every dial and cell shows its symbol or number
as well as a colour.

Run from the repository root: python3 scripts/make_dial_puzzles.py
"""
import json
import os

# The close-up area of the room views, and where the back buttons stand.
AREA = [96, 70, 704, 308]
OWN_BACK = (480, 382)

NUMBER = [(str(p - 1), "#d8d0b8") for p in range(1, 11)]
SHAPE = [("blank", "#808080"), ("circle", "#e08040"), ("triangle", "#60b060"),
         ("square", "#5080d0"), ("pentagon", "#c060c0"), ("hexagon", "#d0c040")]
COLOUR = [("grey", "#909090"), ("red", "#d04040"), ("yellow", "#e0d040"),
          ("blue", "#4060d0"), ("green", "#40a050")]
BOX = [(str(p), "#e0c878") for p in range(1, 17)]
DICE = [("1 pip" if p == 1 else f"{p} pips", "#f0f0e8") for p in range(1, 7)]
CELL = [("open", "#3a3028"), ("X", "#f0d890")]

# puzzle: class, title, dial faces, dials, placement, where the closed look
# stands (x, y, w, h), container name, rewards [(child, item, name)]
PUZZLES = [
    (1, "Symbol4copy19_447", "mantel safe", NUMBER, 4, "B", (324, 92, 248, 250), [("pt2", 1, "glass lens")]),
    (2, "Symbol4copy54_477", "shape box", SHAPE, 4, "B", (300, 150, 200, 150), [("pt1", 3, "clock key")]),
    (3, "Symbol4copy32_675", "tool chest", NUMBER, 4, "B", (300, 150, 200, 150), [("pt1", 6, "cellar key")]),
    (4, "Symbol4copy24_628", "grip box", NUMBER, 3, "B", (300, 150, 200, 150), [("pt1", 18, "wooden grip")]),
    (5, "Symbol4copy57_489", "colour-lock chest", COLOUR, 12, "B", (220, 110, 460, 258),
     [("pt2", 22, "moonstone")]),
    (6, "Symbol4copy47_897", "iron chest", NUMBER, 4, "B", (300, 150, 200, 150),
     [("pt1", 27, "bronze crest piece"), ("pt2", 28, "brass plate 46")]),
    (7, "Symbol85_772", "left brass box", NUMBER, 4, "A", (178, 150, 220, 150), [("pt1", 32, "brass plate 19")]),
    (8, "Symbol92_780", "right brass box", NUMBER, 4, "A", (498, 150, 220, 150), [("pt1", 33, "safe handle")]),
    (13, "Symbol119_730", "number box", BOX, 5, "A", (150, 108, 236, 120), [("pt1", 42, "gold crest piece")]),
    (14, "Symbol4copy55_582", "grid box", CELL, 36, "B", (270, 84, 360, 259), [("pt1", 49, "screwdriver")]),
    (15, "Symbol103copy2_806", "dice box", DICE, 5, "A", (500, 252, 220, 110), [("pt2", 22, "moonstone")]),
    (17, "Symbol4copy51_463", "wheel safe", NUMBER, 5, "B", (500, 150, 200, 150), [("pt1", 35, "window latch")]),
]

# Plain close-ups that take a puzzle clip (placement B) and companions.
HOLDS = {1: "RoomView3_m1", 2: "RoomView9_m4", 3: "RoomView6_m2", 4: "RoomView4_m4", 5: "RoomView7_m2",
         6: "RoomView8_m6", 14: "RoomView7_m4", 17: "RoomView4_m1"}


def rect(x, y, w, h, fill, stroke="#f0d890", width=2, radius=8, hit=True):
    r = {"rect": [x, y, w, h], "fill": fill, "stroke": stroke, "width": width, "radius": radius}
    if not hit:
        r["hit"] = False
    return r


def text(t, x, y, w, h, size=14, color="#ffffff", hit=True):
    s = {"text": t, "box": [x, y, w, h], "size": size, "color": color}
    if not hit:
        s["hit"] = False
    return s


def ink(fill):
    """Dark text on light faces, light text on dark ones."""
    r, g, b = (int(fill[i:i + 2], 16) for i in (1, 3, 5))
    return "#1a1208" if r * 0.3 + g * 0.59 + b * 0.11 > 128 else "#ffffff"


def dial(name, faces, x, y, w, h, label, note):
    art = []
    for p, (face, fill) in enumerate(faces, start=1):
        shapes = [rect(0, 0, w, h, fill, "#2a1c10", 2, 6)]
        if label:
            shapes.append(text(label, 0, 2, w, 12, 10, ink(fill)))
        shapes.append(text(face, 0, h / 2 - 9, w, 18, 16 if len(face) < 4 else 11, ink(fill)))
        art.append({"frames": [p, p], "shapes": shapes})
    return {"name": name, "x": x, "y": y, "frames": 2, "frame_count": len(faces), "note": note, "art": art}


def dial_row(title, faces, n):
    w, gap = (50, 6) if n > 6 else (70, 20)
    h = 90
    total = n * w + (n - 1) * gap
    x0 = AREA[0] + (AREA[2] - total) / 2
    out = []
    for i in range(1, n + 1):
        x = x0 + (i - 1) * (w + gap)
        out.append(dial(f"d{i}", faces, x, 190, w, h, "",
                        f"dial {i} of {n} of the {title}: one position on per tap; position 1 shows {faces[0][0]}"))
    return out


def cell_grid(title):
    # Cells large enough for a fingertip fill the close-up's height; the
    # title and the row names stand to the left, the column names to the right.
    size, gap = 48, 2
    x0, y0 = 330, 74
    out = []
    for i in range(1, 37):
        row, col = (i - 1) // 6 + 1, (i - 1) % 6 + 1
        out.append(dial(f"d{i}", CELL, x0 + (col - 1) * (size + gap), y0 + (row - 1) * (size + gap), size, size, "",
                        f"cell {i} of the {title}: row {row}, column {col}; a tap marks it"))
    labels = [text(title + ":", AREA[0] + 8, 90, 200, 24, 20, "#f0d890", False),
               text("mark the cells", AREA[0] + 8, 116, 200, 24, 18, "#f0d890", False)]
    return out, labels


def reward_child(child, item, name, x, y, frames, w=150):
    return {"name": child, "x": x, "y": y, "frames": frames, "note": f"object {item}, {name}: pressed, it goes into the strip",
            "art": [rect(0, 0, w, 60, "#d8c070", "#fff0a0"),
                    text(name, 0, 21, w, 17, 14 if w >= 120 else 11, "#2a1c08")]}


def puzzle_class(number, cls, title, faces, n, place, look, rewards):
    x, y, w, h = look
    frames = 11 if number == 1 else (5 if number == 13 else 4)
    solved_frames = [11, 11] if number == 1 else [4, 4]
    wall = place == "A"
    art = []
    # Frame 1, the closed look: on the wall (A) only an outline over the
    # hotspot, so the hotspot's own picture stays in view.
    if not wall:
        art.append({"frames": [1, 1], "shapes": [rect(x, y, w, h, "#5a4c3c", "#f0d890", 2, 10, False),
                                                  text(f"{title}, locked", x, y + h / 2 - 20, w, 18, 15, "#ffffff", False)]})
    # Frame 2, the puzzle close-up, on a backdrop that catches every press.
    close_up = [rect(*AREA, "#1c1814", "#f0d890", 2, 0)]
    if faces is not CELL:  # the grid names itself beside its cells
        close_up.append(text(f"{title}: set the dials", AREA[0], 76, AREA[2], 26, 20, "#f0d890", False))
    art.append({"frames": [2, 2], "shapes": close_up})
    # The solved look.
    if number == 1:
        for f in range(4, 11):  # the door swings open
            dw = w * (11 - f) / 8
            art.append({"frames": [f, f], "shapes": [rect(x, y, w, h, "#201810", "#f0d890", 2, 10, False),
                                                      rect(x, y, dw, h, "#5a4c3c", "#f0d890", 2, 10, False)]})
    art.append({"frames": solved_frames, "shapes": [rect(x, y, w, h, "#201810", "#f0d890", 2, 10, False),
                                                     text(f"{title}, open", x, y + 4, w, 16, 10 if wall else 12, "#c0b090", False)]})
    if number == 13:
        art.append({"frames": [5, 5], "shapes": [rect(x, y, w, h, "#3a2c20", "#f0d890", 2, 10, False),
                                                  text(f"{title}, shut", x, y + 4, w, 16, 10, "#c0b090", False)]})
    children = [{"name": "rc", "x": x, "y": y, "frames": 1,
                 "note": f"the closed {title}: a tap opens its close-up",
                 "art": [{"rect": [0, 0, w, h], "stroke": "#f0d890", "width": 1, "radius": 10}] if wall else
                 [rect(0, 0, w, h, "#5a4c3c", "#f0d890", 2, 10),
                  text(f"{title}, locked", 0, h / 2 - 9, w, 18, 15)]}]
    if faces is CELL:
        cells, labels = cell_grid(title)
        children += cells
        next(layer for layer in art if layer["frames"] == [2, 2])["shapes"] += labels
    else:
        children += dial_row(title, faces, n)
    children.append({"name": "Down_btn", "class": "DialBackButton", "x": OWN_BACK[0], "y": OWN_BACK[1], "frames": 2,
                     "note": f"steps back from the {title}'s dials to the closed {title}"})
    rw = 110 if wall else 150
    for i, (child, item, name) in enumerate(rewards):
        rx = x + (w - rw) / 2 + (i * 2 - (len(rewards) - 1)) * (rw / 2 + 5)
        ry = y + (h - 60) / 2 + (8 if wall else 10)
        children.append(reward_child(child, item, name, rx, ry, solved_frames, rw))
    if number == 13:
        children.append({"name": "rc1", "x": x, "y": y, "frames": 5,
                         "note": "the shut number box: a tap opens it again while the crest piece is inside",
                         "art": [rect(0, 20, w, h - 20, "#5a4c3c", "#f0d890", 2, 8), text("look in", 0, h / 2, w, 16, 13)]})
    where = "is the close-up" if wall else "stands in the close-up"
    return {"name": cls, "frames": frames,
            "note": f"puzzle {number}, {title}: {n} {'cells' if faces is CELL else 'dials'}; placement {place} ({where}); "
                    "1 closed, 2 the puzzle close-up, "
                    + ("4 to 11 the door opening, 11 open" if number == 1 else
                       "4 open, 5 shut again with rc1" if number == 13 else "4 open"),
            "art": art, "children": children}


def mantel_safe(c):
    """Puzzle 1 drawn: the steel safe in the chimney breast, its four number
    wheels in a brass plate, the door swinging open on the glass lens."""
    x, y, w, h = next(p[6] for p in PUZZLES if p[0] == 1)
    inside = {"image": "hall/fire_cu_safe_inside.svg", "box": [x, y, w, h]}
    door = lambda dw: {"image": "hall/fire_cu_safe_door.svg", "box": [x + 22, y + 22, dw, 206]}
    art = [{"frames": [2, 2], "shapes": [{"rect": AREA, "hit": True}, {"image": "hall/fire_cu_safe_face.svg", "box": AREA}]},
           {"frames": [3, 3], "shapes": [inside, door(204)]}]
    for f in range(4, 11):  # the door swings open on its hinges at the left
        art.append({"frames": [f, f], "shapes": [inside, door(round(204 * (11 - f) / 8, 1))]})
    art.append({"frames": [11, 11], "shapes": [inside, {"image": "hall/fire_cu_safe_door.svg", "box": [x - 14, y + 18, 22, 214]}]})
    c["art"] = art
    for ch in c["children"]:
        if ch["name"] == "rc":
            ch["art"] = [{"image": "hall/fire_cu_safe_inside.svg", "box": [0, 0, w, h]},
                         {"image": "hall/fire_cu_safe_door.svg", "box": [22, 22, 204, 206]}, {"rect": [0, 0, w, h], "hit": True}]
        elif ch["name"] in ("d1", "d2", "d3", "d4"):
            for layer in ch["art"]:
                face = str(layer["frames"][0] - 1)
                layer["shapes"] = [{"image": "hall/fire_cu_dial.svg", "box": [0, 0, 70, 90]}, {"rect": [0, 0, 70, 90], "hit": True},
                                   {"text": face, "box": [0, 22, 70, 46], "size": 34, "color": "#2a1c10"}]
        elif ch["name"] == "pt2":
            ch["x"], ch["y"] = x + 69, y + 120
            ch["art"] = [{"image": "hall/fire_cu_lens.svg", "box": [0, 0, 110, 64]}, {"rect": [4, 2, 102, 60], "hit": True}]
    return c


def place_dials(c, names, x0, y0, step, look):
    """Stands the named dials in a row and draws each position p of a dial as
    look(p), a list of shapes."""
    for i, ch in enumerate(ch for ch in c["children"] if ch["name"] in names):
        ch["x"], ch["y"] = x0 + i * step, y0
        for layer in ch["art"]:
            layer["shapes"] = look(layer["frames"][0])


def number_wheels(c, names, picture, x0, y0, w, h, step, size, first=0):
    """Each dial drawn as a wheel picture with its number as game text over it
    (position 1 shows first)."""
    place_dials(c, names, x0, y0, step, lambda p: [
        {"image": picture, "box": [0, 0, w, h]}, {"rect": [0, 0, w, h], "hit": True},
        {"text": str(p - 1 + first), "box": [0, h / 2 - 22, w, 44], "size": size, "color": "#2a1c10"}])


def grip_box(c):
    """Puzzle 4 drawn: the little wooden box on the parlour mantel with three
    brass number dials in its front; open, its lid stands up over the grip."""
    x, y, w, h = 330, 150, 240, 130
    shut = {"image": "parlour/cu_grip_box.svg", "box": [x, y, w, h]}
    c["art"] = [{"frames": [2, 2], "shapes": [{"rect": AREA, "hit": True}, {"image": "parlour/cu_grip_face.svg", "box": AREA}]},
                {"frames": [3, 3], "shapes": [shut]},
                {"frames": [4, 4], "shapes": [{"image": "parlour/cu_grip_box_open.svg", "box": [x, y - 40, w, h + 40]}]}]
    number_wheels(c, ("d1", "d2", "d3"), "common/dial_number.svg", 323, 190, 70, 90, 90, 34)
    for ch in c["children"]:
        if ch["name"] == "rc":
            ch["x"], ch["y"] = x, y  # the shut box is rc's own picture
            ch["art"] = [{"image": shut["image"], "box": [0, 0, w, h]}, {"rect": [0, 0, w, h], "hit": True}]
        elif ch["name"] == "pt1":
            ch["x"], ch["y"] = x + 50, y - 8
            ch["art"] = [{"image": "parlour/cu_wooden_grip.svg", "box": [0, 0, 140, 50]}, {"rect": [0, 0, 140, 50], "hit": True}]
    return c


def wheel_safe(c):
    """Puzzle 17 drawn: the steel safe behind the parlour painting. Its wheel
    windows are holes: the light box beside it (spot-31 fixture, drawn beneath)
    lights them from behind once the battery is in, so the wheels stay dark
    until then. Solved, the door stands open on the window latch."""
    x, y, w, h = 300, 84, 384, 280
    shut = {"image": "parlour/cu_safe_door.svg", "box": [x, y, w, h]}
    c["art"] = [{"frames": [2, 2], "shapes": [{"rect": AREA, "hit": True}, {"image": "parlour/cu_wheel_face.svg", "box": AREA}]},
                {"frames": [3, 3], "shapes": [shut]},
                {"frames": [4, 4], "shapes": [{"image": "parlour/cu_safe_inside.svg", "box": [x, y, w, h]},
                                              {"image": "parlour/cu_safe_door_open.svg", "box": [x + w, y, 60, h]}]}]
    number_wheels(c, ("d1", "d2", "d3", "d4", "d5"), "parlour/wheel_safe_wheel.svg", 321, 200, 62, 84, 70, 32)
    for ch in c["children"]:
        if ch["name"] == "rc":
            ch["x"], ch["y"] = x, y  # the shut door is rc's own picture
            ch["art"] = [{"image": shut["image"], "box": [0, 0, w, h]}, {"rect": [0, 0, w, h], "hit": True}]
        elif ch["name"] == "pt1":
            ch["x"], ch["y"] = x + 130, y + 172
            ch["art"] = [{"image": "parlour/cu_window_latch.svg", "box": [0, 0, 124, 64]}, {"rect": [0, 6, 124, 58], "hit": True}]
    return c


# Puzzles drawn by their own function; the rest keep the placeholder look.
def colour_chest(c):
    """Puzzle 5 drawn: the painted chest in the attic, twelve painted wheels in
    its front band, each colour with its own pattern and letter, the lid
    thrown open on the moonstone."""
    x, y, w, h = next(p[6] for p in PUZZLES if p[0] == 5)
    shut = {"image": "attic/chest.svg", "box": [x, y, w, h]}
    c["art"] = [
                {"frames": [2, 2], "shapes": [{"rect": AREA, "hit": True}, {"image": "attic/cu_chest_dials.svg", "box": AREA}]},
                {"frames": [3, 3], "shapes": [shut]},
                {"frames": [4, 4], "shapes": [{"image": "attic/chest_open.svg", "box": [x, y, w, h]}]}]
    for ch in c["children"]:
        if ch["name"] == "rc":
            ch["art"] = [{"image": "attic/chest.svg", "box": [0, 0, w, h]}, {"rect": [0, 20, w, h - 20], "hit": True}]
        elif ch["name"].startswith("d") and ch["name"][1:].isdigit():
            ch["y"] = 180
            for layer in ch["art"]:
                name = COLOUR[layer["frames"][0] - 1][0]
                layer["shapes"] = [{"image": f"attic/colour_dial_{name}.svg", "box": [0, 0, 50, 90]},
                                   {"rect": [0, 0, 50, 90], "hit": True}]
                layer["shapes"].append({"text": name, "box": [0, 36, 50, 18], "size": 13, "color": "#2a1c10"})
        elif ch["name"] == "pt2":
            ch["x"], ch["y"] = x + 190, y + 40
            ch["art"] = [{"image": "items/22_moonstone.svg", "box": [0, 0, 80, 80]}, {"ellipse": [6, 8, 68, 62], "hit": True}]
    return c


def attic_grid_box(c):
    """Puzzle 14 drawn: the wooden grid box, thirty-six square buttons that
    press home into round punched holes, the lid up on the screwdriver."""
    x, y, w, h = next(p[6] for p in PUZZLES if p[0] == 14)
    shut = {"image": "attic/grid_box.svg", "box": [x, y, w, h]}
    c["art"] = [
                {"frames": [2, 2], "shapes": [{"rect": AREA, "hit": True}, {"image": "attic/cu_grid_face.svg", "box": AREA}]},
                {"frames": [3, 3], "shapes": [shut]},
                {"frames": [4, 4], "shapes": [{"image": "attic/grid_box_open.svg", "box": [x, y, w, h]}]}]
    looks = ["attic/grid_cell_up.svg", "attic/grid_cell_down.svg"]
    for ch in c["children"]:
        if ch["name"] == "rc":
            ch["art"] = [{"image": "attic/grid_box.svg", "box": [0, 0, w, h]}, {"rect": [10, 20, w - 20, h - 24], "hit": True}]
        elif ch["name"].startswith("d") and ch["name"][1:].isdigit():
            for layer in ch["art"]:  # a cap standing up, or pressed home into its hole
                marked = layer["frames"][0] == 2
                layer["shapes"] = [{"image": looks[marked], "box": [0, 0, 48, 48]}, {"rect": [0, 0, 48, 48], "hit": True}]
        elif ch["name"] == "pt1":
            ch["x"], ch["y"] = x + 120, y + 20
            ch["art"] = [{"image": "items/49_screwdriver.svg", "box": [0, 0, 120, 120]}, {"rect": [6, 30, 108, 60], "hit": True}]
    return c


def tool_chest(c):
    """Puzzle 3 drawn: the iron-strapped tool chest on the workshop floor, the
    hammer emblem on its lid and four number dials in its brass lock plate;
    open, the cellar key hangs on the inside of the lid."""
    x, y, w, h = 190, 82, 420, 290
    shut = {"image": "workshop/cu_chest_shut.svg", "box": [x, y, w, h]}
    c["art"] = [{"frames": [2, 2], "shapes": [{"rect": AREA, "hit": True}, {"image": "workshop/cu_chest_lock.svg", "box": AREA}]},
                {"frames": [3, 3], "shapes": [shut]},
                {"frames": [4, 4], "shapes": [{"image": "workshop/cu_chest_open.svg", "box": [x, y, w, h]}]}]
    number_wheels(c, ("d1", "d2", "d3", "d4"), "common/dial_number.svg", 278, 190, 70, 90, 90, 34)
    for ch in c["children"]:
        if ch["name"] == "rc":
            ch["x"], ch["y"] = x, y  # the shut chest is what a tap opens: it draws it
            ch["art"] = [shut | {"box": [0, 0, w, h]}, {"rect": [8, 60, 404, 226], "hit": True}]
        elif ch["name"] == "pt1":
            ch["x"], ch["y"] = x + 140, y + 30
            ch["art"] = [{"image": "workshop/cu_cellar_key.svg", "box": [0, 0, 140, 56]}, {"rect": [0, 0, 140, 56], "hit": True}]
    return c


DRAWN = {1: mantel_safe, 4: grip_box, 17: wheel_safe}
DRAWN.update({3: tool_chest})
DRAWN.update({5: colour_chest, 14: attic_grid_box})


def iron_chest(c):
    """Puzzle 6 drawn: the riveted iron chest of the strong room, the anchor
    emblem on its lock plate above four number wheels (a rule under the first
    two and one under the last two, as the two halves of the clue are marked);
    open, the bronze crest piece and the brass plate 46 lie in it."""
    x, y, w, h = 222, 92, 360, 280
    shut = {"image": "strong/cu_iron_chest_shut.svg", "box": [x, y, w, h]}
    c["art"] = [{"frames": [2, 2], "shapes": [{"rect": AREA, "hit": True}, {"image": "strong/cu_chest_lock.svg", "box": AREA}]},
                {"frames": [3, 3], "shapes": [shut]},
                {"frames": [4, 4], "shapes": [{"image": "strong/cu_iron_chest_open.svg", "box": [x, y, w, h]}]}]
    number_wheels(c, ("d1", "d2", "d3", "d4"), "common/dial_number.svg", 284, 190, 70, 90, 86, 34)
    for ch in c["children"]:
        if ch["name"] == "rc":
            ch["x"], ch["y"] = x, y  # the shut chest is rc's own picture
            ch["art"] = [{"image": shut["image"], "box": [0, 0, w, h]}, {"rect": [6, 12, 348, 262], "hit": True}]
        elif ch["name"] == "pt1":
            ch["x"], ch["y"] = x + 78, y + 12
            ch["art"] = [{"image": "items/27_bronze_crest_piece.svg", "box": [0, 0, 90, 90]}, {"rect": [8, 6, 74, 78], "hit": True}]
        elif ch["name"] == "pt2":
            ch["x"], ch["y"] = x + 198, y + 20
            ch["art"] = [{"image": "items/28_brass_plate_46.svg", "box": [0, 0, 84, 84]}, {"rect": [8, 14, 68, 56], "hit": True},
                         {"text": "46", "box": [0, 28, 84, 28], "size": 22, "color": "#2a1c10"}]
    return c


DRAWN.update({6: iron_chest})


def shape_box(c):
    """Puzzle 2 drawn: the walnut shape box on the study desk. Its four drums
    turn behind windows in a brass plate, each face an inlaid ivory shape
    (the first face bare); open, the lid stands up over the clock key."""
    x, y, w, h = next(p[6] for p in PUZZLES if p[0] == 2)
    shut = {"image": "study/cu_shapes_box.svg", "box": [x, y, w, h]}
    c["art"] = [{"frames": [2, 2], "shapes": [{"rect": AREA, "hit": True}, {"image": "study/cu_shapes_face.svg", "box": AREA}]},
                {"frames": [3, 3], "shapes": [shut]},
                {"frames": [4, 4], "shapes": [{"image": "study/cu_shapes_box_open.svg", "box": [x, y - 50, w, h + 50]}]}]
    for ch in c["children"]:
        if ch["name"] == "rc":
            ch["art"] = [shut | {"box": [0, 0, w, h]}, {"rect": [0, 8, w, h - 8], "hit": True}]
        elif ch["name"] in ("d1", "d2", "d3", "d4"):
            for layer in ch["art"]:
                face = SHAPE[layer["frames"][0] - 1][0]
                layer["shapes"] = [{"image": "study/cu_shapes_dial.svg", "box": [0, 0, 70, 90]}, {"rect": [0, 0, 70, 90], "hit": True}]
                if face != "blank":
                    layer["shapes"].insert(1, {"image": f"study/cu_shapes_{face}.svg", "box": [11, 21, 48, 48]})
        elif ch["name"] == "pt1":
            ch["x"], ch["y"] = x + 25, y + 10
            ch["art"] = [{"image": "study/cu_shapes_clock_key.svg", "box": [0, 0, 150, 44]}, {"rect": [0, 0, 150, 44], "hit": True}]
    return c


DRAWN.update({2: shape_box})

def strong_box(number, shut, opened, face, dials):
    """The strong room's little boxes (placement A: the lock is the close-up):
    frame 2 the box front seen close with its dials, the solved frame the box
    standing open where it stands on the shelf, its reward inside; the closed
    look (rc) is the box itself, over its hotspot."""
    def draw(c):
        x, y, w, h = next(p[6] for p in PUZZLES if p[0] == number)
        c["art"] = [{"frames": [2, 2], "shapes": [{"rect": AREA, "hit": True}, {"image": face, "box": AREA}]},
                    {"frames": [4, 4], "shapes": [{"image": opened, "box": [x, y, w, h]}]}]
        dials(c)
        for ch in c["children"]:
            if ch["name"] == "rc":
                ch["art"] = [{"image": shut, "box": [0, 0, w, h]}, {"rect": [0, 0, w, h], "hit": True}]
        return c
    return draw


def brass_box_rewards(c):
    x, y, w, h = next(p[6] for p in PUZZLES if p[1] == c["name"])
    for ch in c["children"]:
        if ch["name"] == "pt1" and c["name"] == "Symbol85_772":  # the brass plate, engraved 19
            ch["x"], ch["y"] = x + 68, y + 20
            ch["art"] = [{"image": "items/32_brass_plate_19.svg", "box": [0, 0, 84, 84]}, {"rect": [6, 18, 72, 48], "hit": True},
                         {"text": "19", "box": [18, 28, 48, 28], "size": 20, "color": "#2a1c10"}]
        elif ch["name"] == "pt1":  # the safe handle
            ch["x"], ch["y"] = x + 65, y + 12
            ch["art"] = [{"image": "items/33_safe_handle.svg", "box": [0, 0, 90, 90]}, {"ellipse": [8, 8, 74, 74], "hit": True}]


def number_box_dials(c):
    # position p shows the number p itself
    number_wheels(c, ("d1", "d2", "d3", "d4", "d5"), "common/dial_number.svg", 233, 190, 70, 90, 90, 30, first=1)
    x, y, w, h = next(p[6] for p in PUZZLES if p[0] == 13)
    for ch in c["children"]:
        if ch["name"] == "rc1":  # shut again, unlocked, the crest piece still inside
            ch["art"] = [{"image": "strong/nest_number_box_done.svg", "box": [0, 0, w, h]}, {"rect": [0, 0, w, h], "hit": True}]
        elif ch["name"] == "pt1":
            ch["x"], ch["y"] = x + 78, y + 8
            ch["art"] = [{"image": "items/42_gold_crest_piece.svg", "box": [0, 0, 80, 80]}, {"rect": [8, 6, 64, 68], "hit": True}]


def dice_dials(c):
    # each position is a die face with that many pips
    place_dials(c, ("d1", "d2", "d3", "d4", "d5"), 233, 190, 90, lambda p: [
        {"image": "strong/nest_die_%d.svg" % p, "box": [0, 0, 70, 90]}, {"rect": [0, 0, 70, 90], "hit": True}])
    x, y, w, h = next(p[6] for p in PUZZLES if p[0] == 15)
    for ch in c["children"]:
        if ch["name"] == "pt2":
            ch["x"], ch["y"] = x + 74, y + 2
            ch["art"] = [{"image": "items/22_moonstone.svg", "box": [0, 0, 72, 72]}, {"ellipse": [8, 8, 56, 56], "hit": True}]


def four_wheels(c):
    number_wheels(c, ("d1", "d2", "d3", "d4"), "common/dial_number.svg", 278, 190, 70, 90, 90, 34)
    brass_box_rewards(c)


DRAWN.update({7: strong_box(7, "strong/nest_brass_box.svg", "strong/nest_brass_box_open.svg", "strong/nest_cu_brass_box.svg", four_wheels),
              8: strong_box(8, "strong/nest_brass_box.svg", "strong/nest_brass_box_open.svg", "strong/nest_cu_brass_box.svg", four_wheels),
              13: strong_box(13, "strong/nest_number_box.svg", "strong/nest_number_box_open.svg", "strong/nest_cu_number_box.svg", number_box_dials),
              15: strong_box(15, "strong/nest_dice_box.svg", "strong/nest_dice_box_open.svg", "strong/nest_cu_dice_box.svg", dice_dials)})


def arming_panel():
    """The five brass switches of the black lacquer cabinet. Each shows its
    state three ways: its number window (shuttered off, the number once
    marked), its lever (down, level, up) and its lamp (dark, ringed, lit)."""
    parts = []
    nums = [13, 12, 2, 9, 14]
    for i in range(1, 6):
        art = []
        for f, look in enumerate(("off", "marked", "armed"), start=1):
            shapes = [{"image": "strong/nest_switch_%s.svg" % look, "box": [0, 0, 56, 80]}, {"rect": [0, 0, 56, 80], "hit": True}]
            if look != "off":
                shapes.append({"text": str(nums[i - 1]), "box": [7, 6, 42, 22], "size": 17, "color": "#2a1c10"})
            art.append({"frames": [f, f], "shapes": shapes})
        parts.append({"name": f"m{i}", "x": 296 + (i - 1) * 62, "y": 261, "frames": 2, "frame_count": 3,
                      "vars": {"num": i},
                      "note": f"switch {i} of the arming panel: 1 untouched, 2 marked (shows its number), 3 joined",
                      "art": art})
    return {"name": "ArmingPanel", "frames": 2,
            "note": "arming panel of the number box: five switches; each is joined by its second tap",
            "children": parts}


def chest_drawer():
    """The middle drawer of the little unit beside the tool chest: its front
    carries the hammer emblem of the chest and four number tiles, the last two
    showing 5 and 2 (clue 5); it slides out towards the player on the leaf tile."""
    x, y, w, h = 245, 178, 310, 104      # the drawer front, shut
    knob = (155, 68, 40, 32)              # on the front
    pull, grow = 60, 0.08                 # how far it comes out, and how much nearer it looks

    def drawer(t, clue=True):
        s = 1 + grow * t
        fx, fy = x - (w * s - w) / 2, y + pull * t
        shapes = []
        if t > 0:
            shapes.append({"image": "workshop/drawer_inside.svg", "box": [round(fx, 1), y, round(w * s, 1), round(pull * t + 6, 1)]})
        shapes.append({"image": "workshop/drawer_front.svg", "box": [round(fx, 1), round(fy, 1), round(w * s, 1), round(h * s, 1)]})
        if t > 0:
            kx, ky, kw, kh = knob
            shapes.append({"image": "workshop/drawer_knob.svg", "box": [round(fx + kx * s, 1), round(fy + ky * s, 1), round(kw * s, 1), round(kh * s, 1)]})
        if clue:
            for i, digit in ((2, "5"), (3, "2")):
                shapes.append({"text": digit, "box": [round(fx + (80 + i * 50) * s, 1), round(fy + 12 * s, 1), round(40 * s, 1), round(48 * s, 1)],
                               "size": 34, "color": "#2a1c10", "hit": False})
        return shapes

    art = [{"frames": [f, f], "shapes": drawer((f - 1) / 7)} for f in range(1, 9)]
    return {"name": "ChestDrawer", "frames": 8,
            "note": "the drawer beside the tool chest: 1 shut (its front shows _ _ 5 2), 2 to 7 opening, 8 open",
            "art": art,
            "children": [{"name": "mc1", "x": x + knob[0], "y": y + knob[1], "frames": 1, "note": "the drawer's knob: a tap opens it",
                          "art": [{"image": "workshop/drawer_knob.svg", "box": [0, 0, 40, 32]}, {"ellipse": [-14, -10, 68, 52], "hit": True}]},
                         {"name": "pt2", "x": 372, "y": 183, "frames": 8, "note": "object 5, leaf tile: pressed, it goes into the strip",
                          "art": [{"image": "workshop/leaf_tile.svg", "box": [0, 0, 72, 52]}, {"rect": [-4, -4, 80, 60], "hit": True}]}]}


def iron_chest_mirror():
    # The chest itself is hotspot 6's picture (shut) at x, y; once the lock is
    # solved this draws it open over that, with its two objects lying in it
    # for as long as they are there. No input: taps pass through to the hotspot.
    x, y = 286, 330
    return {"name": "IronChestMirror", "frames": 3,
            "note": "the iron chest on the strong-room wall: 1 shut (drawn by the hotspot), 3 open once its lock is solved; no input",
            "art": [{"frames": [3, 3], "shapes": [{"image": "strong/iron_chest_open.svg", "box": [x, y - 40, 100, 110]}]}],
            "children": [{"name": "pt1", "x": x + 18, "y": y + 2, "frames": 3, "note": "picture of object 27 in the chest",
                          "art": [{"image": "items/27_bronze_crest_piece.svg", "box": [0, 0, 30, 30]}]},
                         {"name": "pt2", "x": x + 54, "y": y + 6, "frames": 3, "note": "picture of object 28 in the chest",
                          "art": [{"image": "items/28_brass_plate_46.svg", "box": [0, 0, 28, 28]}]}]}


def main():
    classes = [{"name": "DialBackButton", "note": "steps back from a lock's dials to the lock as it stands",
                "art": [{"image": "ui/button_back.svg", "box": [10, 0, 120, 46]}, {"rect": [0, 0, 140, 46], "hit": True},
                         {"text": "BACK", "box": [52, 0, 70, 44], "size": 20, "color": "#f0d890"}]}]
    extend = []
    for p in PUZZLES:
        classes.append(DRAWN.get(p[0], lambda c: c)(puzzle_class(*p)))
        number, cls = p[0], p[1]
        if number in HOLDS:
            extend.append({"class": HOLDS[number], "children": [{"name": f"puzzle_{number}", "class": cls, "frames": 2}]})
    classes += [arming_panel(), chest_drawer(), iron_chest_mirror()]
    extend.append({"class": "RoomView6_m3", "children": [{"name": "drawer", "class": "ChestDrawer", "frames": 2}]})
    extend.append({"class": "Symbol343_721", "children": [{"name": "arming_panel", "class": "ArmingPanel"}]})
    extend.append({"class": "Symbol141_712", "children": [{"name": "iron_chest", "class": "IronChestMirror"}]})
    doc = {"note": "The dial locks, the cell grid, the arming panel of the number box, the drawer beside the tool "
                   "chest and the iron chest on the strong-room wall (made by scripts/make_dial_puzzles.py).",
           "extend": extend, "classes": classes}
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    # One class per line, as the other content files keep it.
    line = lambda v: json.dumps(v, separators=(", ", ": "))
    with open(os.path.join(root, "content", "60_dial_puzzles.json"), "w") as f:
        f.write("{\n  \"note\": " + json.dumps(doc["note"]) + ",\n  \"extend\": [\n    ")
        f.write(",\n    ".join(line(e) for e in extend))
        f.write("\n  ],\n  \"classes\": [\n    ")
        f.write(",\n    ".join(line(c) for c in classes))
        f.write("\n  ]\n}\n")


if __name__ == "__main__":
    main()
