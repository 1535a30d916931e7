#!/usr/bin/env python3
"""Fails when an include breaks the order of the layers.

The layers, lowest first, are the folders the top CMakeLists.txt adds, in the
order it adds them (docs/ARCHITECTURE.md draws them): a file may include
headers of its own layer and of the layers below. Tests and benchmarks stand
on top of everything and are not held to the order.

Besides the order:
- a file in a core folder (a subsystem's logic without widgets) includes
  nothing of its own layer outside a core folder, nothing of
  framework/widgets and no Qt Widgets header: its tests run without a
  screen, and a widget reached through it would pull the window layer in;
- no file, tests and benchmarks included, reaches a header by "../" or "./":
  every include names the header from the top of the tree, so this check sees
  where it comes from.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The folders that stand above every layer.
ON_TOP = {"tests", "bench"}
# Headers without Qt and without a library of their own, which the archive
# reader and the expression runtime share with the framework below which they
# otherwise stand.
SHARED_LEAVES = {"framework/core/checksum.h", "framework/core/text/cp1251.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+(["<])([^">]+)[">]', re.M)
QT_WIDGET_MODULES = ("QtWidgets", "QtPrintSupport", "QtPdfWidgets", "QtWebEngineWidgets")


def layers():
    """The layer folders in the order CMakeLists.txt adds them."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"foreach\(dir\s+([^)]*)\)", text)
    if not match:
        sys.exit("CMakeLists.txt: no foreach(dir ...) listing the layers")
    return [d for d in match.group(1).split() if d not in ON_TOP]


def qt_widget_headers():
    """The names of the Qt headers of the widget modules on this machine."""
    names = set()
    for include in ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/qt6",
                    "/usr/include/aarch64-linux-gnu/qt6"):
        for module in QT_WIDGET_MODULES:
            folder = os.path.join(include, module)
            if os.path.isdir(folder):
                names.update(n for n in os.listdir(folder) if n.startswith("Q") and "." not in n)
    return names


def layer_of(path, order):
    for rank, layer in enumerate(order):
        if path.startswith(layer + "/"):
            return rank
    return None


def exempt(path):
    parts = path.split("/")
    return parts[0] in ON_TOP or "tests" in parts or "fuzz" in parts


def core_of(path):
    """The folder holding the core folder a file is in, or None."""
    parts = path.split("/")
    if "core" not in parts[:-1]:
        return None
    return "/".join(parts[:parts.index("core")])


def sources():
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
        for name in files:
            if name.endswith((".cpp", ".h")):
                yield os.path.relpath(os.path.join(folder, name), ROOT)


def main():
    order = layers()
    widget_headers = qt_widget_headers()
    faults = []
    for path in sources():
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        own = layer_of(path, order)
        subsystem = core_of(path)
        for kind, included in INCLUDE.findall(text):
            if kind == '"' and included.startswith(("../", "./")):
                faults.append(f"{path}: includes {included} (name it from the top of the tree)")
                continue
            if own is None or exempt(path):
                continue
            if kind == "<":
                if subsystem is not None and included.split("/")[-1] in widget_headers:
                    faults.append(f"{path}: includes <{included}> (a core folder has no widgets)")
                continue
            if included in SHARED_LEAVES:
                continue
            rank = layer_of(included, order)
            if rank is not None and rank > own:
                faults.append(f"{path}: includes {included} ({order[rank]} is above "
                              f"{order[own]})")
            elif subsystem is not None and (included.startswith("framework/widgets/") or
                                            (rank == own and core_of(included) is None)):
                faults.append(f"{path}: includes {included} (a core folder has no widgets)")
    for fault in sorted(faults):
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the order of the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
