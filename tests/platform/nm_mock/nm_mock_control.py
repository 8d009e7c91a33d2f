#!/usr/bin/python3
"""Drives the NetworkManager mock (python3-dbusmock's networkmanager template)
on the bus named by DBUS_SYSTEM_BUS_ADDRESS.

  wait                       until the service answers
  modem NAME NUMBER DEVICE   a GSM connection on a new modem, activated; prints its path
  pppoe NAME DEVICE          a PPPoE connection on a new PPP device, activated
  ethernet NAME DEVICE       a wired connection, activated (no call)
  bluetooth NAME KIND DEVICE a Bluetooth connection (KIND dun or panu), activated
  pppdevice NAME DEVICE      a connection of another type on a PPP device, activated
  state PATH N               sets an active connection's state
  remove PATH                the active connection goes away
  deny                       DeactivateConnection is refused from now on
  active                     the ids of the active connections, one a line
  starting | started         NetworkManager's Startup property: true, then false again
"""
import sys
import time
import uuid

import dbus

NM = 'org.freedesktop.NetworkManager'
MOCK = 'org.freedesktop.DBus.Mock'
DEVICE = 'org.freedesktop.NetworkManager.Device'
ACTIVE = 'org.freedesktop.NetworkManager.Connection.Active'

bus = dbus.bus.BusConnection(__import__('os').environ['DBUS_SYSTEM_BUS_ADDRESS'])


def mock():
    return dbus.Interface(bus.get_object(NM, '/org/freedesktop'), MOCK)


def add_device(name, device_type, interface, driver):
    path = '/org/freedesktop/NetworkManager/Devices/' + name
    mock().AddObject(path, DEVICE, {
        'DeviceType': dbus.UInt32(device_type),
        'Interface': interface,
        'IpInterface': 'ppp0',
        'Driver': driver,
        'State': dbus.UInt32(100),
        'StateReason': dbus.Struct((dbus.UInt32(100), dbus.UInt32(0)), signature='uu'),
        'ActiveConnection': dbus.ObjectPath('/'),
        'AvailableConnections': dbus.Array([], signature='o'),
    }, dbus.Array([], signature='(ssss)'))
    return path


def add_connection(settings):
    s = dbus.Interface(bus.get_object(NM, '/org/freedesktop/NetworkManager/Settings'),
                       NM + '.Settings')
    return s.AddConnection(dbus.Dictionary(
        {k: dbus.Dictionary(v, signature='sv') for k, v in settings.items()}, signature='sa{sv}'))


def activate(device, connection, name):
    return mock().AddActiveConnection([device], connection, '/', name, dbus.UInt32(2))


def connection(name, kind, extra=None):
    settings = {'connection': {'id': name, 'type': kind, 'uuid': str(uuid.uuid5(uuid.NAMESPACE_DNS, name))}}
    settings.update(extra or {})
    return add_connection(settings)


def main(args):
    command = args[0]
    if command == 'wait':
        for _ in range(200):
            try:
                bus.get_object(NM, '/org/freedesktop/NetworkManager').Get(
                    NM, 'ActiveConnections', dbus_interface='org.freedesktop.DBus.Properties')
                return
            except dbus.exceptions.DBusException:
                time.sleep(0.05)
        sys.exit('the mock did not start')
    if command == 'modem':
        name, number, device = args[1:4]
        dev = add_device(device, 8, 'ttyUSB' + device[-1], 'option1')
        print(activate(dev, connection(name, 'gsm', {'gsm': {'number': number}}), device))
    elif command == 'modem-since':
        # A modem call already up, its connection last activated at SECONDS.
        name, number, device, seconds = args[1:5]
        dev = add_device(device, 8, 'ttyUSB' + device[-1], 'option1')
        print(activate(dev, connection(name, 'gsm', {
            'gsm': {'number': number},
            'connection': {'id': name, 'type': 'gsm', 'timestamp': dbus.UInt64(int(seconds)),
                           'uuid': str(uuid.uuid5(uuid.NAMESPACE_DNS, name))}}), device))
    elif command == 'pppoe':
        name, device = args[1:3]
        dev = add_device(device, 23, 'ppp' + device[-1], '')
        print(activate(dev, connection(name, 'pppoe', {'pppoe': {'parent': 'eth0'}}), device))
    elif command == 'ethernet':
        name, device = args[1:3]
        dev = add_device(device, 1, 'eth' + device[-1], 'e1000e')
        print(activate(dev, connection(name, '802-3-ethernet'), device))
    elif command == 'bluetooth':
        name, kind, device = args[1:4]
        dev = add_device(device, 5, '00:11:22:33:44:55', 'btusb')
        print(activate(dev, connection(name, 'bluetooth', {'bluetooth': {'type': kind}}), device))
    elif command == 'pppdevice':
        name, device = args[1:3]
        dev = add_device(device, 23, 'ppp' + device[-1], '')
        print(activate(dev, connection(name, 'generic'), device))
    elif command == 'state':
        mock().SetProperty(args[1], ACTIVE, 'State', dbus.UInt32(int(args[2]), variant_level=1))
    elif command == 'remove':
        devices = bus.get_object(NM, args[1]).Get(ACTIVE, 'Devices',
                                                  dbus_interface='org.freedesktop.DBus.Properties')
        mock().RemoveActiveConnection(devices[0], args[1])
    elif command == 'deny':
        manager = dbus.Interface(bus.get_object(NM, '/org/freedesktop/NetworkManager'), MOCK)
        manager.AddMethod(NM, 'DeactivateConnection', 'o', '',
                          'raise dbus.exceptions.DBusException("Not authorized to deactivate '
                          'connections", name="org.freedesktop.NetworkManager.PermissionDenied")')
    elif command == 'active':
        props = 'org.freedesktop.DBus.Properties'
        for path in bus.get_object(NM, '/org/freedesktop/NetworkManager').Get(
                NM, 'ActiveConnections', dbus_interface=props):
            print(bus.get_object(NM, path).Get(ACTIVE, 'Id', dbus_interface=props))
    elif command in ('starting', 'started'):
        mock().SetProperty('/org/freedesktop/NetworkManager', NM, 'Startup',
                           dbus.Boolean(command == 'starting', variant_level=1))
    else:
        sys.exit('unknown command ' + command)


main(sys.argv[1:])
