"""Short effect strips: atlases "Effects/<Name>" whose frames are named "00", "01", ... in playing order."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from common import SS, canvas, down, mix, save_atlas, save_preview

FRAMES = 8
SIZE = 192


def _glow(img, radius):
    out = canvas(*img.size)
    out.alpha_composite(img.filter(ImageFilter.GaussianBlur(radius)))
    out.alpha_composite(img)
    return out


def _spark(d, x, y, r, colour):
    d.polygon([(x, y - r), (x + r * 0.25, y - r * 0.25), (x + r, y), (x + r * 0.25, y + r * 0.25), (x, y + r),
               (x - r * 0.25, y + r * 0.25), (x - r, y), (x - r * 0.25, y - r * 0.25)], fill=colour)


def strip(draw_frame, size=SIZE):
    frames = {}
    for i in range(FRAMES):
        t = i / (FRAMES - 1)
        img = canvas(size * SS, size * SS)
        draw_frame(img, t, size * SS)
        frames["%02d" % i] = _glow(down(img, size, size), 4)
    return frames


def burst(img, t, S):
    d = ImageDraw.Draw(img)
    c = S / 2
    r = S * (0.12 + 0.36 * t)
    a = int(255 * (1 - t) ** 1.2)
    d.ellipse((c - r, c - r, c + r, c + r), outline=(255, 224, 110, a), width=int(S * 0.04 * (1 - t) + SS))
    rng = np.random.RandomState(1)
    for k in range(10):
        ang = 2 * math.pi * k / 10 + rng.uniform(-0.2, 0.2)
        dist = S * (0.1 + 0.38 * t * rng.uniform(0.8, 1.1))
        _spark(d, c + dist * math.cos(ang), c + dist * math.sin(ang), S * 0.05 * (1 - 0.7 * t),
               (255, 250, 210, a))


def trail(img, t, S):
    d = ImageDraw.Draw(img)
    c = S / 2
    r = S * 0.3 * (1 - 0.8 * t)
    a = int(220 * (1 - t))
    for k in range(5, 0, -1):
        rr = r * k / 5
        d.ellipse((c - rr, c - rr, c + rr, c + rr), fill=mix("#FFF2B0", "#FFFFFF", 1 - k / 5)[:3] + (int(a * (1.2 - k / 5) / 1.2),))


def explosion(img, t, S):
    d = ImageDraw.Draw(img)
    c = S / 2
    rng = np.random.RandomState(2)
    # A hot core that swells and fades, inside an orange shock ring.
    for k, col in enumerate(((224, 69, 43), (255, 179, 71), (255, 250, 220))):
        r = S * (0.08 + (0.3 - 0.08 * k) * min(1.0, t * 1.6))
        a = int(255 * max(0.0, 1 - 1.6 * t) * (0.6 + 0.2 * k))
        layer = canvas(*img.size)
        ImageDraw.Draw(layer).ellipse((c - r, c - r, c + r, c + r), fill=col + (a,))
        img.alpha_composite(layer)
    ring = S * (0.15 + 0.33 * t)
    d.ellipse((c - ring, c - ring, c + ring, c + ring), outline=(255, 200, 90, int(220 * (1 - t))),
              width=int(S * 0.03 * (1 - t) + SS))
    for k in range(16):
        ang = rng.uniform(0, 2 * math.pi)
        dist = S * (0.05 + 0.42 * t * rng.uniform(0.6, 1.0))
        pr = S * 0.045 * (1 - t) + SS
        col = mix("#FFD34D", "#E0452B", t)[:3] + (int(255 * (1 - t)),)
        x, y = c + dist * math.cos(ang), c + dist * math.sin(ang)
        d.ellipse((x - pr, y - pr, x + pr, y + pr), fill=col)


def reveal(img, t, S):
    d = ImageDraw.Draw(img)
    c = S / 2
    rng = np.random.RandomState(3)
    for k in range(8):
        ang = 2 * math.pi * k / 8
        dist = S * 0.3 * t
        pr = S * (0.14 - 0.08 * t)
        a = int(200 * (1 - t))
        x, y = c + dist * math.cos(ang), c + dist * math.sin(ang)
        d.ellipse((x - pr, y - pr, x + pr, y + pr), fill=(190, 160, 255, a))
    for k in range(6):
        x, y = c + S * rng.uniform(-0.35, 0.35) * t, c + S * rng.uniform(-0.35, 0.35) * t
        _spark(d, x, y, S * 0.05, (255, 255, 255, int(255 * (1 - t))))


def thaw(img, t, S):
    d = ImageDraw.Draw(img)
    c = S / 2
    rng = np.random.RandomState(4)
    for k in range(12):
        ang = 2 * math.pi * k / 12 + rng.uniform(-0.2, 0.2)
        dist = S * (0.08 + 0.38 * t * rng.uniform(0.7, 1.0))
        x, y = c + dist * math.cos(ang), c + dist * math.sin(ang) + S * 0.15 * t * t
        s = S * 0.06 * (1 - 0.6 * t)
        rot = ang + t * 3
        pts = [(x + s * math.cos(rot + a), y + s * math.sin(rot + a)) for a in (0, 2.2, 3.6)]
        d.polygon(pts, fill=(200, 235, 255, int(240 * (1 - t))), outline=(255, 255, 255, int(255 * (1 - t))))


EFFECTS = {"Burst": burst, "Trail": trail, "Explosion": explosion, "Reveal": reveal, "Thaw": thaw}


def build():
    rows = []
    for name, fn in EFFECTS.items():
        frames = strip(fn, 96 if name == "Trail" else SIZE)
        save_atlas("Effects/" + name, frames, max_width=2048)
        rows.append(frames)
    sheet = Image.new("RGBA", (FRAMES * SIZE, len(rows) * SIZE), (40, 60, 80, 255))
    for j, frames in enumerate(rows):
        for i, k in enumerate(sorted(frames)):
            f = frames[k]
            sheet.alpha_composite(f, (i * SIZE + (SIZE - f.width) // 2, j * SIZE + (SIZE - f.height) // 2))
    save_preview(sheet, "effects")
    print("effects", len(rows))
