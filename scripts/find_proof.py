#!/usr/bin/env python3
"""Finds a run that finishes a level and writes it as an input script, tests/levels/level_N.input.

It steers the character along the route of levels/level_N.json with the headless runner: a few frames at
a time it reads where the torso and the camera are, points the cursor from the torso towards the next
waypoint, and at a waypoint marked "rest" lets go until the time-out bar is full again. The game is
deterministic at a fixed frame time, so the events found replay the same run. It fails, saying where,
when the character dies or the bar runs out on the way; then change the route (or the level).

    python3 scripts/find_proof.py [--runner build/bin/tugdoll] N [N ...]
    python3 scripts/find_proof.py --check-hold N     a pointer held at one spot must not finish level N
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCREEN_W, SCREEN_H = 1920, 1080
CAMERA_SIZE = 5.5               # the level camera's half height in world units
PPU = SCREEN_H / (2 * CAMERA_SIZE)
CHUNK = 8                       # frames between looks at the game
REACH = 260                     # pixels from the torso to the cursor
SAFE = (160, 260, 1600, 880)    # where the cursor may be: clear of the interface's controls
BAR_MAX, BAR_PULL = 6.0, 1.0    # the time-out bar on a fresh save: drains and refills one a second
FIRST_FRAME = 3                 # the level's first frame in a run started with --scene
TRACE = "Torso,Main Camera,LevelControls/FinishCanvas/*,LevelControls/PanelCanvas/*"


def level_index(n):
    return n + 2


class Runner:
    def __init__(self, binary, n):
        self.binary = binary
        self.n = n

    def run(self, script, frames):
        with tempfile.TemporaryDirectory() as data, tempfile.NamedTemporaryFile("w", suffix=".input") as f:
            f.write(script)
            f.flush()
            cmd = [self.binary, "--headless", "--scene", str(level_index(self.n)), "--dt", "1/60",
                   "--data-dir", data, "--input", f.name, "--frames", str(frames), "--trace", TRACE]
            out = subprocess.run(cmd, capture_output=True, text=True)
            if out.returncode != 0:
                raise SystemExit(f"find_proof: level {self.n}: the runner failed: {out.stderr.strip()}")
        return [state(json.loads(line)) for line in out.stdout.splitlines() if line.startswith("{")]


def state(line):
    s = {"frame": line["frame"], "torso": None, "camera": None, "finished": False, "dead": False}
    for o in line["objects"]:
        if o["name"] == "Torso":
            s["torso"] = o["pos"][:2]
        elif o["name"] == "Main Camera":
            s["camera"] = o["pos"][:2]
        elif o["path"] == "LevelControls/FinishCanvas/Panel":
            s["finished"] = True
        elif o["path"] == "LevelControls/PanelCanvas/PlayerDeadPanel":
            s["dead"] = True
    return s


def to_screen(p, cam):
    return (SCREEN_W / 2 + (p[0] - cam[0]) * PPU, SCREEN_H / 2 - (p[1] - cam[1]) * PPU)


def aim(torso, camera, target):
    """The screen point that pulls the torso towards `target`, kept inside the safe box."""
    tx, ty = to_screen(torso, camera)
    dx, dy = target[0] - torso[0], -(target[1] - torso[1])
    d = math.hypot(dx, dy) or 1.0
    dx, dy = dx / d, dy / d
    reach = REACH
    x0, y0, x1, y1 = SAFE
    for _ in range(40):
        px, py = tx + dx * reach, ty + dy * reach
        if x0 <= px <= x1 and y0 <= py <= y1:
            break
        reach *= 0.85
    return min(max(px, x0), x1), min(max(py, y0), y1)


def load_route(n):
    with open(os.path.join(ROOT, "levels", f"level_{n}.json"), encoding="utf-8") as fh:
        d = json.load(fh)
    route = d.get("route")
    if not route:
        raise SystemExit(f"find_proof: levels/level_{n}.json has no route")
    return [(float(r[0]), float(r[1]), len(r) > 2) for r in route]


def find(runner, n, verbose):
    route = load_route(n)
    events = [f"# Level {n}: found by scripts/find_proof.py along the route of levels/level_{n}.json"]
    frame = FIRST_FRAME + 30  # let the character land first
    held = False
    bar = BAR_MAX
    resting = False
    nxt = 0
    while True:
        states = runner.run("\n".join(events) + "\n", frame)
        s = states[-1]
        if any(x["finished"] for x in states):
            if held:
                events.append(f"at {frame + 1} pointer up")
            return events, frame
        if s["dead"] or s["torso"] is None:
            where = s["torso"] or "?"
            raise SystemExit(f"find_proof: level {n}: died on the way to waypoint {nxt} near {where} "
                             f"at frame {frame}")
        torso, cam = s["torso"], s["camera"]
        if resting:
            need = int(math.ceil((BAR_MAX - bar) * 60)) + 2
            frame += need
            bar = BAR_MAX
            resting = False
            continue
        if nxt >= len(route):
            if frame > 60 * 240:
                raise SystemExit(f"find_proof: level {n}: the route ended at {torso} without the goal")
            frame += CHUNK
            continue
        x, y, rest = route[nxt]
        dist = math.hypot(torso[0] - x, torso[1] - y)
        if dist < (0.9 if rest else 1.1):
            if verbose:
                print(f"  waypoint {nxt} at frame {frame}, torso {torso[0]:.2f},{torso[1]:.2f} bar {bar:.2f}")
            nxt += 1
            if rest:
                events.append(f"at {frame + 1} pointer up")
                held = False
                resting = True
                frame += 1
            continue
        if bar < BAR_PULL + 0.05:
            raise SystemExit(f"find_proof: level {n}: the bar ran out on the way to waypoint {nxt} at "
                             f"{torso[0]:.2f}, {torso[1]:.2f}")
        px, py = aim(torso, cam, (x, y))
        kind = "move" if held else "down"
        events.append(f"at {frame + 1} pointer {kind} {px:.0f} {py:.0f}")
        held = True
        bar -= CHUNK / 60
        frame += CHUNK


def check_hold(runner, n):
    """Holding the pointer at one spot, wherever, must not finish the level."""
    spots = [(1500, 540), (1500, 300), (1500, 800), (1200, 540), (1550, 420), (960, 300)]
    for x, y in spots:
        script = f"at {FIRST_FRAME + 30} pointer down {x} {y}\n"
        states = runner.run(script, 60 * 40)
        if any(s["finished"] for s in states):
            raise SystemExit(f"find_proof: level {n}: holding at {x} {y} finishes it")
    print(f"find_proof: level {n}: holding at one spot does not finish it")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("levels", type=int, nargs="+")
    ap.add_argument("--runner", default=os.path.join(ROOT, "build", "bin", "tugdoll"))
    ap.add_argument("--check-hold", action="store_true")
    ap.add_argument("-v", "--verbose", action="store_true")
    a = ap.parse_args()
    for n in a.levels:
        runner = Runner(a.runner, n)
        if a.check_hold:
            check_hold(runner, n)
            continue
        events, frame = find(runner, n, a.verbose)
        out = os.path.join(ROOT, "tests", "levels", f"level_{n}.input")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w", encoding="utf-8", newline="\n") as fh:
            fh.write("\n".join(events) + "\n")
        print(f"find_proof: level {n}: the goal at frame {frame}, {len(events) - 1} events in {out}")


if __name__ == "__main__":
    main()
