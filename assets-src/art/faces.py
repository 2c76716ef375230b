"""Face content: Mahjong glyphs, emoji and counted shapes, each drawn into a tile's face."""
import math

from PIL import Image, ImageChops, ImageDraw

from common import SS, canvas, down, emoji, fit, mahjong_glyph, mix, paste_center, rgba, vgradient
from tilebody import CONTENT

# Type order of the traditional sets: glyph index in the Mahjong Tiles block and its suit.
TRADITIONAL = ([(0x19 + i, "dots") for i in range(9)] + [(0x10 + i, "bamboo") for i in range(9)] +
               [(0x07 + i, "characters") for i in range(9)] + [(i, "winds") for i in range(4)] +
               [(4, "red"), (5, "green"), (6, "white")] + [(0x22 + i, "flowers") for i in range(4)] +
               [(0x26 + i, "seasons") for i in range(4)])


def _glyph_fill(mask, top, bottom):
    grad = vgradient(mask.width, mask.height, top, bottom)
    grad.putalpha(ImageChops.multiply(mask, grad.getchannel("A")))
    return grad


def glyph_face(index, suit, palette):
    """A traditional face: the glyph cut from its frame, coloured by suit, fit into the content box."""
    _, _, cw, ch = CONTENT
    mask = mahjong_glyph(index, ch * SS)
    # Stretch slightly upright: the tile is taller than the glyph's own frame.
    s = min(cw * SS / mask.width, ch * SS / mask.height * 1.0)
    w, h = int(mask.width * s), int(min(ch * SS, mask.height * s * 1.18))
    mask = mask.resize((w, h), Image.LANCZOS)
    top, bottom = palette[suit]
    if suit == "characters":
        # The numeral above in the dark ink, the character for ten thousand below in red.
        split = int(h * 0.40)
        upper = _glyph_fill(mask.crop((0, 0, w, split)), *palette["numeral"])
        lower = _glyph_fill(mask.crop((0, split, w, h)), top, bottom)
        img = canvas(w, h)
        img.alpha_composite(upper, (0, 0))
        img.alpha_composite(lower, (0, split))
    else:
        img = _glyph_fill(mask, top, bottom)
    if palette.get("glow"):
        from PIL import ImageFilter
        halo = Image.new("RGBA", img.size, rgba(palette["glow"]))
        halo.putalpha(img.getchannel("A").filter(ImageFilter.GaussianBlur(3 * SS)))
        base = canvas(w, h)
        base.alpha_composite(halo)
        base.alpha_composite(halo)
        base.alpha_composite(img)
        img = base
    return down(img, max(1, w // SS), max(1, h // SS))


def emoji_face(ch, scale=1.0):
    _, _, cw, chh = CONTENT
    img = emoji(ch)
    return fit(img, cw * scale, chh * scale)


# Counted shapes: seven outlines, each with its own colour, one to six of them.
SHAPES = ["circle", "square", "triangle", "diamond", "star", "heart", "hexagon"]
SHAPE_COLOURS = ["#D8453B", "#2F6FD0", "#2E9E52", "#8E44AD", "#E29A1B", "#D6336C", "#148F8F"]
LAYOUTS = {
    1: [(0.5, 0.5)],
    2: [(0.5, 0.27), (0.5, 0.73)],
    3: [(0.5, 0.2), (0.5, 0.5), (0.5, 0.8)],
    4: [(0.28, 0.3), (0.72, 0.3), (0.28, 0.7), (0.72, 0.7)],
    5: [(0.28, 0.22), (0.72, 0.22), (0.5, 0.5), (0.28, 0.78), (0.72, 0.78)],
    6: [(0.28, 0.2), (0.72, 0.2), (0.28, 0.5), (0.72, 0.5), (0.28, 0.8), (0.72, 0.8)],
}


def shape_polygon(kind, cx, cy, r):
    if kind == "square":
        r *= 0.86
        return [(cx - r, cy - r), (cx + r, cy - r), (cx + r, cy + r), (cx - r, cy + r)]
    if kind == "triangle":
        return [(cx + r * math.cos(math.radians(a)), cy + r * 1.05 * math.sin(math.radians(a)) + r * 0.15)
                for a in (-90, 30, 150)]
    if kind == "diamond":
        return [(cx, cy - r * 1.1), (cx + r * 0.8, cy), (cx, cy + r * 1.1), (cx - r * 0.8, cy)]
    if kind == "star":
        pts = []
        for i in range(10):
            rr = r * 1.08 if i % 2 == 0 else r * 0.45
            a = math.radians(-90 + 36 * i)
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a) + r * 0.08))
        return pts
    if kind == "hexagon":
        return [(cx + r * math.cos(math.radians(30 + 60 * i)), cy + r * math.sin(math.radians(30 + 60 * i)))
                for i in range(6)]
    if kind == "heart":
        pts = []
        for i in range(60):
            t = 2 * math.pi * i / 60
            x = 16 * math.sin(t) ** 3
            y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
            pts.append((cx + x * r / 16, cy + y * r / 16 - r * 0.05))
        return pts
    return None


def draw_shape(d, kind, cx, cy, r, fill, outline):
    if kind == "circle":
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=fill, outline=outline, width=max(1, int(r * 0.16)))
        d.ellipse((cx - r * 0.45, cy - r * 0.45, cx + r * 0.45, cy + r * 0.45), fill=(255, 255, 255, 200))
        return
    pts = shape_polygon(kind, cx, cy, r)
    d.polygon(pts, fill=fill)
    d.line(pts + [pts[0]], fill=outline, width=max(1, int(r * 0.16)), joint="curve")


def shapes_face(shape_index, count):
    _, _, cw, ch = CONTENT
    W, H = cw * SS, ch * SS
    img = canvas(W, H)
    d = ImageDraw.Draw(img)
    colour = SHAPE_COLOURS[shape_index]
    r = {1: 0.36, 2: 0.3, 3: 0.24, 4: 0.22, 5: 0.2, 6: 0.2}[count] * W
    for fx, fy in LAYOUTS[count]:
        cx, cy = fx * W, fy * H
        draw_shape(d, SHAPES[shape_index], cx + r * 0.08, cy + r * 0.1, r, (0, 0, 0, 50), (0, 0, 0, 0))
        draw_shape(d, SHAPES[shape_index], cx, cy, r, rgba(colour), mix(colour, (0, 0, 0), 0.45))
    return down(img, cw, ch)


def place_content(tile, content, dy=0):
    x, y, w, h = CONTENT
    paste_center(tile, content, x + w / 2, y + h / 2 + dy)
    return tile
