#!/usr/bin/env python3
"""The library's layering, checked on the built archive.

    layering.py ARCHIVE SRC_DIR [NM]
    layering.py --self-check CXX AR [NM]

The layers and their folders come from the table at the top of
SRC_DIR/sketra_internal.h (rows "//   <layer>   Src/<folder>/   ..."), lowest
first; every source SRC_DIR/<folder>/<module>.cpp belongs to its folder's
layer. An object of the archive that references a symbol defined (strongly,
in one object) by a module of a higher layer is an upward call: each one is
named on a line and the check fails. Modules that use each other, directly
or around a longer cycle, fail it too, whatever their layers: each use
inside such a cycle is named on a line. Weak definitions (inline functions,
templates) belong to every object that emits them and are not uses.

--self-check plants small source trees and archives: one whose uses all
point down must pass; one with a planted upward call, and one with two
modules of one layer calling each other, must fail with the lines naming
them.
"""
import contextlib
import io
import os
import re
import subprocess
import sys
import tempfile

TABLE_ROW = re.compile(r"^//\s+(\w+)\s+Src/(\w+)/(\s|$)")
NM_LINE = re.compile(r"^[^:]*:([^:]+):\s*[0-9a-fA-F]*\s+([A-Za-z])\s+(.*)$")
STRONG_DEFINITIONS = set("TDBR")


def read_layers(src_dir):
    """The (layer, folder) rows of the table, lowest first."""
    rows = []
    with open(os.path.join(src_dir, "sketra_internal.h"), encoding="utf-8") as header:
        for line in header:
            if line.startswith("#pragma"):
                break
            match = TABLE_ROW.match(line)
            if match:
                rows.append((match.group(1), match.group(2)))
    return rows


def module_layers(src_dir, rows):
    """Object name -> (layer index, module path); errors for strays."""
    layers, errors = {}, []
    folders = {folder for _, folder in rows}
    for index, (_, folder) in enumerate(rows):
        path = os.path.join(src_dir, folder)
        if not os.path.isdir(path):
            errors.append(f"layering: the table names Src/{folder}/, which does not exist")
            continue
        for name in sorted(os.listdir(path)):
            if name.endswith(".cpp"):
                layers[name + ".o"] = (index, f"{folder}/{name}")
    for entry in sorted(os.listdir(src_dir)):
        full = os.path.join(src_dir, entry)
        if entry.endswith(".cpp"):
            errors.append(f"layering: Src/{entry} is in no layer's folder")
        elif os.path.isdir(full) and entry not in folders:
            errors.append(f"layering: Src/{entry}/ is not in the table of layers")
    return layers, errors


def nm_symbols(nm, archive, *flags):
    out = subprocess.run([nm, "-A", "-C", *flags, archive], check=True, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        match = NM_LINE.match(line)
        if match:
            yield match.group(1), match.group(2), match.group(3)


def cycles(uses):
    """The strongly connected groups of more than one module in `uses`
    (module -> the modules it uses), found with Tarjan's algorithm."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(uses.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.add(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(group)

    for v in sorted(uses):
        if v not in index:
            visit(v)
    return groups


def check(archive, src_dir, nm="nm"):
    rows = read_layers(src_dir)
    if not rows:
        print(f"layering: no table of layers in {src_dir}/sketra_internal.h")
        return 1
    layers, errors = module_layers(src_dir, rows)
    definers = {}
    for obj, kind, name in nm_symbols(nm, archive, "--defined-only"):
        if kind in STRONG_DEFINITIONS:
            definers.setdefault(name, set()).add(obj)
    objects = set()
    uses, witness = {}, {}
    for obj, kind, name in nm_symbols(nm, archive):
        objects.add(obj)
        if kind != "U" or len(definers.get(name, ())) != 1:
            continue
        definer = next(iter(definers[name]))
        if obj in layers and definer in layers and definer != obj:
            uses.setdefault(obj, set()).add(definer)
            witness.setdefault((obj, definer), name)
        if obj in layers and definer in layers and layers[definer][0] > layers[obj][0]:
            user_layer, user = layers[obj]
            definer_layer, defined_in = layers[definer]
            errors.append(f"layering: {user} ({rows[user_layer][0]}) uses {name}, defined in "
                          f"{defined_in} ({rows[definer_layer][0]})")
    for group in cycles(uses):
        for user in group:
            for definer in uses[user] & group:
                errors.append(f"layering: in a cycle of modules, {layers[user][1]} uses "
                              f"{witness[(user, definer)]}, defined in {layers[definer][1]}")
    for obj in sorted(objects - set(layers)):
        errors.append(f"layering: the archive's {obj} comes from no source of the layers")
    for line in sorted(set(errors)):
        print(line)
    if errors:
        return 1
    print(f"layering: {len(layers)} modules in {len(rows)} layers; no module uses a layer "
          "above its own, and no modules use each other")
    return 0


PLANTED_HEADER = """// Planted table of layers.
//
//   layer   folder        what it holds
//   base    Src/base/     the lower layer
//   top     Src/top/      the higher layer
#pragma once
"""
PLANTED = {
    "base/g_low.cpp": "int g_low_value() { return 1; }\n",
    "top/g_high.cpp": "int g_low_value();\nint g_high_value() { return g_low_value() + 1; }\n",
}
UPWARD = ("base/g_upward.cpp",
          "int g_high_value();\nint g_reaches_up() { return g_high_value(); }\n")
UPWARD_LINE = ("layering: base/g_upward.cpp (base) uses g_high_value(), defined in "
               "top/g_high.cpp (top)")
CYCLE = {
    "base/g_ping.cpp": "int g_pong(int);\nint g_ping(int n) { return n > 0 ? g_pong(n - 1) : 0; }\n",
    "base/g_pong.cpp": "int g_ping(int);\nint g_pong(int n) { return n > 0 ? g_ping(n - 1) : 1; }\n",
}
CYCLE_LINES = [
    "layering: in a cycle of modules, base/g_ping.cpp uses g_pong(int), defined in "
    "base/g_pong.cpp",
    "layering: in a cycle of modules, base/g_pong.cpp uses g_ping(int), defined in "
    "base/g_ping.cpp",
]


def plant(work, sources, cxx, ar):
    src = os.path.join(work, "Src")
    os.makedirs(os.path.join(src, "base"), exist_ok=True)
    os.makedirs(os.path.join(src, "top"), exist_ok=True)
    with open(os.path.join(src, "sketra_internal.h"), "w", encoding="utf-8") as header:
        header.write(PLANTED_HEADER)
    objects = []
    for path, text in sources.items():
        with open(os.path.join(src, path), "w", encoding="utf-8") as source:
            source.write(text)
        obj = os.path.join(work, os.path.basename(path) + ".o")
        subprocess.run([cxx, "-c", os.path.join(src, path), "-o", obj], check=True)
        objects.append(obj)
    archive = os.path.join(work, "libplanted.a")
    subprocess.run([ar, "qc", archive, *objects], check=True)
    return archive, src


def run_captured(archive, src, nm):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        status = check(archive, src, nm)
    return status, out.getvalue()


def self_check(cxx, ar, nm="nm"):
    failures = []
    with tempfile.TemporaryDirectory(prefix="sketra-layering-") as work:
        archive, src = plant(os.path.join(work, "down"), PLANTED, cxx, ar)
        status, out = run_captured(archive, src, nm)
        if status != 0:
            failures.append("calls that all point down were refused:\n" + out)
        archive, src = plant(os.path.join(work, "up"), dict(PLANTED, **dict([UPWARD])), cxx, ar)
        status, out = run_captured(archive, src, nm)
        if status == 0 or out.splitlines() != [UPWARD_LINE]:
            failures.append(f"the planted upward call gave status {status} and:\n{out}"
                            f"instead of status 1 and:\n{UPWARD_LINE}\n")
        archive, src = plant(os.path.join(work, "cycle"), dict(PLANTED, **CYCLE), cxx, ar)
        status, out = run_captured(archive, src, nm)
        if status == 0 or out.splitlines() != CYCLE_LINES:
            failures.append(f"the planted cycle gave status {status} and:\n{out}"
                            "instead of status 1 and:\n" + "\n".join(CYCLE_LINES) + "\n")
    for failure in failures:
        print(failure)
    if not failures:
        print("layering self-check: a downward call passes, a planted upward call and a "
              "planted cycle are named")
    return 1 if failures else 0


def main(argv):
    if len(argv) >= 3 and argv[0] == "--self-check":
        return self_check(*argv[1:4])
    if len(argv) in (2, 3) and not argv[0].startswith("-"):
        return check(*argv)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
