#!/usr/bin/env python3
"""The phone remote in headless Chromium (390 x 844, touch) against the real timer: a wrong PIN is
refused, the right one pairs, and the page's buttons and stage list run a short programme as the
console's keys would, one action per press however fast the taps; a reload stays paired."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from browser import wait_for  # noqa: E402

STAGES = [
    "Name1=开场", "Time1=  :  ", "Alarm1=  :  ", "DJS1=0", "Show1=0", "Neutral1=1",
    "Name2=自由辩论", "Time2=02:00", "Alarm2=00:30", "DJS2=0", "Show2=2", "Limit2=0",
    "Name3=反方总结", "Time3=01:00", "Alarm3=00:10", "DJS3=0", "Show3=1",
]


def main():
    exe, src = sys.argv[1], sys.argv[2]
    folder = browser.temp_folder()
    port = browser.free_port()
    browser.short_programme(src, folder, port, STAGES)
    timer = browser.Timer(exe, folder, port).start()
    driver = None
    try:
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By

        driver = browser.chromium(390, 844, mobile=True)
        driver.get(timer.url("/remote"))
        find = lambda css: driver.find_element(By.CSS_SELECTOR, css)  # noqa: E731
        text = lambda css: find(css).text  # noqa: E731
        feed = lambda: browser.api_state(port)  # noqa: E731

        def feed_until(pred, what, timeout=3):
            return wait_for(lambda: (lambda s: s if pred(s) else None)(feed()), timeout, what)

        def pin(value):
            box = find("#pin")
            box.clear()
            box.send_keys(value)
            find("#pair").click()

        def sent():
            return len(driver.execute_script("return window.zandrelRemote.sent"))

        def tap(command):
            find('#buttons [data-command="%s"]' % command).click()

        # Pairing: a wrong PIN is refused and says so; the right one opens the buttons.
        wait_for(lambda: text("#conn") == "已连接", 5, "the remote to connect")
        wrong = "%06d" % ((int(timer.pin) + 1) % 1000000)
        pin(wrong)
        wait_for(lambda: text("#pair-message") == "PIN 错误", 3, "the wrong PIN refused")
        assert not find("#control").is_displayed(), "control shown after a wrong PIN"
        pin(timer.pin)
        wait_for(lambda: find("#control").is_displayed(), 3, "the buttons after pairing")
        token = driver.execute_script("return sessionStorage.getItem('zandrel.token')")
        assert token and len(token) == 32 and all(c in "0123456789abcdef" for c in token), token

        # The stage list goes to a stage; the status line follows the timer.
        wait_for(lambda: len(driver.find_elements(By.CSS_SELECTOR, "#stage-list button")) == 3,
                 3, "the stage list")
        find('#stage-list [data-stage="2"]').click()
        feed_until(lambda s: s["stage"] == 2, "stage 2")
        wait_for(lambda: text("#status-stage").startswith("2/3") and "自由辩论" in
                 text("#status-stage"), 3, "the status line on stage 2")
        assert "current" in find('#stage-list [data-stage="2"]').get_attribute("class")

        tap("start")
        feed_until(lambda s: s["run"] == "counting" and s["speaking"] == 0, "side A counting")
        wait_for(lambda: text("#status-run").startswith("计时中"), 3, "the run state shown")

        # 开始/切换 tapped twice within 300 ms is one press; taps further apart are two.
        for gap, switches in ((0.0, 1), (0.5, 2)):
            time.sleep(0.5)
            before_sent = sent()
            speaker = feed()["speaking"]
            if gap == 0.0:
                ActionChains(driver).double_click(find('#buttons [data-command="start"]')).perform()
            else:
                tap("start")
                time.sleep(gap)
                tap("start")
            time.sleep(0.6)
            after = feed()
            want = speaker if switches % 2 == 0 else 1 - speaker
            assert after["speaking"] == want, "taps %.1f s apart: speaking %d, expected %d" % (
                gap, after["speaking"], want)
            assert sent() - before_sent == switches, "taps %.1f s apart sent %d commands" % (
                gap, sent() - before_sent)

        # The mini clocks count from the anchor as the hall does.
        s = feed()
        live = s["clocks"][s["speaking"]]
        shown = text("#mini-%d .time" % s["speaking"])
        assert shown != browser.format_tenths(live["total"]), "the remote's clock stands still"

        # A previous stage while the clock counts is not allowed: refused and said so.
        tap("previous")
        wait_for(lambda: text("#command-message") == "现在不能执行", 3, "the refusal shown")
        assert feed()["stage"] == 2, "a refused command acted"

        tap("pause")
        feed_until(lambda s: s["run"] == "paused", "paused")
        wait_for(lambda: text("#status-run").startswith("已暂停"), 3, "paused shown")
        time.sleep(0.35)
        tap("pause")
        feed_until(lambda s: s["run"] == "counting", "continued")
        time.sleep(0.35)
        tap("stop")
        feed_until(lambda s: s["run"] == "stopped", "stopped")

        tap("next")
        feed_until(lambda s: s["stage"] == 3, "next stage")
        time.sleep(0.35)
        tap("previous")
        feed_until(lambda s: s["stage"] == 2, "previous stage")

        tap("mute")
        feed_until(lambda s: s["mute"], "muted")
        wait_for(lambda: text('#buttons [data-command="mute"]') == "取消静音", 3, "mute shown")
        time.sleep(0.35)
        tap("mute")
        feed_until(lambda s: not s["mute"], "sound back")

        # A reload keeps the pairing for the browser's session: no PIN asked, commands obeyed.
        driver.refresh()
        wait_for(lambda: find("#control").is_displayed() and text("#conn") == "已连接", 5,
                 "the buttons after a reload")
        assert not find("#pairing").is_displayed()
        tap("next")
        feed_until(lambda s: s["stage"] == 3, "a command after the reload")
        # The answer may reach the page a little after the state that shows the change.
        wait_for(lambda: (driver.execute_script("return window.zandrelRemote.acks") or [{}])[-1]
                 .get("ok"), 3, "the command's answer after the reload")
        errors = browser.page_errors(driver)
        assert not errors, "the page logged errors: %r" % errors
        print("PASS: the remote paired and ran the programme")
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
