"""Headless Chromium for the page tests and the latency benchmark, and the real timer beside it."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for these tests


class NoBrowser(Exception):
    """Chromium or its driver is missing or does not start."""


def chromium(width=1366, height=768, mobile=False):
    """A headless Chromium with a window of the given size. Raises NoBrowser when it cannot start."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as e:
        raise NoBrowser("python3-selenium is missing: %s" % e)
    binary = shutil.which("chromium")
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if not binary or not os.path.exists(driver):
        raise NoBrowser("chromium or chromium-driver is missing")
    options = webdriver.ChromeOptions()
    options.binary_location = binary
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-extensions", "--hide-scrollbars",
                # A page hidden behind nothing still gets every frame.
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows",
                "--window-size=%d,%d" % (width, height)):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    try:
        driver = webdriver.Chrome(service=Service(driver), options=options)
    except Exception as e:  # selenium wraps every start-up failure differently
        raise NoBrowser("chromium does not start: %s" % e)
    # The page's own viewport, exactly, whatever the window's frame takes.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "mobile": mobile,
                            "deviceScaleFactor": 2 if mobile else 1})
    if mobile:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})
    return driver


def page_errors(driver):
    """The page's console errors and uncaught exceptions since the last call."""
    return [e["message"] for e in driver.get_log("browser") if e.get("level") == "SEVERE"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, timeout, what, interval=0.05):
    """Polls until predicate() gives something true and returns it; raises AssertionError after timeout."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        try:
            last = predicate()
        except Exception as e:  # the page may be between loads
            last = e
        if last and not isinstance(last, Exception):
            return last
        time.sleep(interval)
    raise AssertionError("timed out waiting for %s (last: %r)" % (what, last))


def short_programme(source_dir, dest, port, stages, extra_network=()):
    """Writes a kvora.ini into dest: the sample's looks, the given stages in place of its
    programme (ini lines of [Group], UTF-8 text; None keeps the sample's) and the network
    switched on at port."""
    import re
    sample = os.path.join(source_dir, "resources", "examples", "kvora.ini")
    lines = open(sample, "rb").read().decode("gb18030").split("\r\n")
    stage_key = re.compile(r"^[A-Za-z_]+[0-9]+\s*=")
    out = []
    section = None
    for line in lines:
        if line.startswith("["):
            section = line.strip().strip("[]").upper()
            if section == "NETWORK":
                continue
            out.append(line)
            if section == "GROUP" and stages is not None:
                out.extend(stages)
            continue
        if section == "NETWORK" or (section == "GROUP" and stages is not None and
                                    stage_key.match(line)):
            continue
        out.append(line)
    while out and out[-1] == "":
        out.pop()
    out += ["", "[NETWORK]", "Enabled=1", "Port=%d" % port] + list(extra_network) + [""]
    with open(os.path.join(dest, "kvora.ini"), "wb") as f:
        f.write("\r\n".join(out).encode("gb18030"))


class Timer:
    """The real program in a folder of its own, off any real screen and sound device."""

    def __init__(self, exe, folder, port, args=("--show-pin",), env=None):
        self.exe = os.path.abspath(exe)
        self.folder = folder
        self.port = port
        self.args = list(args)
        self.env = dict(os.environ)
        self.env.setdefault("QT_QPA_PLATFORM", "offscreen")
        self.env["SDL_AUDIODRIVER"] = "dummy"
        if env:
            self.env.update(env)
        self.proc = None
        self.pin = None
        self.output = []

    def start(self, timeout=20):
        self.output = []
        self.proc = subprocess.Popen([self.exe] + self.args, cwd=self.folder, env=self.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, bufsize=1)
        end = time.monotonic() + timeout
        # The PIN line comes when the server listens.
        while time.monotonic() < end:
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError("the timer exited before its server started:\n" +
                                     "".join(self.output))
            self.output.append(line)
            if line.startswith("PIN "):
                self.pin = line.split()[1]
                break
        else:
            raise AssertionError("no PIN line from the timer")
        # Keep reading so that a full pipe never stalls the program.
        import threading
        threading.Thread(target=self._drain, daemon=True).start()
        wait_for(self._listening, 10, "the timer's port")
        return self

    def _drain(self):
        for line in self.proc.stdout:
            self.output.append(line)

    def _listening(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=0.5):
                return True
        except OSError:
            return False

    def url(self, path="/"):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()

    def stop(self):
        stop_process(self.proc, self.kill)


def stop_process(proc, kill=None):
    """Asks a process to end, and kills it (with `kill` when given) if it has not within 5 s."""
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            if kill:
                kill()
            else:
                proc.kill()
                proc.wait()


def temp_folder():
    return tempfile.mkdtemp(prefix="zandrel-web-")


def run(main):
    """Runs a test's main(), turning a browser that cannot start into CTest's skip."""
    try:
        failures = main()
    except NoBrowser as e:
        print("SKIP: %s" % e)
        sys.exit(SKIP)
    sys.exit(1 if failures else 0)


def page_clock(driver, samples=15):
    """(offset, uncertainty): monotonic ms = the page's performance.now() + offset, bracketed by
    this process's clock around a script call (both are the machine's monotonic clock)."""
    best = None
    for _ in range(samples):
        before = time.monotonic() * 1000
        now = driver.execute_script("return performance.now()")
        after = time.monotonic() * 1000
        half = (after - before) / 2
        if best is None or half < best[1]:
            best = ((before + after) / 2 - now, half)
    return best


def api_state(port):
    import json
    import urllib.request
    with urllib.request.urlopen("http://127.0.0.1:%d/api/state" % port, timeout=5) as r:
        return json.loads(r.read().decode())


def api_command(port, body, token=None):
    """POSTs a command; (HTTP status, answer as a dict)."""
    import json
    import urllib.error
    import urllib.request
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    req = urllib.request.Request("http://127.0.0.1:%d/api/command" % port,
                                 data=json.dumps(body).encode(), headers=headers, method="POST")
    try:
        with urllib.request.urlopen(req, timeout=5) as r:
            return r.status, json.loads(r.read().decode() or "{}")
    except urllib.error.HTTPError as e:
        text = e.read().decode()
        try:
            return e.code, json.loads(text)
        except ValueError:
            return e.code, {"raw": text}


def tenths_at(clock, server_ms):
    """What a snapshot's clock shows at a server time, as the protocol defines it."""
    if not clock["counting"]:
        return clock["left"]
    elapsed = max(0, server_ms - clock["anchor"])
    return clock["left"] - int(elapsed // 100)


def format_tenths(t):
    a = abs(t)
    return "%s%d:%02d.%d" % ("+" if t < 0 else "", a // 600, (a // 10) % 60, a % 10)
