"""Shared drawing helpers: supersampled shapes, fonts, glyphs, atlas packing and writing."""
import json
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "resources")
PREVIEW = os.path.join(ROOT, "assets-src", "preview")

FONT_DIR = "/usr/share/fonts/truetype/noto"
SYMBOLS2 = os.path.join(FONT_DIR, "NotoSansSymbols2-Regular.ttf")
EMOJI = os.path.join(FONT_DIR, "NotoColorEmoji.ttf")
SANS = os.path.join(FONT_DIR, "NotoSans-Regular.ttf")
SANS_BOLD = os.path.join(FONT_DIR, "NotoSans-Bold.ttf")
SERIF_BOLD = os.path.join(FONT_DIR, "NotoSerif-Bold.ttf")

# A grid node is 1.3128 x 1.9825 world units; at 100 pixels per unit a face is 131 x 198 px.
PPU = 100
TILE_W, TILE_H = 131, 198
SS = 4  # supersampling factor for smooth edges

_font_cache = {}


def font(path, size):
    key = (path, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, size)
    return _font_cache[key]


def rgba(c, a=255):
    if isinstance(c, str):
        c = c.lstrip("#")
        return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) + (a,)
    return tuple(c[:3]) + ((c[3] if len(c) > 3 else a),)


def mix(c1, c2, t):
    a, b = rgba(c1), rgba(c2)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def canvas(w, h, fill=(0, 0, 0, 0)):
    return Image.new("RGBA", (w, h), fill)


def down(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def vgradient(w, h, top, bottom):
    """A vertical gradient image from colour top to colour bottom."""
    col = Image.new("RGBA", (1, h))
    for y in range(h):
        col.putpixel((0, y), mix(top, bottom, y / max(1, h - 1)))
    return col.resize((w, h))


def rgradient(w, h, inner, outer):
    """A radial gradient, inner colour at the centre, outer at the corners' circle."""
    size = 256
    g = Image.new("L", (size, size))
    px = g.load()
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5) / (size / 2)
            px[x, y] = int(min(1.0, d) * 255)
    g = g.resize((w, h), Image.BILINEAR)
    a, b = Image.new("RGBA", (w, h), rgba(inner)), Image.new("RGBA", (w, h), rgba(outer))
    return Image.composite(b, a, g)


def rounded_mask(w, h, box, radius):
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).rounded_rectangle(box, radius=radius, fill=255)
    return m


def paste_fill(dst, fill_img, mask):
    """Composites fill_img over dst where mask is set (mask and fill the size of dst)."""
    layer = fill_img.copy()
    layer.putalpha(ImageChops.multiply(fill_img.getchannel("A"), mask))
    dst.alpha_composite(layer)


def tint_mask(mask, colour_img):
    """An RGBA image coloured by colour_img whose alpha is mask."""
    out = colour_img.copy()
    out.putalpha(ImageChops.multiply(mask, colour_img.getchannel("A")))
    return out


def shadow_of(img, radius, colour=(0, 0, 0), opacity=0.5, offset=(0, 0)):
    a = img.getchannel("A").point(lambda v: int(v * opacity))
    a = a.filter(ImageFilter.GaussianBlur(radius))
    sh = Image.new("RGBA", img.size, rgba(colour))
    sh.putalpha(a)
    out = canvas(*img.size)
    out.alpha_composite(sh, offset)
    return out


def fit(img, w, h, upscale=True):
    """Scales img (keeping its aspect) to fit inside w x h."""
    s = min(w / img.width, h / img.height)
    if not upscale:
        s = min(s, 1.0)
    return img.resize((max(1, round(img.width * s)), max(1, round(img.height * s))), Image.LANCZOS)


def paste_center(dst, img, cx, cy):
    dst.alpha_composite(img, (int(round(cx - img.width / 2)), int(round(cy - img.height / 2))))


def trim(img):
    box = img.getchannel("A").getbbox()
    return img.crop(box) if box else img


def emoji(ch):
    """A colour emoji from Noto Color Emoji at its native 109 px size, trimmed."""
    f = font(EMOJI, 109)
    img = canvas(200, 200)
    ImageDraw.Draw(img).text((100, 100), ch, font=f, embedded_color=True, anchor="mm")
    return trim(img)


def text_image(text, path, size, fill, stroke=0, stroke_fill=None):
    f = font(path, size)
    box = f.getbbox(text, stroke_width=stroke, anchor="ls")
    w, h = box[2] - box[0] + 4, box[3] - box[1] + 4
    img = canvas(w, h)
    ImageDraw.Draw(img).text((2 - box[0], 2 - box[1]), text, font=f, fill=rgba(fill), anchor="ls",
                             stroke_width=stroke, stroke_fill=rgba(stroke_fill) if stroke_fill else None)
    return img


def mahjong_glyph(index, height):
    """The inside of Mahjong Tiles glyph U+1F000 + index (its frame cut off) as an alpha mask."""
    size = height * 2
    f = font(SYMBOLS2, size)
    ch = chr(0x1F000 + index)
    x0, y0, x1, y1 = f.getbbox(ch)
    m = Image.new("L", (x1 + 4, y1 + 4), 0)
    ImageDraw.Draw(m).text((0, 0), ch, font=f, fill=255)
    # The glyph draws a tile outline; cut well inside it and trim to the ink.
    inset_x, inset_y = int((x1 - x0) * 0.075), int((y1 - y0) * 0.065)
    m = m.crop((x0 + inset_x, y0 + inset_y, x1 - inset_x, y1 - inset_y))
    box = m.getbbox()
    return m.crop(box) if box else m


# ---------------------------------------------------------------------------------------------
# Atlases


def pack(sprites, pad=2, max_width=2048):
    """Shelf-packs named sprites; returns (image, list of (name, x, y, w, h))."""
    order = sorted(sprites.items(), key=lambda kv: (-kv[1].height, kv[0]))
    x = y = shelf = 0
    width = 0
    places = []
    for name, img in order:
        if x + img.width + pad > max_width:
            x, y, shelf = 0, y + shelf + pad, 0
        places.append((name, x, y, img.width, img.height))
        x += img.width + pad
        shelf = max(shelf, img.height)
        width = max(width, x)
    height = y + shelf
    sheet = canvas(width, height)
    for name, px, py, _, _ in places:
        sheet.alpha_composite(sprites[name], (px, py))
    return sheet, sorted(places)


def save_png(img, name):
    path = os.path.join(RES, name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
    return path


def save_json(obj, name, suffix=".json"):
    path = os.path.join(RES, name + suffix)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as fh:
        json.dump(obj, fh, indent=1)
        fh.write("\n")


def save_atlas(name, sprites, ppu=PPU, pivots=None, pad=2, max_width=2048):
    """Writes resources/<name>.png and <name>.atlas.json (pivots: name -> (px, py), default centre)."""
    sheet, places = pack(sprites, pad=pad, max_width=max_width)
    save_png(sheet, name)
    pivots = pivots or {}
    entries = []
    for n, x, y, w, h in places:
        px, py = pivots.get(n, (0.5, 0.5))
        entries.append({"name": n, "x": x, "y": y, "w": w, "h": h, "pivotX": px, "pivotY": py})
    save_json({"pixelsPerUnit": ppu, "sprites": entries}, name, ".atlas.json")
    return sheet


def save_sprite(name, img, ppu=None, pivot=None):
    save_png(img, name)
    if ppu is not None or pivot is not None:
        px, py = pivot or (0.5, 0.5)
        save_json({"pixelsPerUnit": ppu or PPU, "pivotX": px, "pivotY": py}, name, ".sprite.json")


def save_preview(img, name):
    os.makedirs(PREVIEW, exist_ok=True)
    img.convert("RGB").save(os.path.join(PREVIEW, name + ".png"), optimize=True)
