#!/usr/bin/env bash
# End to end on Windows' side: the unpacked zip under Wine and Xvfb, started from another folder
# than its own. The window shows the sample programme, F5 runs stage 1 (cut to a few seconds) to
# its time-out, the start cue reaches SDL's disk driver, 计时记录.csv gets its line, the room's
# state reaches a mosquitto on loopback under its Chinese room name, and the quit writes kvora.ini
# back in code page 936 with CRLF and every other line as it was.
#   wine_program.sh <unpacked zip> <folder for screenshots> [WIDTHxHEIGHT] [stage seconds]
# Expects WINEPREFIX (and the rest of scripts/windows.sh's Wine setting) in the environment.
set -euo pipefail
program="$(cd "$1" && pwd)"
shots="$2"
size="${3:-1366x768}"
stage="${4:-3}"
mkdir -p "$shots"

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
broker_pid=""
sub_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$sub_pid" ] && kill "$sub_pid" 2>/dev/null || true
  [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A copy in a folder with a Chinese name and a space, as on a user's desktop.
dir="$work/辩论 计时"
cp -r "$program" "$dir"
alarm=$((stage / 2))

# The tournament's broker, on loopback on a port of its own; as root it would become a user who
# cannot read the work folder.
broker_port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
printf 'listener %s 127.0.0.1\npersistence false\nallow_anonymous true\n%s\n' "$broker_port" \
  "$([ "$(id -u)" -eq 0 ] && echo 'user root')" >"$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" >"$work/mosquitto.log" 2>&1 &
broker_pid=$!
# A subscriber that waits a second and hears nothing (exit 27) has reached the broker.
for _ in $(seq 50); do
  rc=0
  mosquitto_sub -h 127.0.0.1 -p "$broker_port" -t probe -C 1 -W 1 >/dev/null 2>&1 || rc=$?
  [ $rc -eq 27 ] && break
  sleep 0.1
done
mosquitto_sub -h 127.0.0.1 -p "$broker_port" -t 'zandrel/rooms/#' -v -q 1 >"$work/rooms.txt" 2>&1 &
sub_pid=$!

python3 - "$dir/kvora.ini" "$stage" "$alarm" "$broker_port" <<'PY'
import sys
path, stage, alarm, broker = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
data = open(path, "rb").read()
data = data.replace(b"Time1=03:00", b"Time1=00:%02d" % stage)
data = data.replace(b"Alarm1=00:30", b"Alarm1=00:%02d" % alarm)
# No countdown beeps over the start cue, so that the cue can be told in the sound captured.
data = data.replace(b"DJS1=5", b"DJS1=0")
# Lines the program does not know, which it must keep exactly.
data += "[外来]\r\n备注=旧版本写的；保持原样\r\nKey With Spaces = x \r\n".encode("gbk")
data += ("[NETWORK]\r\nBroker=127.0.0.1:%s\r\nRoom=一号厅\r\n" % broker).encode("gbk")
open(path, "wb").write(data)
PY
cp "$dir/kvora.ini" "$work/before.ini"

# A Wine left from the suites just before keeps their (absent) display for every later program.
wineserver -k 2>/dev/null || true
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# Wine has none of Windows' Chinese faces; the machine's stand in under their names.
python3 - "$work/fonts.reg" <<'PY'
import sys
text = """Windows Registry Editor Version 5.00\r
\r
[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r
"宋体"="AR PL UMing CN"\r
"SimSun"="AR PL UMing CN"\r
"黑体"="WenQuanYi Micro Hei"\r
"SimHei"="WenQuanYi Micro Hei"\r
"楷体_GB2312"="AR PL UKai CN"\r
"Microsoft YaHei"="WenQuanYi Micro Hei"\r
"微软雅黑"="WenQuanYi Micro Hei"\r
"""
open(sys.argv[1], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
PY
# Under this display: Wine's desktop process starts with the first program and keeps its display.
wine regedit /S "Z:$work/fonts.reg" >/dev/null 2>&1 || fail "could not set Wine's font replacements"

# Started from the work folder, not its own: it must still use the kvora.ini beside it.
(cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="Z:$work/cue.raw" \
  exec wine "$dir/zandrel.exe" >"$work/wine.log" 2>&1) &
app_pid=$!

win=""
for _ in $(seq 600); do
  win="$(xdotool search --name '^Zandrel$' 2>/dev/null | head -n 1 || true)"
  [ -n "$win" ] && break
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/wine.log"; fail "the program ended at start"; }
  sleep 0.1
done
if [ -z "$win" ]; then
  import -window root "$shots/windows-failed.png" || true
  for w in $(xdotool search --name . 2>/dev/null); do echo "window: $(xdotool getwindowname "$w")"; done
  tail -n 20 "$work/wine.log"
  fail "no window appeared"
fi
sleep 3
shot() { import -window root "$shots/$1.png"; }
shot windows-start
[ -e "$work/kvora.ini" ] && fail "a kvora.ini was made in the folder it was started from"

read -r w h <<<"${size/x/ }"
xdotool windowfocus "$win" 2>/dev/null || true
xdotool mousemove $((w / 2)) $((h / 4)) click 1
sleep 0.3
xdotool key F5
sleep $((alarm > 2 ? alarm - 2 : 0)).5
shot windows-running
sleep 2
shot windows-alarm
sleep $((stage - alarm + 1))
# The time-out blinks: of a few pictures, the fullest (largest file) shows the clock.
for n in 1 2 3 4; do
  import -window root "$work/timeout-$n.png"
  sleep 0.3
done
cp "$(ls -S "$work"/timeout-*.png | head -n 1)" "$shots/windows-timeout.png"

# Alt+F4: Windows turns it into a close request, which the program takes once nothing counts.
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+F4
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not quit"
wait "$app_pid" || true
app_pid=""
sleep 0.5
kill "$sub_pid" 2>/dev/null || true
sub_pid=""

python3 - "$work" "$dir" "$stage" <<'PY'
import os, re, sys, wave, array
work, dir, stage = sys.argv[1], sys.argv[2], int(sys.argv[3])
failures = []

# The settings file: code page 936, CRLF, every line but the position keys as before.
before = open(os.path.join(work, "before.ini"), "rb").read()
after = open(os.path.join(dir, "kvora.ini"), "rb").read()
if re.search(rb"(?<!\r)\n", after):
    failures.append("kvora.ini has a line end without CR")
try:
    after.decode("gbk")
except UnicodeDecodeError as e:
    failures.append("kvora.ini is not code page 936: %s" % e)
if "辩论赛".encode("gbk") not in after:
    failures.append("kvora.ini lost its Chinese title in code page 936")
owned = {b"top", b"labletop", b"top1", b"top2", b"top3", b"left1", b"left2", b"left3",
         b"limittop", b"limitleft", b"showbuttons", b"giftop", b"gifleft"}
def kept(data):
    out = []
    for line in data.split(b"\r\n"):
        key = line.split(b"=", 1)[0].strip().lower() if b"=" in line and not line.startswith(b"[") else None
        if key not in owned:
            out.append(line)
    return out
if kept(before) != kept(after):
    import difflib
    for d in difflib.unified_diff([l.decode("gbk", "replace") for l in kept(before)],
                                  [l.decode("gbk", "replace") for l in kept(after)], lineterm=""):
        print(d)
    failures.append("kvora.ini changed beyond the position keys")

# The record, under its Chinese name beside kvora.ini.
record = os.path.join(dir, "计时记录.csv")
if not os.path.isfile(record):
    failures.append("no 计时记录.csv beside kvora.ini: %s" % sorted(os.listdir(dir)))
else:
    lines = open(record, "rb").read().decode("utf-8-sig").split("\r\n")
    want = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,1,正方一辩 开篇立论,正方,0:%02d,0:%02d\.\d,,0,超时" % (stage, stage)
    if len(lines) != 3 or lines[2] != "" or not re.fullmatch(want, lines[1]):
        failures.append("record lines: %r" % lines)

# The start cue on the disk driver: 44.1 kHz 16-bit stereo from the moment the device opened,
# silent until F5, then start.wav's length of sound before anything else.
raw = open(os.path.join(work, "cue.raw"), "rb").read() if os.path.exists(os.path.join(work, "cue.raw")) else b""
left = array.array("h", raw[: len(raw) // 4 * 4])[0::2]
loud = [i for i, v in enumerate(left) if abs(v) > 64]
cue = wave.open(os.path.join(dir, "sounds", "start.wav"))
samples = array.array("h", cue.readframes(cue.getnframes()))[:: cue.getnchannels()]
heard = [i for i, v in enumerate(samples) if abs(v) > 64]
cue_seconds = (heard[-1] - heard[0]) / cue.getframerate()
if not loud:
    failures.append("no sound reached the disk driver (%d bytes)" % len(raw))
else:
    first = loud[0] / 44100
    # The end of the first stretch of sound: no loud sample for 0.1 s after it.
    end = loud[0]
    for i in loud:
        if i - end > 4410:
            break
        end = i
    length = (end - loud[0]) / 44100
    print("cue: sound from %.2f s for %.2f s (start.wav %.2f s)" % (first, length, cue_seconds))
    if abs(length - cue_seconds) > 0.1:
        failures.append("the first sound is not the start cue")

# The room on the broker: its state while it counted, under its name, and gone at the quit.
rooms = open(os.path.join(work, "rooms.txt"), "rb").read().decode("utf-8", "replace").splitlines()
states = [l for l in rooms if l.startswith("zandrel/rooms/一号厅/state ")]
online = [l.split(" ", 1)[1] for l in rooms if l.startswith("zandrel/rooms/一号厅/online ")]
if not any('"run":"counting"' in l for l in states):
    failures.append("no counting state of 一号厅 on the broker: %r" % rooms[:6])
if online[:1] != ["1"] or online[-1:] != ["0"]:
    failures.append("online flags of 一号厅: %r" % online)
print("broker: %d states, online %s" % (len(states), " ".join(online)))

for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print("1 passed, 0 failed")
PY
