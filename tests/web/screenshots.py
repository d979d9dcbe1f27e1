#!/usr/bin/env python3
"""Pictures of the audience view and the remote for the documentation, from the real timer on the
sample programme: docs/web-{view,remote}-{phone,pc}.png at 390 x 844 and 1366 x 768.

    /usr/bin/python3 tests/web/screenshots.py build/display/zandrel
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from browser import wait_for  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SIZES = {"phone": (390, 844, True), "pc": (1366, 768, False)}


def main():
    exe = os.path.abspath(sys.argv[1])
    folder = browser.temp_folder()
    port = browser.free_port()
    browser.short_programme(ROOT, folder, port, None)
    timer = browser.Timer(exe, folder, port).start()
    drivers = []
    try:
        seq = [0]

        def command(name, **extra):
            seq[0] += 1
            status, answer = browser.api_command(port, dict(
                command=name, pin=timer.pin, client="pictures", seq=seq[0], **extra))
            assert status == 200, (name, status, answer)

        # A cross-examination with turn limits, side B answering, side A's clock waiting.
        command("stage", stage=3)
        command("start")
        time.sleep(2.3)
        command("start")
        time.sleep(1.2)
        shots = {}
        for size, (w, h, mobile) in SIZES.items():
            for page, path in (("view", "/"), ("remote", "/remote")):
                d = browser.chromium(w, h, mobile=mobile)
                drivers.append(d)
                d.get(timer.url(path))
                if page == "remote":
                    d.execute_script("document.getElementById('pin').value = arguments[0];"
                                     "document.getElementById('pair').click();", timer.pin)
                    wait_for(lambda: d.execute_script("return window.zandrelRemote.paired"), 5,
                             "pairing")
                wait_for(lambda: d.execute_script(
                    "return (window.zandrelView || window.zandrelRemote).state"), 5, "state")
                shots[(page, size)] = d
        time.sleep(0.5)
        for (page, size), d in shots.items():
            out = os.path.join(ROOT, "docs", "web-%s-%s.png" % (page, size))
            d.save_screenshot(out)
            print(out)
        return 0
    finally:
        for d in drivers:
            d.quit()
        timer.stop()


if __name__ == "__main__":
    browser.run(main)
