#!/usr/bin/env bash
# Regenerates the art and sound under resources/ and the previews under assets-src/preview/.
# Usage: assets-src/build.sh [art|audio] (both when no argument is given)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/../scripts/install-asset-tools.sh"
# Debian's interpreter, which has the python3-pil and python3-numpy modules installed above.
py="${PYTHON:-/usr/bin/python3}"
what="${1:-all}"
if [ "$what" = all ] || [ "$what" = art ]; then
  (cd "$here/art" && "$py" build_art.py)
fi
if [ "$what" = all ] || [ "$what" = audio ]; then
  (cd "$here/audio" && "$py" build_audio.py)
fi
