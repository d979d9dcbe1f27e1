#!/usr/bin/env python3
"""Pairing refusals in headless Chromium against a freshly started timer: each wrong PIN says
"PIN 错误", the fifth from this address locks it out, after which even the right PIN is refused
("已锁定 60 秒" on the page, 429 from the API); and the PIN appears on no page or answer the
audience can reach."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from browser import wait_for  # noqa: E402

STAGES = ["Name1=正方发言", "Time1=03:00", "Alarm1=00:30", "DJS1=0", "Show1=0"]
WRONG_BEFORE_LOCK = 5


def main():
    exe, src = sys.argv[1], sys.argv[2]
    folder = browser.temp_folder()
    port = browser.free_port()
    browser.short_programme(src, folder, port, STAGES)
    timer = browser.Timer(exe, folder, port).start()
    driver = None
    try:
        from selenium.webdriver.common.by import By

        driver = browser.chromium(390, 844, mobile=True)
        find = lambda css: driver.find_element(By.CSS_SELECTOR, css)  # noqa: E731

        # The audience sees no PIN: not on the view, the remote's first screen or the state.
        for path in ("/", "/remote", "/api/state"):
            driver.get(timer.url(path))
            if path != "/api/state":
                wait_for(lambda: driver.execute_script(
                    "return (window.zandrelView && window.zandrelView.state) ||"
                    " (window.zandrelRemote && window.zandrelRemote.state)"), 5, path + " state")
            assert timer.pin not in driver.page_source, "the PIN is readable at " + path

        wrong = "%06d" % ((int(timer.pin) + 500000) % 1000000)
        status, answer = browser.api_command(port, {"command": "start", "pin": wrong,
                                                    "client": "lock-test", "seq": 1})
        assert status == 401, "a wrong PIN on the API: %d %r" % (status, answer)
        assert browser.api_state(port)["run"] == "ready", "a command with a wrong PIN acted"

        driver.get(timer.url("/remote"))
        wait_for(lambda: find("#conn").text == "已连接", 5, "the remote to connect")

        def pin(value):
            driver.execute_script("document.getElementById('pair-message').textContent = ''")
            box = find("#pin")
            box.clear()
            box.send_keys(value)
            find("#pair").click()
            return wait_for(lambda: find("#pair-message").text, 3, "an answer to PIN " + value)

        # One wrong PIN went to the API; the page makes up the rest but the last.
        for attempt in range(2, WRONG_BEFORE_LOCK):
            message = pin(wrong)
            assert message == "PIN 错误", "wrong PIN %d: %r" % (attempt, message)
        message = pin(wrong)
        assert message in ("PIN 错误", "已锁定 60 秒"), "wrong PIN %d: %r" % (
            WRONG_BEFORE_LOCK, message)

        # Locked: the right PIN is refused too, on the page and on the API. A fresh page, so
        # that the refusal comes from the timer and not from the page's own hold.
        driver.refresh()
        wait_for(lambda: find("#conn").text == "已连接", 5, "the remote to connect again")
        message = pin(timer.pin)
        assert message == "已锁定 60 秒", "the right PIN while locked out: %r" % message
        assert not find("#control").is_displayed(), "paired while locked out"
        status, answer = browser.api_command(port, {"command": "start", "pin": timer.pin,
                                                    "client": "lock-test", "seq": 2})
        assert status == 429, "the API while locked out: %d %r" % (status, answer)
        assert browser.api_state(port)["run"] == "ready", "a locked-out command acted"
        print("PASS: wrong PINs refused, the fifth locks out")
        return 0
    except AssertionError as e:
        print("FAIL:", e)
        print("".join(timer.output[-20:]))
        return 1
    finally:
        if driver:
            driver.quit()
        timer.stop()


if __name__ == "__main__":
    browser.run(main)
