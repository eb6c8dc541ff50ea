'''GeoClue 2 as the location tests see it: a manager that makes clients, and clients
that report one location when they are started (the template's "latitude" and
"longitude" parameters).'''

import dbus
from dbusmock import mockobject

BUS_NAME = 'org.freedesktop.GeoClue2'
MAIN_OBJ = '/org/freedesktop/GeoClue2/Manager'
MAIN_IFACE = 'org.freedesktop.GeoClue2.Manager'
SYSTEM_BUS = True

CLIENT_IFACE = 'org.freedesktop.GeoClue2.Client'
LOCATION_IFACE = 'org.freedesktop.GeoClue2.Location'


def load(mock, parameters):
    mock.geo_position = (float(parameters.get('latitude', 39.9042)),
                         float(parameters.get('longitude', 116.4074)))
    mock.geo_clients = 0
    mock.AddProperties(MAIN_IFACE, {'InUse': False, 'AvailableAccuracyLevel': dbus.UInt32(8)})
    mock.AddMethods(MAIN_IFACE, [('GetClient', '', 'o', get_client),
                                 ('CreateClient', '', 'o', get_client)])


def get_client(manager):
    manager.geo_clients += 1
    path = '/org/freedesktop/GeoClue2/Client/%d' % manager.geo_clients
    manager.AddObject(path, CLIENT_IFACE,
                      {'DesktopId': '', 'DistanceThreshold': dbus.UInt32(0),
                       'TimeThreshold': dbus.UInt32(0),
                       'RequestedAccuracyLevel': dbus.UInt32(0), 'Active': False,
                       'Location': dbus.ObjectPath('/')}, [])
    client = mockobject.objects[path]
    client.AddMethods(CLIENT_IFACE, [('Start', '', '', start), ('Stop', '', '', stop)])
    return dbus.ObjectPath(path)


def start(client):
    manager = mockobject.objects[MAIN_OBJ]
    latitude, longitude = manager.geo_position
    location = client.path + '/Location/1'
    client.AddObject(location, LOCATION_IFACE,
                     {'Latitude': dbus.Double(latitude), 'Longitude': dbus.Double(longitude),
                      'Accuracy': dbus.Double(10.0), 'Altitude': dbus.Double(44.0),
                      'Speed': dbus.Double(-1.0), 'Heading': dbus.Double(-1.0),
                      'Description': ''}, [])
    client.props[CLIENT_IFACE]['Active'] = True
    client.props[CLIENT_IFACE]['Location'] = dbus.ObjectPath(location)
    client.EmitSignal(CLIENT_IFACE, 'LocationUpdated', 'oo',
                      [dbus.ObjectPath('/'), dbus.ObjectPath(location)])


def stop(client):
    client.props[CLIENT_IFACE]['Active'] = False
