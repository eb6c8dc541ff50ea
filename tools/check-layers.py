#!/usr/bin/env python3
"""Checks the include structure of src/ against the layer rule.

Folders form floors, lowest first; a file may include its own floor and the floors
below it, never one above. The backends draw the view tree and implement the ports,
so they see only util, platform and view. No two units (a header with its source file)
of different folders may include each other (inside one folder a parent and its children
may know each other's headers), and only the backends and the command-line glue of app/ may
include the headers of a UI or media toolkit.

Usage: check-layers.py SRC_DIR
Prints every offending line and exits 1 when there is one.
"""

import os
import re
import sys

FLOORS = ["util", "platform", "view", "widget", "bridge", "browser", "plugins", "backends", "app"]
# Floors that see fewer than all the floors below them.
ALLOWED = {"backends": {"util", "platform", "view", "backends"}}
UI_PREFIXES = ("gtk/", "gdk/", "webkit/", "jsc/", "adwaita", "gst/", "gdk-pixbuf/", "graphene")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def floor_of(path):
    top = path.split("/", 1)[0]
    return top if top in FLOORS else None


def may_include(source_floor, target_floor):
    if source_floor in ALLOWED:
        return target_floor in ALLOWED[source_floor]
    return FLOORS.index(target_floor) <= FLOORS.index(source_floor)


def may_use_ui(path):
    return path.startswith("backends/") or (path.startswith("app/") and not path.startswith("app/shell/"))


def main():
    src = sys.argv[1]
    problems = []
    unit_edges = {}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(root, name)
            path = os.path.relpath(full, src)
            floor = floor_of(path)
            unit = os.path.splitext(path)[0]
            with open(full, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    kind, target = match.groups()
                    where = f"src/{path}:{number}: {line.strip()}"
                    if kind == "<":
                        if target.startswith(UI_PREFIXES) and not may_use_ui(path):
                            problems.append(f"{where}  (UI headers only in backends/ and app/)")
                        continue
                    target_floor = floor_of(target)
                    if floor and target_floor and not may_include(floor, target_floor):
                        problems.append(f"{where}  ({floor}/ may not include {target_floor}/)")
                    target_unit = os.path.splitext(target)[0]
                    if target_unit != unit:
                        unit_edges.setdefault(unit, set()).add(target_unit)
    for unit, targets in sorted(unit_edges.items()):
        for target in sorted(targets):
            same_folder = os.path.dirname(unit) == os.path.dirname(target)
            if unit < target and not same_folder and unit in unit_edges.get(target, set()):
                problems.append(f"src/{unit} and src/{target} include each other")
    if problems:
        print("The include structure breaks the layer rule (docs/ARCHITECTURE.md):")
        print("\n".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
