"""The tile body: a rounded face raised over its side, drawn at 4x and reduced."""
from PIL import Image, ImageDraw, ImageFilter

from common import (SS, TILE_H, TILE_W, canvas, down, mix, paste_fill, rgba, rounded_mask,
                    vgradient)

# Layers sit 0.18 x 0.2 world units up-left of the one below; the side shows on the right and bottom.
SIDE_X, SIDE_Y = 12, 14
FACE_W, FACE_H = TILE_W - SIDE_X - 1, TILE_H - SIDE_Y - 1
RADIUS = 14
# Where face content goes, in tile pixels (left, top, width, height).
CONTENT = (8, 8, FACE_W - 16, FACE_H - 16)


def face_center():
    """Centre of the face relative to the sprite's centre, in pixels (x right, y down)."""
    return (FACE_W / 2 - TILE_W / 2, FACE_H / 2 - TILE_H / 2)


def body(style, face_top=None, face_bottom=None):
    """A blank tile of the style as a 131 x 198 RGBA image."""
    W, H = TILE_W * SS, TILE_H * SS
    fw, fh, r = FACE_W * SS, FACE_H * SS, RADIUS * SS
    img = canvas(W, H)
    d = ImageDraw.Draw(img)
    steps = 28
    sx, sy = SIDE_X * SS, SIDE_Y * SS
    for i in range(steps, 0, -1):
        t = i / steps
        ox, oy = int(sx * t), int(sy * t)
        if t > 0.45:  # the back layer
            c = mix(style["side_light"], style["side_dark"], (t - 0.45) / 0.55)
        else:  # the face layer's edge
            c = mix(style["edge_light"], style["edge_dark"], t / 0.45)
        d.rounded_rectangle((ox, oy, ox + fw, oy + fh), radius=r, fill=c)
    # A thin dark seam between the two layers of the side.
    seam = canvas(W, H)
    ox, oy = int(sx * 0.45), int(sy * 0.45)
    ImageDraw.Draw(seam).rounded_rectangle((ox, oy, ox + fw, oy + fh), radius=r,
                                           outline=mix(style["side_dark"], (0, 0, 0), 0.3)[:3] + (120,),
                                           width=SS)
    img.alpha_composite(seam)
    # The face with a soft vertical gradient, a bright inner rim and a dark outline.
    grad = vgradient(W, H, face_top or style["face_top"], face_bottom or style["face_bottom"])
    paste_fill(img, grad, rounded_mask(W, H, (0, 0, fw, fh), r))
    rim = canvas(W, H)
    ImageDraw.Draw(rim).rounded_rectangle((SS * 2, SS * 2, fw - SS * 2, fh - SS * 2), radius=r - SS * 2,
                                          outline=(255, 255, 255, 110), width=SS * 2)
    img.alpha_composite(rim)
    ImageDraw.Draw(img).rounded_rectangle((0, 0, fw, fh), radius=r, outline=rgba(style["border"]), width=SS)
    return down(img, TILE_W, TILE_H)


def shadow_sprite():
    """A soft shadow under a tile, larger than the tile so the blur is not cut."""
    pad = 10
    W, H = (TILE_W + 2 * pad) * SS, (TILE_H + 2 * pad) * SS
    m = Image.new("L", (W, H), 0)
    x0, y0 = (pad + 5) * SS, (pad + 7) * SS
    ImageDraw.Draw(m).rounded_rectangle((x0, y0, x0 + (TILE_W - 4) * SS, y0 + (TILE_H - 4) * SS),
                                        radius=RADIUS * SS, fill=120)
    m = m.filter(ImageFilter.GaussianBlur(5 * SS))
    img = Image.new("RGBA", (W, H), (10, 16, 24, 255))
    img.putalpha(m)
    return down(img, TILE_W + 2 * pad, TILE_H + 2 * pad)


def select_sprite(colour):
    """A glowing ring around the face; the sprite's centre is the tile's centre."""
    pad = 12
    W, H = (TILE_W + 2 * pad) * SS, (TILE_H + 2 * pad) * SS
    box = (pad * SS - 3 * SS, pad * SS - 3 * SS, (pad + FACE_W + 3) * SS, (pad + FACE_H + 3) * SS)
    glow = Image.new("L", (W, H), 0)
    ImageDraw.Draw(glow).rounded_rectangle(box, radius=(RADIUS + 3) * SS, outline=255, width=10 * SS)
    glow = glow.filter(ImageFilter.GaussianBlur(3 * SS))
    ring = Image.new("L", (W, H), 0)
    ImageDraw.Draw(ring).rounded_rectangle(box, radius=(RADIUS + 3) * SS, outline=255, width=5 * SS)
    img = Image.new("RGBA", (W, H), rgba(colour))
    img.putalpha(glow)
    core = Image.new("RGBA", (W, H), mix(colour, (255, 255, 255), 0.35))
    core.putalpha(ring)
    img.alpha_composite(core)
    return down(img, TILE_W + 2 * pad, TILE_H + 2 * pad)


def content_box():
    x, y, w, h = CONTENT
    return x, y, w, h
