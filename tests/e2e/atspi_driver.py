"""Drives Tollwick's windows through the accessibility tree (AT-SPI).

Run with /usr/bin/python3 (Debian's interpreter, which has pyatspi). The
program under test must expose its tree: start it with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on a session bus where at-spi2-core's bus
launcher runs (/usr/libexec/at-spi-bus-launcher --launch-immediately);
e2e_desktop.sh's start_desktop does both.

Windows (dialogs, message boxes) are found by their accessible name, which is
their caption; controls inside them by accessible name and, optionally, role.
Only windows on screen (state "showing") count.

From a shell (exit status 0 on success, 1 on a timeout or a missing control):

    atspi_driver.py running                       # the application is in the tree
    atspi_driver.py windows                       # one showing window per line
    atspi_driver.py wait WINDOW [--count N] [--timeout S]
    atspi_driver.py gone WINDOW [--timeout S]     # no showing window of that name
    atspi_driver.py press WINDOW BUTTON [--containing TEXT] [--timeout S]
    atspi_driver.py text WINDOW CONTROL [--timeout S]   # prints the control's text
    atspi_driver.py texts WINDOW                  # every label's text, one a line
    atspi_driver.py toggle WINDOW CHECK_BOX [--timeout S]
    atspi_driver.py checked WINDOW CHECK_BOX      # exit 0 when ticked (or a radio chosen), 1 when not

WINDOW and --containing: with several windows of one name (two "Oh dear"
boxes), --containing picks the one with a label holding TEXT.

From Python:

    from atspi_driver import Driver
    ui = Driver()                       # the application named "Tollwick"
    box = ui.wait_window("Oh dear", containing="Work2")
    ui.press(box, "No")
    print(ui.text(ui.wait_window("Work"), "Duration"))
"""

import argparse
import sys
import time

import pyatspi

LABEL_ROLES = (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC, pyatspi.ROLE_TEXT)

WINDOW_ROLES = {
    pyatspi.ROLE_DIALOG,
    pyatspi.ROLE_ALERT,
    pyatspi.ROLE_FRAME,
    pyatspi.ROLE_WINDOW,
    pyatspi.ROLE_FILE_CHOOSER,
}


def _children(node):
    try:
        return [c for c in node if c is not None]
    except Exception:  # the window went away while being read
        return []


def _showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def _role(node):
    try:
        return node.getRole()
    except Exception:
        return None


def _name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def node_text(node):
    """The text of a label or field: its Text interface, else its name."""
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return _name(node)


class Driver:
    def __init__(self, app_name="Tollwick", poll=0.1):
        self.app_name = app_name
        self.poll = poll

    # -- finding
    def apps(self):
        try:
            desktop = pyatspi.Registry.getDesktop(0)
        except Exception:  # the registry is not answering yet
            return []
        return [a for a in _children(desktop) if _name(a) == self.app_name]

    def windows(self, name=None):
        """Showing top-level windows of the application, by caption if given."""
        found = []
        for app in self.apps():
            for window in _children(app):
                try:
                    role = window.getRole()
                except Exception:
                    continue
                if role in WINDOW_ROLES and _showing(window):
                    if name is None or _name(window) == name:
                        found.append(window)
        return found

    def descendants(self, node, depth=8):
        out = []
        for child in _children(node):
            out.append(child)
            if depth > 1:
                out.extend(self.descendants(child, depth - 1))
        return out

    def find(self, window, name, role=None):
        """The first control of the window with that accessible name (and role)."""
        for node in self.descendants(window):
            if _name(node) != name:
                continue
            try:
                if role is None or node.getRole() == role:
                    return node
            except Exception:
                continue
        return None

    def labels(self, window):
        return [node_text(n) for n in self.descendants(window) if _role(n) in LABEL_ROLES]

    def _matching(self, name, containing):
        windows = self.windows(name)
        if containing is None:
            return windows
        return [w for w in windows if any(containing in t for t in self.labels(w))]

    # -- waiting
    def until(self, probe, timeout):
        """Polls probe until it gives a true value; a failing AT-SPI call (a busy
        or restarting application) counts as not yet."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                result = probe()
            except Exception:
                result = None
            if result:
                return result
            if time.monotonic() >= deadline:
                return None
            time.sleep(self.poll)

    def wait_window(self, name, containing=None, count=1, timeout=10.0):
        """The window (the last of count) once count of them are showing."""
        found = self.until(
            lambda: (lambda w: w if len(w) >= count else None)(self._matching(name, containing)),
            timeout,
        )
        return found[-1] if found else None

    def wait_gone(self, name, timeout=10.0):
        return self.until(lambda: not self.windows(name), timeout) is not None

    # -- acting
    def press(self, window, button):
        node = self.find(window, button, pyatspi.ROLE_PUSH_BUTTON)
        if node is None:
            return False
        try:
            action = node.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
        except Exception:  # the control went away or did not answer: None
            return None
        index = next((names.index(w) for w in ("Press", "press", "click") if w in names), 0)
        # Not tried again: a press whose answer was lost may have been done.
        try:
            return action.doAction(index)
        except Exception:
            return False

    def toggle(self, window, box):
        node = self.find(window, box, pyatspi.ROLE_CHECK_BOX)
        if node is None:
            return False
        action = node.queryAction()
        names = [action.getName(i).lower() for i in range(action.nActions)]
        return action.doAction(names.index("toggle") if "toggle" in names else 0)

    def checked(self, window, box):
        node = self.find(window, box, pyatspi.ROLE_CHECK_BOX)
        if node is None:
            node = self.find(window, box, pyatspi.ROLE_RADIO_BUTTON)
        return None if node is None else node.getState().contains(pyatspi.STATE_CHECKED)

    def text(self, window, control):
        node = self.find(window, control)
        return None if node is None else node_text(node)


def command_window(argv, usage, tool):
    """For a helper run as TOOL COMMAND WINDOW ARG...: the driver and the
    window once it shows; exits with the usage or a message otherwise."""
    if len(argv) < 4:
        sys.exit(usage)
    ui = Driver()
    window = ui.wait_window(argv[2], timeout=10)
    if window is None:
        sys.exit("%s: no window %r" % (tool, argv[2]))
    return ui, window


def main(argv):
    parser = argparse.ArgumentParser(description="Drive Tollwick through AT-SPI.")
    parser.add_argument("--app", default="Tollwick")
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("running")
    sub.add_parser("windows")
    p = sub.add_parser("wait")
    p.add_argument("window")
    p.add_argument("--count", type=int, default=1)
    p.add_argument("--containing")
    p.add_argument("--timeout", type=float, default=10.0)
    p = sub.add_parser("gone")
    p.add_argument("window")
    p.add_argument("--timeout", type=float, default=10.0)
    p = sub.add_parser("press")
    p.add_argument("window")
    p.add_argument("button")
    p.add_argument("--containing")
    p.add_argument("--timeout", type=float, default=10.0)
    p = sub.add_parser("text")
    p.add_argument("window")
    p.add_argument("control")
    p.add_argument("--timeout", type=float, default=10.0)
    p = sub.add_parser("texts")
    p.add_argument("window")
    for command in ("toggle", "checked"):
        p = sub.add_parser(command)
        p.add_argument("window")
        p.add_argument("box")
        p.add_argument("--timeout", type=float, default=10.0)
    args = parser.parse_args(argv)

    ui = Driver(args.app)
    if args.command == "running":
        return 0 if ui.apps() else 1
    if args.command == "windows":
        for w in ui.windows():
            print(_name(w))
        return 0
    if args.command == "gone":
        return 0 if ui.wait_gone(args.window, args.timeout) else 1
    if args.command == "texts":
        window = ui.wait_window(args.window, timeout=5)
        if window is None:
            return 1
        for t in ui.labels(window):
            print(t)
        return 0
    containing = getattr(args, "containing", None)
    count = getattr(args, "count", 1)
    window = ui.wait_window(args.window, containing, count, args.timeout)
    if window is None:
        print(f"atspi_driver: no window '{args.window}'", file=sys.stderr)
        return 1
    if args.command == "wait":
        return 0
    if args.command == "press":
        # A box that is closing may still be listed: look again until one has the button.
        def pressed():
            for w in reversed(ui._matching(args.window, containing)):
                if ui.find(w, args.button, pyatspi.ROLE_PUSH_BUTTON) is not None:
                    if ui.press(w, args.button) is not None:
                        return True
            return None

        if not ui.until(pressed, args.timeout):
            print(f"atspi_driver: no button '{args.button}' in '{args.window}'", file=sys.stderr)
            return 1
        return 0
    if args.command in ("toggle", "checked"):
        state = ui.until(lambda: (lambda c: None if c is None else [c])(ui.checked(window, args.box)),
                          args.timeout)
        if state is None:
            print(f"atspi_driver: no check box '{args.box}' in '{args.window}'", file=sys.stderr)
            return 1
        if args.command == "checked":
            return 0 if state[0] else 1
        return 0 if ui.toggle(window, args.box) else 1
    if args.command == "text":
        value = ui.until(lambda: ui.text(window, args.control), args.timeout)
        if value is None:
            print(f"atspi_driver: no control '{args.control}' in '{args.window}'", file=sys.stderr)
            return 1
        print(value)
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
