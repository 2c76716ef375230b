"""The objective animals: Noto Color Emoji where the font has them, a drawn ostrich where it has none."""
from PIL import ImageDraw

from common import SS, canvas, down, emoji, rgba

# Objective value -> (sprite name suffix, emoji or None for a drawn picture).
OBJECTIVES = [
    (0, "panda", "\U0001F43C"),
    (1, "rabbit", "\U0001F430"),
    (2, "monkey", "\U0001F435"),
    (3, "chameleon", "\U0001F98E"),
    (4, "lion", "\U0001F981"),
    (5, "ostrich", None),
    (6, "elephant", "\U0001F418"),
    (7, "penguin", "\U0001F427"),
    (8, "beaver", "\U0001F9AB"),
]


def ostrich():
    """A flat, outlined ostrich in the manner of the emoji around it (Unicode has no ostrich)."""
    W, H = 128 * SS, 136 * SS
    img = canvas(W, H)
    d = ImageDraw.Draw(img)
    s = SS
    ink = rgba("#3A2A20")
    skin, skin_dark = rgba("#F2B39A"), rgba("#D98C70")
    # legs
    for x0, x1 in ((56, 50), (74, 82)):
        d.line([(x0 * s, 88 * s), (x0 * s + 2 * s, 108 * s), (x1 * s, 128 * s)], fill=ink, width=9 * s,
               joint="curve")
        d.line([(x0 * s, 88 * s), (x0 * s + 2 * s, 108 * s), (x1 * s, 128 * s)], fill=skin, width=5 * s,
               joint="curve")
        d.ellipse(((x1 - 8) * s, 124 * s, (x1 + 8) * s, 132 * s), fill=skin_dark, outline=ink, width=2 * s)
    # tail plumes
    for cx, cy, r in ((22, 62, 13), (16, 74, 11), (26, 80, 11)):
        d.ellipse(((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s), fill=rgba("#FFFFFF"), outline=ink,
                  width=2 * s)
    # body
    d.ellipse((20 * s, 50 * s, 98 * s, 98 * s), fill=rgba("#2B2B33"), outline=ink, width=3 * s)
    d.chord((34 * s, 56 * s, 84 * s, 90 * s), 200, 340, fill=rgba("#55555F"))
    d.arc((34 * s, 58 * s, 82 * s, 92 * s), 20, 160, fill=rgba("#F4F4F4"), width=3 * s)
    # neck and head
    neck = [(86 * s, 62 * s), (94 * s, 40 * s), (96 * s, 22 * s), (92 * s, 12 * s)]
    d.line(neck, fill=ink, width=14 * s, joint="curve")
    d.line(neck, fill=skin, width=10 * s, joint="curve")
    d.ellipse((80 * s, 2 * s, 104 * s, 22 * s), fill=skin, outline=ink, width=3 * s)
    d.polygon([(102 * s, 10 * s), (118 * s, 14 * s), (102 * s, 18 * s)], fill=rgba("#F0A030"), outline=ink)
    d.ellipse((92 * s, 7 * s, 99 * s, 14 * s), fill=(255, 255, 255, 255))
    d.ellipse((94 * s, 9 * s, 98 * s, 13 * s), fill=ink)
    d.line([(84 * s, 6 * s), (80 * s, 0)], fill=ink, width=2 * s)
    d.line([(88 * s, 4 * s), (86 * s, 0)], fill=ink, width=2 * s)
    return down(img, 128, 136)


def picture(value):
    for v, name, ch in OBJECTIVES:
        if v == value:
            return emoji(ch) if ch else ostrich()
    raise KeyError(value)
