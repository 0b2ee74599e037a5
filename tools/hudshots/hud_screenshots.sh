#!/bin/sh
# Screenshots of the race HUD at each resolution the game offers, for a person to read:
# the generated race with its whole field (racers, traffic, police) and rain, shot (tweak
# mode's Backspace) about 30 s into the race, full screen.
#
#   tools/hudshots/hud_screenshots.sh [OUT] [RESOLUTION ...]
#
# OUT (default hud-shots) gets res<N>_<width>x<height>.bmp for each RESOLUTION (default
# 0 to 9). The game runs from a copy of build/ci/product/Game (build the `content` target
# first). With DISPLAY set it runs on that X server (e.g. `Xvfb :13 -screen 0
# 1600x1200x24 &` and DISPLAY=:13), else on SDL's offscreen driver.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
product=${RUZI_PRODUCT_DIR:-$root/build/ci/product}
out=${1:-hud-shots}
[ $# -gt 0 ] && shift
resolutions=${*:-0 1 2 3 4 5 6 7 8 9}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sets [section] key=value in an INI file (CRLF lines), adding what is missing.
ini_set() {
    python3 - "$1" "$2" "$3" "$4" <<'PY'
import sys
path, section, key, value = sys.argv[1:]
lines = open(path, newline="").read().split("\r\n")
out, inside, done = [], False, False
for line in lines:
    s = line.strip()
    if s.startswith("["):
        if inside and not done:
            out.append(key + "=" + value)
            done = True
        inside = s[1:-1].lower() == section.lower()
    elif inside and not done and s.split("=", 1)[0].strip().lower() == key.lower():
        line, done = key + "=" + value, True
    out.append(line)
if not done:
    if inside:
        out.append(key + "=" + value)
    else:
        out += ["[" + section + "]", key + "=" + value]
open(path, "w", newline="").write("\r\n".join(out))
PY
}

for r in $resolutions; do
    rm -rf "$work/Game"
    cp -r "$product/Game" "$work/Game"
    ini=$work/Game/Ini
    ini_set "$ini/RACER.INI" HELPDESK DEBUGON 0
    ini_set "$ini/RACER.INI" HELPDESK tweak_mode 1
    ini_set "$ini/RACER.INI" PROGRAM WINDOWED 0
    ini_set "$ini/GAME.INI" OPTIONS RESOLUTION "$r"
    ini_set "$ini/GAME.INI" PLAYER finished 1
    # Driven on a manual clock of 50 ms frames; Backspace (08) 30 s into the race.
    printf 'frame_ms 50\ndrive\nkey 37500 08 down\nkey 37800 08 up\nquit 760\n' >"$work/script.txt"
    if [ -n "${DISPLAY:-}" ]; then driver=x11; else driver=offscreen; fi
    # Without the leak check at exit: on an X server the system's D-Bus library keeps memory
    # the ci build's sanitizer reports, and the game's exit code would drop the shot.
    (cd "$work/Game" && ASAN_OPTIONS=detect_leaks=0 RUZI_RUN_SCRIPT="$work/script.txt" SDL_VIDEODRIVER=$driver \
        SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null RUZI_HEADLESS=1 ./ruzi >/dev/null 2>"$work/stderr.txt") || {
        echo "RESOLUTION $r: ruzi failed" >&2
        cat "$work/stderr.txt" >&2
        continue
    }
    shot=$(ls "$work/Game"/lvl00_*.bmp 2>/dev/null | head -n 1)
    if [ -z "$shot" ]; then
        echo "RESOLUTION $r: no screenshot" >&2
        continue
    fi
    size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(26); print("%dx%d" % (struct.unpack("<i",d[18:22])[0], abs(struct.unpack("<i",d[22:26])[0])))' "$shot")
    cp "$shot" "$out/res${r}_${size}.bmp"
    echo "$out/res${r}_${size}.bmp"
done
