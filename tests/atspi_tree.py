#!/usr/bin/python3
"""Prints the accessible tree of the applications on the session's AT-SPI bus,
the way a screen reader finds it: one object a line, depth first,
"role<TAB>name". With --details two more columns follow: the object's extents
on the screen as "x,y,width,height" (empty when it has none) and its states,
comma-separated. With --app NAME only the applications of that name are
walked. Tabs and line ends inside a name are written as blanks, so that every
object stays one line.
"""

import argparse
import sys

import pyatspi


def clean(text):
    return " ".join((text or "").split("\n")).replace("\t", " ")


def extents(obj):
    try:
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return ""
    except Exception:  # an object without a component, or gone meanwhile
        return ""
    return f"{box.x},{box.y},{box.width},{box.height}"


def states(obj):
    try:
        return ",".join(pyatspi.stateToString(s) for s in obj.getState().getStates())
    except Exception:
        return ""


def walk(obj, details, out, depth=0):
    if obj is None or depth > 64:
        return
    try:
        line = f"{obj.getRoleName()}\t{clean(obj.name)}"
    except Exception:
        return  # gone while the tree was read
    if details:
        line += f"\t{extents(obj)}\t{states(obj)}"
    out.append(line)
    try:
        children = list(obj)
    except Exception:
        return
    for child in children:
        walk(child, details, out, depth + 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--app", default="", help="only the applications of this name")
    parser.add_argument("--details", action="store_true", help="extents and states too")
    args = parser.parse_args()
    lines = []
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or (args.app and app.name != args.app):
            continue
        walk(app, args.details, lines)
    sys.stdout.write("".join(line + "\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
