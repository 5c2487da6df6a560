#!/usr/bin/env python3
"""Writes the character templates 1 to 10 from content/templates/character_0.json.

Every character shares character 0's skeleton, colliders, joints, break forces and behaviours; only the
root's name and the sprites (scripts/make_sprites.py draws a set per character) differ. Change
character_0.json and run this again, so that all of them stay in step:

    python3 scripts/make_characters.py
"""

import os
import re

COUNT = 11


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "content", "templates")
    with open(os.path.join(folder, "character_0.json"), encoding="utf-8") as fh:
        base = fh.read()
    if base.count('"name": "Character_0"') != 1:
        raise SystemExit("make_characters: character_0.json should name its root \"Character_0\" once")
    if not re.search(r"sprites/character_0_", base):
        raise SystemExit("make_characters: character_0.json uses no sprites/character_0_* sprite")
    for i in range(1, COUNT):
        text = base.replace('"name": "Character_0"', f'"name": "Character_{i}"')
        text = text.replace("sprites/character_0_", f"sprites/character_{i}_")
        with open(os.path.join(folder, f"character_{i}.json"), "w", encoding="utf-8",
                  newline="\n") as fh:
            fh.write(text)
    print(f"make_characters: character_1 to character_{COUNT - 1} written to {folder}")


if __name__ == "__main__":
    main()
