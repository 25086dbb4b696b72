#!/usr/bin/env python3
"""The functions of the web build that can be on the stack while the program sleeps, for
Asyncify to instrument and no others: everything that calls, directly or through a chain of
calls, one of the sleeping imports, and everything that makes an indirect call of the same type
as a function the table holds that can sleep (a virtual call to the front end's key wait, say).

    asyncify_waits.py PROBE.wat SLEEPING_IMPORT... > list.txt

PROBE.wat is wasm-dis's text of the program linked as the real one is, with its function names.
One name a line, as Asyncify's lists read them.
"""

import re
import sys

FUNC = re.compile(r"^ \(func \$(\S+)(.*)$")
PARAM = re.compile(r"\(param \$\S+ (\w+)\)")
RESULT = re.compile(r"\(result (\w+)\)")
CALL = re.compile(r"\(call \$([^\s)]+)")
CALL_INDIRECT = re.compile(r"\(call_indirect (?:\$\S+ )?\(type (\$\S+)\)")
TABLE_ENTRY = re.compile(r"\$([^\s)]+)")


def signature(header):
    """The name wasm-dis gives the function's type, as its call_indirect names it."""
    params = PARAM.findall(header)
    results = RESULT.findall(header)
    return "$%s_=>_%s" % ("_".join(params) or "none", "_".join(results) or "none")


def read(text):
    functions = {}  # name: [type, direct callees, types called indirectly]
    table = set()
    current = None
    for line in text.splitlines():
        found = FUNC.match(line)
        if found:
            current = found.group(1)
            functions[current] = [signature(found.group(2)), set(), set()]
        elif line.startswith(" (elem"):
            table.update(TABLE_ENTRY.findall(line.split(")", 1)[1]))
            current = None
        elif line.startswith(" ("):
            current = None
        elif current is not None:
            functions[current][1].update(CALL.findall(line))
            functions[current][2].update(CALL_INDIRECT.findall(line))
    return functions, table


def sleepers(functions, table, imports):
    found = set(imports)
    grew = True
    while grew:
        grew = False
        types = {functions[name][0] for name in found & table if name in functions}
        for name, (_, calls, indirect) in functions.items():
            if name not in found and (calls & found or indirect & types):
                found.add(name)
                grew = True
    return found - set(imports)


def list_name(name):
    """wasm-dis escapes as \\28; the lists read the plain name. emcc turns each '.' into a space,
    and this binaryen takes a wildcard only at the end and only after balanced brackets, so a name
    with either is cut before them and ends in one: it may take in more functions, never fewer."""
    plain = re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)
    cut = re.search(r"[.*]", plain)
    if cut is None:
        return plain
    opened = []
    for index, char in enumerate(plain[:cut.start()]):
        if char in "(<[{":
            opened.append(index)
        elif char in ")>]}" and opened:
            opened.pop()
    return plain[:opened[0] if opened else cut.start()] + "*"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as probe:
        functions, table = read(probe.read())
    imports = sys.argv[2:]
    missing = [name for name in imports if not any(name in callees for _, callees, _ in
                                                   functions.values())]
    if missing:
        sys.exit("asyncify_waits.py: nothing calls %s; is the probe the program?" %
                 ", ".join(missing))
    for name in sorted(sleepers(functions, table, imports)):
        print(list_name(name))


if __name__ == "__main__":
    main()
