#!/usr/bin/python3
"""A small StatusNotifierItem watcher and host for tests, on the session bus.

  sni_host.py serve            owns org.kde.StatusNotifierWatcher, says a host is
                               registered, records items until killed
  sni_host.py items            the registered items, one per line
  sni_host.py wait-item SECS   waits until an item is registered, prints it
  sni_host.py tooltip          the first item's tool-tip title and text
  sni_host.py activate         calls the item's Activate(0, 0)
  sni_host.py menu             the exported menu: "label<TAB>enabled|disabled<TAB>default|"
  sni_host.py click LABEL      sends "clicked" to the menu item of that label ('&' ignored)

Run with /usr/bin/python3 (dbus-python, PyGObject) and DBUS_SESSION_BUS_ADDRESS
set to the private bus.
"""
import sys
import time

import dbus
import dbus.service

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"
INTROSPECTION = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg type="s" direction="out"/></method>
  </interface>
</node>
"""


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        self.items = []
        self.bus = bus
        super().__init__(bus, WATCHER_PATH)
        # An item goes when the program that registered it leaves the bus.
        bus.add_signal_receiver(self._owner_changed, "NameOwnerChanged",
                                "org.freedesktop.DBus", "org.freedesktop.DBus",
                                "/org/freedesktop/DBus")

    def _owner_changed(self, name, old_owner, new_owner):
        if new_owner:
            return
        gone = [i for i in self.items if i == name or i.startswith(name + "/")]
        for item in gone:
            self.items.remove(item)
            self.StatusNotifierItemUnregistered(item)

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item gives its bus name, or an object path on its own connection.
        name = service if not service.startswith("/") else sender + service
        if name not in self.items:
            self.items.append(name)
        self.StatusNotifierItemRegistered(name)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    # Qt reads the properties only when the introspection data names them.
    @dbus.service.method("org.freedesktop.DBus.Introspectable", out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }


def serve():
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(WATCHER, bus)
    watcher = Watcher(bus)
    # A host of our own, as a panel would register.
    host = dbus.service.BusName("org.kde.StatusNotifierHost-%d" % __import__("os").getpid(), bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name, watcher, host


def first_item(bus):
    watcher = bus.get_object(WATCHER, WATCHER_PATH)
    items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPS)
    if not items:
        sys.exit("no item registered")
    service = str(items[0])
    if "/" in service:
        bus_name, path = service.split("/", 1)
        return bus_name, "/" + path
    return service, "/StatusNotifierItem"


def menu_layout(bus):
    bus_name, path = first_item(bus)
    item = bus.get_object(bus_name, path)
    menu_path = item.Get(ITEM, "Menu", dbus_interface=PROPS)
    menu = bus.get_object(bus_name, menu_path)
    menu.AboutToShow(0, dbus_interface=MENU)
    _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
    entries = []

    def walk(node):
        ident, props, children = node
        if "label" in props:
            entries.append((int(ident), str(props["label"]), bool(props.get("enabled", True)),
                            bool(props.get("visible", True)), props))
        for child in children:
            walk(child)

    walk(layout)
    return menu, entries


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    command = argv[1]
    if command == "serve":
        return serve()
    bus = dbus.SessionBus()
    if command == "items":
        watcher = bus.get_object(WATCHER, WATCHER_PATH)
        for item in watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPS):
            print(item)
    elif command == "wait-item":
        deadline = time.time() + float(argv[2] if len(argv) > 2 else 20)
        while time.time() < deadline:
            watcher = bus.get_object(WATCHER, WATCHER_PATH)
            items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPS)
            if items:
                print(items[0])
                return
            time.sleep(0.2)
        sys.exit("no item registered")
    elif command == "tooltip":
        bus_name, path = first_item(bus)
        item = bus.get_object(bus_name, path)
        _, _, title, text = item.Get(ITEM, "ToolTip", dbus_interface=PROPS)
        print("%s\t%s" % (title, text))
    elif command == "activate":
        bus_name, path = first_item(bus)
        bus.get_object(bus_name, path).Activate(0, 0, dbus_interface=ITEM)
    elif command == "menu":
        _, entries = menu_layout(bus)
        for _, label, enabled, visible, props in entries:
            if visible:
                print("%s\t%s" % (label.replace("&", "").replace("_", ""),
                                  "enabled" if enabled else "disabled"))
    elif command == "click":
        want = argv[2]
        menu, entries = menu_layout(bus)
        for ident, label, enabled, visible, _ in entries:
            if label.replace("&", "").replace("_", "") == want:
                menu.Event(ident, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                           dbus_interface=MENU)
                return
        sys.exit("no menu item %r" % want)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
