#!/usr/bin/python3
"""The page in headless Chromium, its canvas compared with the native launcher.

The page is served on 127.0.0.1 (or opened from disk) and driven through
chromium-driver; navigator.getGamepads is replaced before the page loads by a
pad the test moves. Each expected picture is a shot the native headless
launcher takes at test time for the same input, and the canvas must equal it
pixel for pixel. Every wait is on a condition (the canvas equal to the
picture, an exit code set) with a generous bound; nothing sleeps.

Usage: page_test.py --page build/web/testmanette.html --launcher LAUNCHER
                    --pictures assets CASE
"""
import argparse
import base64
import functools
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

BOUND_S = 60  # generous: a loaded CI machine, a cold browser

# Two standard gamepads at rest that the test moves: window.__pad (index 0) and window.__pad2
# (index 1), window.__padPresent and window.__pad2Present to plug them in and out.
FAKE_PAD = """
const fakePad = (index, id) => ({id: id, index: index, connected: true, mapping: 'standard',
  timestamp: 0, axes: [0, 0, 0, 0],
  buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))});
window.__pad = fakePad(0, 'TestManette test pad');
window.__pad2 = fakePad(1, 'TestManette second test pad');
window.__padPresent = %s;
window.__pad2Present = %s;
navigator.getGamepads = () => [window.__padPresent ? window.__pad : null,
                               window.__pad2Present ? window.__pad2 : null, null, null];
"""

# Counts the page's calls for the inspector's figures in window.__inspected. Emscripten's
# export puts the wasm function in its place when first called: the counter comes back after.
COUNT_INSPECTIONS = """
const inspect = Module._tm_inspect;
window.__inspected = 0;
const counting = function() {
  window.__inspected += 1;
  const r = inspect.apply(this, arguments);
  Module._tm_inspect = counting;
  return r;
};
Module._tm_inspect = counting;
"""

# Counts animation frames in window.__animationFrames, up to arguments[0].
COUNT_ANIMATION_FRAMES = """
window.__animationFrames = 0;
const want = arguments[0];
(function tick() {
  window.__animationFrames += 1;
  if (window.__animationFrames < want) requestAnimationFrame(tick);
})();
"""

# Where an element is on the page, whatever its scrolling: [left, top, width, height].
RECT = """
const r = document.getElementById(arguments[0]).getBoundingClientRect();
return [r.left + scrollX, r.top + scrollY, r.width, r.height];
"""

# The canvas against window.__want (RGB bytes): the pixels that differ, or -1
# when the sizes differ.
COMPARE = """
const c = document.getElementById('screen');
const want = window.__want;
if (c.width !== want.width || c.height !== want.height) return -1;
const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
let differ = 0;
for (let i = 0, j = 0; i < d.length; i += 4, j += 3)
  if (d[i] !== want.rgb[j] || d[i + 1] !== want.rgb[j + 1] || d[i + 2] !== want.rgb[j + 2]) ++differ;
return differ;
"""


def read_png(path):
    """Width, height and RGB bytes of an 8-bit RGB, non-interlaced PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 2 and interlace == 0, path
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = prev[x]
            c = prev[x - 3] if x >= 3 else 0
            if f == 1:
                line[x] = (line[x] + a) & 0xFF
            elif f == 2:
                line[x] = (line[x] + b) & 0xFF
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        out += line
        prev = line
    return width, height, bytes(out)


class Native:
    """Shots of the native headless launcher for a script."""

    def __init__(self, launcher, pictures, work):
        self.launcher, self.pictures, self.work = launcher, pictures, work

    def shots(self, name, options, script):
        folder = os.path.join(self.work, name)
        os.makedirs(folder)
        path = os.path.join(folder, "input.script")
        with open(path, "w") as f:
            f.write(script)
        run = subprocess.run([self.launcher, "--headless", "--dir", self.pictures, "--script", path,
                              "--frames", "2000"] + options, capture_output=True, timeout=120)
        shots = {n[:-4]: read_png(os.path.join(folder, n))
                 for n in os.listdir(folder) if n.endswith(".png")}
        self.err = run.stderr.decode()
        return run.returncode, shots


# Replaces the fake pads' getGamepads: none at all, or one that throws as a frame without
# allow="gamepad" does.
NO_GAMEPAD_API = "delete Navigator.prototype.getGamepads; navigator.getGamepads = undefined;"
FORBIDDEN_GAMEPAD_API = """
navigator.getGamepads = () => { throw new DOMException(
    "Access to the feature gamepad is disallowed by permissions policy.", "SecurityError"); };
"""


class Page:
    def __init__(self, url, pad_present=True, second_pad=False, size=None, gamepads=""):
        options = webdriver.ChromeOptions()
        for a in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--allow-file-access-from-files"):
            options.add_argument(a)
        options.binary_location = "/usr/bin/chromium"
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        if size is not None:  # the viewport itself, whatever the browser's own bars
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": size[0], "height": size[1], "deviceScaleFactor": 1,
                "mobile": size[0] < 600})
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": FAKE_PAD % ("true" if pad_present else "false",
                                                           "true" if second_pad else "false") +
                                     gamepads})
        self.driver.get(url)

    def close(self):
        self.driver.quit()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, what, condition):
        try:
            return WebDriverWait(self.driver, BOUND_S, poll_frequency=0.05).until(
                lambda d: condition())
        except TimeoutException:
            raise AssertionError("page: timed out waiting for " + what + "; status: " +
                                 self.js("return document.getElementById('status').textContent + ' / ' + "
                                         "document.getElementById('exit').textContent"))

    def wait_for_picture(self, name, picture):
        width, height, rgb = picture
        self.js("window.__want = {width: arguments[0], height: arguments[1], "
                "rgb: Uint8Array.from(atob(arguments[2]), (c) => c.charCodeAt(0))};",
                width, height, base64.b64encode(rgb).decode())
        try:
            WebDriverWait(self.driver, BOUND_S, poll_frequency=0.05).until(
                lambda d: self.js(COMPARE) == 0)
        except TimeoutException:
            differ = self.js(COMPARE)
            size = self.js("const c = document.getElementById('screen'); return [c.width, c.height];")
            raise AssertionError(f"page: the canvas never became the native shot {name} "
                                 f"({width}x{height}): canvas {size[0]}x{size[1]}, "
                                 f"{differ} pixels differ")
        print(f"page: the canvas is the native shot {name}")

    def key(self, k):
        ActionChains(self.driver).send_keys(k).perform()

    def move_pad(self, axes, buttons=(), pad="__pad"):
        self.js("const pad = window[arguments[2]]; pad.axes = arguments[0];"
                "pad.buttons.forEach((b, i) => { b.pressed = arguments[1].includes(i);"
                " b.value = b.pressed ? 1 : 0; });", list(axes), list(buttons), pad)

    def text(self, element):
        return self.js("const e = document.getElementById(arguments[0]);"
                       "return e ? e.textContent : null;", element)

    def wait_for_text(self, element, want):
        """Waits until the element shows `want` (a string, or a function of the text)."""
        ok = want if callable(want) else (lambda t: t == want)
        try:
            WebDriverWait(self.driver, BOUND_S, poll_frequency=0.05).until(
                lambda d: ok(self.text(element)))
        except TimeoutException:
            raise AssertionError(f"page: #{element} shows {self.text(element)!r}, "
                                 f"never {want if not callable(want) else 'what was wanted'}")

    def wait_for_fill(self, element, fraction):
        """Waits until the element (a bar's filled part, scaled along its bar) fills `fraction`
        of it."""
        fill = ("const e = document.getElementById(arguments[0]);"
                "const m = /scaleX\\(([^)]*)\\)/.exec(e.style.transform);"
                "return m ? parseFloat(m[1]) : null;")
        try:
            WebDriverWait(self.driver, BOUND_S, poll_frequency=0.05).until(
                lambda d: self.js(fill, element) == fraction)
        except TimeoutException:
            raise AssertionError(f"page: #{element} fills {self.js(fill, element)} of its bar, "
                                 f"never {fraction}")

    def animation_frames(self, count):
        """Lets `count` animation frames of the page go by."""
        self.js(COUNT_ANIMATION_FRAMES, count)
        self.wait(f"{count} animation frames",
                  lambda: self.js("return window.__animationFrames") >= count)

    def toggle_inspector(self):
        self.driver.find_element("id", "inspect").click()

    def exit_code(self):
        return self.wait("the exit code", lambda: self.js("return document.body.dataset.exitCode"))


class Server:
    def __init__(self, folder):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass
        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, name, query=""):
        return f"http://127.0.0.1:{self.httpd.server_port}/{name}{query}"

    def close(self):
        self.httpd.shutdown()


def check(condition, message):
    if not condition:
        raise AssertionError(message)


# ------------------------------------------------------------------ the cases

def follows_the_pad(native, server, page_name):
    """The menu, a choice, the live display following the pad and a button, the pad going away
    and coming back, Esc ending with 0."""
    code, shots = native.shots("pad", [], "0 stick 0 0 0 0\n"
                               "10 shot menu.png\n11 key enter\n80 shot chosen.png\n"
                               "90 stick 0.5 -0.5 0.25 1\n90 press 1\n150 shot moved.png\n"
                               "160 unplug\n230 shot unplugged.png\n"
                               "240 plug\n300 shot replugged.png\n"
                               "310 key esc\nend shot final.png\n")
    check(code == 0, f"native: exit {code}")
    page = Page(server.url(page_name))
    try:
        page.wait_for_picture("menu", shots["menu"])
        page.key(Keys.RETURN)
        page.wait_for_picture("chosen", shots["chosen"])
        page.move_pad([0.5, -0.5, 0.25, 1.0], [0])
        page.wait_for_picture("moved", shots["moved"])
        page.js("window.__padPresent = false;")
        page.wait_for_picture("unplugged", shots["unplugged"])
        page.js("window.__padPresent = true;")
        page.wait_for_picture("replugged", shots["replugged"])
        page.key(Keys.ESCAPE)
        check(page.exit_code() == "0", "page: the exit code is not 0")
        page.wait_for_picture("final", shots["final"])
    finally:
        page.close()


def no_stick(native, server, page_name):
    """?stick=none: the program's own no-joystick ending, its text screen and its code."""
    code, shots = native.shots("none", ["--stick", "none"], "end shot final.png\n")
    page = Page(server.url(page_name, "?stick=none"), pad_present=False)
    try:
        check(page.exit_code() == str(code), f"page: exit code not the native {code}")
        page.wait_for_picture("final", shots["final"])
    finally:
        page.close()


def url_choices(native, server, page_name):
    """?stick=hat-buttons&video=vbe3 reach the program, and the page's choices show them: the
    pad's left shoulder (button 5) reaches the port only as a code on the button lines."""
    code, shots = native.shots("choices", ["--stick", "hat-buttons", "--video", "vbe3"],
                               "0 stick 0 0 0 0\n10 shot menu.png\n11 key enter\n"
                               "80 shot chosen.png\n90 press 5\n150 shot pressed.png\n"
                               "160 key esc\n")
    page = Page(server.url(page_name, "?stick=hat-buttons&video=vbe3"))
    try:
        page.wait_for_picture("menu (hat-buttons, vbe3)", shots["menu"])
        chosen = page.js("return [document.getElementById('stick').value, "
                         "document.getElementById('video').value]")
        check(chosen == ["hat-buttons", "vbe3"], f"page: the choices show {chosen}")
        sticks = page.js("return Array.from(document.getElementById('stick').options, (o) => o.value)")
        check("none" in sticks and "hat-axis4" in sticks, f"page: the stick models offered: {sticks}")
        page.key(Keys.RETURN)
        page.wait_for_picture("chosen (hat-buttons, vbe3)", shots["chosen"])
        page.move_pad([0, 0, 0, 0], [4])  # the left shoulder
        page.wait_for_picture("pressed (hat-buttons, vbe3)", shots["pressed"])
    finally:
        page.close()


def faulty_video(native, server, page_name):
    """?video=no-320x200: the card lacks the tester's mode, the error's text screen and code."""
    code, shots = native.shots("video", ["--video", "no-320x200"],
                               "0 stick 0 0 0 0\nend shot final.png\n")
    check(code != 0, "native: a card without 320x200 ended with 0")
    line = native.err.strip()
    check(line.startswith("testmanette: exit code 1: ") and "\n" not in line,
          "native: the error screen's line is " + repr(native.err))
    page = Page(server.url(page_name, "?video=no-320x200"))
    try:
        check(page.exit_code() == str(code), f"page: exit code not the native {code}")
        page.wait_for_picture("final", shots["final"])
        page.wait_for_text("status", line[len("testmanette: "):])
        check(line[len("testmanette: exit code 1: "):] in page.text("exit"),
              "page: the end does not explain the code: " + repr(page.text("exit")))
        check(page.js("return document.activeElement.id") == "again",
              "page: the focus is not on \"Run the tester again\"")
    finally:
        page.close()


def records_and_replays(native, server, page_name):
    """The session recorded in the page replays, headless and in the page, to the same screen."""
    code, shots = native.shots("live", [], "0 stick 0 0 0 0\n10 shot menu.png\n11 key enter\n"
                               "80 shot chosen.png\n90 stick 0.5 -0.5 0.25 1\n90 press 1\n150 shot moved.png\n"
                               "160 key esc\n")
    page = Page(server.url(page_name))
    try:
        page.wait_for_picture("menu", shots["menu"])
        page.key(Keys.RETURN)
        page.wait_for_picture("chosen", shots["chosen"])
        page.move_pad([0.5, -0.5, 0.25, 1.0], [0])
        page.wait_for_picture("moved", shots["moved"])
        recording = page.js("return tm.recording")
        lines = [l for l in recording.splitlines() if l and not l.startswith("#")]
        check(any(l.split()[1:] == ["key", "enter"] for l in lines),
              "page: the recording has no Enter: " + recording)
        check(any(l.split()[1:3] == ["press", "1"] for l in lines),
              "page: the recording has no button: " + recording)
        last = max(int(l.split()[0]) for l in lines)
        code, replayed = native.shots("replayed", [], recording +
                                      f"{last + 70} shot replayed.png\n{last + 71} key esc\n")
        check(code == 0, f"native: the recording replayed ended with {code}")
        check(replayed["replayed"] == shots["moved"],
              "native: the recording replayed does not end on the live screen")
        print("page: the recording replays headless to the live screen")
        page.js("sessionStorage.setItem('testmanette.replay', arguments[0]);", recording)
        page.driver.get(server.url(page_name, "?replay=session.script"))
        page.js("window.__padPresent = false;")  # the replay drives the port, not the pad
        page.wait_for_picture("moved (replayed in the page)", shots["moved"])
        page.wait_for_text("status", lambda t: t.startswith("The replay has ended"))
    finally:
        page.close()


def waits_for_a_pad(native, server, page_name):
    """No pad yet: the page says so and waits, keys typed meanwhile are dropped; the pad comes
    and the tester starts."""
    code, shots = native.shots("wait", [], "0 stick 0 0 0 0\n10 shot menu.png\n11 key down\n"
                               "20 shot down.png\n30 key esc\n")
    page = Page(server.url(page_name), pad_present=False)
    try:
        page.wait("the waiting message", lambda: page.js("return document.body.dataset.waiting") == "1")
        status = page.js("return document.getElementById('status').textContent")
        check("Press a button" in status, "page: the waiting message is " + repr(status))
        check(page.js("return document.body.dataset.frames") is None, "page: drew before a pad came")
        page.key(Keys.ESCAPE)  # not the tester's yet: at the menu it would leave it
        page.js("window.__padPresent = true;")
        page.wait_for_picture("menu", shots["menu"])
        check(page.js("return document.body.dataset.waiting") == "0", "page: still waiting")
        page.key(Keys.DOWN)  # still in the menu: the Esc did not reach it
        page.wait_for_picture("menu, one line down", shots["down"])
    finally:
        page.close()


def from_disk(native, page_path):
    """The page opened as a file works as served."""
    code, shots = native.shots("disk", [], "0 stick 0 0 0 0\n10 shot menu.png\n20 key esc\n")
    page = Page("file://" + os.path.abspath(page_path))
    try:
        page.wait_for_picture("menu", shots["menu"])
    finally:
        page.close()


def inspector_follows_the_pad(native, server, page_name):
    """The inspector's panel beside the canvas, shown and hidden by its button (the mouse, then
    the keyboard): its figures follow the pad (the axis, its bar, the port's count; held still,
    no spread; R starts the range again), the tester keeps its keys and never gets the page's
    (Tab, Space on the button), the canvas keeps its place and pixels, and hidden the panel asks
    the program for nothing."""
    code, shots = native.shots("inspect", [], "0 stick 0 0 0 0\n10 shot menu.png\n11 key enter\n"
                               "80 shot chosen.png\n90 stick 0.5 0 0 0\n90 press 2\n150 shot moved.png\n"
                               "160 release 2\n160 key r\n230 shot again.png\n240 key esc\n")
    check(code == 0, f"native: exit {code}")
    page = Page(server.url(page_name))
    try:
        page.wait_for_picture("menu", shots["menu"])
        page.js(COUNT_INSPECTIONS)
        canvas = page.js(RECT, "screen")
        check(page.js("return document.getElementById('inspector').hidden") is True,
              "page: the inspector is shown from the start")
        page.animation_frames(10)
        check(page.js("return window.__inspected") == 0, "page: the hidden inspector asked for figures")
        # Tab leaves the canvas for the controls and is not the tester's.
        page.js("document.getElementById('screen').focus();")
        page.key(Keys.TAB)
        check(page.js("return document.activeElement.id") not in ("screen", ""),
              "page: Tab did not move to the controls")
        page.animation_frames(10)  # the frames in which a key would have been recorded
        check(recorded_keys(page) == [], f"page: the tester got {recorded_keys(page)}")
        page.js("document.getElementById('screen').focus();")
        page.key(Keys.RETURN)
        page.wait_for_picture("chosen", shots["chosen"])

        page.toggle_inspector()
        check(page.js("return document.getElementById('inspector').hidden") is False,
              "page: the button did not show the inspector")
        check(page.js("return document.getElementById('inspect').getAttribute('aria-pressed')") == "true",
              "page: the button does not say the inspector is shown")
        check(page.js("return document.activeElement.id") == "screen",
              "page: the click left the keys with the button, not the tester")
        check(page.js(RECT, "screen") == canvas, "page: the inspector moved or resized the canvas")
        left, top, width, height = page.js(RECT, "inspector")
        check(left >= canvas[0] + canvas[2] or top >= canvas[1] + canvas[3],
              f"page: the inspector {[left, top, width, height]} is over the canvas {canvas}")

        page.wait_for_text("inspect-count-1", "574 reads")  # centred
        page.wait_for_text("inspect-pad-0-axis-0", "0.0000")
        page.wait_for_fill("inspect-pad-0-bar-0", 0.5)
        page.wait_for_text("inspect-count-3", "574 reads")
        page.wait_for_text("inspect-lines", ". . . .")
        page.wait_for_text("inspect-pad-0-hat", "d-pad as a hat: centre")
        page.wait_for_text("inspect-pad-0-trigger-value-7", "0.0000")
        page.wait_for_fill("inspect-pad-0-trigger-7", 0)
        check(page.text("inspect-pad-0-title") == "Gamepad: pad 0, TestManette test pad",
              "page: the inspector names the pad " + repr(page.text("inspect-pad-0-title")))
        check(page.js("return window.__inspected") > 0, "page: the shown inspector asked for nothing")
        # The pad still, a second at the centre: no turn, no dead zone needed.
        page.wait_for_text("inspect-turn-1", "0/36")
        page.wait_for_text("inspect-dz-1", "0.00%")
        page.wait_for_text("inspect-turn-2", "0/36")
        # The pad's own clock updates it ten times a second, fewer than the
        # page's frames: each update seen once, 100 ms apart.
        check(page.text("inspect-pad-0-updates") == "updates: 0 in the last second",
              "page: a pad whose timestamp stays has updates: " + repr(page.text("inspect-pad-0-updates")))
        page.js("Object.defineProperty(window.__pad, 'timestamp', "
                "{get: () => Math.floor(performance.now() / 100) * 100, configurable: true});")
        page.wait_for_text("inspect-pad-0-updates",
                           "updates: 10.0/s, every 100.00 ms (sd 0.00, 100.00..100.00)")
        page.js("Object.defineProperty(window.__pad, 'timestamp', {value: 0, writable: true});")

        # The rumble test: the pad's vibration actuator gets each effect, the
        # answer its result; a pad without one says so.
        page.js("window.__rumbles = []; window.__pad.vibrationActuator = {type: 'dual-rumble', "
                "effects: ['dual-rumble'], playEffect: (type, p) => { window.__rumbles.push("
                "[type, p.duration, p.weakMagnitude, p.strongMagnitude]); "
                "return Promise.resolve('complete'); }};")
        page.js("document.getElementById('rumble-weak').click();")
        page.wait_for_text("rumble-answer", "weak motor, 0.5 s, complete")
        page.js("const l = document.getElementById('rumble-length'); l.value = '2000';"
                "document.getElementById('rumble-both').click();")
        page.wait_for_text("rumble-answer", "both motors, 2 s, complete")
        page.js("document.getElementById('rumble-strong').click();")
        page.wait_for_text("rumble-answer", "strong motor, 2 s, complete")
        rumbles = page.js("return window.__rumbles")
        check(rumbles == [["dual-rumble", 500, 1, 0], ["dual-rumble", 2000, 1, 1], ["dual-rumble", 2000, 0, 1]],
              f"page: the actuator got {rumbles}")
        check(page.js("return document.activeElement.id") == "screen",
              "page: a rumble button kept the keys from the tester")
        page.js("delete window.__pad.vibrationActuator;")
        page.js("document.getElementById('rumble-both').click();")
        page.wait_for_text("rumble-answer", "this pad has no rumble in this browser")
        # A trigger pulled a quarter: its bar, not pressed.
        page.js("window.__pad.buttons[7].value = 0.25;")
        page.wait_for_text("inspect-pad-0-trigger-value-7", "0.2500")
        page.wait_for_fill("inspect-pad-0-trigger-7", 0.25)
        page.js("window.__pad.buttons[7].value = 0;")

        page.move_pad([0.5, 0, 0, 0], [1, 12])  # B and the d-pad's up
        page.wait_for_text("inspect-count-1", "849 reads")  # 24 + 1100 x 0.75
        page.wait_for_text("inspect-pad-0-axis-0", "0.5000")
        page.wait_for_fill("inspect-pad-0-bar-0", 0.75)
        page.wait_for_text("inspect-lines", ". 2 . .")
        page.wait_for_text("inspect-pad-0-hat", "d-pad as a hat: up")
        check(page.js("return document.getElementById('inspect-pad-0-button-1').dataset.pressed") == "1",
              "page: the inspector does not show button 1 pressed")
        # Held still, the last second's spread falls to nothing; the range keeps both ends.
        page.wait_for_text("inspect-ptp-1", "0")
        page.wait_for_text("inspect-sd-1", "0.00")
        page.wait_for_text("inspect-range-1", "574..849")
        check(page.text("inspect-drift-1") == "137.50",
              "page: the drift of axis 1 is " + repr(page.text("inspect-drift-1")))  # 849 - 711.5
        check(int(page.text("inspect-rate")) > 0, "page: no samples a second")
        check(page.text("inspect-count-2") == "574 reads", "page: axis 2 moved")
        page.wait_for_picture("moved (the inspector shown)", shots["moved"])

        page.move_pad([0.5, 0, 0, 0])
        page.key("r")  # the tester's, with the canvas focused: its calibration starts again
        page.wait_for_text("inspect-range-1", "849..849")
        page.wait_for_picture("again (the inspector shown)", shots["again"])

        # Hidden from the keyboard: Space on the button is the button's, not the tester's.
        keys = recorded_keys(page)
        page.js("document.getElementById('inspect').focus();")
        page.key(Keys.SPACE)
        page.wait("the inspector hidden",
                  lambda: page.js("return document.getElementById('inspector').hidden"))
        check(page.js("return document.activeElement.id") == "screen",
              "page: the keyboard's press left the focus on the button, not the tester")
        asked = page.js("return window.__inspected")
        page.animation_frames(10)
        check(page.js("return window.__inspected") == asked, "page: the hidden inspector asked for figures")
        check(recorded_keys(page) == keys, f"page: the tester got {recorded_keys(page)[len(keys):]}")
        page.wait_for_picture("again (the inspector hidden)", shots["again"])
        check(page.js(RECT, "screen") == canvas, "page: the canvas did not come back to its place")

        # Shown again: a circle drawn with the pad reads round, its trail
        # drawn; a square, after R starts the edge again, reads far from round.
        page.toggle_inspector()
        walk = ("window.__step = 0; window.__walk = setInterval(() => {"
                " const a = window.__step * Math.PI / 36, k = %s;"
                " window.__pad.axes = [Math.cos(a) / k(a), Math.sin(a) / k(a), 0, 0];"
                " if (++window.__step > 144) clearInterval(window.__walk); }, 40);")
        page.js(walk % "() => 1")
        page.wait("the circle drawn", lambda: page.js("return window.__step > 144"))
        page.wait_for_text("inspect-turn-1", "36/36")
        page.wait_for_text("inspect-round-1", lambda t: t.endswith("%") and float(t[:-1]) < 0.2)
        page.wait("the trail drawn", lambda: int(page.js(
            "return document.getElementById('inspect-trail-1').dataset.points || 0")) > 10)
        page.js("document.getElementById('screen').focus();")
        page.key("r")
        page.wait_for_text("inspect-turn-1", lambda t: t in ("0/36", "1/36"))
        page.js(walk % "(a) => Math.max(Math.abs(Math.cos(a)), Math.abs(Math.sin(a)))")
        page.wait("the square drawn", lambda: page.js("return window.__step > 144"))
        page.wait_for_text("inspect-turn-1", "36/36")
        # Seen at every 5 degrees the square's sectors reach 1/cos 5, 15, 25,
        # 35 degrees, sqrt 2, then back: 14.6% out of round.
        page.wait_for_text("inspect-round-1", lambda t: t.endswith("%") and 13.0 < float(t[:-1]) < 16.0)
    finally:
        page.close()


def recorded_keys(page):
    """The keys the tester was given, as the page's recording has them."""
    return [l.split()[2] for l in page.js("return tm.recording").splitlines()
            if not l.startswith("#") and l.split()[1:2] == ["key"]]


def two_pads(native, server, page_name):
    """A second pad chosen in the page is stick B of a Y-cable: its axis is port axis 3, its first
    button port button 3; each pad going away empties only its own stick; the session recorded
    replays headless as a 4a4b stick to the screen it ended on."""
    code, shots = native.shots("two", [], "0 stick 0 0 0 0\n10 shot menu.png\n11 key enter\n"
                               "80 shot chosen.png\n90 stick 0 0 0.5 0\n90 press 3\n150 shot b.png\n"
                               "160 stick - - 0.5 0\n230 shot a-gone.png\n"
                               "240 stick - - -0.5 0\n300 shot b-alone.png\n"
                               "310 stick 0.25 0 - -\n310 release 3\n380 shot a-alone.png\n"
                               "390 stick 0.25 0 -0.5 0\n460 shot both.png\n470 key esc\n")
    check(code == 0, f"native: exit {code}")
    page = Page(server.url(page_name, "?pad2=1"), second_pad=True)
    try:
        page.wait_for_picture("menu", shots["menu"])
        check(page.js("return document.getElementById('pad2').value") == "1",
              "page: the second pad's choice does not show pad 1")
        check(page.js("return document.getElementById('pad2').options[0].text") == "none",
              "page: the second pad's choice does not offer none first")
        page.wait_for_text("status", "Stick A (axes 1-2, buttons 1-2): pad 0, TestManette test pad "
                           "(standard layout); Stick B (axes 3-4, buttons 3-4): pad 1, "
                           "TestManette second test pad (standard layout).")
        # The legend: what each lead of the Y-cable carries, from its own table.
        legend = page.js("return [...document.querySelectorAll('#pad-legend-table tr')].map("
                         "(r) => [r.cells[0].textContent, r.cells[1].textContent, r.dataset.onPort])")
        check(["Pad A: Left stick", "axis 1 and axis 2", "1"] in legend and
              ["Pad B: Left stick", "axis 3 and axis 4", "1"] in legend and
              ["Pad B: B (right)", "button 4", "1"] in legend and
              legend[-1][0] == "Everything else" and legend[-1][2] == "0",
              f"page: the two pads' legend is {legend}")
        page.key(Keys.RETURN)
        page.wait_for_picture("chosen", shots["chosen"])
        page.toggle_inspector()

        page.move_pad([0.5, 0, 0, 0], [0], pad="__pad2")
        page.wait_for_picture("b", shots["b"])
        page.wait_for_text("inspect-count-3", "849 reads")
        page.wait_for_text("inspect-lines", ". . 3 .")
        check(page.text("inspect-count-1") == "574 reads", "page: pad B moved port axis 1")
        check(page.text("inspect-pad-1-title") ==
              "Stick B (axes 3-4, buttons 3-4): pad 1, TestManette second test pad",
              "page: the inspector's stick B is " + repr(page.text("inspect-pad-1-title")))
        check(page.text("inspect-pad-1-axis-0") == "0.5000", "page: the inspector's pad B axis 0")
        check(page.text("inspect-pad-1-button-1").endswith("B (right) \u2192 button 4"),
              "page: the inspector's pad B button 1 is " + repr(page.text("inspect-pad-1-button-1")))

        page.js("window.__padPresent = false;")
        page.wait_for_picture("a-gone", shots["a-gone"])
        page.wait_for_text("inspect-count-1", "times out")
        page.wait_for_text("inspect-pad-0-title", "Stick A (axes 1-2, buttons 1-2): no pad")
        check(page.text("inspect-count-3") == "849 reads", "page: pad A going away moved axis 3")
        page.move_pad([-0.5, 0, 0, 0], [0], pad="__pad2")
        page.wait_for_picture("b-alone", shots["b-alone"])
        page.wait_for_text("inspect-count-3", "299 reads")  # 24 + 1100 x 0.25
        page.wait_for_text("status", lambda t: t.startswith(
            "Stick A (axes 1-2, buttons 1-2): no pad connected; Stick B"))

        page.move_pad([0.25, 0, 0, 0])
        page.js("window.__padPresent = true; window.__pad2Present = false;")
        page.wait_for_picture("a-alone", shots["a-alone"])
        page.wait_for_text("inspect-count-3", "times out")
        page.wait_for_text("inspect-lines", ". . . .")
        check(page.text("inspect-count-1") == "712 reads", "page: pad A does not drive axis 1: " +
              repr(page.text("inspect-count-1")))  # 24 + 1100 x 0.625, rounded

        # Pad B back: no axis times out any more, so the tester keeps the same pace headless
        # as in the page, and the recording replays to the same screen.
        page.move_pad([-0.5, 0, 0, 0], pad="__pad2")
        page.js("window.__pad2Present = true;")
        page.wait_for_picture("both", shots["both"])
        page.wait_for_text("inspect-count-3", "299 reads")

        recording = page.js("return tm.recording")
        lines = [l for l in recording.splitlines() if l and not l.startswith("#")]
        last = max(int(l.split()[0]) for l in lines)
        code, replayed = native.shots("two-replayed", ["--stick", "4a4b"], recording +
                                      f"{last + 70} shot replayed.png\n{last + 71} key esc\n")
        check(code == 0, f"native: the recording replayed ended with {code}")
        check(replayed["replayed"] == shots["both"],
              "native: the two pads' recording replayed does not end on the live screen")
    finally:
        page.close()


# A pad the browser does not know (mapping ""), in its own numbering: eight axes, the fifth a
# trigger resting at one end, and twelve buttons.
SCRAMBLED_PAD = """
window.__pad = {id: 'TestManette scrambled pad (Vendor: 0079 Product: 0011)', index: 0,
  connected: true, mapping: '', timestamp: 0, axes: [0, 0, 0, 0, -1, 0, 0, 0],
  buttons: Array.from({length: 12}, () => ({pressed: false, touched: false, value: 0}))};
"""
SCRAMBLED_REST = [0, 0, 0, 0, -1, 0, 0, 0]


def moved(index, value):
    """The scrambled pad at rest but for axis `index`, at `value`."""
    axes = list(SCRAMBLED_REST)
    axes[index] = value
    return axes


def answer_on_pad(raw, how, what):
    """Answers one of MAPPING_ANSWERS on the scrambled pad through `raw` (which sets its axes
    and its buttons pressed): a button pressed or an axis moved. False for one to skip."""
    if how == "b":
        raw(buttons=[what])
    elif how == "a":
        raw(moved(*what))
    return how in ("b", "a")


# What the sequence asks, in turn, and how the scrambled pad answers: a button, an axis moved
# (index, value), or a skip by the key Esc or by the on-screen Esc.
MAPPING_ANSWERS = [
    ("Press A (bottom)", "b", 3), ("Press B (right)", "b", 0), ("Press X (left)", "b", 2),
    ("Press Y (top)", "b", 1), ("Press Back", "b", 8), ("Press Guide", "esc", None),
    ("Press Start", "b", 9), ("Press the left stick in", "b", 10),
    ("Press the right stick in", "b", 11), ("Press the left shoulder", "b", 4),
    ("Press the right shoulder", "b", 5), ("Press the d-pad up", "a", (7, -1)),
    ("Press the d-pad down", "a", (7, 1)), ("Press the d-pad left", "a", (6, -1)),
    ("Press the d-pad right", "a", (6, 1)), ("Push the left stick right", "a", (1, 1)),
    ("Push the left stick down", "a", (0, -1)), ("Push the right stick right", "a", (3, 1)),
    ("Push the right stick down", "a", (2, 1)), ("Pull the left trigger", "a", (4, 1)),
    ("Pull the right trigger", "screen-esc", None),
]
MAPPED_LINE = ("03000000790000001100000000000000,TestManette scrambled pad,a:b3,b:b0,x:b2,y:b1,"
               "back:b8,start:b9,leftstick:b10,rightstick:b11,leftshoulder:b4,rightshoulder:b5,"
               "dpup:-a7,dpdown:+a7,dpleft:-a6,dpright:+a6,leftx:a1,lefty:a0~,rightx:a3,righty:a2,"
               "lefttrigger:a4,platform:Linux,")


def maps_a_pad(native, server, page_name):
    """A pad in its own scrambled numbering mapped from the inspector: each control asked in
    turn and answered on the pad, one skipped by Esc, one by the on-screen Esc; meanwhile the
    port holds still and the tester gets no key. Then the pad reads in the standard layout: the
    canvas is the native shot of a standard pad so moved, each control lands on its standard
    name, and the line is shown. Mapped again, a control skipped by the Skip button, then
    stopped: the pad is back in its own numbering."""
    code, shots = native.shots("mapping", [], "0 stick 0 0 0 0\n10 shot menu.png\n11 key enter\n"
                               "80 shot chosen.png\n90 stick 0.5 -0.5 0.25 1\n90 press 1\n"
                               "150 shot moved.png\n160 key esc\n")
    check(code == 0, f"native: exit {code}")
    page = Page(server.url(page_name, "?inspect"), gamepads=SCRAMBLED_PAD)

    def raw(axes=SCRAMBLED_REST, buttons=()):
        page.js("const pad = window.__pad; pad.axes = arguments[0];"
                "pad.buttons.forEach((b, i) => { b.pressed = arguments[1].includes(i);"
                " b.value = b.pressed ? 1 : 0; });", list(axes), list(buttons))

    def inspections_later(count):
        """Waits until the panel has asked for its figures `count` times from now."""
        asked = page.js("return window.__inspected")
        page.wait(f"{count} inspections", lambda: page.js("return window.__inspected") >= asked + count)

    try:
        page.wait_for_picture("menu", shots["menu"])
        page.js(COUNT_INSPECTIONS)
        page.key(Keys.RETURN)
        page.wait_for_picture("chosen", shots["chosen"])
        page.wait_for_text("status", lambda t: t.endswith("(own numbering)"))
        keys = recorded_keys(page)

        page.js("document.getElementById('inspect-pad-0-map').click();")
        for n, (prompt, how, what) in enumerate(MAPPING_ANSWERS):
            page.wait_for_text("mapping-prompt", prompt)
            if answer_on_pad(raw, how, what):
                pass
            elif how == "esc":
                page.js("document.getElementById('screen').focus();")
                page.key("r")  # not the tester's either
                page.key(Keys.ESCAPE)
            else:
                page.js("document.getElementById('key-enter').click();")  # goes nowhere
                page.js("document.getElementById('key-esc').click();")
            if n == 0:
                # A held while the next is asked: the pad shows it, the port does not.
                page.wait_for_text("mapping-prompt", MAPPING_ANSWERS[1][0])
                page.wait("the pad's button 3 shown pressed", lambda: page.js(
                    "return document.getElementById('inspect-pad-0-button-3').dataset.pressed") == "1")
                inspections_later(3)
                check(page.text("inspect-lines") == ". . . .",
                      "page: the mapping let the pad reach the port: " + page.text("inspect-lines"))
            if how in ("b", "a") and n + 1 < len(MAPPING_ANSWERS):
                page.wait_for_text("mapping-prompt", MAPPING_ANSWERS[n + 1][0])
                raw()
        page.wait("the line", lambda: page.js(
            "return document.getElementById('mapping-line').value") == MAPPED_LINE)
        check(page.js("return document.getElementById('mapping-controls').hidden") is True,
              "page: the mapping's Skip and Stop stay after it ended")
        check(page.text("mapping-note").startswith("The page keeps no mapping: a reload forgets it."),
              "page: the mapping's note is " + repr(page.text("mapping-note")))
        check(recorded_keys(page) == keys, f"page: the tester got {recorded_keys(page)[len(keys):]}")
        check(page.js("return document.body.dataset.exitCode") is None,
              "page: Esc during the mapping ended the tester")
        page.wait_for_text("inspect-pad-0-title", lambda t: t.startswith("Gamepad: pad 0, ") and
                           t.endswith(" (mapped)"))
        page.wait_for_text("status", lambda t: t.endswith("(mapped for this session)"))

        # As a standard pad moved so: left stick right and up, right stick, A.
        raw([0.5, 0.5, 1, 0.25, -1, 0, 0, 0], [3])
        page.wait_for_picture("moved (the mapped pad)", shots["moved"])
        page.wait_for_text("inspect-lines", "1 . . .")

        # Each control of the pad on its standard name in the inspector.
        landings = [
            # the pad's axes, its button pressed, what lands, where, as what
            (None, 0, "button", 1, None), (None, 1, "button", 3, None),
            (None, 2, "button", 2, None), (None, 3, "button", 0, None),
            (None, 4, "button", 4, None), (None, 5, "button", 5, None),
            (None, 8, "button", 8, None), (None, 9, "button", 9, None),
            (None, 10, "button", 10, None), (None, 11, "button", 11, None),
            (moved(7, -1), None, "hat", None, "up"), (moved(7, 1), None, "hat", None, "down"),
            (moved(6, -1), None, "hat", None, "left"), (moved(6, 1), None, "hat", None, "right"),
            (moved(1, 0.5), None, "axis", 0, "0.5000"), (moved(0, -0.5), None, "axis", 1, "0.5000"),
            (moved(3, -0.25), None, "axis", 2, "-0.2500"), (moved(2, 1), None, "axis", 3, "1.0000"),
            (moved(4, 0), None, "trigger-value", 6, "0.5000"),
        ]
        pressed = ("return [...document.querySelectorAll('#inspect-sticks .pad-buttons span')]"
                   ".map((b) => b.dataset.pressed).join('')")
        for axes, button, kind, where, want in landings:
            raw(axes or SCRAMBLED_REST, [] if button is None else [button])
            if kind == "button":
                page.wait(f"the pad's button {button} as standard button {where}",
                          lambda: page.js(pressed) == "".join("1" if b == where else "0"
                                                              for b in range(17)))
            elif kind == "hat":
                page.wait_for_text("inspect-pad-0-hat", "d-pad as a hat: " + want)
            else:
                page.wait_for_text(f"inspect-pad-0-{kind}-{where}", want)
        raw()
        # The pad back at rest, as read, before the sequence takes that as where each axis rests.
        page.wait_for_text("inspect-pad-0-trigger-value-6", "0.0000")

        # Mapped again and stopped after A: the pad is read as the browser gives it.
        page.js("document.getElementById('inspect-pad-0-map').click();")
        page.wait_for_text("mapping-prompt", "Press A (bottom)")
        raw(buttons=[3])
        page.wait_for_text("mapping-prompt", "Press B (right)")
        page.js("document.getElementById('mapping-skip').click();")
        page.wait_for_text("mapping-prompt", "Press X (left)")
        page.js("document.getElementById('mapping-stop').click();")
        page.wait_for_text("mapping-prompt", "Mapping stopped; the pad is read as the browser gives it.")
        check(page.js("return document.getElementById('mapping-line-box').hidden") is True,
              "page: a stopped mapping shows a line")
        page.wait_for_text("inspect-lines", ". . . 4")  # its own button 3 is port button 4
        page.wait_for_text("status", lambda t: t.endswith("(own numbering)"))
        raw()
        page.wait_for_text("inspect-lines", ". . . .")

        # The questions are in the panel: hiding it stops the mapping.
        page.js("document.getElementById('inspect-pad-0-map').click();")
        page.wait_for_text("mapping-prompt", "Press A (bottom)")
        page.toggle_inspector()
        page.toggle_inspector()
        page.wait_for_text("mapping-prompt", "Mapping stopped; the pad is read as the browser gives it.")
        raw(buttons=[3])
        page.wait_for_text("inspect-lines", ". . . 4")
    finally:
        page.close()


# The scrambled pad as the second pad, stick B's.
SCRAMBLED_PAD_B = """
window.__pad2 = {id: 'TestManette scrambled pad (Vendor: 0079 Product: 0011)', index: 1,
  connected: true, mapping: '', timestamp: 0, axes: [0, 0, 0, 0, -1, 0, 0, 0],
  buttons: Array.from({length: 12}, () => ({pressed: false, touched: false, value: 0}))};
"""


def maps_pad_b(native, server, page_name):
    """Stick B's pad mapped from its own place in the inspector, the same sequence answered on
    the second pad: the line is that pad's, the mapping is stick B's only (stick A's standard
    pad reads as before, and moves nothing of stick B), and the mapped pad drives stick B's port
    axes and buttons as a standard pad would: the canvas is the native shot of that."""
    code, shots = native.shots("mapping-b", [], "0 stick 0 0 0 0\n10 shot menu.png\n11 key enter\n"
                               "80 shot chosen.png\n90 stick 0 0 0.5 0\n90 press 3\n150 shot b.png\n"
                               "160 key esc\n")
    check(code == 0, f"native: exit {code}")
    page = Page(server.url(page_name, "?inspect&pad2=1"), second_pad=True, gamepads=SCRAMBLED_PAD_B)

    def raw(axes=SCRAMBLED_REST, buttons=()):
        page.move_pad(axes, buttons, pad="__pad2")

    try:
        page.wait_for_picture("menu", shots["menu"])
        page.key(Keys.RETURN)
        page.wait_for_picture("chosen", shots["chosen"])
        page.wait_for_text("status", lambda t: "(standard layout); Stick B" in t and
                           t.endswith("(own numbering)."))
        keys = recorded_keys(page)

        page.js("document.getElementById('inspect-pad-1-map').click();")
        for n, (prompt, how, what) in enumerate(MAPPING_ANSWERS):
            page.wait_for_text("mapping-prompt", prompt)
            if not answer_on_pad(raw, how, what):
                page.js("document.getElementById('key-esc').click();")
            if how in ("b", "a") and n + 1 < len(MAPPING_ANSWERS):
                page.wait_for_text("mapping-prompt", MAPPING_ANSWERS[n + 1][0])
                raw()
        page.wait("the line", lambda: page.js(
            "return document.getElementById('mapping-line').value") == MAPPED_LINE)
        check(page.text("mapping-title").startswith("Mapped Stick B's pad (TestManette scrambled"),
              "page: the mapping's title is " + repr(page.text("mapping-title")))
        check(recorded_keys(page) == keys, f"page: the tester got {recorded_keys(page)[len(keys):]}")
        page.wait_for_text("status", lambda t: "(standard layout); Stick B" in t and
                           t.endswith("(mapped for this session)."))
        page.wait_for_text("inspect-pad-1-title", lambda t: t.endswith(" (mapped)"))
        check(not page.text("inspect-pad-0-title").endswith(" (mapped)"),
              "page: stick A's pad is marked mapped: " + repr(page.text("inspect-pad-0-title")))

        # The mapped pad's left stick right and A, as a standard pad B so moved.
        raw([0.5, 0.5, 0, 0, -1, 0, 0, 0], [3])
        page.wait_for_picture("b (the mapped pad B)", shots["b"])
        page.wait_for_text("inspect-count-3", "849 reads")
        page.wait_for_text("inspect-lines", ". . 3 .")
        check(page.text("inspect-count-1") == "574 reads", "page: pad B moved port axis 1")

        # Stick A's standard pad is read as it was: its first button is port button 1.
        page.move_pad([0, 0, 0, 0], [0])
        page.wait_for_text("inspect-lines", "1 . 3 .")
    finally:
        page.close()


def wait_running(page, shots, what):
    """The tester has started and shows its menu: a path back worked."""
    page.wait_for_picture(what, shots["menu"])


# Each wrong address: the parameters named in the message, with what they allow, the form as
# what is right in it, and the link to the defaults leads to a running tester.
WRONG_URLS = [
    # query, parameters refused, words of the message, the form's stick and video
    ("?stick=bogus", "stick", ["?stick=bogus", "models: none, 2a2b, 2a4b, 4a4b"], "4a4b", "vbe2"),
    ("?stick=", "stick", ["?stick= is not a stick model"], "4a4b", "vbe2"),
    ("?video=zzz&stick=hat-buttons", "video", ["?video=zzz", "adapters: vbe2, vbe3"],
     "hat-buttons", "vbe2"),
    ("?video=vbe3,speed=2", "video", ["start-mode=HEX"], "4a4b", "vbe3"),
    ("?pad=99", "pad", ["?pad=99", "numbered 0 to 3"], "4a4b", "vbe2"),
    ("?pad=abc", "pad", ["?pad=abc"], "4a4b", "vbe2"),
    ("?pad=0&pad2=0", "pad2", ["one pad cannot be both sticks"], "4a4b", "vbe2"),
    ("?pad2=1&stick=2a2b", "pad2", ["read as a 4a4b stick"], "4a4b", "vbe2"),
    ("?pad2=1&demo", "pad2", ["the demo stick takes the place"], "4a4b", "vbe2"),
    ("?demo=yes", "demo", ["?demo takes no value"], "4a4b", "vbe2"),
    ("?replay=old.script", "replay", ["keeps no script"], "4a4b", "vbe2"),
    ("?joystick=1&stick=bogus", "joystick stick", ["?joystick is not a parameter",
                                                    "?stick=bogus"], "4a4b", "vbe2"),
]


def wrong_urls(native, server, page_name):
    """Each wrong parameter or combination of the address: the page says which and what it
    allows before the program starts, fills the form with what is right, and its link to the
    defaults, or the form, starts a tester. A start mode the card refuses, which only the
    program knows, ends with its message and the same way back."""
    code, shots = native.shots("wrong", [], "0 stick 0 0 0 0\n10 shot menu.png\n20 key esc\n")
    page = Page(server.url(page_name), second_pad=True)
    try:
        for query, refused, words, stick, video in WRONG_URLS:
            page.driver.get(server.url(page_name, query))
            page.wait(f"the refusal of {query}",
                      lambda: page.js("return document.body.dataset.refused") is not None)
            check(page.js("return document.body.dataset.refused") == refused,
                  f"page: {query} refused {page.js('return document.body.dataset.refused')!r}")
            message = page.text("problem")
            for w in words:
                check(w in message, f"page: {query}: {w!r} is not in {message!r}")
            check(page.text("status").startswith("Not started"),
                  f"page: {query}: the status is {page.text('status')!r}")
            form = page.js("return [document.getElementById('stick').value, "
                           "document.getElementById('video').value]")
            check(form == [stick, video], f"page: {query}: the form shows {form}")
            check(page.js("return document.body.dataset.frames") is None,
                  f"page: {query}: the program started")
            check(page.js("return document.getElementById('problem').getAttribute('role')") ==
                  "alert", "page: the refusal is not announced")
            check(page.js("const a = document.getElementById('defaults');"
                          "return a !== null && a.getAttribute('href') === location.pathname"),
                  f"page: {query}: no link to the defaults")
        # The link to the defaults starts the tester.
        page.driver.find_element("id", "defaults").click()
        wait_running(page, shots, "menu (the defaults' link)")
        # So does the form, filled with what was right.
        page.driver.get(server.url(page_name, "?stick=bogus"))
        page.wait("the refusal", lambda: page.js("return document.body.dataset.refused") == "stick")
        page.driver.find_element("css selector", "#setup button[type=submit]").click()
        wait_running(page, shots, "menu (the form)")
        # The program's own refusal: vga shows no VBE mode 101h.
        page.driver.get(server.url(page_name, "?video=vga,start-mode=101"))
        check(page.exit_code() == "64", "page: the refused start mode did not end with 64")
        check("--video" in page.text("exit"), "page: the program's reason is not shown: " +
              repr(page.text("exit")))
        page.driver.find_element("id", "defaults").click()
        wait_running(page, shots, "menu (after the program's refusal)")
    finally:
        page.close()


def sound_form(native, server, page_name):
    """The form offers no combination the program refuses: a second pad makes the model 4a4b
    and takes the demo away, the demo takes the second pad away, one pad is never both sticks;
    a chosen pad that is not connected is said so, in the form and the status."""
    code, shots = native.shots("form", [], "0 stick 0 0 0 0\n10 shot menu.png\n20 key esc\n")
    page = Page(server.url(page_name, "?pad=1"), second_pad=False)
    try:
        page.wait_for_text("status", lambda t: t is not None and t.startswith(
            "Waiting for gamepad 1: press a button on it (connected now: 0: TestManette test pad)"))
        check(page.js("return document.getElementById('pad').selectedOptions[0].text") ==
              "1: not connected", "page: the form does not say pad 1 is not connected")
        page.js("window.__pad2Present = true;")
        wait_running(page, shots, "menu (pad 1 came)")
        state = """
          const v = (id) => document.getElementById(id);
          return {stick: v('stick').value, demo: v('demo').disabled, pad2: v('pad2').disabled,
                  others: [...v('stick').options].filter((o) => !o.disabled).map((o) => o.value),
                  pad2_1: [...v('pad2').options].find((o) => o.value === '1').disabled};
        """
        change = ("const e = document.getElementById(arguments[0]); "
                  "if (e.type === 'checkbox') e.checked = arguments[1]; else e.value = arguments[1];"
                  "e.dispatchEvent(new Event('change'));")
        page.js(change, "stick", "hat-buttons")
        page.js(change, "pad2", "0")
        f = page.js(state)
        check(f["stick"] == "4a4b" and f["others"] == ["4a4b"] and f["demo"],
              f"page: a second pad leaves the form {f}")
        check(f["pad2_1"], "page: pad 1 is offered as both sticks")
        page.js(change, "pad2", "")
        page.js(change, "demo", True)
        f = page.js(state)
        check(f["pad2"] and len(f["others"]) > 1, f"page: the demo leaves the form {f}")
        page.js(change, "demo", False)
        page.js(change, "pad", "0")
        page.js(change, "pad2", "1")
        page.driver.find_element("css selector", "#setup button[type=submit]").click()
        page.wait("the two pads' start", lambda: "pad=0&pad2=1" in page.driver.current_url)
        wait_running(page, shots, "menu (two pads from the form)")
        check(page.js("return document.body.dataset.refused") is None, "page: its own form refused")
    finally:
        page.close()


def no_gamepad_api(native, server, page_name):
    """No Gamepad API, and one that throws (a frame without allow="gamepad"): the page says so
    with the reason and a way on, and throws nothing; the demo stick from the form runs."""
    # The menu does not show the stick: the demo's is the pad's.
    code, shots = native.shots("api", [], "0 stick 0 0 0 0\n10 shot menu.png\n20 key esc\n")
    for script, words in ((NO_GAMEPAD_API, "no Gamepad API"),
                          (FORBIDDEN_GAMEPAD_API, "refuses the Gamepad API here (SecurityError)")):
        page = Page(server.url(page_name), gamepads=script)
        try:
            page.wait_for_text("status", lambda t: t is not None and words in t and "demo stick" in t)
            logs = [l for l in page.driver.get_log("browser") if l["level"] == "SEVERE"]
            check(not logs, f"page: errors in the console: {logs}")
            page.js("const d = document.getElementById('demo'); d.checked = true;"
                    "d.dispatchEvent(new Event('change'));")
            page.driver.find_element("css selector", "#setup button[type=submit]").click()
            wait_running(page, shots, "menu (the demo stick, " + words + ")")
        finally:
            page.close()


def on_screen_keys(native, server, page_name):
    """A pad and a touch screen alone: the on-screen keys take the tester from its menu to the
    live display and to its end; each gives the keys back to the canvas. Until each axis has
    been swept the status asks for it, and stops once it has. At the end the focus is on "Run
    the tester again", which Enter runs."""
    code, shots = native.shots("touch", [], "0 stick 0 0 0 0\n10 shot menu.png\n11 key down\n"
                               "20 shot down.png\n21 key up\n22 key enter\n"
                               "90 shot chosen.png\n100 key esc\nend shot final.png\n")
    check(code == 0, f"native: exit {code}")
    page = Page(server.url(page_name, "?inspect"))
    try:
        page.wait_for_picture("menu", shots["menu"])
        page.driver.find_element("id", "key-down").click()
        page.wait_for_picture("down (the on-screen Down)", shots["down"])
        check(page.js("return document.activeElement.id") == "screen",
              "page: the on-screen key kept the focus")
        page.driver.find_element("id", "key-up").click()
        page.driver.find_element("id", "key-enter").click()
        page.wait_for_picture("chosen (the on-screen Enter)", shots["chosen"])
        page.wait_for_text("sweep", lambda t: t is not None and t.startswith(
            "Move the stick over its whole range"))
        page.move_pad([-1, -1, -1, -1])
        for n in range(1, 5):
            page.wait_for_text(f"inspect-range-{n}", lambda t: t is not None and t.startswith("24.."))
        page.move_pad([1, 1, 1, 1])
        for n in range(1, 5):
            page.wait_for_text(f"inspect-range-{n}", "24..1124")
        page.wait_for_text("sweep", "")
        page.move_pad([0, 0, 0, 0])
        page.driver.find_element("id", "key-esc").click()
        check(page.exit_code() == "0", "page: the on-screen Esc did not end with 0")
        page.wait_for_picture("final", shots["final"])
        check("exit code 0: the tester ended normally" in page.text("exit"),
              "page: the end says " + repr(page.text("exit")))
        check(page.js("return document.activeElement.id") == "again",
              "page: the focus is not on \"Run the tester again\"")
        page.js("window.__before = true;")
        page.key(Keys.RETURN)
        page.wait("the tester run again", lambda: page.js("return window.__before") is None)
        wait_running(page, shots, "menu (run again)")
    finally:
        page.close()


def focus_returns(native, server, page_name):
    """Every tool button, by the mouse or the keyboard, hands the keys back to the canvas, and
    the tester gets none of the page's keys; the legend says where each control goes, and the
    inspector names the controls and marks those that reach the port."""
    code, shots = native.shots("focus", [], "0 stick 0 0 0 0\n10 shot menu.png\n20 key esc\n")
    page = Page(server.url(page_name))
    try:
        page.wait_for_picture("menu", shots["menu"])
        # Each change of full screen hands the keys back to the canvas, from its event:
        # counted, so that the next tool is focused only once that has happened.
        page.js("window.__fullscreenChanges = 0; document.addEventListener('fullscreenchange',"
                " () => { window.__fullscreenChanges += 1; });")

        def out_of_full_screen():
            if page.js("return document.fullscreenElement !== null"):
                changes = page.js("return window.__fullscreenChanges")
                page.js("document.exitFullscreen();")
                page.wait("the end of full screen",
                          lambda: page.js("return document.fullscreenElement === null && "
                                          "window.__fullscreenChanges > arguments[0]", changes))

        def into_full_screen(tool, changes):
            if tool == "fullscreen":  # headless Chromium grants it
                page.wait("full screen", lambda: page.js(
                    "return window.__fullscreenChanges > arguments[0]", changes))

        for tool in ("screenshot", "download", "fullscreen", "inspect", "inspect"):
            changes = page.js("return window.__fullscreenChanges")
            page.driver.find_element("id", tool).click()
            into_full_screen(tool, changes)
            page.wait(f"the focus back from {tool}",
                      lambda: page.js("return document.activeElement.id") == "screen")
            out_of_full_screen()
            changes = page.js("return window.__fullscreenChanges")
            page.js("document.getElementById(arguments[0]).focus();", tool)
            page.key(Keys.RETURN)
            into_full_screen(tool, changes)
            page.wait(f"the focus back from {tool} (the keyboard)",
                      lambda: page.js("return document.activeElement.id") == "screen")
            out_of_full_screen()
        page.animation_frames(10)
        check(recorded_keys(page) == [], f"page: the tester got {recorded_keys(page)}")
        page.wait_for_picture("menu (no key reached the tester)", shots["menu"])
        legend = page.js("return [...document.querySelectorAll('#pad-legend-table tr')].map("
                         "(r) => [r.cells[0].textContent, r.cells[1].textContent, r.dataset.onPort])")
        check(["Left stick", "axis 1 and axis 2", "1"] in legend and
              ["A (bottom)", "button 1", "1"] in legend and
              ["Left shoulder", "not with 4a4b; with hat-buttons (type 3)", "0"] in legend and
              ["D-pad", "not with 4a4b; with hat-buttons (type 3), hat-axis4 (type 4)", "0"] in legend,
              f"page: the legend of 4a4b is {legend}")
        page.toggle_inspector()
        page.wait_for_text("inspect-pad-0-button-0", lambda t: t is not None and
                           t.startswith("0.00 A (bottom) \u2192 button 1"))
        check(page.text("inspect-pad-0-button-4") == "0.00 Left shoulder",
              "page: the inspector's left shoulder is " + repr(page.text("inspect-pad-0-button-4")))
        check(page.js("return document.getElementById('inspect-pad-0-button-4').dataset.reaches") ==
              "0", "page: the left shoulder is marked as reaching the port")
    finally:
        page.close()


# The viewports: a phone, a small laptop, a wide screen.
VIEWPORTS = {"phone": (390, 844), "laptop": (1024, 768), "wide": (1280, 900)}


def layouts(native, server, page_name, screenshots=None):
    """A phone's 390x844 scrolls nowhere sideways, with long pad names; the form and the tools
    stay where they are as pads come and go; from 1280 px wide the inspector is beside the
    canvas, the canvas wholly in view. With `screenshots`, a picture of each viewport there."""
    code, shots = native.shots("layout", [], "0 stick 0 0 0 0\n10 shot menu.png\n11 key enter\n"
                               "80 shot chosen.png\n90 key esc\n")
    long_names = ("window.__pad.id = 'A gamepad with a very long name indeed, as some report "
                  "their vendor, product and driver (STANDARD GAMEPAD Vendor: 045e Product: 028e)';"
                  "window.__pad2.id = window.__pad.id + ' again';")
    for name, size in VIEWPORTS.items():
        page = Page(server.url(page_name, "?inspect" if name == "wide" else ""), second_pad=True,
                    size=size, gamepads=long_names)
        try:
            page.wait_for_picture("menu (" + name + ")", shots["menu"])
            page.key(Keys.RETURN)
            page.wait_for_picture("chosen (" + name + ")", shots["chosen"])
            page.wait_for_text("sweep", lambda t: t is not None and t.startswith("Move the stick"))
            width = page.js("return [document.documentElement.scrollWidth, innerWidth]")
            check(width[0] <= width[1], f"page: {name}: the page is {width[0]} px wide in {width[1]}")
            before = [page.js(RECT, e) for e in ("setup", "tools", "screen")]
            page.js("window.__pad2Present = false;")
            page.wait("pad 1 gone from the list", lambda: page.js(
                "return document.getElementById('pad').options.length") == 2)
            page.js("window.__pad2Present = true;")
            page.wait("pad 1 back in the list", lambda: page.js(
                "return document.getElementById('pad').options.length") == 3)
            after = [page.js(RECT, e) for e in ("setup", "tools", "screen")]
            check(before == after, f"page: {name}: the layout moved as a pad came and went: "
                  f"{before} then {after}")
            if name == "wide":
                canvas, panel = page.js(RECT, "screen"), page.js(RECT, "inspector")
                check(panel[0] >= canvas[0] + canvas[2] and panel[1] < canvas[1] + canvas[3],
                      f"page: the inspector {panel} is not beside the canvas {canvas}")
                check(canvas[1] + canvas[3] <= size[1] and canvas[0] + canvas[2] <= size[0],
                      f"page: the canvas {canvas} is not wholly in view")
            if screenshots:
                page.driver.save_screenshot(os.path.join(screenshots, f"page-{name}.png"))
        finally:
            page.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--pictures", required=True)
    # Each case against the served page; from-disk opens the file itself.
    served = {
        "follows-the-pad": follows_the_pad,
        "no-stick": no_stick,
        "url-choices": url_choices,
        "faulty-video": faulty_video,
        "records-and-replays": records_and_replays,
        "waits-for-a-pad": waits_for_a_pad,
        "inspector-follows-the-pad": inspector_follows_the_pad,
        "two-pads": two_pads,
        "wrong-urls": wrong_urls,
        "sound-form": sound_form,
        "no-gamepad-api": no_gamepad_api,
        "on-screen-keys": on_screen_keys,
        "focus-returns": focus_returns,
        "layouts": layouts,
        "maps-a-pad": maps_a_pad,
        "maps-pad-b": maps_pad_b,
    }
    parser.add_argument("--screenshots", help="with the layouts case: where its pictures go")
    parser.add_argument("case", choices=[*served, "from-disk"])
    a = parser.parse_args()
    if not os.access(a.launcher, os.X_OK):
        print(f"page_test: no native launcher at {a.launcher} (build the dev preset first)",
              file=sys.stderr)
        return 1
    work = tempfile.mkdtemp(prefix="tm-web-")
    server = Server(os.path.dirname(os.path.abspath(a.page)))
    try:
        native = Native(a.launcher, a.pictures, work)
        if a.case == "layouts":
            layouts(native, server, os.path.basename(a.page), a.screenshots)
        elif a.case in served:
            served[a.case](native, server, os.path.basename(a.page))
        else:
            from_disk(native, a.page)
    except AssertionError as e:
        print(e, file=sys.stderr)
        return 1
    finally:
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    print("page_test: " + a.case + " passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
