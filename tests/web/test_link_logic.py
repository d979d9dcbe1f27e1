#!/usr/bin/env python3
"""The pages' arithmetic in headless Chromium, without a timer: the clock text, the tenths a
snapshot's clock shows at a given server time, and which ping sample sets the clock offset."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

LINK_JS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "link.js")

FORMAT = [
    (0, "0:00.0"), (1800, "3:00.0"), (868, "1:26.8"), (599, "0:59.9"), (600, "1:00.0"),
    (6000, "10:00.0"), (-1, "+0:00.1"), (-615, "+1:01.5"),
]

# (left, counting, look, ms since the anchor, tenths shown)
TENTHS = [
    (1800, False, "normal", 5000, 1800),   # a clock that does not count ignores the time
    (1800, True, "normal", 99, 1800),      # a tenth is lost only when it has fully passed
    (1800, True, "normal", 100, 1799),
    (1800, True, "normal", 61050, 1190),
    (1800, True, "normal", -40, 1800),     # a frame a little before the anchor
    (5, True, "alarm", 1000, 0),           # holds at 0:00.0 until the time-out arrives
    (5, True, "overtime", 1000, -5),       # overtime counts on past zero
    (-3, True, "timeout", 250, -5),        # a clock already past zero never jumps back to it
]


def main():
    driver = browser.chromium(400, 300)
    failures = 0
    try:
        driver.get("about:blank")
        src = open(LINK_JS, encoding="utf-8").read()

        def js(expr, *args):
            return driver.execute_script(src + "\nreturn " + expr + ";", *args)

        got = js("arguments[0].map((t) => ZandrelLink.formatTenths(t))", [t for t, _ in FORMAT])
        for (tenths, want), text in zip(FORMAT, got):
            if text != want:
                failures += 1
                print("FAIL: formatTenths(%d) = %r, expected %r" % (tenths, text, want))

        anchor = 1_000_000
        cases = [{"left": left, "counting": counting, "look": look, "anchor": anchor}
                 for left, counting, look, _, _ in TENTHS]
        times = [anchor + ms for _, _, _, ms, _ in TENTHS]
        got = js("arguments[0].map((c, i) => ZandrelLink.tenthsAt(c, arguments[1][i]))",
                 cases, times)
        for case, shown in zip(TENTHS, got):
            if shown != case[4]:
                failures += 1
                print("FAIL: tenthsAt%r = %r, expected %r" % (case[:4], shown, case[4]))

        # Ten answers to pings: the lowest round trip of the last eight sets the offset, so the
        # best one of all (the first) has dropped out by the end. Server time is the client's
        # plus 5000; each sample's delay out and back differs.
        pongs = []
        t = 100.0
        for out, back in [(0.5, 0.5), (9, 3), (2, 8), (4, 2), (1, 6), (7, 7), (3, 2), (12, 1),
                          (2, 4), (6, 6)]:
            pongs.append({"t0": t, "t1": t + out + 5000, "t2": t + out + 5000.2,
                          "t3": t + out + 0.2 + back})
            t += 1000
        result = js("""(() => {
            const link = Object.create(ZandrelLink.Link.prototype);
            link.samples = [];
            link.floors = [];
            link.ntp = null;
            link.pending = new Map();
            const out = arguments[0].map((p) => {
                link.pong({t0: p.t0, t1: p.t1, t2: p.t2}, p.t3);
                return [link.offset, link.rtt];
            });
            // A state that took less than the chosen sample's half: the offset rises to it.
            link.bound(20000, 20000 + 5000.8);
            out.push([link.offset, link.rtt]);
            // A floor above the ceiling (a clock that jumped): no clamping on nonsense.
            link.bound(20100, 20100 + 5002);
            out.push([link.offset, link.rtt]);
            return out;
        })()""", pongs)
        # After the first sample: its own figures. After all ten: (3, 2) is the best left, and
        # the fastest way out so far (1 ms) caps the offset at 5001. Then the floors.
        expected = {0: (5000.0, 1.0), 9: (5000.5, 5.0), 10: (5000.8, 5.0), 11: (5000.5, 5.0)}
        for i, (offset, rtt) in expected.items():
            if abs(result[i][0] - offset) > 1e-6 or abs(result[i][1] - rtt) > 1e-6:
                failures += 1
                print("FAIL: after %d pongs offset, rtt = %r, expected %r" % (
                    i + 1, result[i], (offset, rtt)))
        if not failures:
            print("PASS: %d texts, %d clock readings, the offset choice" % (
                len(FORMAT), len(TENTHS)))
        return failures
    finally:
        driver.quit()


if __name__ == "__main__":
    browser.run(main)
