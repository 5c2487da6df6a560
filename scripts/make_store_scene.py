#!/usr/bin/env python3
"""Writes content/scenes/store.json, the store scene: the upgrades view, the vehicle carousel and the
character carousel. The carousel rows are the two tables below, one line per item; a character row gets
its picture once its preview sprite exists in content/sprites, and scrolling reaches the rows that have
one. Run from anywhere; the output is stable, so the generated file is committed."""

import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(ROOT, "content")

INK = [0.17, 0.17, 0.23, 1]
ACCENT = [1, 0.96, 0.2, 1]
WHITE = [1, 1, 1, 1]

# Vehicles: (name, price); the bars are the car templates' own speed and stay time.
# Named for their looks, as the characters are.
VEHICLES = [
    ("Mini", 0),
    ("Roll Bar", 600),
    ("Coupe", 1200),
    ("Scout", 2000),
    ("Velvet", 3000),
    ("Sunbeam", 4500),
    ("Racer", 6500),
    ("Armour", 9000),
]

# Characters: (name, price, pull speed); the pull speed is the cursor's for that character.
# Named for their looks (scripts/make_sprites.py draws them).
CHARACTERS = [
    ("Tug", 0, 3.0),
    ("Striker", 400, 3.2),
    ("Ranger", 800, 3.35),
    ("Builder", 1300, 3.45),
    ("Corsair", 1900, 3.55),
    ("Wizard", 2600, 3.65),
    ("Chef", 3400, 3.75),
    ("Sheriff", 4300, 3.88),
    ("Punk", 5300, 4.0),
    ("Gent", 6400, 4.15),
    ("Royal", 7600, 4.25),
]

ITEM_SPACING = 560
VEHICLE_SPEED_MAX = 140
VEHICLE_TIME_MAX = 8
PULL_BAR_SCALE = 10  # the character's pull speed shows as speed x 10 on the bar
CHARACTER_SPEED_MAX = 45


def car_template(i):
    with open(os.path.join(CONTENT, "templates", f"car_{i}.json")) as f:
        t = json.load(f)
    found = {}

    def walk(o):
        for c in o.get("components", []):
            if c.get("type") == "CarScript":
                found.update(c)
        for ch in o.get("children", []):
            walk(ch)

    walk(t)
    if "speed" not in found or "_time" not in found:
        raise SystemExit(f"templates/car_{i}.json: no CarScript with speed and _time")
    return found["speed"], found["_time"]


def rl(size, anchor=(0.5, 0.5), pivot=None, anchor_max=None):
    c = {"type": "RectLayout", "sizeDelta": list(size), "anchorMin": list(anchor),
         "anchorMax": list(anchor_max or anchor)}
    if pivot:
        c["pivot"] = list(pivot)
    return c


def node(name, pos=(0, 0), comps=(), children=(), active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    if tuple(pos) != (0, 0):
        o["position"] = list(pos)
    o.update(extra)
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def image(sprite=None, color=None, raycast=False, sliced=False):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = "sprites/" + sprite
    if color:
        c["color"] = color
    if not raycast:
        c["raycastTarget"] = False
    if sliced:
        c["imageType"] = "sliced"
        c["border"] = 24
    return c


def text(s, size, color=INK, align=None):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color}
    if align:
        c["align"] = align
    return c


def button(op, target="StoreManager", component="StoreManager", extra=None, **kw):
    c = {"type": "Button", "onClick": [{"target": target, "component": component, "op": op}] + (extra or [])}
    c.update(kw)
    return c


def icon_button(name, pos, size, icon, op, anchor=(0.5, 0.5), pivot=None, target="StoreManager",
                component="StoreManager", extra=None, icon_rot=None):
    ic = node("Icon", comps=[rl((size * 0.68, size * 0.68)), image(icon)])
    if icon_rot:
        ic["rotation"] = icon_rot
    return node(name, pos, [rl((size, size), anchor, pivot), image("button.svg", raycast=True),
                            button(op, target, component, extra, transition="spriteSwap",
                                   pressedSprite="sprites/button_pressed.svg")], [ic])


def panel(name, pos, size, children=(), anchor=(0.5, 0.5), pivot=None, color=None):
    return node(name, pos, [rl(size, anchor, pivot), image("panel.svg", color, sliced=True)], children)


def counter(name, pos, icon, label_name, label_extra=()):
    return panel(name, pos, (250, 110), [
        node("Icon", (14, 0), [rl((80, 80), (0, 0.5), (0, 0.5)), image(icon)]),
        node(label_name, (50, 0), [rl((-110, 0), (0, 0), anchor_max=(1, 1)), text("0", 56, align="left"),
                                   *label_extra]),
    ], anchor=(0, 1), pivot=(0, 1))


def slider(parent, name, pos, width, lo, hi, value):
    return node(name, pos, [rl((width, 56)),
                            {"type": "Slider", "minValue": lo, "maxValue": hi, "value": value,
                             "wholeNumbers": False, "fill": f"{parent}/{name}/Fill"}], [
        node("Background", comps=[rl((0, 0), (0, 0), anchor_max=(1, 1)), image("slider_bg.svg")]),
        node("Fill", comps=[rl((0, 0), (0, 0), anchor_max=(1, 1)), image("slider_fill.svg")]),
    ])


def sparkles(name, pos, colour):
    return node(name, pos, [rl((10, 10)),
                            {"type": "ParticleSystem", "simulationSpace": "local", "rate": 6, "lifetime": [1.2, 2.2],
                             "speed": [20, 70], "direction": 90, "spread": 120, "radius": 80, "size": [26, 54],
                             "sizeOverLife": [0.4, 1], "startColor": colour, "endColor": colour[:3] + [0],
                             "gravity": -3, "sprite": "sprites/star.svg"},
                            {"type": "UiParticles"}])


def upgrade_row(key, title, icon, y, lo, hi, value, op, anim):
    """An upgrade: its level bar and level, and the button whose face shows a coin and the price."""
    return node(f"{key}Row", (0, y), [rl((1500, 230)), {"type": "Animator", "controller": anim}], [
        node("Panel", comps=[rl((0, 0), (0, 0), anchor_max=(1, 1)), image("panel.svg", sliced=True)]),
        node("Icon", (40, 0), [rl((160, 160), (0, 0.5), (0, 0.5)), image(icon)]),
        node("Title", (230, 50), [rl((600, 70), (0, 0.5), (0, 0.5)), text(title, 56, align="left")]),
        slider(f"StoreCanvas/Upgrades/{key}Row", f"{key}Slider", (-90, -40), 620, lo, hi, value),
        node(f"{key}Level", (290, -40), [rl((140, 70)), text(str(value), 60)]),
        node(op, (-40, 0), [rl((300, 150), (1, 0.5), (1, 0.5)),
                            button(op, targetGraphic=f"StoreCanvas/Upgrades/{key}Row/{op}/Face")], [
            node("Face", comps=[rl((0, 0), (0, 0), anchor_max=(1, 1)), image("button.svg", raycast=True)], children=[
                node("Coin", (24, 0), [rl((70, 70), (0, 0.5), (0, 0.5)), image("icon_coin.svg")]),
                node("Price", (40, 0), [rl((-100, 0), (0, 0), anchor_max=(1, 1)), text("0", 56)]),
            ]),
        ]),
        node(f"{key}Pivot", (-190, 0), [rl((10, 10), (1, 0.5))]),
    ])


def refill_panel(name, heading, icon, count, buy):
    return node(name, active=False, comps=[rl((0, 0), (0, 0), anchor_max=(1, 1)),
                                           image("panel.svg", [0.17, 0.17, 0.23, 0.6], raycast=True, sliced=True)],
                children=[
        node("Panel", comps=[rl((860, 620)), image("panel.svg", sliced=True)]),
        node("Heading", (0, 220), [rl((700, 100)), text(heading, 72)]),
        node("Icon", (-160, 60), [rl((200, 200)), image(icon)]),
        node(count, (110, 60), [rl((260, 140)), text("0", 110, align="left")]),
        node(buy, (120, -110), [rl((360, 140)), image("button.svg", raycast=True),
                                button(buy, transition="spriteSwap", pressedSprite="sprites/button_pressed.svg")], [
            node("Icon", (30, 0), [rl((80, 80), (0, 0.5), (0, 0.5)), image("icon_coin.svg")]),
            node("Price", (50, 0), [rl((-120, 0), (0, 0), anchor_max=(1, 1)), text("200", 64)]),
        ]),
        icon_button("ExitCarsAndBubblesPurchase", (-250, -110), 140, "icon_close.svg", "ExitCarsAndBubblesPurchase"),
    ])


def carousel_view(view, data, row, component, items, bars, captions, speed_max, time_max):
    """The window with the sliding row of pictures, the scroll and buy buttons; and beside it the data:
    name, the two bars with their captions and values, and the balance."""
    target = f"StoreCanvas/{view}/Window/{row}"
    scroll = [{"target": target, "component": component, "op": "ScrollSound"}]
    pictures = [node(f"Item{i}", (i * ITEM_SPACING, 0), [rl((420, 420)), image(sprite)])
                for i, sprite in enumerate(items)]
    rows = [{"_priceS": price, "_nameS": name, "speedS": speed, "TimeS": time, **({"Selected": True} if i == 0 else {})}
            for i, (name, price, speed, time) in enumerate(bars)]
    carousel = {"type": component, "ShopDataList": rows, "clickMax": len(items) - 1, "lerpTime": 6,
                "_name": f"StoreCanvas/{data}/Name", "_price": f"StoreCanvas/{view}/BuyCarButton/Face/Price",
                "SpeedText": f"StoreCanvas/{data}/SpeedValue", "TimeText": f"StoreCanvas/{data}/TimeValue",
                "CoinsText": f"StoreCanvas/{data}/Coins/CoinText",
                "_speedSlider": f"StoreCanvas/{data}/SpeedBar", "_timeSlider": f"StoreCanvas/{data}/TimeBar",
                "MaxValue": time_max, "_PriceButton": f"StoreCanvas/{view}/BuyCarButton",
                "_selectButtonImage": "sprites/button_blue.svg",
                "_whomToAdd": [f"StoreCanvas/{data}/SpeedCaption", f"StoreCanvas/{data}/TimeCaption"],
                "_referingToWhat": captions,
                "_bigAchievementPivot": f"StoreCanvas/{view}/BuyCarButton/Pivot",
                "_bigAchievementParticle": "store_big_achievement"}
    view_node = node(view, active=False, comps=[rl((0, 0), (0, 0), anchor_max=(1, 1))], children=[
        node("Window", (-360, 40), [rl((860, 560)), image("panel.svg", [1, 1, 1, 0.9], sliced=True),
                                    {"type": "RectMask"}], [
            node(row, comps=[rl((420, 420)), carousel], children=pictures),
        ]),
        icon_button("LeftScroll", (-875, 40), 150, "icon_next.svg", "LeftScroll", target=target,
                    component=component, extra=scroll, icon_rot=[0, 0, 180]),
        icon_button("RightScroll", (155, 40), 150, "icon_next.svg", "RightScroll", target=target,
                    component=component, extra=scroll),
        node("BuyCarButton", (-360, -380), [rl((460, 160)), button("BuyCarButton", target, component,
                                                                  targetGraphic=f"StoreCanvas/{view}/BuyCarButton/Face")], [
            node("Face", comps=[rl((0, 0), (0, 0), anchor_max=(1, 1)), image("button.svg", raycast=True)], children=[
                node("Coin", (30, 0), [rl((80, 80), (0, 0.5), (0, 0.5)), image("icon_coin.svg")]),
                node("Price", (40, 0), [rl((-100, 0), (0, 0), anchor_max=(1, 1)), text("0", 60, align="center")]),
            ]),
            node("Pivot", comps=[rl((10, 10))]),
        ]),
    ])
    data_node = node(data, (580, -60), [rl((640, 700)), image("panel.svg", sliced=True)], active=False, children=[
        node("Name", (0, 265), [rl((560, 100)), text("", 72)]),
        node("SpeedCaption", (-40, 160), [rl((480, 70)), text("", 48, align="left")]),
        slider(f"StoreCanvas/{data}", "SpeedBar", (-40, 95), 480, 0, speed_max, 0),
        node("SpeedValue", (250, 95), [rl((120, 70)), text("0", 52)]),
        node("TimeCaption", (-40, -15), [rl((480, 70)), text("", 48, align="left")]),
        slider(f"StoreCanvas/{data}", "TimeBar", (-40, -80), 480, 0, time_max, 0),
        node("TimeValue", (250, -80), [rl((120, 70)), text("0", 52)]),
        node("Coins", (0, -250), [rl((360, 110)), image("panel.svg", ACCENT, sliced=True)], [
            node("Icon", (16, 0), [rl((80, 80), (0, 0.5), (0, 0.5)), image("icon_coin.svg")]),
            node("CoinText", (50, 0), [rl((-110, 0), (0, 0), anchor_max=(1, 1)), text("0", 60, align="left")]),
        ]),
    ])
    return view_node, data_node


def scene():
    sprites = os.path.join(CONTENT, "sprites")
    vehicle_rows = [(name, price, *car_template(i)) for i, (name, price) in enumerate(VEHICLES)]
    character_rows = [(name, price, round(pull * PULL_BAR_SCALE, 2), 0) for name, price, pull in CHARACTERS]
    character_pictures = []
    for i in range(len(CHARACTERS)):
        if not os.path.exists(os.path.join(sprites, f"character_{i}_preview.svg")):
            break
        character_pictures.append(f"character_{i}_preview.svg")

    cars_view, cars_data = carousel_view("CarsView", "CarData", "CarRow", "carsShopChanger",
                                         [f"car_{i}_preview.svg" for i in range(len(VEHICLES))], vehicle_rows,
                                         ["Speed", "Time (s)"], VEHICLE_SPEED_MAX, VEHICLE_TIME_MAX)
    players_view, players_data = carousel_view("PlayersView", "PlayerData", "PlayerRow", "playerShopChanger",
                                               character_pictures, character_rows, ["Pull speed", "Extra time (s)"],
                                               CHARACTER_SPEED_MAX, VEHICLE_TIME_MAX)

    store = {"type": "StoreManager",
             "_bubbleSlider": "StoreCanvas/Upgrades/BubbleRow/BubbleSlider",
             "_cursorSlider": "StoreCanvas/Upgrades/CursorRow/CursorSlider",
             "_magnitudeBubbleText": "StoreCanvas/Upgrades/BubbleRow/BubbleLevel",
             "_magnitudeCursorText": "StoreCanvas/Upgrades/CursorRow/CursorLevel",
             "_bubblePriceText": "StoreCanvas/Upgrades/BubbleRow/BubbleUpgrade/Face/Price",
             "_CursorPriceText": "StoreCanvas/Upgrades/CursorRow/CursorUpgrade/Face/Price",
             "_bubbleButton": "StoreCanvas/Upgrades/BubbleRow/BubbleUpgrade",
             "_cursorButton": "StoreCanvas/Upgrades/CursorRow/CursorUpgrade",
             "_blueButtonSprite": "sprites/button_blue.svg",
             "TopDisplayCoinsText": "StoreCanvas/TopBar/CoinPanel/CoinText",
             "_coinText": ["StoreCanvas/BubbleRefillPanel/Coins/CoinText", "StoreCanvas/CarRefillPanel/Coins/CoinText"],
             "TopDisplayBubbleText": "StoreCanvas/TopBar/BubblesLeft/Count",
             "TopDisplayCarText": "StoreCanvas/TopBar/CarsLeft/Count",
             "_UpgradesCanvas": "StoreCanvas/Upgrades",
             "_VehiclesAndPlayerCanvas": "StoreCanvas/VehiclesAndPlayer",
             "_BackBut": "StoreCanvas/BackButtonQuit",
             "_carsCanvas": "StoreCanvas/CarsView", "_CarDataCanvas": "StoreCanvas/CarData",
             "_playerCanvas": "StoreCanvas/PlayersView", "_playerDataCanvas": "StoreCanvas/PlayerData",
             "_CarAndPanelBut": "StoreCanvas/CarAndPanelBut",
             "_particles": ["StoreCanvas/Sparkles/Left", "StoreCanvas/Sparkles/Right"],
             "_panAnim": "StoreCanvas/FadePanel",
             "_achievementParticle": "store_achievement",
             "_bubblePivot": "StoreCanvas/Upgrades/BubbleRow/BubblePivot",
             "_cursorPivot": "StoreCanvas/Upgrades/CursorRow/CursorPivot",
             "_bubbleUpgradeAnim": "StoreCanvas/Upgrades/BubbleRow",
             "_cursorUpgradeAnim": "StoreCanvas/Upgrades/CursorRow",
             "_getBubblePanel": "StoreCanvas/BubbleRefillPanel", "_getCarPanel": "StoreCanvas/CarRefillPanel",
             "_bubbleLeftTextOnPanel": "StoreCanvas/BubbleRefillPanel/Count",
             "_carLeftTextOnPanel": "StoreCanvas/CarRefillPanel/Count"}

    canvas = node("StoreCanvas", comps=[{"type": "Canvas"}], children=[
        node("Sparkles", comps=[rl((0, 0), (0, 0), anchor_max=(1, 1))], children=[
            sparkles("Left", (-860, -420), [1, 0.96, 0.2, 1]),
            sparkles("Right", (860, -420), [1, 1, 1, 1]),
        ]),
        node("TopBar", comps=[rl((0, 0), (0, 0), anchor_max=(1, 1))], children=[
            # The coin advert's reward plays "addCoins" on the balance.
            counter("CoinPanel", (30, -30), "icon_coin.svg", "CoinText",
                    [{"type": "Animator", "controller": "coin_label"}]),
            counter("BubblesLeft", (310, -30), "icon_bubble.svg", "Count"),
            counter("CarsLeft", (590, -30), "icon_car.svg", "Count"),
        ]),
        node("Upgrades", comps=[rl((0, 0), (0, 0), anchor_max=(1, 1))], children=[
            upgrade_row("Bubble", "Bubble time", "icon_bubble.svg", 210, 0, 10, 5, "BubbleUpgrade", "store_upgrade"),
            upgrade_row("Cursor", "Cursor time", "cursor.svg", -40, 0, 20, 8, "CursorUpgrade", "store_upgrade"),
            icon_button("GetBubblePanel", (-500, -320), 170, "icon_bubble.svg", "GetBubblePanel"),
            icon_button("GetCarPanel", (-300, -320), 170, "icon_car.svg", "GetCarPanel"),
            node("RefillCaption", (-400, -440), [rl((420, 60)), text("Refills", 44)]),
            node("CoinAdButton", (480, -320),
                 [rl((320, 150), pivot=(0.5, 0.5)), {"type": "Rewarded_Coins", "kTextAnimator": "StoreCanvas/TopBar/CoinPanel/CoinText"}],
                 template="coin_ad_button"),
        ]),
        node("VehiclesAndPlayer", comps=[rl((0, 0), (0, 0), anchor_max=(1, 1))], children=[
            icon_button("CarButton", (-60, -320), 170, "icon_car.svg", "CarButton"),
            icon_button("PlayerButton", (140, -320), 170, "character_0_preview.svg", "PlayerButton"),
            node("ItemsCaption", (40, -440), [rl((420, 60)), text("Garage", 44)]),
        ]),
        icon_button("BackButtonQuit", (-40, -30), 150, "icon_home.svg", "BackButtonQuit", anchor=(1, 1), pivot=(1, 1)),
        cars_view, cars_data, players_view, players_data,
        node("CarAndPanelBut", active=False, comps=[rl((0, 0), (0, 0), anchor_max=(1, 1))], children=[
            icon_button("BackButton", (-40, -30), 150, "icon_back.svg", "BackButton", anchor=(1, 1), pivot=(1, 1)),
        ]),
        refill_panel("BubbleRefillPanel", "Bubble refill", "icon_bubble.svg", "Count", "GetBubbleButton"),
        refill_panel("CarRefillPanel", "Car refill", "icon_car.svg", "Count", "GetCarButton"),
        node("FadePanel", comps=[rl((0, 0), (0, 0), anchor_max=(1, 1)), image(None, [0.17, 0.17, 0.23, 0]),
                                 {"type": "Animator", "controller": "store_fade"}]),
    ])
    # The refill panels show the balance too.
    for panel_node in canvas["children"]:
        if panel_node["name"] in ("BubbleRefillPanel", "CarRefillPanel"):
            panel_node["children"].insert(4, node("Coins", (0, -240), [rl((300, 90)), image("panel.svg", ACCENT, sliced=True)], [
                node("Icon", (12, 0), [rl((64, 64), (0, 0.5), (0, 0.5)), image("icon_coin.svg")]),
                node("CoinText", (40, 0), [rl((-90, 0), (0, 0), anchor_max=(1, 1)), text("0", 52, align="left")]),
            ]))
    return {"objects": [
        node("Main Camera", (0, 0), [{"type": "Camera", "size": 4.5, "background": [0.56, 0.83, 1, 1]}],
             tag="MainCamera", **{"position": [0, 0, -10]}),
        node("Sky", (0, 0), [{"type": "SpriteRenderer", "sprite": "sprites/sky.svg", "drawMode": "tiled",
                               "size": [20, 10.8], "sortingLayer": -10}]),
        node("StoreManager", comps=[store]),
        canvas,
    ]}


def dump(o, f):
    """One object per line at the top level and for the canvas's direct children, as the other scenes."""
    f.write('{\n  "objects": [\n')
    objs = o["objects"]
    for i, obj in enumerate(objs):
        f.write("    " + json.dumps(obj) + ("," if i + 1 < len(objs) else "") + "\n")
    f.write("  ]\n}\n")


if __name__ == "__main__":
    out = os.path.join(CONTENT, "scenes", "store.json")
    with open(out, "w") as f:
        dump(scene(), f)
    print("wrote", os.path.relpath(out, ROOT))
