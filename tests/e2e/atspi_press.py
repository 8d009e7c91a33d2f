#!/usr/bin/python3
"""Presses a control of Tollwick through the accessibility tree.

Usage: atspi_press.py WINDOW_NAME CONTROL_NAME [--checked | --unchecked | --exists]
Finds the window (frame or dialog) by its accessible name in the application
"tollwick", then the control by its accessible name, and does its press
action. --checked / --unchecked only report the control's state (exit 0 when
it matches); --exists only reports whether the control is there.
Exit 0 on success, 1 when not found or the action failed.
"""
import sys
import time

import pyatspi


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name and app.name.lower() == "tollwick":
            return app
    return None


def attempt(window_name, control_name, mode):
    """The exit status once the control is found, else None."""
    app = find_app()
    window = None
    if app is not None:
        for top in app:
            if top is not None and top.name == window_name:
                window = top
                break
    control = find(window, control_name) if window is not None else None
    if control is None:
        return None
    if mode == "--exists":
        return 0
    if mode in ("--checked", "--unchecked"):
        checked = control.getState().contains(pyatspi.STATE_CHECKED)
        return 0 if checked == (mode == "--checked") else 1
    action = control.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click", "toggle"):
            # Not tried again: a press whose answer was lost may have been done.
            try:
                return 0 if action.doAction(i) else 1
            except Exception as error:
                print(f"atspi_press: pressing {control_name}: {error}", file=sys.stderr)
                return 1
    print(f"atspi_press: {control_name} has no press action", file=sys.stderr)
    return 1


def find(node, name, depth=0):
    if node is None or depth > 25:
        return None
    try:
        if node.name == name:
            return node
        for child in node:
            found = find(child, name, depth + 1)
            if found is not None:
                return found
    except Exception:  # a window that went away while walking
        return None
    return None


def main():
    window_name, control_name = sys.argv[1], sys.argv[2]
    mode = sys.argv[3] if len(sys.argv) > 3 else "--press"
    deadline = time.time() + 20
    while time.time() < deadline:
        try:
            status = attempt(window_name, control_name, mode)
        except Exception:  # the application is busy or its window went away: look again
            status = None
        if status is not None:
            return status
        time.sleep(0.2)
    print(f"atspi_press: no control {control_name!r} in window {window_name!r}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
