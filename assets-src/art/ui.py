"""Interface art: buttons, panels, icons, star bar, switches, calendar cells, gift, help pages, hand, splash."""
import math

from PIL import Image, ImageDraw, ImageFilter

import faces
import icons
from common import (SANS, SANS_BOLD, SS, canvas, down, emoji, fit, font, mix, paste_center, rgba,
                    save_preview, save_sprite, shadow_of, text_image, vgradient)
from tilebody import body
from tilesets import SETS

BUTTON_COLOURS = {"Green": ("#5CCB6E", "#2E9446"), "Blue": ("#5AA8F0", "#2C6FC0"),
                  "Orange": ("#FFB347", "#E07A12"), "Red": ("#F26B5B", "#C23A2C"), "Grey": ("#C9CED6", "#8A929E")}
WHITE = (255, 255, 255, 255)


def pill(w, h, colours, radius=None):
    W, H = w * SS, h * SS
    r = (radius or h // 2) * SS
    img = canvas(W, H)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 6 * SS, W - 1, H - 1), radius=r, fill=mix(colours[1], (0, 0, 0), 0.3))
    grad = vgradient(W, H, colours[0], colours[1])
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, W - 1, H - 7 * SS), radius=r, fill=255)
    grad.putalpha(m)
    img.alpha_composite(grad)
    shine = canvas(W, H)
    ImageDraw.Draw(shine).rounded_rectangle((8 * SS, 5 * SS, W - 8 * SS, H * 0.42), radius=min(r, H * 0.2),
                                            fill=(255, 255, 255, 60))
    from PIL import ImageChops
    shine.putalpha(ImageChops.multiply(shine.getchannel("A"), m))
    img.alpha_composite(shine)
    return down(img, w, h)


def round_button(size, colours):
    return pill(size, size, colours, size // 2)


# --- icons, drawn white at 4x on a transparent square --------------------------------------------


def _icon_canvas(size):
    return canvas(size * SS, size * SS), size * SS


def _arrow_head(d, tip, angle, length, colour):
    a1, a2 = angle + math.radians(150), angle - math.radians(150)
    d.polygon([tip, (tip[0] + length * math.cos(a1), tip[1] + length * math.sin(a1)),
               (tip[0] + length * math.cos(a2), tip[1] + length * math.sin(a2))], fill=colour)


def icon(kind, size=96, colour=WHITE):
    img, S = _icon_canvas(size)
    d = ImageDraw.Draw(img)
    c, w = colour, int(S * 0.1)
    m = S * 0.18
    if kind == "hint":
        d.ellipse((S * 0.26, S * 0.12, S * 0.74, S * 0.6), fill=c)
        d.rectangle((S * 0.38, S * 0.55, S * 0.62, S * 0.72), fill=c)
        d.rounded_rectangle((S * 0.38, S * 0.76, S * 0.62, S * 0.86), radius=S * 0.03, fill=c)
    elif kind in ("undo", "replay"):
        box = (m, m, S - m, S - m)
        start, end = (200, 500) if kind == "undo" else (-60, 250)
        d.arc(box, start, end, fill=c, width=w)
        ang = math.radians(start if kind == "undo" else end)
        cx, cy, r = S / 2, S / 2, (S - 2 * m) / 2
        tip = (cx + r * math.cos(ang), cy + r * math.sin(ang))
        _arrow_head(d, tip, ang + (-math.pi / 2 if kind == "undo" else math.pi / 2), S * 0.22, c)
    elif kind == "shuffle":
        for flip in (1, -1):
            y0, y1 = (S * 0.3, S * 0.7) if flip == 1 else (S * 0.7, S * 0.3)
            pts = [(m, y0), (S * 0.35, y0), (S * 0.6, y1), (S - m - S * 0.1, y1)]
            d.line(pts, fill=c, width=w, joint="curve")
            _arrow_head(d, (S - m + S * 0.02, y1), 0, S * 0.2, c)
    elif kind == "settings":
        cx = cy = S / 2
        pts = []
        for i in range(48):
            a = 2 * math.pi * i / 48
            r = S * (0.42 if (i // 3) % 2 == 0 else 0.32)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        d.polygon(pts, fill=c)
        d.ellipse((cx - S * 0.13, cy - S * 0.13, cx + S * 0.13, cy + S * 0.13), fill=(0, 0, 0, 0))
    elif kind == "menu":
        for y in (0.28, 0.5, 0.72):
            d.rounded_rectangle((m, S * y - w / 2, S - m, S * y + w / 2), radius=w / 2, fill=c)
    elif kind in ("back", "prev"):
        d.line([(S * 0.62, m), (S * 0.32, S / 2), (S * 0.62, S - m)], fill=c, width=w, joint="curve")
    elif kind == "next":
        d.line([(S * 0.38, m), (S * 0.68, S / 2), (S * 0.38, S - m)], fill=c, width=w, joint="curve")
    elif kind == "close":
        d.line([(m, m), (S - m, S - m)], fill=c, width=w)
        d.line([(m, S - m), (S - m, m)], fill=c, width=w)
    elif kind == "play":
        d.polygon([(S * 0.32, m), (S * 0.8, S / 2), (S * 0.32, S - m)], fill=c)
    elif kind == "home":
        d.polygon([(S / 2, m), (S - m + S * 0.04, S * 0.5), (m - S * 0.04, S * 0.5)], fill=c)
        d.rectangle((S * 0.27, S * 0.48, S * 0.73, S - m), fill=c)
        d.rectangle((S * 0.43, S * 0.62, S * 0.57, S - m), fill=(0, 0, 0, 0))
    elif kind == "calendar":
        d.rounded_rectangle((m, S * 0.22, S - m, S - m), radius=S * 0.06, outline=c, width=w)
        d.rectangle((m, S * 0.22, S - m, S * 0.38), fill=c)
        for x in (0.35, 0.65):
            d.rounded_rectangle((S * x - w / 3, S * 0.12, S * x + w / 3, S * 0.3), radius=w / 3, fill=c)
        for i in range(3):
            for j in range(2):
                x, y = S * (0.3 + 0.2 * i), S * (0.52 + 0.16 * j)
                d.rectangle((x - S * 0.05, y - S * 0.05, x + S * 0.05, y + S * 0.05), fill=c)
    elif kind == "levels":
        for i in range(2):
            for j in range(2):
                x, y = m + i * S * 0.34, m + j * S * 0.34
                d.rounded_rectangle((x, y, x + S * 0.28, y + S * 0.28), radius=S * 0.05, fill=c)
    elif kind in ("sound_on", "sound_off"):
        d.polygon([(m, S * 0.38), (S * 0.32, S * 0.38), (S * 0.52, S * 0.2), (S * 0.52, S * 0.8), (S * 0.32, S * 0.62),
                   (m, S * 0.62)], fill=c)
        if kind == "sound_on":
            for r in (0.16, 0.28):
                d.arc((S * 0.5 - S * r, S / 2 - S * r, S * 0.5 + S * r, S / 2 + S * r), -50, 50, fill=c,
                      width=int(w * 0.7))
        else:
            d.line([(S * 0.62, S * 0.36), (S * 0.86, S * 0.64)], fill=c, width=int(w * 0.8))
            d.line([(S * 0.62, S * 0.64), (S * 0.86, S * 0.36)], fill=c, width=int(w * 0.8))
    elif kind == "music":
        d.ellipse((S * 0.14, S * 0.62, S * 0.4, S * 0.84), fill=c)
        d.ellipse((S * 0.56, S * 0.54, S * 0.82, S * 0.76), fill=c)
        d.rectangle((S * 0.33, S * 0.2, S * 0.4, S * 0.73), fill=c)
        d.rectangle((S * 0.75, S * 0.12, S * 0.82, S * 0.65), fill=c)
        d.polygon([(S * 0.33, S * 0.2), (S * 0.82, S * 0.12), (S * 0.82, S * 0.26), (S * 0.33, S * 0.34)], fill=c)
    elif kind == "lock":
        d.arc((S * 0.3, S * 0.12, S * 0.7, S * 0.56), 180, 360, fill=c, width=w)
        d.line([(S * 0.3 + w / 2, S * 0.34), (S * 0.3 + w / 2, S * 0.46)], fill=c, width=w)
        d.line([(S * 0.7 - w / 2, S * 0.34), (S * 0.7 - w / 2, S * 0.46)], fill=c, width=w)
        d.rounded_rectangle((S * 0.2, S * 0.44, S * 0.8, S * 0.88), radius=S * 0.06, fill=c)
        d.ellipse((S * 0.45, S * 0.56, S * 0.55, S * 0.66), fill=(0, 0, 0, 0))
    elif kind == "help":
        d.text((S / 2, S * 0.54), "?", font=font(SANS_BOLD, int(S * 0.8)), fill=c, anchor="mm")
    return down(img, size, size)


ICONS = ["hint", "undo", "shuffle", "settings", "menu", "back", "close", "next", "prev", "play", "replay",
         "home", "calendar", "levels", "sound_on", "sound_off", "music", "lock", "help"]


def star(size, on=True):
    S = size * SS
    img = canvas(S, S)
    d = ImageDraw.Draw(img)
    pts = []
    for i in range(10):
        r = S * (0.48 if i % 2 == 0 else 0.2)
        a = math.radians(-90 + 36 * i)
        pts.append((S / 2 + r * math.cos(a), S * 0.53 + r * math.sin(a)))
    fill = ("#FFE066", "#F5A623") if on else ("#C8CCD4", "#8E95A1")
    g = vgradient(S, S, fill[0], fill[1])
    m = Image.new("L", (S, S), 0)
    ImageDraw.Draw(m).polygon(pts, fill=255)
    g.putalpha(m)
    img.alpha_composite(g)
    d.line(pts + [pts[0]], fill=mix(fill[1], (0, 0, 0), 0.35), width=int(S * 0.04), joint="curve")
    return down(img, size, size)


def bar(w, h, top, bottom, outline):
    W, H = w * SS, h * SS
    img = canvas(W, H)
    g = vgradient(W, H, top, bottom)
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, W - 1, H - 1), radius=H // 2, fill=255)
    g.putalpha(m)
    img.alpha_composite(g)
    ImageDraw.Draw(img).rounded_rectangle((0, 0, W - 1, H - 1), radius=H // 2, outline=rgba(outline), width=2 * SS)
    return down(img, w, h)


def switch(on):
    w, h = 160, 80
    track = bar(w, h, *(("#6DD67E", "#38A84E", "#2A7F3A") if on else ("#D5D9E0", "#A9B0BB", "#7D8591")))
    knob = canvas(72 * SS, 72 * SS)
    ImageDraw.Draw(knob).ellipse((0, 0, 72 * SS - 1, 72 * SS - 1), fill=WHITE, outline=rgba("#9AA1AB"), width=2 * SS)
    knob = down(knob, 72, 72)
    out = canvas(w, h)
    out.alpha_composite(track)
    out.alpha_composite(shadow_of(knob, 3, opacity=0.35, offset=(0, 2)), (w - 76 if on else 4, 4))
    out.alpha_composite(knob, (w - 76 if on else 4, 4))
    return out


def panel(w, h, fill_top="#FFF9EE", fill_bottom="#F6E9D0", border="#C99A5B"):
    W, H = w * SS, h * SS
    img = canvas(W, H)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 8 * SS, W - 1, H - 1), radius=36 * SS, fill=mix(border, (0, 0, 0), 0.25))
    g = vgradient(W, H, fill_top, fill_bottom)
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, W - 1, H - 9 * SS), radius=36 * SS, fill=255)
    g.putalpha(m)
    img.alpha_composite(g)
    d.rounded_rectangle((0, 0, W - 1, H - 9 * SS), radius=36 * SS, outline=rgba(border), width=5 * SS)
    rim = canvas(W, H)
    ImageDraw.Draw(rim).rounded_rectangle((14 * SS, 14 * SS, W - 14 * SS, H - 23 * SS), radius=26 * SS,
                                          outline=(255, 255, 255, 140), width=3 * SS)
    img.alpha_composite(rim)
    return down(img, w, h)


def ribbon(w=560, h=110):
    W, H = w * SS, h * SS
    img = canvas(W, H)
    d = ImageDraw.Draw(img)
    dark, light = rgba("#A8322A"), rgba("#E0523F")
    for side in (0, 1):
        x0 = 0 if side == 0 else W - W * 0.16
        pts = [(x0, H * 0.25), (x0 + W * 0.16, H * 0.25), (x0 + W * 0.16, H), (x0, H)]
        notch = (x0 + (W * 0.05 if side == 0 else W * 0.11), H * 0.62)
        tail = [pts[0], pts[1], pts[2], pts[3], notch] if side == 0 else [pts[0], pts[1], notch, pts[2], pts[3]]
        d.polygon(tail, fill=dark)
    d.rounded_rectangle((W * 0.08, 0, W * 0.92, H * 0.8), radius=12 * SS, fill=light, outline=dark, width=3 * SS)
    return down(img, w, h)


def lock_overlay(w=420, h=300):
    """Laid over the settings preview of a tile set that is still locked."""
    W, H = w * SS, h * SS
    img = canvas(W, H)
    ImageDraw.Draw(img).rounded_rectangle((0, 0, W - 1, H - 1), radius=28 * SS, fill=(20, 24, 34, 170))
    img = down(img, w, h)
    badge = round_button(130, BUTTON_COLOURS["Orange"])
    paste_center(badge, icon("lock", 76), 65, 62)
    paste_center(img, badge, w / 2, h / 2 - 10)
    return img


def calendar_cells():
    S = 120
    normal = panel(S, S, "#FFFFFF", "#F1F4F8", "#B9C2CF")
    future = panel(S, S, "#E4E7EC", "#D5D9E0", "#C2C8D1")
    future.putalpha(future.getchannel("A").point(lambda v: int(v * 0.5)))
    sel = canvas(S * SS, S * SS)
    ImageDraw.Draw(sel).rounded_rectangle((2 * SS, 2 * SS, S * SS - 2 * SS, S * SS - 2 * SS), radius=30 * SS,
                                          fill=rgba("#FFB347"), outline=rgba("#E07A12"), width=6 * SS)
    sel = down(sel, S, S)
    return {"Cell_Normal": normal, "Cell_Future": future, "Cell_Selected": sel, "Cell_Star": star(84)}


def gift_states():
    box = fit(emoji("\U0001F381"), 150, 150)
    normal = canvas(200, 200)
    paste_center(normal, box, 100, 104)
    ready = canvas(200, 200)
    rays = canvas(800, 800)
    d = ImageDraw.Draw(rays)
    for i in range(12):
        a = math.radians(i * 30)
        d.polygon([(400, 400), (400 + 420 * math.cos(a - 0.12), 400 + 420 * math.sin(a - 0.12)),
                   (400 + 420 * math.cos(a + 0.12), 400 + 420 * math.sin(a + 0.12))], fill=(255, 220, 90, 150))
    rays = rays.filter(ImageFilter.GaussianBlur(12))
    m = Image.new("L", (800, 800), 0)
    ImageDraw.Draw(m).ellipse((40, 40, 760, 760), fill=255)
    m = m.filter(ImageFilter.GaussianBlur(60))
    from PIL import ImageChops
    rays.putalpha(ImageChops.multiply(rays.getchannel("A"), m))
    ready.alpha_composite(down(rays, 200, 200))
    paste_center(ready, box, 100, 104)
    received = canvas(200, 200)
    grey = box.convert("LA").convert("RGBA")
    grey.putalpha(box.getchannel("A").point(lambda v: int(v * 0.8)))
    paste_center(received, grey, 100, 104)
    badge = canvas(70 * SS, 70 * SS)
    bd = ImageDraw.Draw(badge)
    bd.ellipse((0, 0, 70 * SS - 1, 70 * SS - 1), fill=rgba("#2E9E52"), outline=WHITE, width=5 * SS)
    bd.line([(18 * SS, 36 * SS), (30 * SS, 48 * SS), (52 * SS, 22 * SS)], fill=WHITE, width=8 * SS, joint="curve")
    received.alpha_composite(down(badge, 70, 70), (124, 120))
    return {"Gift_Normal": normal, "Gift_Ready": ready, "Gift_Received": received}


def hand():
    h = fit(emoji("\U0001F446"), 150, 150)
    out = canvas(180, 180)
    out.alpha_composite(shadow_of(h, 5, opacity=0.4, offset=(5, 7)), (15, 15))
    out.alpha_composite(h, (15, 15))
    return out


# --- help pages ------------------------------------------------------------------------------------


def _classic_tile(k=None, objective=None):
    style = SETS[0]
    if objective is not None:
        from tilesets import objective_face
        return objective_face(style, objective)
    index, suit = faces.TRADITIONAL[k]
    return faces.place_content(body(style), faces.glyph_face(index, suit, style["palette"]))


def _wrap_text(text, path, size, width):
    f = font(path, size)
    lines, line = [], ""
    for word in text.split():
        trial = (line + " " + word).strip()
        if f.getlength(trial) > width and line:
            lines.append(line)
            line = word
        else:
            line = trial
    lines.append(line)
    return lines


def help_page(title, text, tiles, labels=None, w=720, h=960):
    img = panel(w, h)
    t = text_image(title, SANS_BOLD, 54, "#7A4A14")
    paste_center(img, t, w / 2, 90)
    y = 420
    n = len(tiles)
    scale = 1.25 if n <= 3 else 1.0
    gap = 24
    tw = int(131 * scale)
    x0 = (w - (n * tw + (n - 1) * gap)) / 2
    for i, tile in enumerate(tiles):
        tile = tile.resize((int(tile.width * scale), int(tile.height * scale)), Image.LANCZOS)
        x = x0 + i * (tw + gap)
        img.alpha_composite(shadow_of(tile, 6, opacity=0.35, offset=(4, 6)), (int(x), int(y - tile.height / 2)))
        img.alpha_composite(tile, (int(x), int(y - tile.height / 2)))
        if labels:
            lab = text_image(labels[i], SANS_BOLD, 26, "#5A4632")
            paste_center(img, lab, x + tw / 2, y + tile.height / 2 + 30)
    ty = 680
    for line in _wrap_text(text, SANS, 36, w - 120):
        li = text_image(line, SANS, 36, "#3E3428")
        paste_center(img, li, w / 2, ty)
        ty += 52
    return img


def dim(tile, k=0.55):
    r, g, b, a = tile.split()
    return Image.merge("RGBA", (r.point(lambda v: int(v * k)), g.point(lambda v: int(v * k)),
                                b.point(lambda v: int(v * k)), a))


def with_overlay(tile, ov):
    out = tile.copy()
    out.alpha_composite(ov)
    return out


def help_pages(ov):
    five = _classic_tile(4)
    pages = [
        help_page("Match pairs", "Tap two free tiles with the same picture to take them off the board.",
                  [five, five]),
        help_page("Free tiles", "A tile is free when no tile lies on it and its left or right side is open.",
                  [_classic_tile(0), dim(_classic_tile(1)), _classic_tile(2)], ["free", "blocked", "free"]),
        help_page("Special tiles",
                  "Hidden tiles show their face once free. Ice thaws and wraps open when their neighbours go. "
                  "Face-down tiles turn over after every match.",
                  [ov["hidden"], with_overlay(_classic_tile(9), ov["frozen"]),
                   with_overlay(with_overlay(_classic_tile(10), ov["wrap_left"]), ov["wrap_right"]), ov["back"]],
                  ["hidden", "ice", "wrap", "face down"]),
        help_page("Animals",
                  "Collect the animals. Pandas, monkeys, lions and penguins leave once free; rabbits, elephants "
                  "and beavers pair up; ostriches wait for the fence to open.",
                  [_classic_tile(objective=0), _classic_tile(objective=1), _classic_tile(objective=5)],
                  ["leaves", "pairs", "waits"]),
        help_page("Help", "Hint shows a pair, undo takes back a match, shuffle deals the faces again. "
                  "Each costs seconds on the clock; the lightning tile removes pairs for you.",
                  [round_with_icon("hint"), round_with_icon("undo"), round_with_icon("shuffle"), ov["lightning"]],
                  ["hint", "undo", "shuffle", "lightning"]),
    ]
    return pages


def round_with_icon(kind, size=131, colours=BUTTON_COLOURS["Blue"]):
    b = round_button(size, colours)
    paste_center(b, icon(kind, int(size * 0.6)), size / 2, size / 2 - 3)
    out = canvas(131, 198)
    paste_center(out, b, 65, 99)
    return out


def splash(w=720, h=1280):
    img = vgradient(w, h, "#2F8F62", "#0F3B28")
    pat = canvas(w, h)
    d = ImageDraw.Draw(pat)
    for j in range(0, h, 120):
        for i in range(0, w, 90):
            d.rounded_rectangle((i + 10, j + 10, i + 80, j + 110), radius=10, outline=(255, 255, 255, 16), width=3)
    img.alpha_composite(pat)
    logo = icons.app_icon(420)
    paste_center(img, logo, w / 2, h * 0.4)
    title = text_image("Mahjong", SANS_BOLD, 110, "#FFF6DA", 4, "#0F3B28")
    paste_center(img, title, w / 2, h * 0.66)
    sub = text_image("Solitaire", SANS, 54, "#CDEBD9")
    paste_center(img, sub, w / 2, h * 0.74)
    return img


def build(ov):
    out = {}
    for name, colours in BUTTON_COLOURS.items():
        out["UI/Common/Button_" + name] = pill(360, 120, colours)
        out["UI/Common/RoundButton_" + name] = round_button(140, colours)
    for kind in ICONS:
        out["UI/Common/Icon_" + kind] = icon(kind)
    for kind, colours in (("hint", "Orange"), ("undo", "Blue"), ("shuffle", "Green")):
        button = round_button(150, BUTTON_COLOURS[colours])
        paste_center(button, icon(kind, 88), 75, 72)
        out["UI/Common/HelpButton_" + kind.capitalize()] = button
    out["UI/Common/Panel"] = panel(720, 900)
    out["UI/Common/Ribbon"] = ribbon()
    out["UI/Common/Star_On"] = star(96)
    out["UI/Common/Star_Off"] = star(96, False)
    out["UI/Common/Star_Big"] = star(200)
    out["UI/Common/LockOverlay"] = lock_overlay()
    out["UI/Common/StarBar_Back"] = bar(600, 44, "#3B4252", "#2B303B", "#1E222A")
    out["UI/Common/StarBar_Fill"] = bar(600, 44, "#FFE066", "#F5A623", "#C77F10")
    out["UI/Common/Switch_On"] = switch(True)
    out["UI/Common/Switch_Off"] = switch(False)
    for k, v in calendar_cells().items():
        out["UI/Calendar/" + k] = v
    for k, v in gift_states().items():
        out["UI/Calendar/" + k] = v
    out["UI/Common/TutorialHand"] = hand()
    for i, page in enumerate(help_pages(ov), start=1):
        out["UI/HowToPlay/Page_%d" % i] = page
    out["UI/Splash"] = splash()
    for name, img in out.items():
        save_sprite(name, img)
    print("interface sprites", len(out))
    return out


def contact_sheet(sprites, pack_pictures):
    W = 1500
    sheet = vgradient(W, 3200, "#4A6C8C", "#22364A")
    x, y, row_h = 20, 20, 0

    def put(img, label, max_w=300, max_h=300):
        nonlocal x, y, row_h
        im = fit(img, max_w, max_h, upscale=False)
        if x + im.width + 20 > W:
            x, y, row_h = 20, y + row_h + 40, 0
        sheet.alpha_composite(im, (x, y))
        lab = text_image(label, SANS, 16, "#FFFFFF")
        sheet.alpha_composite(lab, (x, y + im.height + 4))
        x += max(im.width, lab.width) + 20
        row_h = max(row_h, im.height)

    for name in sorted(sprites):
        if "HowToPlay" in name or name == "UI/Splash":
            continue
        put(sprites[name], name.split("/")[-1], 220, 220)
    for name in sorted(sprites):
        if "HowToPlay" in name or name == "UI/Splash":
            put(sprites[name], name.split("/")[-1], 360, 480)
    for k in sorted(pack_pictures, key=int):
        put(pack_pictures[k], "pack " + k, 256, 144)
    # The five states of a calendar day as the daily screen combines the parts.
    cells = {k.split("/")[-1]: v for k, v in sprites.items() if "/Calendar/Cell_" in k}

    def day(parts, text, colour):
        img = canvas(120, 120)
        for p in parts:
            paste_center(img, cells[p], 60, 60)
        if text:
            paste_center(img, text_image(text, SANS_BOLD, 44, colour), 60, 58)
        return img

    put(day([], "", "#000000"), "disabled", 120, 120)
    put(day(["Cell_Normal"], "12", "#2B3A55"), "playable", 120, 120)
    put(day(["Cell_Future"], "27", "#5F6878"), "future", 120, 120)
    put(day(["Cell_Normal", "Cell_Star"], "", "#000000"), "won", 120, 120)
    put(day(["Cell_Selected"], "14", "#FFFFFF"), "selected", 120, 120)
    put(day(["Cell_Selected", "Cell_Star"], "", "#000000"), "selected, won", 120, 120)
    sheet = sheet.crop((0, 0, W, y + row_h + 40))
    save_preview(sheet, "interface")
