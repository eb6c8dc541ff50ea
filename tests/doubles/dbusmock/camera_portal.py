'''The desktop portal's Camera interface, for tests (a python3-dbusmock template).

It says a camera is present; AccessCamera grants access at once (or refuses it when the
parameter "granted" is false) by the request's Response; OpenPipeWireRemote hands over a
connection to the PipeWire socket given in the parameter "pipewire-socket". Every call is
counted in the property "Calls" ("AccessCamera OpenPipeWireRemote ..."), which tests read.
'''

import socket

import dbus
import dbus.service
from dbusmock import mockobject

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Camera'
SYSTEM_BUS = False

REQUEST_IFACE = 'org.freedesktop.portal.Request'


def load(mock, parameters):
    mock.camera_socket = parameters.get('pipewire-socket', '')
    mock.camera_granted = parameters.get('granted', True)
    mock.AddProperties(MAIN_IFACE, {
        'IsCameraPresent': dbus.Boolean(True),
        'version': dbus.UInt32(1),
        'Calls': dbus.String(''),
    })


def note(mock, name):
    calls = mock.props[MAIN_IFACE]['Calls']
    mock.props[MAIN_IFACE]['Calls'] = dbus.String((calls + ' ' + name).strip())


@dbus.service.method(MAIN_IFACE, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
def AccessCamera(self, options, sender):
    note(self, 'AccessCamera')
    token = str(options.get('handle_token', 'request'))
    path = MAIN_OBJ + '/request/' + sender[1:].replace('.', '_') + '/' + token
    self.AddObject(path, REQUEST_IFACE, {}, [])
    response = 0 if self.camera_granted else 2
    mockobject.objects[path].EmitSignal(REQUEST_IFACE, 'Response', 'ua{sv}',
                                        [dbus.UInt32(response), dbus.Dictionary({}, signature='sv')])
    return dbus.ObjectPath(path)


@dbus.service.method(MAIN_IFACE, in_signature='a{sv}', out_signature='h')
def OpenPipeWireRemote(self, options):
    note(self, 'OpenPipeWireRemote')
    remote = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    remote.connect(self.camera_socket)
    handed = dbus.types.UnixFd(remote)
    remote.close()
    return handed
