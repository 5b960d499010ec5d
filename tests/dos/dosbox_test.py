#!/usr/bin/python3
"""The DOS program on DOSBox, a PC we did not write, against the headless host.

    dosbox_test.py DOS_BUILD LAUNCHER WORK

DOS_BUILD holds TESTMAN.EXE, TESTM201.EXE, PCXSHOW.EXE and TMDUMP.EXE (the
dos preset);
LAUNCHER is the native testmanette. Each case starts Debian's dosbox under
Xvfb with a generated configuration (svga_s3, fixed cycles, the joystick type
under test), sends keys with xdotool, takes pictures with DOSBox's own capture
(an indexed PNG with its palette) and ends with RUN.BAT's exit code in RC.TXT
and TMDUMP.EXE's DUMP.BIN (the headless dump's layout). The same input goes
to the headless host, and the two must be equal once DOSBox's declared
differences are taken in (docs/dos.md):
  - DOSBox's 8x8 BIOS font: taken from a dump and given to the headless host
    with --rom-font;
  - a capture's palette is the DAC's 6-bit values as (v << 2) | (v >> 4);
  - the game port: DOSBox decodes 201h only (TESTM201.EXE), and its counts
    come from its own timing: the states compared at rest give every axis a
    constant count, which the tester's calibration shows the same whatever
    the count;
  - DOSBox's card offers no 24-bit mode: PCXSHOW.EXE gets the tester's own
    "mode not found" screen there.
Waits are on conditions (a window, a file, a picture equal to the expected
one), each with a generous limit that only a failure reaches.
"""

import os
import shutil
import struct
import subprocess
import sys
import time
import zlib
from pathlib import Path

from PIL import Image

DOS_BUILD, LAUNCHER, WORK = (Path(a).resolve() for a in sys.argv[1:4])
HERE = Path(__file__).resolve().parent
PICTURE = HERE.parent.parent / "assets" / "Manette.pcx"
LIMIT_S = 60  # what a wait may take before it is a failure

DUMP_BYTES = 72364
DAC, WINDOW, TEXT, FONT = 12, 780, 66316, 70316

failures = []
started = []  # every DOSBox run, ended at the latest when the test ends


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL {case}: {message}", flush=True)


def wait_for(condition, what):
    deadline = time.monotonic() + LIMIT_S
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError(what)


# ---- Xvfb ----

def start_xvfb():
    r, w = os.pipe()
    # -noreset: without it the server resets each time its last client leaves (one DOSBox
    # gone, the next not yet connected), and a client that connects during the reset is
    # refused ("Couldn't open X11 display").
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "800x600x24",
                             "-nolisten", "tcp", "-noreset"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    display = ":" + number
    # The server answers before DOSBox is started on it.
    wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True,
                                    env=dict(os.environ, DISPLAY=display)).returncode == 0,
             "the X server")
    return proc, display


# ---- PCX pictures for the error cases ----

def pcx_8bit(width, height, pixel):
    """A run-length encoded 8-bit PCX with a grey-ramp palette; pixel(x, y) gives each index."""
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<HHHHHH", header, 4, 0, 0, width - 1, height - 1, 72, 72)
    header[65] = 1
    struct.pack_into("<HH", header, 66, width + (width & 1), 1)
    data = bytearray()
    for y in range(height):
        row = [pixel(x, y) for x in range(width)] + ([0] if width & 1 else [])
        for v in row:
            if v >= 0xC0:
                data.append(0xC1)
            data.append(v)
    palette = bytes([12]) + bytes(c for i in range(256) for c in (i, 255 - i, (i * 3) & 255))
    return bytes(header) + bytes(data) + palette


def pcx_24bit(width, height, rgb):
    """A run-length encoded PCX of three 8-bit planes; rgb(x, y) gives each pixel."""
    line = width + (width & 1)
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<HHHHHH", header, 4, 0, 0, width - 1, height - 1, 72, 72)
    header[65] = 3
    struct.pack_into("<HH", header, 66, line, 1)
    data = bytearray()
    for y in range(height):
        pixels = [rgb(x, y) for x in range(width)]
        for plane in range(3):
            for v in [p[plane] for p in pixels] + ([0] if width & 1 else []):
                if v >= 0xC0:
                    data.append(0xC1)
                data.append(v)
    return bytes(header) + bytes(data)


# ---- DOSBox ----

class Dosbox:
    def __init__(self, case, display, joystick="none", files=None, program="TESTM201.EXE",
                 arguments=""):
        self.case = case
        self.display = display
        self.drive = WORK / case / "c"
        self.captures = WORK / case / "captures"
        shutil.rmtree(self.drive, ignore_errors=True)
        shutil.rmtree(self.captures, ignore_errors=True)
        self.drive.mkdir(parents=True)
        self.captures.mkdir()
        for exe in (program, "TMDUMP.EXE"):
            shutil.copy(DOS_BUILD / exe, self.drive / exe)
        for name, data in (files or {}).items():
            (self.drive / name).write_bytes(data)
        # The exit code through ERRORLEVEL: "IF ERRORLEVEL n" holds for n and above.
        lines = ["@ECHO OFF", f"{program} {arguments} > OUT.TXT".replace("  ", " ")]
        for n in range(255, -1, -1):
            lines.append(f"IF ERRORLEVEL {n} GOTO E{n}")
        for n in range(255, -1, -1):
            lines += [f":E{n}", f"ECHO {n}> RC.TXT", "GOTO DUMP"]
        lines += [":DUMP", "TMDUMP.EXE", "ECHO done> DONE.TXT", "EXIT"]
        (self.drive / "RUN.BAT").write_bytes(("\r\n".join(lines) + "\r\n").encode())
        conf = WORK / case / "dosbox.conf"
        conf.write_text(f"""[sdl]
fullscreen=false
output=surface
usescancodes=false
[dosbox]
machine=svga_s3
memsize=16
captures={self.captures}
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cputype=386
cycles=fixed 20000
[mixer]
nosound=true
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype={joystick}
timed=false
autofire=false
[serial]
serial1=disabled
serial2=disabled
[dos]
xms=true
ems=false
umb=false
[autoexec]
mount c {self.drive}
c:
RUN.BAT
""")
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        self.log = open(WORK / case / "dosbox.log", "w")
        self.proc = subprocess.Popen(["dosbox", "-conf", str(conf), "-noconsole"], env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT,
                                     cwd=WORK / case)
        started.append(self.proc)
        self.window = None

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, text=True)

    def find_window(self):
        """DOSBox's window, once shown, given the keyboard's focus (there is no
        window manager to do it). Done again before every key: a focus set
        before the window was mapped does not hold."""
        def search():
            r = self.xdotool("search", "--onlyvisible", "--class", "dosbox")
            return r.stdout.split()[-1] if r.returncode == 0 and r.stdout.split() else None
        self.window = wait_for(search, "the DOSBox window")
        self.xdotool("windowfocus", "--sync", self.window)
        return self.window

    def keys(self, *names):
        self.find_window()
        for name in names:
            self.xdotool("key", name)

    def capture(self):
        """A new capture of the screen, as (mode, size, indices, palette).

        Ctrl+F5 again when no new picture comes within a second: DOSBox takes
        keys only once its window is up and its mapper ready."""
        self.find_window()
        before = len(list(self.captures.glob("*.png")))
        deadline = time.monotonic() + LIMIT_S
        while time.monotonic() < deadline:
            self.find_window()
            self.xdotool("key", "ctrl+F5")
            retry = time.monotonic() + 1
            while time.monotonic() < retry:
                pictures = sorted(self.captures.glob("*.png"))
                if len(pictures) > before:
                    try:
                        with Image.open(pictures[-1]) as im:
                            im.load()
                            return im.mode, im.size, im.tobytes(), im.getpalette()
                    except (OSError, SyntaxError):
                        pass  # still being written
                time.sleep(0.05)
        raise TimeoutError("a capture")

    def wait_until_equal(self, expected, what):
        """Captures until one equals the headless dump `expected`; the last differences if none."""
        want_pixels = expected[WINDOW:WINDOW + 64000]
        want_palette = [(v << 2) | (v >> 4) for v in expected[DAC:DAC + 768]]
        deadline = time.monotonic() + LIMIT_S
        last = "no capture"
        while time.monotonic() < deadline:
            mode, size, pixels, palette = self.capture()
            if mode != "P" or size != (320, 200):
                last = f"a {mode} capture of {size}"
                continue
            differ = [i for i in range(64000) if pixels[i] != want_pixels[i]]
            palette_differ = [i for i in range(768) if palette[i] != want_palette[i]]
            if not differ and not palette_differ:
                return True
            last = (f"{len(differ)} pixels differ (first at x={differ[0] % 320} y={differ[0] // 320})"
                    if differ else "") + (f" {len(palette_differ)} palette bytes differ"
                                          if palette_differ else "")
        fail(self.case, f"{what}: {last}")
        return False

    def wait_until_shown(self, shot, dac, what):
        """Captures until one shows what the headless host's `shot` shows: the
        host's picture is RGB, its 6-bit colours scaled by (v * 255 + 31) / 63,
        DOSBox's palette is (v << 2) | (v >> 4) of the same DAC."""
        with Image.open(shot) as im:
            want = im.convert("RGB").tobytes()
        want_palette = [(v << 2) | (v >> 4) for v in dac]
        ours = bytes((v * 255 + 31) // 63 for v in dac)
        deadline = time.monotonic() + LIMIT_S
        last = "no capture"
        while time.monotonic() < deadline:
            mode, size, pixels, palette = self.capture()
            if mode != "P" or size != (320, 200):
                last = f"a {mode} capture of {size}"
                continue
            if palette[:768] != want_palette:
                last = "the palette differs"
                continue
            differ = [i for i in range(64000)
                      if ours[3 * pixels[i]:3 * pixels[i] + 3] != want[3 * i:3 * i + 3]]
            if not differ:
                return True
            last = f"{len(differ)} pixels differ (first at x={differ[0] % 320} y={differ[0] // 320})"
        fail(self.case, f"{what}: {last}")
        return False

    def finish(self):
        """Waits for the end of RUN.BAT; its exit code, standard output and dump."""
        try:
            wait_for(lambda: (self.drive / "DONE.TXT").exists() or self.proc.poll() is not None,
                     "the end of the run")
            self.proc.wait(timeout=LIMIT_S)
        except (TimeoutError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()
            fail(self.case, "DOSBox did not end")
            return None
        finally:
            self.log.close()
        rc = (self.drive / "RC.TXT").read_text().strip() if (self.drive / "RC.TXT").exists() else "?"
        out = (self.drive / "OUT.TXT").read_bytes() if (self.drive / "OUT.TXT").exists() else b""
        dump = (self.drive / "DUMP.BIN").read_bytes() if (self.drive / "DUMP.BIN").exists() else b""
        if not dump:
            log = (WORK / self.case / "dosbox.log").read_text(errors="replace")
            print(f"{self.case}: DOSBox's log ends with:\n" + "\n".join(log.splitlines()[-5:]))
        return int(rc) if rc.isdigit() else None, out, dump


# ---- the headless host ----

def headless(case, script, files, stick="4a4b", font=None):
    folder = WORK / case / "headless"
    shutil.rmtree(folder, ignore_errors=True)
    (folder / "dos").mkdir(parents=True)
    for name, data in files.items():
        (folder / "dos" / name).write_bytes(data)
    (folder / "run.script").write_text(script)
    args = [str(LAUNCHER), "--headless", "--stick", stick, "--dir", str(folder / "dos"),
            "--script", str(folder / "run.script")]
    if font is not None:
        (folder / "rom.font").write_bytes(font)
        args += ["--rom-font", str(folder / "rom.font")]
    r = subprocess.run(args, capture_output=True)
    dumps = {p.name: p.read_bytes() for p in folder.glob("*.dump")}
    return r.returncode, r.stdout, dumps


def compare_end(case, dos_result, code, want_code, want_out, want_dump, text_only=True):
    if dos_result is None:
        return
    rc, out, dump = dos_result
    if rc != want_code or code != want_code:
        fail(case, f"exit code {rc} on DOSBox, {code} headless, {want_code} expected")
    # The host prints a text screen on its own standard output; DOS's is the
    # program's, the run time's line alone.
    if want_out is not None and out != want_out:
        fail(case, f"standard output {out!r}, expected {want_out!r}")
    if len(dump) != DUMP_BYTES or want_dump is None:
        fail(case, "no dump")
        return
    parts = [("mode", 8, 10), ("cursor", 10, 12), ("text memory", TEXT, TEXT + 4000)]
    if not text_only:
        parts = [("mode", 8, 10), ("DAC", DAC, DAC + 768), ("frame", WINDOW, WINDOW + 64000)]
    for name, a, b in parts:
        if dump[a:b] != want_dump[a:b]:
            n = sum(1 for x, y in zip(dump[a:b], want_dump[a:b]) if x != y)
            fail(case, f"{name}: {n} bytes differ")


def main():
    WORK.mkdir(parents=True, exist_ok=True)
    xvfb, display = start_xvfb()
    picture = PICTURE.read_bytes()
    try:
        # No joystick: DOSBox's port reads FFh with joysticktype=none.
        box = Dosbox("no-joystick", display, "none", {"MANETTE.PCX": picture})
        result = box.finish()
        code, _, dumps = headless("no-joystick", "end dump end.dump\n", {"MANETTE.PCX": picture},
                                  stick="none")
        compare_end("no-joystick", result, code, 1, b"", dumps.get("end.dump"))
        font = result[2][FONT:FONT + 2048] if result and len(result[2]) == DUMP_BYTES else None

        # TESTMAN.EXE reads 200h, which DOSBox does not decode: with a stick on
        # DOSBox's port it finds none, as the tester does on a card at 201h only.
        box = Dosbox("port-200h", display, "4axis", {"MANETTE.PCX": picture}, program="TESTMAN.EXE")
        compare_end("port-200h", box.finish(), code, 1, b"", dumps.get("end.dump"))
        if font is None:
            raise RuntimeError("no font from DOSBox")

        # The type menu, each type chosen, Space, R and Esc, at rest.
        steps = [("menu", [])]
        for t in range(5):
            moves = ["Up"] * 5 + ["Down"] * t
            steps.append((f"type {t + 1}", (["space"] if t else []) + moves + ["Return"]))
        steps += [("R", ["r"]), ("Esc", ["Escape"])]
        script, frame = "", 100
        for i, (name, keys) in enumerate(steps):
            for k in keys:
                key = {"Return": "enter", "space": "space", "Escape": "esc", "r": "r"}.get(k, k.lower())
                script += f"{frame} key {key}\n"
                frame += 10
            frame += 100
            if name != "Esc":
                script += f"{frame} dump s{i}.dump\n"
            frame += 10
        script += "end dump end.dump\n"
        code, _, dumps = headless("types", script, {"MANETTE.PCX": picture}, font=font)
        box = Dosbox("types", display, "4axis", {"MANETTE.PCX": picture})
        for i, (name, keys) in enumerate(steps):
            box.keys(*keys)
            if name != "Esc":
                box.wait_until_equal(dumps[f"s{i}.dump"], name)
        compare_end("types", box.finish(), code, 0, b"", dumps.get("end.dump"))

        # A picture of 205 lines: line 204 crosses 64 KB, so the block writer
        # moves the window while the screen is in mode 13h. On DOSBox's card,
        # as on ours, the window then shows the second 64 KB: the type menu
        # drawn afterwards goes to memory that is not shown, and the screen
        # keeps the picture. Compared as shown (the dump holds the window).
        tall = pcx_8bit(320, 205, lambda x, y: (x * 3 + y) & 255)
        code, _, dumps = headless("tall-picture", "100 shot menu.png\n100 dump menu.dump\n"
                                  "110 key down\n120 key enter\n130 key esc\nend dump end.dump\n",
                                  {"MANETTE.PCX": tall}, font=font)
        box = Dosbox("tall-picture", display, "4axis", {"MANETTE.PCX": tall})
        box.wait_until_shown(WORK / "tall-picture" / "headless" / "menu.png",
                             dumps["menu.dump"][DAC:DAC + 768], "the menu over a tall picture")
        box.keys("Down", "Return", "Escape")
        compare_end("tall-picture", box.finish(), code, 0, b"", dumps.get("end.dump"))

        # A picture cut short in its data: what was read is drawn, the palette
        # comes from wherever the end of the file is, and the menu follows.
        short = picture[:20000]
        code, _, dumps = headless("short-picture", "100 dump menu.dump\n110 key down\n"
                                  "120 key enter\n130 key esc\nend dump end.dump\n",
                                  {"MANETTE.PCX": short}, font=font)
        box = Dosbox("short-picture", display, "4axis", {"MANETTE.PCX": short})
        box.wait_until_equal(dumps["menu.dump"], "the menu over a picture cut short")
        box.keys("Down", "Return", "Escape")
        compare_end("short-picture", box.finish(), code, 0, b"", dumps.get("end.dump"))

        # The picture missing, cut short, and not a PCX file: the error screens.
        cases = {
            "pcx-missing": {},
            "pcx-truncated": {"MANETTE.PCX": picture[:100]},  # shorter than its header
            "pcx-broken": {"MANETTE.PCX": b"\x00" + picture[1:]},
        }
        for case, files in cases.items():
            box = Dosbox(case, display, "4axis", files)
            result = box.finish()
            code, out, dumps = headless(case, "end dump end.dump\n", files, font=font)
            end = dumps.get("end.dump")
            text_mode = end is not None and end[8:10] == b"\x03\x00"
            # The host adds the text screen to its standard output; DOS leaves it on the screen.
            compare_end(case, result, code, code, None if text_mode else out, end,
                        text_only=text_mode)
        # PCXSHOW.EXE on DOSBox's VBE modes against the host's pcxshow on the
        # same geometry: the video memory it leaves, byte for byte, and the
        # DAC in 8 bits. DOSBox's card has no 24-bit mode: there the tester's
        # own screen says so.
        colours = pcx_24bit(200, 150, lambda x, y: (x, y, (x * y) & 255))
        pcxshow = Path(os.environ.get("TM_PCXSHOW", LAUNCHER.parent / "tools" / "pcxshow"))
        for geometry, picture_name, data in [
                ("640x480x8", "MANETTE.PCX", picture), ("640x480x15", "MANETTE.PCX", picture),
                ("640x480x16", "MANETTE.PCX", picture), ("640x480x32", "MANETTE.PCX", picture),
                ("800x600x16", "COLOURS.PCX", colours), ("320x200x32", "COLOURS.PCX", colours),
                ("640x480x24", "MANETTE.PCX", picture)]:
            case = "pcxshow-" + geometry
            w, h, bits = geometry.split("x")
            box = Dosbox(case, display, "none", {picture_name: data}, program="PCXSHOW.EXE",
                         arguments=f"{picture_name} {w} {h} {bits} RAW.BIN")
            result = box.finish()
            if result is None:
                continue
            raw = box.drive / "RAW.BIN"
            if bits == "24":
                text = result[2][TEXT:TEXT + 4000:2].decode("cp437") if result[2] else ""
                if result[0] != 1 or f"Mode vidéo ({geometry}) introuvable." not in text:
                    fail(case, f"exit code {result[0]} and not the missing mode's screen")
                continue
            folder = WORK / case / "headless"
            shutil.rmtree(folder, ignore_errors=True)
            folder.mkdir(parents=True)
            (folder / picture_name).write_bytes(data)
            r = subprocess.run([str(pcxshow), str(folder / picture_name), "--mode", geometry,
                                "--raw", str(folder / "raw.bin")], capture_output=True)
            if result[0] != 0 or r.returncode != 0:
                fail(case, f"exit code {result[0]} on DOSBox, {r.returncode} on the host")
            elif not raw.exists() or raw.read_bytes() != (folder / "raw.bin").read_bytes():
                got, want = raw.read_bytes() if raw.exists() else b"", (folder / "raw.bin").read_bytes()
                n = sum(1 for a, b in zip(got, want) if a != b) + abs(len(got) - len(want))
                fail(case, f"video memory: {n} bytes differ")
    finally:
        for proc in started:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        xvfb.terminate()
        xvfb.wait()

    if failures:
        print(f"{len(failures)} failures:\n  " + "\n  ".join(failures))
        return 1
    print("dosbox: every state equal to the headless host's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
