"""Pack pictures (Config/ChaptersAtlas), level icons (MapIcon/<pack>) and the application icon."""
import json
import os

import numpy as np
from PIL import Image, ImageDraw

from common import (RES, SANS_BOLD, SS, canvas, down, emoji, fit, font, mix, paste_center, rgba, save_atlas,
                    save_sprite, shadow_of, vgradient)
import faces

# One scene per pack: sky top, sky bottom, three hill colours (far to near), motif emoji.
PACKS = [
    ("Bamboo Grove", "#BFE6C8", "#F4F1D0", ("#8BC49A", "#5A9E6E", "#2F6E47"), "\U0001F38B"),
    ("Lotus Pond", "#BFDDF2", "#F3E6F0", ("#9CC3D8", "#6FA0BF", "#3F7896"), "\U0001FAB7"),
    ("Mountain Temple", "#F7D9B5", "#FCEFD8", ("#C9A98E", "#9C7A66", "#5E4A42"), "\U0001F3EF"),
    ("Cherry Blossom", "#FAD4E0", "#FFF3F6", ("#E7A9C0", "#C97C9C", "#8E4E6E"), "\U0001F338"),
    ("Golden Desert", "#FBE2A6", "#FFF6DA", ("#E8C07A", "#D19A4E", "#A36B2A"), "\U0001F42A"),
    ("Ocean Breeze", "#A8DDF5", "#E6F7FF", ("#7FC4E3", "#3E9BC9", "#1D6E9C"), "\U0001F3DD"),
    ("Snow Peaks", "#CFE3F7", "#F5FAFF", ("#B8CCE0", "#8FA8C6", "#5D7697"), "\U0001F3D4"),
    ("Autumn Maple", "#F8C99A", "#FFEBD2", ("#E39C6A", "#C2663A", "#8A3B1E"), "\U0001F341"),
    ("Moonlit Night", "#2A3570", "#6B5A9E", ("#3E4C8A", "#2C3872", "#1A2250"), "\U0001F319"),
    ("Dragon Gate", "#F5B9A0", "#FFE7C9", ("#D98A6E", "#B0584A", "#74302E"), "\U0001F409"),
]


def ridge(width, base, amp, seed, rough=6):
    rng = np.random.RandomState(seed)
    xs = np.linspace(0, 1, width)
    y = np.zeros(width)
    for k in range(1, rough + 1):
        y += rng.uniform(0.3, 1.0) / k * np.sin(2 * np.pi * (k * xs + rng.uniform()))
    return base - amp * y / 1.5


def pack_picture(i, w=512, h=288):
    name, top, bottom, hills, motif = PACKS[i]
    W, H = w * SS // 2, h * SS // 2
    img = vgradient(W, H, top, bottom)
    d = ImageDraw.Draw(img)
    sun = (0.78 * W, 0.3 * H, 0.11 * H)
    d.ellipse((sun[0] - sun[2], sun[1] - sun[2], sun[0] + sun[2], sun[1] + sun[2]),
              fill=mix(bottom, "#FFFFFF", 0.6))
    for k, c in enumerate(hills):
        ys = ridge(W, H * (0.55 + 0.13 * k), H * (0.12 - 0.02 * k), seed=i * 10 + k)
        pts = [(x, ys[x]) for x in range(0, W, 4)] + [(W, H), (0, H)]
        d.polygon(pts, fill=rgba(c))
    img = down(img, w, h)
    pic = fit(emoji(motif), h * 0.55, h * 0.55)
    sh = shadow_of(pic, 4, opacity=0.35, offset=(3, 4))
    x, y = int(w * 0.2), int(h * 0.52 - pic.height / 2)
    img.alpha_composite(sh, (x, y))
    img.alpha_composite(pic, (x, y))
    # Rounded card corners.
    m = Image.new("L", (w * 4, h * 4), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, w * 4 - 1, h * 4 - 1), radius=24 * 4, fill=255)
    img.putalpha(m.resize((w, h), Image.LANCZOS))
    return img


def level_icon(pack, level, size=(132, 150)):
    """A small tile with the level's number and the pack's colours."""
    w, h = size
    _, top, bottom, hills, motif = PACKS[pack - 1]
    W, H = w * SS, h * SS
    img = canvas(W, H)
    d = ImageDraw.Draw(img)
    depth = 8 * SS
    d.rounded_rectangle((depth, depth, W - 1, H - 1), radius=18 * SS, fill=rgba(hills[2]))
    face = (0, 0, W - depth - 1, H - depth - 1)
    grad = vgradient(W, H, mix(top, "#FFFFFF", 0.55), mix(bottom, hills[0], 0.35))
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle(face, radius=18 * SS, fill=255)
    grad.putalpha(m)
    img.alpha_composite(grad)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(face, radius=18 * SS, outline=rgba(hills[1]), width=3 * SS)
    cx, cy = face[2] / 2, face[3] / 2
    size_pt = 64 if level < 100 else 50
    d.text((cx, cy + 2 * SS), str(level), font=font(SANS_BOLD, size_pt * SS), fill=rgba("#FFFFFF"), anchor="mm",
           stroke_width=5 * SS, stroke_fill=rgba(hills[2]))
    return down(img, w, h)


def app_icon(size=512):
    W = size * SS
    img = vgradient(W, W, "#2F8F62", "#134B33")
    m = Image.new("L", (W, W), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, W - 1, W - 1), radius=W // 5, fill=255)
    img.putalpha(m)
    small = down(img, size, size)
    from tilebody import body
    from tilesets import SETS
    style = SETS[0]
    tile = body(style)
    glyph = faces.glyph_face(4, "red", style["palette"])
    faces.place_content(tile, glyph)
    back = body(style)
    faces.place_content(back, faces.glyph_face(5, "green", style["palette"]))
    scale = size * 0.62 / tile.height
    t1 = tile.resize((int(tile.width * scale), int(tile.height * scale)), Image.LANCZOS)
    t2 = back.resize(t1.size, Image.LANCZOS).rotate(-12, expand=True, resample=Image.BICUBIC)
    for t, cx, cy in ((t2, 0.62, 0.47), (t1.rotate(8, expand=True, resample=Image.BICUBIC), 0.42, 0.53)):
        sh = shadow_of(t, 8, opacity=0.5, offset=(6, 10))
        paste_center(small, sh, size * cx, size * cy)
        paste_center(small, t, size * cx, size * cy)
    return small


def build():
    with open(os.path.join(RES, "Config", "GameConfig.json")) as fh:
        map_in_pack = json.load(fh)["mapInPack"]
    packs = len(map_in_pack) - 1
    assert packs <= len(PACKS), "more packs than pictures"
    pictures = {str(p + 1): pack_picture(p) for p in range(packs)}
    save_atlas("Config/ChaptersAtlas", pictures, max_width=1600)
    for p in range(1, packs + 1):
        icons = {str(m): level_icon(p, m) for m in range(1, map_in_pack[p] + 1)}
        save_atlas("MapIcon/%d" % p, icons, max_width=1400)
    icon = app_icon()
    save_sprite("UI/AppIcon", icon)
    print("packs", packs, "level icons", sum(map_in_pack))
    return pictures, icon
