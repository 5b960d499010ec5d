#!/usr/bin/python3
"""The page in headless Chromium: processor use of the whole browser on the
live display with a moving pad and with a still one, the time from the
navigation to the first frame, and the page's size.

Usage: bench/web_bench.py build/web/testmanette.html [SECONDS]
The browser's processor time is the sum over chromedriver's descendant
processes (/proc/PID/stat utime + stime), over SECONDS of each state; the
same browser on a bare page gives the floor it sets itself.
"""
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

PAD = """
window.__pad = {id: 'bench pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
  axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
window.__moving = false;
navigator.getGamepads = () => {
  if (window.__moving) {
    const t = performance.now() / 1000;
    window.__pad.axes = [Math.sin(t), Math.cos(t * 1.3), Math.sin(t * 0.7), Math.cos(t * 0.4)];
    window.__pad.buttons[0].pressed = Math.floor(t * 2) % 2 === 0;
  }
  return [window.__pad, null, null, null];
};
"""
TICK = os.sysconf("SC_CLK_TCK")

# The floor the browser itself sets: a page that only runs a 70 Hz timer
# reading the gamepads, and one that also draws a 320x200 canvas scaled as
# the page scales it, every tick.
FLOOR_PAGE = """<!doctype html><html><body>
<canvas id="c" width="320" height="200" style="width:960px;height:720px;image-rendering:pixelated"></canvas>
<script>
const c = document.getElementById('c').getContext('2d'); const img = c.createImageData(320, 200);
window.__draw = false; let n = 0;
function tick() {
  navigator.getGamepads();
  if (window.__draw) { img.data.fill(n++ & 255); c.putImageData(img, 0, 0); }
  setTimeout(tick, 1000 / 70);
}
tick();
</script></body></html>"""


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    out, queue = [], [pid]
    while queue:
        p = queue.pop()
        for c in children.get(p, []):
            out.append(c)
            queue.append(c)
    return out


def cpu_s(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / TICK


def main():
    page = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    work = tempfile.mkdtemp(prefix="tm-web-bench-")
    os.makedirs(os.path.join(work, "floor"))
    shutil.copy(page, work)
    folder = work

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()

    options = webdriver.ChromeOptions()
    for a in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(a)
    options.binary_location = "/usr/bin/chromium"
    service = Service("/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PAD})
        driver.get(f"http://127.0.0.1:{httpd.server_port}/{os.path.basename(page)}")
        wait = WebDriverWait(driver, 60, poll_frequency=0.05)
        first = wait.until(lambda d: d.execute_script("return document.body.dataset.firstFrameMs"))
        ActionChains(driver).send_keys(Keys.RETURN).perform()  # the live display
        wait.until(lambda d: d.execute_script("return document.getElementById('screen').width") == 320 and
                   int(d.execute_script("return document.body.dataset.frames")) > 2)
        pids = descendants(service.process.pid)
        results = {}
        for state, moving in (("moving pad", True), ("still pad", False)):
            driver.execute_script("window.__moving = arguments[0];", moving)
            time.sleep(1.0)  # settle into the state before measuring
            frames0 = int(driver.execute_script("return document.body.dataset.frames"))
            c0, t0 = cpu_s(pids), time.monotonic()
            time.sleep(seconds)
            c1, t1 = cpu_s(pids), time.monotonic()
            frames1 = int(driver.execute_script("return document.body.dataset.frames"))
            results[state] = (100.0 * (c1 - c0) / (t1 - t0), (frames1 - frames0) / (t1 - t0))
        with open(os.path.join(work, "floor", "floor.html"), "w") as f:
            f.write(FLOOR_PAGE)
        driver.get(f"http://127.0.0.1:{httpd.server_port}/floor/floor.html")
        floor = {}
        for state, draw in (("a 70 Hz timer", False), ("a 70 Hz timer drawing the canvas", True)):
            driver.execute_script("window.__draw = arguments[0];", draw)
            time.sleep(1.0)
            c0, t0 = cpu_s(pids), time.monotonic()
            time.sleep(seconds)
            c1, t1 = cpu_s(pids), time.monotonic()
            floor[state] = 100.0 * (c1 - c0) / (t1 - t0)
        print(f"page size: {os.path.getsize(page)} bytes")
        print(f"navigation to first frame: {first} ms")
        for state, (percent, fps) in results.items():
            print(f"browser processor use, live display, {state}: {percent:.1f} % of one core "
                  f"({fps:.1f} frames drawn a second)")
        for state, percent in floor.items():
            print(f"browser processor use, a bare page with {state}: {percent:.1f} % of one core")
    finally:
        driver.quit()
        httpd.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
