"""Builds every picture under resources/ from these scripts and Debian's fonts. Run by `make assets`."""
import sys

import overlays
import tilesets


def main(parts):
    ov = overlays.build()
    if "tiles" in parts or not parts:
        tilesets.build(ov)


if __name__ == "__main__":
    main(sys.argv[1:])
