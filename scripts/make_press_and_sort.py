#!/usr/bin/env python3
"""Writes content/61_press_and_sort.json: the press-sequence locks, the
bird-call box as drawn on the strong-room wall, and the jewel board, as
placeholder art. Every button names its picture and every tile shows its
number and its stone's letter as well as a colour.

Run from the repository root: python3 scripts/make_press_and_sort.py
"""
import json
import os

def rect(x, y, w, h, fill, stroke, width=2, radius=8, hit=None):
    r = {"rect": [x, y, w, h], "fill": fill, "stroke": stroke, "width": width, "radius": radius}
    if hit is not None: r["hit"] = hit
    return r

def text(t, x, y, w, h, size=14, color="#ffffff", align=None):
    s = {"text": t, "box": [x, y, w, h], "size": size, "color": color}
    if align: s["align"] = align
    return s

def layer(frames, shapes):
    return {"frames": frames, "shapes": shapes}

CLOSE = [96, 70, 704, 308]
def backdrop(title, sub):
    # the touchable backdrop of a puzzle close-up: nothing beneath can be pressed through it
    return [rect(*CLOSE, "#241e1a", "#f0d890", 2, 0),
            text(title, 96, 76, 704, 28, 22, "#f0d890"),
            text(sub, 96, 106, 704, 20, 14, "#c0b090")]

def back_btn(frames):
    # beside the holder's back button, which placement A shows as well
    return {"name": "Down_btn", "class": "LockBackButton", "x": 480, "y": 382, "frames": frames,
            "note": "the puzzle's own back button: steps back from the puzzle close-up to the closed look"}

def button(name, label, x, y, frames, w=120, h=64):
    return {"name": name, "class": "PressButton", "x": x, "y": y, "frames": frames, "text": label,
            "note": "button " + name + ": " + label}

def take(name, item, label, x, y, frames, w=150, h=70):
    return {"name": name, "x": x, "y": y, "frames": frames,
            "note": "object %d, %s: pressed, it goes into the strip" % (item, label),
            "art": [rect(0, 0, w, h, "#d8c070", "#fff0a0"),
                    text(label, 0, h / 2 - 8, w, 17, 14, "#2a1c08")]}

def rc(x, y, w, h, lines, frames=1):
    shapes = [rect(0, 0, w, h, "#3a4a60", "#a0c0f0")]
    top = h / 2 - 9 * len(lines)
    for i, l in enumerate(lines):
        shapes.append(text(l, 0, top + 18 * i, w, 17, 13))
    return {"name": "rc", "x": x, "y": y, "frames": frames, "note": "opens the puzzle close-up", "art": shapes}

classes = []

classes.append({
    "name": "LockBackButton", "note": "steps back from a lock's buttons or a board's tiles to the lock as it stands",
    "art": [{"image": "ui/button_back.svg", "box": [10, 0, 120, 46]}, {"rect": [0, 0, 140, 46], "hit": True},
                         {"text": "BACK", "box": [52, 0, 70, 44], "size": 20, "color": "#f0d890"}]})

classes.append({
    "name": "PressButton", "frames": 2,
    "note": "a button of a press-sequence lock: 1 up, 2 pressed down; its text names its picture",
    "art": [layer([1, 1], [rect(0, 0, 120, 64, "#4a5a78", "#d0e0ff", 2, 10),
                           {"bind": True, "box": [0, 21, 120, 22], "size": 16, "color": "#ffffff"}]),
            layer([2, 2], [rect(0, 0, 120, 64, "#2a3040", "#f0d890", 3, 10),
                           {"bind": True, "box": [0, 21, 120, 22], "size": 16, "color": "#f0d890"}])]})

# --- puzzle 9: the bird-call box, placement C: the buttons on its frame 1 ---
birds = {"m1": "owl", "m2": "crow", "m3": "swallow", "m4": "dove"}
order9 = ["m3", "m1", "m4", "m2"]  # as drawn, left to right: the clue alone gives the run
kids9 = [button(n, birds[n], 160 + 140 * i, 200, 1) for i, n in enumerate(order9)]
kids9 += [take("pt2", 37, "eyepiece", 240, 200, 2), take("pt1", 36, "stone seal", 500, 200, 2)]
classes.append({
    "name": "Symbol4copy7_102", "frames": 2,
    "note": "puzzle 9, the bird-call box: 1 four bird buttons, 2 the box open with the eyepiece and the stone seal",
    "art": [layer([1, 1], [text("four bird buttons: call the birds in order", 96, 160, 704, 20, 15, "#c0b090")]),
            layer([2, 2], [text("the bird-call box springs open", 96, 160, 704, 20, 15, "#c0b090")])],
    "children": kids9})

def bird_call_box(c):
    """Puzzle 9 drawn: the wooden bird-call box on its bracket, four round brass
    buttons in its front plate, each with an enamelled bird as on the attic
    window's wire (the swallow, the owl, the dove, the crow as the makers set
    them); open, the eyepiece and the stone seal lie on its velvet."""
    for ch in c["children"]:
        n = ch["name"]
        if n in birds:
            i = order9.index(n)
            face = {"image": "strong/bird_button_%s.svg" % birds[n], "box": [0, 0, 92, 92]}
            ch.pop("class")  # its text still names its picture
            ch.update({"x": 250 + 104 * i, "y": 229, "frame_count": 2,
                       "art": [layer([1, 1], [face, {"ellipse": [0, 0, 92, 92], "hit": True}]),
                               layer([2, 2], [dict(face, box=[2, 3, 90, 90]), {"image": "strong/bird_button_down.svg", "box": [0, 0, 92, 92]},
                                              {"ellipse": [0, 0, 92, 92], "hit": True}])]})
        elif n in ("pt2", "pt1"):
            item, pic, x = (37, "items/37_eyepiece.svg", 300) if n == "pt2" else (36, "items/36_stone_seal.svg", 480)
            ch.update({"x": x, "y": 108, "art": [{"image": pic, "box": [0, 0, 90, 90]}, {"rect": [6, 6, 78, 78], "hit": True}]})
    c["art"] = [layer([2, 2], [{"image": "strong/cu_bird_box_open.svg", "box": [96, 70, 704, 308]}])]
    return c

bird_call_box(classes[-1])

classes.append({
    "name": "BirdBoxMirror", "frames": 3,
    "note": "the bird-call box as drawn on the strong-room wall: 1 shut, 3 open once puzzle 9 is solved",
    "art": [layer([3, 3], [{"image": "strong/bird_box_open.svg", "box": [0, 0, 76, 58]}])]})  # shut, the box is hotspot 2's own picture

# --- puzzle 10: the planet panel, placement B ---
# Drawn (content/art/study/cu_scope_*.svg): a round walnut plate in a brass rim
# on the study wall beside the telescope, five brass push buttons round it,
# each with a planet's sign as the star chart draws it, out of order. A
# pressed button stays down in a lit ring; solved, the hatch at the centre
# swings open on the silver crest piece.
def study_pic(name, x, y, w, h):
    return {"image": "study/" + name, "box": [x, y, w, h]}

signs10 = {"m1": "mercury", "m2": "venus", "m3": "earth", "m4": "mars", "m5": "jupiter"}
spots10 = {"m4": (448, 114), "m2": (629, 190), "m5": (560, 313), "m1": (336, 313), "m3": (267, 190)}  # centres
panel10 = (590, 120, 180, 180)  # the panel on the wall of the close-up
kids10 = [{"name": "rc", "x": panel10[0], "y": panel10[1], "frames": 1, "note": "the planet panel on the wall: opens the puzzle close-up",
           "art": [study_pic("cu_scope_panel.svg", 0, 0, 180, 180), {"ellipse": [0, 0, 180, 180], "hit": True}]}]
for n, (cx, cy) in sorted(spots10.items()):
    sign = "cu_scope_sign_%s.svg" % signs10[n]
    kids10.append({"name": n, "x": cx - 38, "y": cy - 32, "frames": 2, "frame_count": 2, "text": signs10[n].capitalize() + " sign",
                   "note": "button %s: the %s sign; 1 up, 2 pressed down" % (n, signs10[n].capitalize()),
                   "art": [layer([1, 1], [study_pic("cu_scope_button.svg", 0, 0, 76, 64), study_pic(sign, 17, 11, 40, 40),
                                          {"ellipse": [0, 0, 76, 64], "hit": True}]),
                           layer([2, 2], [study_pic("cu_scope_button_down.svg", 0, 0, 76, 64), study_pic(sign, 18, 14, 40, 40),
                                          {"ellipse": [0, 0, 76, 64], "hit": True}])]})
kids10 += [back_btn(2),
           {"name": "pt1", "x": panel10[0] + 58, "y": panel10[1] + 58, "frames": 3,
            "note": "object 38, silver crest piece: pressed, it goes into the strip",
            "art": [{"image": "items/38_silver_crest_piece.svg", "box": [0, 0, 64, 64]}, {"rect": [10, 0, 44, 64], "hit": True}]}]
classes.append({
    "name": "Symbol4copy53_575", "frames": 3,
    "note": "puzzle 10, the planet panel: 1 the panel beside the telescope, 2 its five planet-sign buttons, 3 open with the silver crest piece",
    "art": [layer([2, 2], [{"rect": CLOSE, "hit": True}, study_pic("cu_scope_panel_face.svg", *CLOSE)]),
            layer([3, 3], [study_pic("cu_scope_panel_open.svg", *panel10)])],
    "children": kids10})

# --- puzzles 11 and 12: the animal boxes, placement A ---
animals = ["fox", "hare", "stag", "boar", "badger", "heron", "otter", "wolf", "bear"]
def grid(order):
    out = []
    for i, n in enumerate(order):
        r, c = divmod(i, 3)
        out.append(button("m%d" % n, "%s" % animals[n - 1], 256 + 132 * c, 134 + 72 * r, 2))
    return out

def animal_box(name, number, windows, order, reward, frames, extra_art, note):
    # on the wall the box's lid lies below its hotspot, which it leaves free to tap
    kids = [rc(340, 250, 120, 36, ["animal box lid"])]
    kids += grid(order)
    kids.append(back_btn(2))
    kids.append(reward)
    art = [layer([2, 2], backdrop("The animal box with %s windows" % windows,
                                  "nine animal buttons; %s small windows on the lid" % windows)),
           layer([3, 3], [])]
    art += extra_art
    return {"name": name, "frames": frames, "note": note, "art": art, "children": kids}

classes.append(animal_box(
    "Symbol124_724", 11, "five", [7, 3, 9, 1, 5, 8, 4, 2, 6],
    take("pt2", 21, "onyx", 350, 190, 4, 100, 50), 4,
    [layer([4, 4], [rect(340, 150, 120, 95, "#3a3028", "#c0e0a0", 2, 8, False),
                    text("box open", 340, 154, 120, 16, 13, "#e0f0d0")])],
    "puzzle 11, close-up 2 of the black lacquer cabinet: 1 on the wall, 2 the nine buttons, 4 open on the wall with an onyx"))
classes.append(animal_box(
    "Symbol103_821", 12, "nine", [4, 8, 2, 6, 9, 1, 3, 7, 5],
    take("pt1", 40, "star tile", 350, 190, 4, 100, 50), 5,
    [layer([4, 4], [rect(340, 150, 120, 95, "#3a3028", "#c0e0a0", 2, 8, False),
                    text("box open", 340, 154, 120, 16, 13, "#e0f0d0")]),
     layer([5, 5], [rect(340, 150, 120, 95, "#3a3028", "#7a6c5c", 1, 8, False),
                    text("box open", 340, 180, 120, 16, 13, "#a09080"),
                    text("empty", 340, 198, 120, 16, 13, "#a09080")])],
    "puzzle 12, close-up 2 of the brass cabinet: 1 on the wall, 2 the nine buttons, 4 open on the wall with the star tile, 5 open and empty"))

# The animal boxes drawn: the lid seen close with its windows and nine brass
# buttons, each with its animal (the emblems the nine-door cabinet shows) and
# its name; on the cabinet shelf the box itself, open on its reward once solved.
def animal_box_drawn(cls, lid, shut, opened, look, reward_art, reward_at):
    c = next(k for k in classes if k["name"] == cls)
    x, y, w, h = look
    c["art"] = [layer([2, 2], [{"rect": CLOSE, "hit": True}, {"image": lid, "box": CLOSE}])]
    c["art"] += [layer([f, f], [{"image": opened, "box": [x, y, w, h]}]) for f in range(4, c["frames"] + 1)]
    for k in c["children"]:
        if k["name"] == "rc":  # the closed box over its hotspot
            k["x"], k["y"] = x, y
            k["art"] = [{"image": shut, "box": [0, 0, w, h]}, {"rect": [0, 0, w, h], "hit": True}]
        elif k.get("class") == "PressButton":
            animal = k["text"]  # the button keeps naming its picture
            del k["class"]
            k["frame_count"] = 2
            k["art"] = [layer([1, 1], [{"image": "strong/nest_animal_button.svg", "box": [0, 0, 120, 64]}, {"rect": [0, 0, 120, 64], "hit": True},
                                       {"image": "common/emblem_%s.svg" % animal, "box": [5, 9, 52, 39]},
                                       {"text": animal, "box": [56, 18, 60, 24], "size": 14, "color": "#2a1c10"}]),
                        layer([2, 2], [{"image": "strong/nest_animal_button_down.svg", "box": [0, 0, 120, 64]},
                                       {"image": "common/emblem_%s.svg" % animal, "box": [7, 13, 50, 38]},
                                       {"text": animal, "box": [57, 21, 60, 24], "size": 14, "color": "#2a1c10"}])]
        elif k["name"] in ("pt1", "pt2"):
            k["x"], k["y"] = reward_at
            k["art"] = reward_art

animal_box_drawn("Symbol124_724", "strong/nest_cu_animal_lid_five.svg", "strong/nest_animal_box_five.svg",
                 "strong/nest_animal_box_five_open.svg", (470, 108, 260, 120),
                 [{"image": "items/21_onyx.svg", "box": [0, 0, 72, 72]}, {"ellipse": [8, 10, 56, 52], "hit": True}], (564, 112))
animal_box_drawn("Symbol103_821", "strong/nest_cu_animal_lid_nine.svg", "strong/nest_animal_box_nine.svg",
                 "strong/nest_animal_box_nine_open.svg", (150, 252, 270, 110),
                 [{"image": "items/40_star_tile.svg", "box": [0, 0, 76, 76]}, {"rect": [6, 6, 64, 64], "hit": True}], (247, 246))

# --- puzzle 16: the jewel board, placement B ---
# Drawn: the board (content/art/hall/fd_cu_jewel_board*.svg), its tiles and the stones in the sockets. Each stone
# has its own shape (onyx a faceted black oval, moonstone a round cabochon, cut crystal a pointed prism, silver a
# lumpy nugget), and each empty socket is cut to the outline of the stone it takes.
def pic(name, x, y, w, h):
    return {"image": "hall/" + name, "box": [x, y, w, h]}

def hit_rect(x, y, w, h):
    return {"rect": [x, y, w, h], "hit": True}

pics = {1: "onyx", 2: "crystal", 3: "moonstone", 4: "silver", 5: "plain"}
tile_art = [layer([f, f], [pic("fd_jewel_tile_%s.svg" % kind, 0, 0, 56, 46), hit_rect(0, 0, 56, 46)])
            for f, kind in pics.items()]
classes.append({"name": "JewelTile", "frames": 5,
                "note": "a tile of the jewel board; its frame is its picture: 1 onyx, 2 cut crystal, 3 moonstone, 4 silver nugget, 5 plain",
                "art": tile_art})

place = {1: (0, 0), 2: (0, 1), 7: (0, 3), 9: (0, 4), 3: (1, 0), 4: (1, 1), 5: (1, 2), 6: (1, 3), 8: (1, 4),
         19: (2, 1), 20: (2, 3), 10: (3, 0), 11: (3, 1), 12: (3, 2), 13: (3, 3), 14: (3, 4),
         15: (4, 0), 16: (4, 1), 17: (4, 3), 18: (4, 4)}
sockets = {  # socket: (x, y, stone, kind word, item)
    "d5": (110, 130, "moonstone", "moonstone", 22), "d6": (110, 180, "moonstone", "moonstone", 22),
    "d3": (686, 130, "crystal", "cut crystal", 51), "d4": (686, 180, "crystal", "cut crystal", 51),
    "d7": (110, 276, "silver", "silver", 39), "d8": (110, 326, "silver", "silver", 39),
    "d1": (686, 276, "onyx", "onyx", 21), "d2": (686, 326, "onyx", "onyx", 21)}
kids16 = [{"name": "rc", "x": 298, "y": 144, "frames": 1, "note": "opens the puzzle close-up: the board on the console",
           "art": [pic("fd_cu_jewel_board_shut.svg", 0, 0, 300, 130), hit_rect(0, 0, 300, 130)]}]
kids16.append({"name": "mc1", "x": 104, "y": 128, "frames": 2,
               "note": "the whole board: takes the selected stone into its next empty socket",
               "art": [pic("fd_cu_jewel_board.svg", -8, -58, 704, 308), hit_rect(0, 0, 688, 246)]})
for name, (x, y, kind, word, item) in sorted(sockets.items()):
    kids16.append({"name": name, "x": x, "y": y, "frames": 2,
                   "note": "socket %s: a %s (item %d) set in it" % (name, word, item),
                   "art": [pic("fd_jewel_socket_%s.svg" % kind, 0, 0, 100, 44)]})
for n, (r, c) in sorted(place.items()):
    kids16.append({"name": "m%d" % n, "class": "JewelTile", "x": 293 + 62 * c, "y": 130 + 49 * r,
                   "frames": 3, "text": str(n)})
kids16.append(back_btn([2, 3]))
kids16.append({"name": "pt1", "x": 330, "y": 196, "frames": 5,
               "note": "object 52, front-door key: pressed, it goes into the strip",
               "art": [pic("fd_cu_front_door_key.svg", 0, 0, 240, 70), hit_rect(4, 4, 232, 62)]})
filled = [pic("fd_jewel_socket_%s.svg" % kind, x, y, 100, 44) for name, (x, y, kind, word, item) in sorted(sockets.items())]
board = [rect(*CLOSE, "#241e1a", "#f0d890", 2, 0), pic("fd_cu_jewel_board.svg", *CLOSE)]
classes.append({
    "name": "Symbol4copy6_912", "frames": 5,
    "note": "puzzle 16, the jewel board: 1 on the console, 2 the eight stone sockets, 3 the twenty tiles, 5 open with the front-door key; frame 4 is not used",
    "art": [layer([2, 2], board[:1]),
            layer([3, 3], board + filled),
            layer([5, 5], [rect(*CLOSE, "#241e1a", "#f0d890", 2, 0), pic("fd_cu_jewel_board_open.svg", *CLOSE)])],
    "children": kids16})

doc = {
    "note": "The press-sequence locks (the bird-call box, the planet panel, the two animal boxes) with the bird-call box as drawn on the wall, and the jewel board (made by scripts/make_press_and_sort.py).",
    "extend": [
        {"class": "RoomView8_m2", "children": [{"name": "puzzle_9", "class": "Symbol4copy7_102", "frames": 2}]},
        {"class": "Symbol141_712", "children": [{"name": "bird_box_mirror", "class": "BirdBoxMirror", "x": 458, "y": 90}]},
        {"class": "RoomView9_m5", "children": [{"name": "puzzle_10", "class": "Symbol4copy53_575", "frames": 2}]},
        {"class": "RoomView1_m5", "children": [{"name": "puzzle_16", "class": "Symbol4copy6_912", "frames": 2}]},
    ],
    "classes": classes}

out = ['{', '  "note": ' + json.dumps(doc["note"]) + ',', '  "extend": [']
out.append(',\n'.join('    ' + json.dumps(e) for e in doc["extend"]))
out.append('  ],')
out.append('  "classes": [')
out.append(',\n'.join('    ' + json.dumps(c) for c in classes))
out.append('  ]')
out.append('}')
path = os.path.join("content", "61_press_and_sort.json")
with open(path, "w") as f:
    f.write("\n".join(out) + "\n")
