#!/usr/bin/env python3
"""The audience view when the timer goes silent or dies, in headless Chromium: a timer that is
stopped (SIGSTOP: the socket stays open, nothing arrives) and one that is killed (kill -9) both
turn the counting clock into "连接中断" within 6 s, never before 5 s of silence could have passed;
the view comes back by itself when the timer answers again or is started again."""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from browser import wait_for  # noqa: E402

STAGES = ["Name1=正方发言", "Time1=03:00", "Alarm1=00:30", "DJS1=0", "Show1=0"]
# The timer says something at least every second; the page gives up after 5 s of silence.
EARLIEST_S = 5 - 1 - 0.2
LATEST_S = 6

READ = """
const hall = document.getElementById("hall");
return {lost: !document.getElementById("lost").hidden,
        clockVisible: getComputedStyle(hall).visibility !== "hidden",
        stage: window.zandrelView.state ? window.zandrelView.state.stage : null,
        run: window.zandrelView.state ? window.zandrelView.state.run : null};
"""


def main():
    exe, src = sys.argv[1], sys.argv[2]
    folder = browser.temp_folder()
    port = browser.free_port()
    browser.short_programme(src, folder, port, STAGES)
    timer = browser.Timer(exe, folder, port).start()
    driver = None
    try:
        driver = browser.chromium(1366, 768)
        driver.get(timer.url("/"))
        page = lambda: driver.execute_script(READ)  # noqa: E731
        wait_for(lambda: page()["stage"] == 1, 5, "the view's first state")
        status, answer = browser.api_command(port, {"command": "start", "pin": timer.pin,
                                                    "client": "lost-test", "seq": 1})
        assert status == 200, (status, answer)
        wait_for(lambda: page()["run"] == "counting", 3, "the clock counting on the page")

        def goes_lost(how, act):
            p = page()
            assert not p["lost"] and p["clockVisible"], how + ": lost before the fault " + repr(p)
            start = time.monotonic()
            act()
            wait_for(lambda: page()["lost"], LATEST_S + 1, how + ": 连接中断")
            took = time.monotonic() - start
            assert took <= LATEST_S, "%s: 连接中断 after %.2f s" % (how, took)
            assert took >= EARLIEST_S, "%s: 连接中断 after only %.2f s" % (how, took)
            assert not page()["clockVisible"], how + ": the clock still shows beside 连接中断"
            print("%s: 连接中断 after %.2f s" % (how, took))

        def comes_back(how, timeout):
            start = time.monotonic()
            wait_for(lambda: (lambda p: not p["lost"] and p["clockVisible"])(page()), timeout,
                     how + ": the view back")
            print("%s: the view back after %.2f s" % (how, time.monotonic() - start))

        goes_lost("timer stopped", lambda: timer.proc.send_signal(signal.SIGSTOP))
        timer.proc.send_signal(signal.SIGCONT)
        comes_back("timer continued", 5)
        assert page()["run"] == "counting", page()

        goes_lost("timer killed", timer.kill)
        timer.start()
        # At most one 2 s wait between attempts, and a loaded machine's slack.
        comes_back("timer started again", 8)
        # The page draws a new snapshot at its next frame, so the state is read by waiting.
        try:
            wait_for(lambda: page()["run"] == "ready", 2, "the started timer's state")
        except AssertionError:
            raise AssertionError("the view kept the dead timer's state: %r" % page())
        print("PASS: the view said 连接中断 and came back, both ways")
        return 0
    except AssertionError as e:
        print("FAIL:", e)
        print("".join(timer.output[-20:]))
        return 1
    finally:
        if driver:
            driver.quit()
        if timer.proc and timer.proc.poll() is None:
            timer.proc.send_signal(signal.SIGCONT)
        timer.stop()


if __name__ == "__main__":
    browser.run(main)
