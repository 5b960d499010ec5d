#!/usr/bin/env python3
"""Puts the page together as one file: the shell's HTML, the program's wasm
gzipped and in base64 in an element the browser does not run (type
application/octet-stream), the loader that decodes, inflates and compiles
it, and emscripten's JavaScript.

Usage: make_page.py SHELL LOADER PROGRAM_JS PROGRAM_WASM OUTPUT
"""
import base64
import gzip
import sys


def main():
    shell, loader, program_js, program_wasm, output = sys.argv[1:6]
    with open(shell, encoding="utf-8") as f:
        html = f.read()
    with open(loader, encoding="utf-8") as f:
        loader_js = f.read()
    with open(program_js, encoding="utf-8") as f:
        js = f.read()
    with open(program_wasm, "rb") as f:
        wasm = base64.b64encode(gzip.compress(f.read(), compresslevel=9, mtime=0)).decode("ascii")
    # Nothing in the program's text may end its script element early.
    if "</script" in js.lower() or "</script" in loader_js.lower():
        sys.exit("make_page: a script holds </script")
    # The wasm and its loader first, right after the character set, so that the wasm compiles
    # while the rest of the page is read; emscripten's JavaScript where the shell says.
    charset = '<meta charset="utf-8">'
    for mark in (charset, "{{{ SCRIPT }}}"):
        if html.count(mark) != 1:
            sys.exit(f"{shell}: no single {mark}")
    top = (f'{charset}\n<script type="application/octet-stream" id="tm-wasm">{wasm}</script>\n'
           f"<script>\n{loader_js}</script>")
    program = f"<script>tmProgram.use(Module);</script>\n<script>\n{js}</script>"
    with open(output, "w", encoding="utf-8") as f:
        f.write(html.replace(charset, top).replace("{{{ SCRIPT }}}", program))


if __name__ == "__main__":
    main()
