"""List, grid and text steps on top of atspi_driver.py.

    atspi_grid.py double-click-cell WINDOW TABLE ROW COLUMN
        double-clicks the cell where the accessibility tree places it
    atspi_grid.py click-item WINDOW LIST ITEM
        clicks the list's item of that name where the tree places it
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
from atspi_driver import Driver  # noqa: E402


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    ui = Driver()
    window = ui.wait_window(argv[2], timeout=10)
    if window is None:
        sys.exit("atspi_grid: no window %r" % argv[2])
    if argv[1] == "set-text":
        control = next((n for n in ui.descendants(window)
                        if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
                        and argv[3] in ("-", n.name)), None)
    elif argv[1] == "click-item":
        control = ui.find(window, argv[3], pyatspi.ROLE_LIST)
    else:
        control = ui.find(window, argv[3])
    if control is None:
        sys.exit("atspi_grid: no control %r in %r" % (argv[3], argv[2]))
    if argv[1] == "double-click-cell":
        table = control.queryTable()
        cell = table.getAccessibleAt(int(argv[4]), int(argv[5]))
        if cell is None:
            sys.exit("atspi_grid: no cell %s,%s" % (argv[4], argv[5]))
        box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x, y = box.x + box.width // 2, box.y + box.height // 2
        pyatspi.Registry.generateMouseEvent(x, y, "b1d")
        time.sleep(0.2)
    elif argv[1] == "click-item":
        item = next((n for n in ui.descendants(control, 3) if n.name == argv[4]), None)
        if item is None:
            sys.exit("atspi_grid: no item %r in %r" % (argv[4], argv[3]))
        box = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")
        time.sleep(0.2)
    elif argv[1] == "set-text":
        control.queryEditableText().setTextContents(argv[4])
    elif argv[1] == "description":
        print(control.description)
    elif argv[1] == "rows":
        print(control.queryTable().nRows)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
