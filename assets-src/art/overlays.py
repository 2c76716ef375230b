"""Blocker overlays and marks drawn over (or instead of) a tile's face, one shared atlas "Tiles/Overlays"."""
from PIL import Image, ImageDraw, ImageFilter

from common import SANS_BOLD, SS, TILE_H, TILE_W, canvas, down, font, mix, rgba, save_atlas, vgradient
from tilebody import FACE_H, FACE_W, RADIUS, body

BACK_STYLE = {"face_top": "#4BB07A", "face_bottom": "#247A4E", "edge_light": "#F3EBD2", "edge_dark": "#D9CDA6",
              "side_light": "#43A86E", "side_dark": "#1C6441", "border": "#1B5E3C"}


def _face_layer():
    return canvas(TILE_W * SS, TILE_H * SS)


def back():
    """The back of a face-down tile: green with a pale lattice."""
    tile = body(BACK_STYLE)
    layer = _face_layer()
    d = ImageDraw.Draw(layer)
    fw, fh = FACE_W * SS, FACE_H * SS
    inset = 12 * SS
    d.rounded_rectangle((inset, inset, fw - inset, fh - inset), radius=8 * SS, outline=(255, 255, 255, 120),
                        width=3 * SS)
    cx, cy = fw / 2, fh / 2
    for r in (30, 20):
        pts = [(cx, cy - r * 1.5 * SS), (cx + r * SS, cy), (cx, cy + r * 1.5 * SS), (cx - r * SS, cy)]
        d.polygon(pts, outline=(255, 255, 255, 140), width=3 * SS)
    tile.alpha_composite(down(layer, TILE_W, TILE_H))
    return tile


def hidden():
    """A hidden tile: the face is under a purple cloth marked with a question mark."""
    style = dict(BACK_STYLE, face_top="#8C6FD8", face_bottom="#5A3FA6", side_light="#6E56B8",
                 side_dark="#3A2878", border="#3E2A86")
    tile = body(style)
    layer = _face_layer()
    d = ImageDraw.Draw(layer)
    fw, fh = FACE_W * SS, FACE_H * SS
    for i in range(-6, 12):
        x = i * 22 * SS
        d.line([(x, 0), (x + fh * 0.6, fh)], fill=(255, 255, 255, 28), width=6 * SS)
    d.text((fw / 2, fh / 2 + 4 * SS), "?", font=font(SANS_BOLD, 96 * SS), fill=(255, 255, 255, 235),
           anchor="mm", stroke_width=4 * SS, stroke_fill=(60, 30, 120, 255))
    mask = Image.new("L", layer.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, fw, fh), radius=RADIUS * SS, fill=255)
    layer.putalpha(Image.composite(layer.getchannel("A"), Image.new("L", layer.size, 0), mask))
    tile.alpha_composite(down(layer, TILE_W, TILE_H))
    return tile


def frozen():
    """Ice over the whole tile: translucent blue with frost at the rim, cracks and highlights."""
    W, H = TILE_W * SS, TILE_H * SS
    fw, fh = FACE_W * SS, FACE_H * SS
    img = canvas(W, H)
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle((-2 * SS, -2 * SS, W - 2 * SS, H - 2 * SS), radius=RADIUS * SS, fill=255)
    ice = vgradient(W, H, (200, 235, 255, 150), (120, 190, 240, 170))
    ice.putalpha(Image.composite(ice.getchannel("A"), Image.new("L", (W, H), 0), m))
    img.alpha_composite(ice)
    rim = Image.new("L", (W, H), 0)
    ImageDraw.Draw(rim).rounded_rectangle((0, 0, W - 4 * SS, H - 4 * SS), radius=RADIUS * SS, outline=255,
                                          width=10 * SS)
    rim = rim.filter(ImageFilter.GaussianBlur(4 * SS))
    frost = Image.new("RGBA", (W, H), (245, 252, 255, 255))
    frost.putalpha(rim.point(lambda v: int(v * 0.85)))
    img.alpha_composite(frost)
    d = ImageDraw.Draw(img)
    cracks = [[(0.15, 0.05), (0.35, 0.25), (0.3, 0.4), (0.45, 0.55)], [(0.9, 0.3), (0.7, 0.42), (0.75, 0.6)],
              [(0.2, 0.95), (0.35, 0.8), (0.55, 0.82), (0.65, 0.7)]]
    for c in cracks:
        d.line([(x * fw, y * fh) for x, y in c], fill=(255, 255, 255, 210), width=2 * SS, joint="curve")
    d.line([(0.12 * fw, 0.35 * fh), (0.32 * fw, 0.12 * fh)], fill=(255, 255, 255, 170), width=7 * SS)
    d.line([(0.18 * fw, 0.45 * fh), (0.42 * fw, 0.16 * fh)], fill=(255, 255, 255, 110), width=4 * SS)
    return down(img, TILE_W, TILE_H)


def _band(vertical, length, thick, c1, c2, rivets):
    """A strap across the tile's face: stripes of two colours, with rivets for the steel kind."""
    W, H = (thick, length) if vertical else (length, thick)
    img = canvas(W * SS, H * SS)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, W * SS - 1, H * SS - 1), radius=4 * SS, fill=rgba(c1),
                        outline=mix(c1, (0, 0, 0), 0.45), width=2 * SS)
    if rivets:
        n = max(2, length // 30)
        for i in range(n):
            t = (i + 0.5) / n
            cx, cy = ((W / 2) * SS, t * H * SS) if vertical else (t * W * SS, (H / 2) * SS)
            r = 3.5 * SS
            d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=rgba(c2), outline=mix(c1, (0, 0, 0), 0.5), width=SS)
    else:
        step = 14 * SS
        for k in range(-H * SS, (W + H) * SS, step):
            if vertical:
                d.line([(0, k), (W * SS, k + W * SS * 0.8)], fill=rgba(c2), width=4 * SS)
            else:
                d.line([(k, H * SS), (k + H * SS * 0.8, 0)], fill=rgba(c2), width=4 * SS)
        d.rounded_rectangle((0, 0, W * SS - 1, H * SS - 1), radius=4 * SS, outline=mix(c1, (0, 0, 0), 0.45),
                            width=2 * SS)
    return down(img, W, H)


def wrap_piece(side, upgraded):
    """One piece of a wrap, drawn in a tile-sized sprite along its side of the face."""
    tile = canvas(TILE_W, TILE_H)
    thick = 20
    if upgraded:
        c1, c2 = "#8C98A8", "#E6ECF4"
    else:
        c1, c2 = "#C0392B", "#F5B041"
    if side in ("left", "right"):
        band = _band(True, FACE_H - 6, thick, c1, c2, upgraded)
        x = 5 if side == "left" else FACE_W - thick - 5
        tile.alpha_composite(band, (x, 3))
    else:
        band = _band(False, FACE_W - 6, thick, c1, c2, upgraded)
        y = 5 if side == "top" else FACE_H - thick - 5
        tile.alpha_composite(band, (3, y))
    return tile


def lightning():
    """The lightning power-up tile: a bolt on a deep blue face in a golden ring."""
    style = dict(BACK_STYLE, face_top="#3C6FE0", face_bottom="#1D3E9C", side_light="#E8B73A", side_dark="#8F6410",
                 border="#163070")
    tile = body(style)
    layer = _face_layer()
    d = ImageDraw.Draw(layer)
    fw, fh = FACE_W * SS, FACE_H * SS
    cx, cy, r = fw / 2, fh / 2, fw * 0.4
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(255, 255, 255, 40), outline=rgba("#FFD34D"), width=5 * SS)
    bolt = [(0.58, 0.08), (0.28, 0.55), (0.48, 0.55), (0.38, 0.92), (0.74, 0.42), (0.53, 0.42), (0.66, 0.08)]
    pts = [(cx - r + x * 2 * r, cy - r + y * 2 * r) for x, y in bolt]
    d.polygon(pts, fill=rgba("#FFE14D"), outline=rgba("#B8860B"))
    d.line(pts + [pts[0]], fill=rgba("#9A6A00"), width=3 * SS, joint="curve")
    glowed = layer.filter(ImageFilter.GaussianBlur(6 * SS))
    out = _face_layer()
    out.alpha_composite(glowed)
    out.alpha_composite(layer)
    tile.alpha_composite(down(out, TILE_W, TILE_H))
    return tile


def chameleon_mark():
    """A small corner badge that marks the tile the chameleon sits on."""
    from common import emoji, fit
    size = 44
    img = canvas(size * SS, size * SS)
    d = ImageDraw.Draw(img)
    d.ellipse((0, 0, size * SS - 1, size * SS - 1), fill=rgba("#FFFFFF"), outline=rgba("#2E9E52"), width=3 * SS)
    img = down(img, size, size)
    liz = fit(emoji("\U0001F98E"), 34, 34)
    img.alpha_composite(liz, ((size - liz.width) // 2, (size - liz.height) // 2))
    tile = canvas(TILE_W, TILE_H)
    tile.alpha_composite(img, (FACE_W - size - 2, 2))
    return tile


def build():
    sprites = {"back": back(), "hidden": hidden(), "frozen": frozen(), "lightning": lightning(),
               "chameleon": chameleon_mark()}
    for side in ("left", "right"):
        sprites["wrap_" + side] = wrap_piece(side, False)
    for side in ("left", "right", "top", "bottom"):
        sprites["wrap4_" + side] = wrap_piece(side, True)
    save_atlas("Tiles/Overlays", sprites, max_width=1400)
    print("overlays")
    return sprites
