"""Builds every picture under resources/ from these scripts and Debian's fonts. Run by `make assets`."""
import sys

import effects
import fonts
import icons
import overlays
import tilesets
import ui


def main(parts):
    everything = not parts
    ov = overlays.build()
    if everything or "tiles" in parts:
        tilesets.build(ov)
    if everything or "ui" in parts:
        pictures, _ = icons.build()
        sprites = ui.build(ov)
        ui.contact_sheet(sprites, pictures)
    if everything or "effects" in parts:
        effects.build()
    if everything or "fonts" in parts:
        fonts.build()


if __name__ == "__main__":
    main(sys.argv[1:])
