#!/usr/bin/env python3
"""Expands the level descriptions in levels/level_N.json into the scene files content/scenes/level_N.json.

A description is short and meant to be edited by hand; the scene has everything the game loads: camera,
controls, the world's sky and parallax layers, ground blocks with their tiles, obstacles, coins,
decorations, the goal tent and the kill zone under the whole course. Run it after editing a level and
commit both files; the output is deterministic.

    python3 scripts/make_levels.py [N ...]
    python3 scripts/make_levels.py --check     fails, naming them, when scenes differ from their descriptions
    python3 scripts/make_levels.py --check --levels DIR [N ...]   checks the descriptions in DIR

A description (x grows to the right, y up, in world units; the character starts at x -35 over ground
whose top is at 4.5):

    {
      "note": "...",                         what the level is about, for whoever edits it next
      "world": "meadow" | "desert" | "volcano",
      "ground": [[x0, x1, top], ...],        solid ground from x0 to x1, its surface at `top`
      "blocks": [[x0, x1, y0, y1], ...],     floating or standing blocks of ground
      "objects": [[template, x, y], ...]     any template of content/templates/, with an optional
                                             4th element: {"scale": [sx, sy], "name": "..."}
      "coins": [[x, y, count, dx, dy], ...]  a row of `count` coins from (x, y), each (dx, dy) further on
      "decor": [[kind, x], ...]              a decoration standing on the ground at x (kinds per world)
      "goal": x,                             the goal tent, standing on the ground at x
      "camera": [ymin, ymax],                optional: the camera's height bounds
      "route": [[x, y], [x, y, "rest"], ...] the way scripts/find_proof.py steers the character
    }

A description with "handmade": true keeps only the route of a scene that is edited by hand.
"""

import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = os.path.join(ROOT, "levels")
SCENES = os.path.join(ROOT, "content", "scenes")

BOTTOM = -5.5  # ground blocks reach down to here; the kill zone lies below
TILE = 10      # widest tile run of one sprite

# Each world: its ground tiles and its background layers (sprite, y, height, sorting layer, parallax).
WORLDS = {
    "meadow": {
        "ground": "sprites/ground.svg", "fill": "sprites/ground_fill.svg",
        "layers": [("Sky", "sprites/sky.svg", 12, 10.8, -10, [2.5, 0], [1, 2.2]),
                   ("Far", "sprites/mountains.svg", 6.8, 5, -9, [2, 0.5], None),
                   ("Drift", "sprites/clouds.svg", 13.5, 3, -8, [1.5, 1], None),
                   ("Near", "sprites/hills.svg", 5.6, 3.6, -7, [1, 0], None)],
        "decor": {"flower": ("sprites/meadow_flower.svg", 0.6), "bush": ("sprites/meadow_bush.svg", 0.5),
                  "tree": ("sprites/meadow_tree.svg", 1.5)},
        "stars": True,
    },
    "desert": {
        "ground": "sprites/desert_ground.svg", "fill": "sprites/desert_ground_fill.svg",
        "layers": [("Sky", "sprites/desert_sky.svg", 12, 10.8, -10, [2.5, 0], [1, 2.2]),
                   ("Far", "sprites/desert_mesas.svg", 6.8, 5, -9, [2, 0.5], None),
                   ("Drift", "sprites/desert_haze.svg", 12.5, 3, -8, [1.5, 1], None),
                   ("Near", "sprites/desert_dunes.svg", 5.6, 3.6, -7, [1, 0], None)],
        "decor": {"rock": ("sprites/desert_rock.svg", 0.5), "skull": ("sprites/desert_skull.svg", 0.5),
                  "shrub": ("sprites/desert_shrub.svg", 0.5)},
        "stars": False,
    },
    "volcano": {
        "ground": "sprites/volcano_ground.svg", "fill": "sprites/volcano_ground_fill.svg",
        "layers": [("Sky", "sprites/volcano_sky.svg", 12, 10.8, -10, [2.5, 0], [1, 2.2]),
                   ("Far", "sprites/volcano_peaks.svg", 6.8, 5, -9, [2, 0.5], None),
                   ("Drift", "sprites/volcano_smoke.svg", 13.5, 3, -8, [1.5, 1], None),
                   ("Near", "sprites/volcano_ridges.svg", 5.6, 3.6, -7, [1, 0], None)],
        "decor": {"rock": ("sprites/volcano_rock.svg", 0.5), "crystal": ("sprites/volcano_crystal.svg", 0.5),
                  "vent": ("sprites/volcano_vent.svg", 0.5)},
        "stars": True,
    },
}

GOAL_ABOVE_GROUND = 1.22
KEYS = {"handmade", "world", "ground", "blocks", "objects", "coins", "decor", "goal", "camera", "route", "note"}


class LevelError(Exception):
    pass


def num(v):
    v = round(float(v), 3)
    return int(v) if v == int(v) else v


def tiles(world, width, height, cx_offset=0.0, surface=True):
    """Fill and surface tiles of a block `width` x `height` centred on its object."""
    out = []
    x = -width / 2
    i = 0
    while x < width / 2 - 1e-6:
        w = min(TILE, width / 2 - x)
        cx = x + w / 2
        out.append({"name": f"Fill{i}", "position": [num(cx + cx_offset), 0], "components": [
            {"type": "SpriteRenderer", "sprite": world["fill"], "drawMode": "tiled",
             "size": [num(w), num(height)], "sortingLayer": 2}]})
        if surface:
            out.append({"name": f"Top{i}", "position": [num(cx + cx_offset), num(height / 2 - 0.5)],
                        "components": [
                            {"type": "SpriteRenderer", "sprite": world["ground"], "drawMode": "tiled",
                             "size": [num(w), 1], "sortingLayer": 2, "sortingOrder": 1}]})
        x += w
        i += 1
    return out


def block(world, name, x0, x1, y0, y1):
    w, h = x1 - x0, y1 - y0
    return {"name": name, "position": [num((x0 + x1) / 2), num((y0 + y1) / 2)],
            "components": [{"type": "BoxCollider2D", "size": [num(w), num(h)], "friction": 0.7}],
            "children": tiles(world, w, h)}


def need(cond, where, what):
    if not cond:
        raise LevelError(f"{where}: {what}")


def numbers(v, n, where):
    need(isinstance(v, list) and len(v) >= n and all(isinstance(x, (int, float)) for x in v[:n]),
         where, f"expects {n} numbers")


def surface_at(ground, x):
    tops = [t for x0, x1, t in ground if x0 <= x <= x1]
    return max(tops) if tops else None


def expand(n, d, file):
    where = file
    need(isinstance(d, dict), where, "expects an object")
    for k in d:
        need(k in KEYS, f"{where}: field '{k}'", "is not a level field")
    need(d.get("world") in WORLDS, f"{where}: field 'world'", f"must be one of {', '.join(WORLDS)}")
    world = WORLDS[d["world"]]
    ground = d.get("ground", [])
    need(isinstance(ground, list) and ground, f"{where}: field 'ground'", "expects a list of [x0, x1, top]")
    for i, g in enumerate(ground):
        numbers(g, 3, f"{where}: field 'ground' [{i}]")
        need(g[0] < g[1], f"{where}: field 'ground' [{i}]", "x0 must be left of x1")
        need(BOTTOM + 1 < g[2] < 40, f"{where}: field 'ground' [{i}]", "top must be between -4.5 and 40")
    need(surface_at(ground, -35) is not None, f"{where}: field 'ground'", "no ground under the start at x -35")

    objs = [{"template": "level_camera", "components": [
        {"type": "Camera_Script", "_yBoundsMin": 3.5, "_yBoundsMax": 14}]},
        {"template": "level_controls"}, {"template": "joint_break_particle"}, {"template": "cursor_line"}]
    cam = d.get("camera")
    if cam is not None:
        numbers(cam, 2, f"{where}: field 'camera'")
        need(cam[0] <= cam[1], f"{where}: field 'camera'", "ymin must not be above ymax")
        objs[0]["components"][0].update({"_yBoundsMin": num(cam[0]), "_yBoundsMax": num(cam[1])})

    for name, spr, y, h, layer, par, scale in world["layers"]:
        o = {"name": name, "position": [0, y, 0], "components": [
            {"type": "SpriteRenderer", "sprite": spr, "drawMode": "tiled", "size": [320, h], "sortingLayer": layer},
            {"type": "Parallax", "_parallaxEffectMultiplier": par}]}
        if scale:
            o["scale"] = scale
        objs.append(o)
    objs.append({"name": "Ambience", "components": [
        {"type": "AudioSource", "clip": "sounds/ambience.wav", "volume": 0.45, "loop": True, "playOnStart": True},
        {"type": "RandomizeAudio", "pitchRandom": 0.08, "RandomVolume": False}]})

    for i, (x0, x1, top) in enumerate(ground):
        objs.append(block(world, f"Ground{i}", x0, x1, BOTTOM, top))
    # The far wall of every open pit, dark and low, so a gap reads as a drop and not as a hole in the sky.
    pools = [(o[1], (o[3].get("scale", [1, 1])[0] if len(o) == 4 and isinstance(o[3], dict) else 1))
             for o in d.get("objects", []) if isinstance(o, list) and o and o[0] in ("water", "lava")]
    spans = sorted((g[0], g[1], g[2]) for g in ground)
    for k in range(len(spans) - 1):
        x0, x1 = spans[k][1], spans[k + 1][0]
        if x1 - x0 < 0.5 or any(x0 - 0.1 <= px - 2 * sx and px + 2 * sx <= x1 + 0.1 for px, sx in pools):
            continue
        top = min(spans[k][2], spans[k + 1][2]) - 1.5
        wall = tiles(world, x1 - x0, top - BOTTOM, surface=False)
        for t in wall:
            t["components"][0].update({"sortingLayer": -6, "color": [0.45, 0.42, 0.5, 1]})
        objs.append({"name": f"PitWall{k}", "position": [num((x0 + x1) / 2), num((top + BOTTOM) / 2)],
                     "children": wall})
    for i, b in enumerate(d.get("blocks", [])):
        numbers(b, 4, f"{where}: field 'blocks' [{i}]")
        need(b[0] < b[1] and b[2] < b[3], f"{where}: field 'blocks' [{i}]", "expects x0 < x1 and y0 < y1")
        objs.append(block(world, f"Block{i}", *b[:4]))

    for i, o in enumerate(d.get("objects", [])):
        w = f"{where}: field 'objects' [{i}]"
        need(isinstance(o, list) and len(o) in (3, 4) and isinstance(o[0], str), w,
             "expects [template, x, y] or [template, x, y, {extra}]")
        numbers(o[1:3], 2, w)
        need(os.path.exists(os.path.join(ROOT, "content", "templates", o[0] + ".json")), w,
             f"no template '{o[0]}'")
        placed = {"template": o[0], "position": [num(o[1]), num(o[2])]}
        if len(o) == 4:
            need(isinstance(o[3], dict) and set(o[3]) <= {"scale", "name"}, w,
                 "its extra fields are 'scale' and 'name'")
            if "name" in o[3]:
                placed["name"] = o[3]["name"]
            if "scale" in o[3]:
                numbers(o[3]["scale"], 2, w + " scale")
                placed["scale"] = [num(v) for v in o[3]["scale"]]
        objs.append(placed)
        if o[0] in ("water", "lava"):
            # Ground under the pool's bed, so the pit does not show the sky beneath it.
            sx = placed.get("scale", [1, 1])[0]
            # It reaches up to the bed and is drawn over the pool's own bottom, in this world's colours.
            if o[2] - 2.5 > BOTTOM:
                under = tiles(world, 4 * sx, o[2] - 2.5 - BOTTOM, surface=False)
                for t in under:
                    t["components"][0]["sortingOrder"] = 1
                objs.append({"name": f"PoolGround{i}", "position": [num(o[1]), num((o[2] - 2.5 + BOTTOM) / 2)],
                             "children": under})

    coins = 0
    for i, c in enumerate(d.get("coins", [])):
        w = f"{where}: field 'coins' [{i}]"
        numbers(c, 5, w)
        need(c[2] == int(c[2]) and 1 <= c[2] <= 50, w, "count must be a whole number from 1 to 50")
        for k in range(int(c[2])):
            objs.append({"template": "coin", "position": [num(c[0] + k * c[3]), num(c[1] + k * c[4])]})
            coins += 1
    need(coins > 0, f"{where}: field 'coins'", "a level needs coins")

    for i, e in enumerate(d.get("decor", [])):
        w = f"{where}: field 'decor' [{i}]"
        need(isinstance(e, list) and len(e) == 2 and e[0] in world["decor"], w,
             f"expects [kind, x] with a kind of {', '.join(world['decor'])}")
        numbers(e[1:], 1, w)
        top = surface_at(ground, e[1])
        need(top is not None, w, "no ground at x")
        spr, h = world["decor"][e[0]]
        objs.append({"name": f"Decor{i}", "position": [num(e[1]), num(top + h / 2 - 0.02)], "components": [
            {"type": "SpriteRenderer", "sprite": spr, "sortingLayer": 1, "sortingOrder": -2}]})

    xs = [g[0] for g in ground] + [g[1] for g in ground]
    left, right = min(xs), max(xs)
    if world["stars"]:
        for k, x in enumerate(range(int(left) - 4, int(right) + 8, 11)):
            objs.append({"name": f"Star{k}", "template": "star",
                         "position": [x, num(9.2 + (k * 7 % 5) * 0.3)]})

    goal = d.get("goal")
    need(isinstance(goal, (int, float)), f"{where}: field 'goal'", "expects the x of the goal tent")
    top = surface_at(ground, goal)
    need(top is not None, f"{where}: field 'goal'", "no ground under the goal tent")
    objs.append({"name": "GoalTent", "template": "goal_tent", "position": [num(goal), num(top + GOAL_ABOVE_GROUND)],
                 "components": [{"type": "GameFinishTent",
                                 "_FinishObjects": ["LevelControls/FinishCanvas/Dim", "LevelControls/FinishCanvas/Panel",
                                                    "LevelControls/FinishCanvas/Praise",
                                                    "LevelControls/FinishCanvas/MenuButton",
                                                    "LevelControls/FinishCanvas/NextButton"],
                                 "_FinishDisableObjects": ["LevelControls/HudCanvas/HUD", "LevelControls/UseTheseCanvas",
                                                           "LevelControls/Effector"],
                                 "_achievementText": "LevelControls/FinishCanvas/Praise"}]})

    # One trigger under the whole course and past both ends: every gap and edge falls into it.
    objs.append({"name": "KillZone", "position": [num((left + right) / 2), -8], "components": [
        {"type": "BoxCollider2D", "size": [num(right - left + 80), 4], "isTrigger": True},
        {"type": "GroundEndScript"}]})
    for i, r in enumerate(d.get("route", [])):
        w = f"{where}: field 'route' [{i}]"
        numbers(r, 2, w)
        need(len(r) == 2 or (len(r) == 3 and r[2] == "rest"), w, "expects [x, y] or [x, y, \"rest\"]")
    return {"objects": objs}


def write_scene(scene):
    """One object per line, as the hand-written scenes read."""
    lines = ["{", '  "objects": [']
    for i, o in enumerate(scene["objects"]):
        sep = "," if i + 1 < len(scene["objects"]) else ""
        lines.append("    " + json.dumps(o, separators=(", ", ": ")) + sep)
    lines += ["  ]", "}", ""]
    return "\n".join(lines)


def load(n, folder):
    path = os.path.join(folder, f"level_{n}.json")
    file = os.path.relpath(path, ROOT)
    try:
        with open(path, encoding="utf-8") as fh:
            return json.load(fh), file
    except OSError as e:
        raise LevelError(f"{file}: cannot be read ({e.strerror})")
    except json.JSONDecodeError as e:
        raise LevelError(f"{file}:{e.lineno}: {e.msg}")


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    levels = LEVELS
    if "--levels" in args:  # another folder of descriptions, for trying one out
        i = args.index("--levels")
        if i + 1 >= len(args):
            raise SystemExit("make_levels: --levels needs a folder")
        levels = os.path.abspath(args[i + 1])
        del args[i:i + 2]
    for a in args:
        if not a.isdigit():
            raise SystemExit(f"make_levels: '{a}' is no level number")
    wanted = [int(a) for a in args] or sorted(
        int(f[6:-5]) for f in os.listdir(levels) if f.startswith("level_") and f[6:-5].isdigit() and f.endswith(".json"))
    stale = []
    try:
        for n in wanted:
            d, file = load(n, levels)
            if isinstance(d, dict) and d.get("handmade"):
                continue
            out = os.path.join(SCENES, f"level_{n}.json")
            text = write_scene(expand(n, d, file))
            if check:
                try:
                    with open(out, encoding="utf-8") as fh:
                        same = fh.read() == text
                except OSError:
                    same = False
                if not same:
                    stale.append(f"content/scenes/level_{n}.json")
                continue
            with open(out, "w", encoding="utf-8", newline="\n") as fh:
                fh.write(text)
    except LevelError as e:
        raise SystemExit(f"make_levels: {e}")
    if stale:
        raise SystemExit(f"make_levels: not made from its description (run scripts/make_levels.py): {', '.join(stale)}")
    print(f"make_levels: {len(wanted)} scenes {'checked' if check else 'written'}")


if __name__ == "__main__":
    main()
