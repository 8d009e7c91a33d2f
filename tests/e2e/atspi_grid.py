"""Pointer, list, grid and text steps on top of atspi_driver.py.

    atspi_grid.py click WINDOW CONTROL
        clicks the middle of the control where the accessibility tree places it
    atspi_grid.py click-slot WINDOW BAR SLOT
        clicks the middle of half-hour SLOT (0-47) of the day bar named BAR
    atspi_grid.py click-item WINDOW LIST ITEM
        clicks the list's item of that name where the tree places it
    atspi_grid.py double-click-cell WINDOW TABLE ROW COLUMN
        double-clicks the cell where the tree places it
    atspi_grid.py focus WINDOW CONTROL
        gives the control the keyboard focus
    atspi_grid.py choose WINDOW CONTROL
        does the first action of a control (selects a radio button)
    atspi_grid.py set-text WINDOW FIELD TEXT
        replaces the text of an editable field (FIELD: its accessible name,
        or "-" for the window's first editable text)
    atspi_grid.py description WINDOW CONTROL
        prints the control's accessible description
    atspi_grid.py rows WINDOW TABLE
        prints the table's number of rows

Run with /usr/bin/python3 (pyatspi); exit status 1 when a window or control
is missing.
"""

import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import command_window  # noqa: E402


def centre(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box, box.x + box.width // 2, box.y + box.height // 2


def click(x, y, event="b1c"):
    pyatspi.Registry.generateMouseEvent(x, y, "abs")
    time.sleep(0.1)
    pyatspi.Registry.generateMouseEvent(x, y, event)
    time.sleep(0.3)


def find_control(ui, window, command, name):
    """The control a command acts on; looked for again while the window fills."""
    def probe():
        if command == "set-text":
            return next((n for n in ui.descendants(window)
                         if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
                         and name in ("-", n.name)), None)
        if command == "click-item":
            return ui.find(window, name, pyatspi.ROLE_LIST)
        return ui.find(window, name)

    return ui.until(probe, 5)


def main(argv):
    ui, window = command_window(argv, __doc__, "atspi_grid")
    command = argv[1]
    control = find_control(ui, window, command, argv[3])
    if control is None:
        sys.exit("atspi_grid: no control %r in %r" % (argv[3], argv[2]))
    if command == "click":
        _, x, y = centre(control)
        click(x, y)
    elif command == "click-slot":
        box, x, _ = centre(control)
        slot = int(argv[4])
        top = box.y + slot * box.height // 48
        bottom = box.y + (slot + 1) * box.height // 48
        click(x, (top + bottom) // 2)
    elif command == "click-item":
        item = next((n for n in ui.descendants(control, 3) if n.name == argv[4]), None)
        if item is None:
            sys.exit("atspi_grid: no item %r in %r" % (argv[4], argv[3]))
        _, x, y = centre(item)
        click(x, y)
    elif command == "double-click-cell":
        cell = control.queryTable().getAccessibleAt(int(argv[4]), int(argv[5]))
        if cell is None:
            sys.exit("atspi_grid: no cell %s,%s" % (argv[4], argv[5]))
        _, x, y = centre(cell)
        click(x, y, "b1d")
    elif command == "focus":
        if not control.queryComponent().grabFocus():
            sys.exit("atspi_grid: %r took no focus" % argv[3])
        time.sleep(0.2)
    elif command == "choose":
        control.queryAction().doAction(0)
        time.sleep(0.2)
    elif command == "set-text":
        control.queryEditableText().setTextContents(argv[4])
    elif command == "description":
        print(control.description)
    elif command == "rows":
        print(control.queryTable().nRows)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
