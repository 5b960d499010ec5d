#!/usr/bin/python3
"""The page in headless Chromium beside the least a page can do, all at once.

Usage: bench/web_bench.py build/web/testmanette.html [SECONDS] [ROUNDS] [CORES]
(defaults: 10 seconds a state, 6 rounds, the first six processors this
process may use, e.g. "0-5" or "2,3,6,7,10,11").

Three headless Chromium run side by side, each on two processors of its own:
  - the page, on its live display;
  - the bare page (bench/web_floor.html) drawing: a 320x200 canvas shown at
    the page's canvas's size, a 70 Hz timer reading the gamepads, and on a
    tick the pad changed the bands of rows the page put in one of its frames
    put again from one ImageData, as many frames a second as the page draws
    with the pad moving (frames and bands noted before the rounds, the page
    keeping the bands it puts in window.tmBandLog when there is one; a page
    that does not, as the one before this benchmark, is given the whole
    screen each frame, as it drew);
  - the bare page as a timer only: it reads the gamepads 70 times a second
    and draws nothing after its first frame.
All three see the same fake pad, moving (every axis on a curve of time, a
button blinking) and then still. Each round the three move on to another
pair of processors, so that none keeps the best or the worst pair; a round
loads each page again (the first frame), then measures the moving state,
then the still one, SECONDS each, the three over the same seconds.

The figures, each a ratio within one round (min, median and max over the
rounds; the bare pages' own figures beside them):
  - still: the page's processor use over the bare timer page's;
  - moving: the page's processor use per frame drawn over the drawing bare
    page's;
  - first frame: from the navigation to the first frame drawn, the page over
    the drawing bare page;
  - the page's size in bytes.
Processor use is that of every process of the browser (chromedriver's
descendants), the run time of their threads (se.sum_exec_runtime, to the
microsecond) as a percentage of one core over the measured wall time.
"""
import functools
import http.server
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

# A fake pad the bench moves (window.__moving): each axis goes to and fro at a steady speed,
# -1 to 1 in one to two seconds, so that what the tester shows changes every frame; a button
# blinks twice a second.
PAD = """
window.__pad = {id: 'bench pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
  axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
window.__moving = false;
const toAndFro = (x) => 4 * Math.abs(x - Math.floor(x + 0.5)) - 1;
navigator.getGamepads = () => {
  if (window.__moving) {
    const t = performance.now() / 1000;
    window.__pad.axes = [toAndFro(t / 2), toAndFro(t / 2.6 + 0.25), toAndFro(t / 3.4 + 0.5), toAndFro(t / 4.2)];
    window.__pad.buttons[0].pressed = Math.floor(t * 2) % 2 === 0;
  }
  return [window.__pad, null, null, null];
};
"""
TICK = os.sysconf("SC_CLK_TCK")
FLOOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "web_floor.html")
WINDOW = "1280,1024"  # the same for the three: the page's canvas is sized from it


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
    """Seconds on a processor of these processes' threads so far."""
    total = 0.0
    for p in pids:
        try:
            tasks = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for t in tasks:
            try:
                with open(f"/proc/{p}/task/{t}/sched") as f:
                    line = next((l for l in f if l.startswith("se.sum_exec_runtime")), None)
                if line is not None:
                    total += float(line.split(":")[1]) / 1000.0
                    continue
                with open(f"/proc/{p}/task/{t}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                total += (int(fields[11]) + int(fields[12])) / TICK
            except (OSError, StopIteration):
                pass
    return total


def pin(pids, cores):
    for p in pids:
        try:
            tasks = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for t in tasks:
            try:
                os.sched_setaffinity(int(t), cores)
            except OSError:
                pass


def parse_cores(text):
    cores = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        cores.extend(range(int(a), int(b or a) + 1))
    return cores


class Browser:
    def __init__(self, name):
        self.name = name
        options = webdriver.ChromeOptions()
        for a in ("--headless", "--disable-gpu", "--disable-dev-shm-usage", f"--window-size={WINDOW}"):
            options.add_argument(a)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.binary_location = "/usr/bin/chromium"
        self.service = Service("/usr/bin/chromedriver")
        self.driver = webdriver.Chrome(service=self.service, options=options)
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PAD})
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        self.wait = WebDriverWait(self.driver, 120, poll_frequency=0.02)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def pids(self):
        return [self.service.process.pid] + descendants(self.service.process.pid)

    def load(self, url):
        self.driver.get(url)
        return float(self.wait.until(lambda d: d.execute_script("return document.body.dataset.firstFrameMs")))

    def frames(self):
        return int(self.js("return document.body.dataset.frames || '0'"))


    def quit(self):
        self.driver.quit()


def at_once(*calls):
    """Runs the calls in threads and gives their results in order."""
    results = [None] * len(calls)
    errors = []

    def run(i, call):
        try:
            results[i] = call()
        except Exception as e:  # noqa: BLE001 -- raised again below, in this thread
            errors.append(e)
    threads = [threading.Thread(target=run, args=(i, c)) for i, c in enumerate(calls)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise errors[0]
    return results


def measure(browsers, seconds):
    """Processor use (% of one core) and frames drawn a second of each browser, over the same seconds."""
    pids = [b.pids() for b in browsers]
    f0 = [b.frames() for b in browsers]
    c0, t0 = [cpu_s(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    c1, t1 = [cpu_s(p) for p in pids], time.monotonic()
    f1 = [b.frames() for b in browsers]
    return [(100.0 * (b - a) / (t1 - t0), (g - f) / (t1 - t0)) for a, b, f, g in zip(c0, c1, f0, f1)]


def spread(values, fmt):
    values = sorted(values)
    return (fmt(statistics.median(values)), fmt(values[0]), fmt(values[-1]))


def main():
    page = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 6
    cores = parse_cores(sys.argv[4]) if len(sys.argv) > 4 else sorted(os.sched_getaffinity(0))[:6]
    if len(cores) < 6:
        sys.exit("web_bench: six processors are needed, two for each browser")
    pairs = [set(cores[0:2]), set(cores[2:4]), set(cores[4:6])]

    work = tempfile.mkdtemp(prefix="tm-web-bench-")
    shutil.copy(page, os.path.join(work, "page.html"))
    shutil.copy(FLOOR, os.path.join(work, "floor.html"))

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=work))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{httpd.server_port}"

    browsers = []
    try:
        for name in ("page", "drawing", "timer"):
            browsers.append(Browser(name))
        the_page, drawing, timer = browsers
        # The canvas's size on screen, which the bare pages take.
        the_page.load(f"{base}/page.html")
        width, height = the_page.js(
            "const r = document.getElementById('screen').getBoundingClientRect(); return [r.width, r.height];")
        # The page's frames a second with the pad moving, which the drawing bare page then draws.
        ActionChains(the_page.driver).send_keys(Keys.RETURN).perform()
        the_page.wait.until(lambda d: d.execute_script("return document.getElementById('screen').width") == 320)
        the_page.js("window.__moving = true;")
        time.sleep(1.0)
        the_page.js("window.tmBandLog = [];")
        (_, page_fps), = measure([the_page], 5.0)
        bands = the_page.js("const log = window.tmBandLog; window.tmBandLog = undefined; return log;")
        if not bands:  # a page that does not log what it draws: the whole screen each frame
            bands = [[0, 200]]
        rows_a_frame = sum(b[i + 1] - b[i] for b in bands for i in range(0, len(b), 2)) / len(bands)
        floor = f"{base}/floor.html?w={width}&h={height}&fps={page_fps:.2f}"
        print(f"the page with the pad moving: {page_fps:.1f} frames a second, "
              f"{rows_a_frame:.1f} rows a frame", flush=True)
        rows = []
        for r in range(rounds):
            for i, b in enumerate(browsers):
                pin(b.pids(), pairs[(i + r) % 3])
            first = at_once(lambda: the_page.load(f"{base}/page.html"),
                            lambda: drawing.load(f"{floor}&draw=1&round={r}"),
                            lambda: timer.load(f"{floor}&draw=0&round={r}"))
            drawing.js("window.__bands = arguments[0];", bands)
            ActionChains(the_page.driver).send_keys(Keys.RETURN).perform()  # the live display
            the_page.wait.until(lambda d: d.execute_script("return document.getElementById('screen').width") == 320
                                and int(d.execute_script("return document.body.dataset.frames")) > 2)
            figures = {"first": first}
            for state, moving in (("moving", True), ("still", False)):
                for b in browsers:
                    b.js("window.__moving = arguments[0];", moving)
                for i, b in enumerate(browsers):  # a new document may have a new process
                    pin(b.pids(), pairs[(i + r) % 3])
                time.sleep(1.0)  # settle into the state
                figures[state] = measure(browsers, seconds)
            (pm, pf), (dm, df), _ = figures["moving"]
            (ps, _), _, (ts, _) = figures["still"]
            row = {"still": ps / ts, "page still": ps, "timer still": ts,
                   "moving": (pm / pf) / (dm / df) if pf > 0 and df > 0 else float("nan"),
                   "page moving": pm, "page fps": pf, "drawing moving": dm, "drawing fps": df,
                   "first": first[0] / first[1], "page first": first[0], "drawing first": first[1]}
            rows.append(row)
            print(f"round {r + 1}: still {row['still']:.2f}x ({ps:.1f} % / {ts:.1f} %), "
                  f"moving {row['moving']:.2f}x ({pm:.1f} % at {pf:.1f} frames/s / {dm:.1f} % at {df:.1f}), "
                  f"first frame {row['first']:.2f}x ({first[0]:.0f} ms / {first[1]:.0f} ms)", flush=True)

        def col(key, fmt):
            return spread([row[key] for row in rows], fmt)
        x = "{:.2f}x".format
        pc = "{:.1f} %".format
        ms = "{:.0f} ms".format
        fps = "{:.1f}".format
        n = len(rows)
        print()
        print(f"The page beside the bare pages, {n} rounds of {seconds:g} s a state, "
              f"canvas {width:g}x{height:g} on screen, as median (min to max):")
        print("- still: {} the bare timer page ({} to {}); the page {} of a core, the bare page {}"
              .format(*col("still", x), col("page still", pc)[0], col("timer still", pc)[0]))
        print("- moving: {} the bare page drawing the same frames, per frame drawn ({} to {}); "
              "the page {} at {} frames a second, the bare page {} at {}"
              .format(*col("moving", x), col("page moving", pc)[0], col("page fps", fps)[0],
                      col("drawing moving", pc)[0], col("drawing fps", fps)[0]))
        print("- first frame: {} the bare page ({} to {}); the page {}, the bare page {}"
              .format(*col("first", x), col("page first", ms)[0], col("drawing first", ms)[0]))
        print(f"- the page: {os.path.getsize(page):,} bytes")
    finally:
        for b in browsers:
            b.quit()
        httpd.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
