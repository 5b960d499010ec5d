#!/usr/bin/env python3
"""The functions that can be on the stack when the program sleeps, one a line,
for ASYNCIFY_ONLY: only they are instrumented, where ASYNCIFY on its own
instruments every function that makes an indirect call, most of the program.

Reads the text (wasm-dis) of the program linked without ASYNCIFY and without
optimisation, so that every function the optimised link may keep is there
under its own name. A function can sleep if it calls emscripten_sleep, or
calls a function that can sleep, directly or through an emscripten invoke_*
wrapper (a call in a try block or with cleanups) given a known function
(its GOT entry, or the table's base and a constant). The other indirect calls, virtual calls for the most part, are taken
to sleep only in the functions named with --indirect (shell patterns): the
callers of the host's sleeping virtual functions, which the build names.
Every --indirect pattern must name a function that makes an indirect call.

That holds only while no other function that can sleep is called through a
pointer, which is checked: a function that can sleep and is in the table
must be one of the --virtual functions (shell patterns: the host's sleeping
virtual functions, in the table through their vtables) or have its address
taken only for invoke_* calls. Anything else stops the build.

Usage: asyncify_list.py PROGRAM.wat OUTPUT.txt [--indirect PATTERN]... [--virtual PATTERN]...
"""
import fnmatch
import re
import sys

FUNC = re.compile(r"^ \(func \$(\S+)")
CALL = re.compile(r"\(call \$([^\s)]+)")
INDIRECT = re.compile(r"\(call_indirect ")
ELEM = re.compile(r"^ \(elem \(i32\.const (\d+)\)((?: \$\S+)*)\)$")
CONST = re.compile(r"^\s*\(i32\.const (\d+)\)$")
GOT_FUNC = re.compile(r"^\s*\(global\.get \$GOT\.func\.(?:internal\.)?([^\s)]+)\)$")
TABLE_BASE = re.compile(r"^ \(global \$GOT\.data\.internal\.__table_base i32 \(i32\.const (\d+)\)\)$")
SLEEP = "emscripten_sleep"


def unescape(name):
    return re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)


def invoked(lines, i):
    """What an invoke_* call at line i - 1 calls: a function's name, a table index past the
    table's base, or None when it is read from memory (a virtual call)."""
    m = GOT_FUNC.match(lines[i])
    if m:
        return m.group(1)
    if (lines[i].strip() == "(i32.add" and i + 2 < len(lines) and
            lines[i + 1].strip() == "(global.get $GOT.data.internal.__table_base)"):
        m = CONST.match(lines[i + 2])
        if m:
            return int(m.group(1))
    return None


def main():
    wat, output = sys.argv[1:3]
    rest = sys.argv[3:]
    if len(rest) % 2 != 0 or any(flag not in ("--indirect", "--virtual") for flag in rest[::2]):
        sys.exit(__doc__)
    patterns = [a for flag, a in zip(rest[::2], rest[1::2]) if flag == "--indirect"]
    virtuals = [a for flag, a in zip(rest[::2], rest[1::2]) if flag == "--virtual"]

    table, table_base = {}, [0]
    calls, indirect, invokes = {}, {}, {}
    taken = {}  # line: a function's name, or a table index past the base, whose address it takes
    invoked_at = set()  # the lines that name the function an invoke_* calls
    current = None
    with open(wat, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for i, line in enumerate(lines):
        m = FUNC.match(line)
        if m:
            current = m.group(1)
            calls[current], indirect[current], invokes[current] = set(), False, []
            continue
        m = TABLE_BASE.match(line)
        if m:
            table_base[0] = int(m.group(1))
            continue
        m = ELEM.match(line)
        if m:
            for n, name in enumerate(m.group(2).split()):
                table[int(m.group(1)) + n] = name[1:]
            continue
        if current is None:
            continue
        m = GOT_FUNC.match(line)
        if m:
            taken[i] = m.group(1)
        elif line.strip() == "(global.get $GOT.data.internal.__table_base)" and i + 1 < len(lines):
            m = CONST.match(lines[i + 1])
            if m:
                taken[i] = int(m.group(1))
        for target in CALL.findall(line):
            if target.startswith("invoke_"):
                invokes[current].append(invoked(lines, i + 1))
                invoked_at.update({i + 1, i + 2})
            else:
                calls[current].add(target)
        if INDIRECT.search(line):
            indirect[current] = True

    def target(callee):
        if isinstance(callee, int):
            return table.get(table_base[0] + callee)
        return callee
    edges = {f: set(calls[f]) | {target(c) for c in invokes[f] if c is not None} - {None}
             for f in calls}
    for pattern in patterns:
        named = [f for f in calls if fnmatch.fnmatchcase(unescape(f), pattern)]
        if not named:
            sys.exit(f"{wat}: no function is {pattern}")
        for f in named:
            if not indirect[f] and None not in invokes[f]:
                sys.exit(f"{wat}: {unescape(f)} makes no indirect call")
            edges[f].add(SLEEP)
    callers = {}
    for f, targets in edges.items():
        for t in targets:
            callers.setdefault(t, set()).add(f)
    sleeping, queue = set(), [SLEEP]
    while queue:
        f = queue.pop()
        for c in callers.get(f, ()):
            if c not in sleeping:
                sleeping.add(c)
                queue.append(c)
    if not sleeping:
        sys.exit(f"{wat}: nothing calls {SLEEP}")

    in_code = {target(t) for t in taken.values()}
    escaping = {target(t) for at, t in taken.items() if at not in invoked_at}
    for f in sorted(sleeping & set(table.values())):
        name = unescape(f)
        if f in escaping:
            sys.exit(f"{wat}: {name} can sleep and its address is taken: a call through it "
                     "would not be instrumented")
        if f not in in_code and not any(fnmatch.fnmatchcase(name, v) for v in virtuals):
            sys.exit(f"{wat}: {name} can sleep and is in the table (a virtual function?): "
                     "name its callers with --indirect and it with --virtual")
    with open(output, "w", encoding="utf-8") as out:
        for f in sorted(sleeping):
            out.write(unescape(f) + "\n")


if __name__ == "__main__":
    main()
