#!/usr/bin/env bash
# End to end: the real program under Xvfb, a short one-clock stage, F5, time-out, quit with the
# "退出" button. The program must exit (it refuses to close while a clock counts) and leave
# every key of the settings file as it was, byte for byte, apart from the keys it owns.
set -euo pipefail
exe="$1"
src="$2"

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The sample programme with stage 1 cut down to three seconds.
python3 - "$src/resources/examples/kvora.ini" "$work/kvora.ini" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
data = data.replace(b"Time1=03:00", b"Time1=00:03").replace(b"Alarm1=00:30", b"Alarm1=00:02")
open(sys.argv[2], "wb").write(data)
PY
cp "$work/kvora.ini" "$work/before.ini"

# Xvfb picks a free display itself and tells which.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

(cd "$work" && SDL_AUDIODRIVER=dummy exec "$exe") &
app_pid=$!

win=""
for _ in $(seq 300); do
  win="$(xdotool search --name '^Zandrel$' 2>/dev/null | head -n 1 || true)"
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "FAIL: no window appeared"; exit 1; }
sleep 1
xdotool windowfocus "$win" 2>/dev/null || true
xdotool mousemove 960 300 click 1
xdotool key F5
sleep 1
# Quitting while the clock counts is refused.
xdotool mousemove 1600 985 click 1
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: closed while the clock was counting"; exit 1; }
sleep 4
# cmdQuit sits at the last place of the button row: 1558 + 85/2, 972 + 26/2 on 1920 x 1080.
xdotool mousemove 1600 985 click 1
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then echo "FAIL: the program did not quit after the time-out"; exit 1; fi
wait "$app_pid" || true
app_pid=""

python3 - "$work/before.ini" "$work/kvora.ini" <<'PY'
import sys
owned = {b"top", b"labletop", b"top1", b"top2", b"top3", b"left1", b"left2", b"left3",
         b"limittop", b"limitleft", b"showbuttons", b"giftop", b"gifleft"}
def lines(path):
    return open(path, "rb").read().split(b"\r\n")
before, after = lines(sys.argv[1]), lines(sys.argv[2])
def key(line):
    return line.split(b"=", 1)[0].strip().lower() if b"=" in line and not line.startswith(b"[") else None
kept_before = [l for l in before if key(l) not in owned]
kept_after = [l for l in after if key(l) not in owned]
if kept_before != kept_after:
    import difflib
    for d in difflib.unified_diff([l.decode("gbk", "replace") for l in kept_before],
                                  [l.decode("gbk", "replace") for l in kept_after], lineterm=""):
        print(d)
    print("FAIL: the settings file changed beyond the position keys")
    sys.exit(1)
print("1 passed, 0 failed")
PY
