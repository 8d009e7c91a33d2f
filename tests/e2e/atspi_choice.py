"""Choices on top of atspi_driver.py: combo boxes, radio buttons and menus,
as a keyboard user makes them (Qt's own print and page-setup dialogs give
their combo boxes no accessible name of their own, so a combo box is found
by an item it lists).

    atspi_choice.py current WINDOW ITEM
        prints the current text of the combo box that lists ITEM
    atspi_choice.py pick WINDOW ITEM
        makes ITEM current in the combo box that lists it: the box takes the
        keyboard focus and Down or Up is pressed until ITEM shows
    atspi_choice.py select WINDOW CONTROL
        selects the radio button (or ticks the check box) as the keyboard
        does: it takes the focus and Space is pressed (an accessible Toggle
        sets the button without the click that Qt's own dialogs listen to)
    atspi_choice.py selected WINDOW CONTROL
        exit 0 when the radio button or check box is checked, 1 when not
    atspi_choice.py menu WINDOW MENU ITEM
        chooses ITEM ("Page Setup...") of the menu bar's MENU ("File"); the
        reply is not waited for, since Qt answers a menu command only once a
        dialog it opens has closed

Run with /usr/bin/python3 (pyatspi); exit status 1 when a window or control
is missing or the choice did not take.
"""

import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import _children, _name, _role, command_window  # noqa: E402

KEY_UP = 0xFF52
KEY_DOWN = 0xFF54
KEY_SPACE = 0x20


def combo_listing(ui, window, item):
    """The combo box with ITEM among its items, and ITEM's index."""
    for node in ui.descendants(window, depth=12):
        if _role(node) != pyatspi.ROLE_COMBO_BOX:
            continue
        for lst in _children(node):
            names = [_name(c) for c in _children(lst)]
            if item in names:
                return node, names
    return None, []


def wait_combo(ui, window, item, timeout=5.0):
    """combo_listing once the combo box shows (a dialog may still be filling)."""
    def probe():
        combo, names = combo_listing(ui, window, item)
        return (combo, names) if combo is not None else None

    return ui.until(probe, timeout) or (None, [])


def pick(ui, window, item):
    combo, names = wait_combo(ui, window, item)
    if combo is None:
        return False
    for _ in range(len(names) + 1):
        current = _name(combo)
        if current == item:
            return True
        combo.queryComponent().grabFocus()
        time.sleep(0.2)
        if not combo.getState().contains(pyatspi.STATE_FOCUSED):
            continue
        key = KEY_UP if current in names and names.index(current) > names.index(item) else KEY_DOWN
        pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
        time.sleep(0.3)
    return _name(combo) == item


def choice_control(ui, window, name):
    return next((n for n in ui.descendants(window, depth=12) if _name(n) == name
                 and _role(n) in (pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX)), None)


def select(ui, window, name):
    node = choice_control(ui, window, name)
    if node is None:
        return False
    for _ in range(5):
        if node.getState().contains(pyatspi.STATE_CHECKED):
            return True
        node.queryComponent().grabFocus()
        time.sleep(0.2)
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            pyatspi.Registry.generateKeyboardEvent(KEY_SPACE, None, pyatspi.KEY_SYM)
        time.sleep(0.3)
    return node.getState().contains(pyatspi.STATE_CHECKED)


def menu(ui, window, path):
    node = window
    for name in path:
        node = next((n for n in ui.descendants(node, depth=12)
                     if _role(n) == pyatspi.ROLE_MENU_ITEM and _name(n).split("\t")[0] == name),
                    None)
        if node is None:
            return False
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        return False
    action.doAction(names.index("Press"))
    return True


def main(argv):
    ui, window = command_window(argv, __doc__, "atspi_choice")
    command = argv[1]
    if command == "current":
        combo, _ = wait_combo(ui, window, argv[3])
        if combo is None:
            sys.exit("atspi_choice: no combo box listing %r in %r" % (argv[3], argv[2]))
        print(_name(combo))
        return 0
    if command == "pick":
        if pick(ui, window, argv[3]):
            return 0
        combo, _ = combo_listing(ui, window, argv[3])
        sys.exit("atspi_choice: could not pick %r in %r (shows %r)"
                 % (argv[3], argv[2], _name(combo) if combo else None))
    if command == "select":
        if select(ui, window, argv[3]):
            return 0
        sys.exit("atspi_choice: could not select %r in %r" % (argv[3], argv[2]))
    if command == "selected":
        node = choice_control(ui, window, argv[3])
        if node is None:
            sys.exit("atspi_choice: no radio button or check box %r in %r" % (argv[3], argv[2]))
        return 0 if node.getState().contains(pyatspi.STATE_CHECKED) else 1
    if command == "menu":
        # Chosen by a process of its own: the answer comes only when the
        # command ends. It has found the item once its window is on screen.
        subprocess.Popen([sys.executable, os.path.abspath(__file__), "menu-now"] + argv[2:],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True)
        return 0
    if command == "menu-now":
        if menu(ui, window, argv[3:]):
            return 0
        sys.exit("atspi_choice: no menu item %r in %r" % (" > ".join(argv[3:]), argv[2]))
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
