"""Copies the interface fonts from Debian's font packages into resources/Fonts/."""
import os
import shutil

from common import FONT_DIR, RES

FONTS = ["NotoSans-Regular.ttf", "NotoSans-Bold.ttf"]


def build():
    dst = os.path.join(RES, "Fonts")
    os.makedirs(dst, exist_ok=True)
    for name in FONTS:
        shutil.copyfile(os.path.join(FONT_DIR, name), os.path.join(dst, name))
    print("fonts", len(FONTS))
