'''A UnifiedPush distributor for the tests (a python3-dbusmock template).

It serves org.unifiedpush.Distributor1: Register answers REGISTRATION_SUCCEEDED and then
hands the application the endpoint https://push.example/up/<first 8 characters of its
token> through the application's org.unifiedpush.Connector1.NewEndpoint. The control
interface org.tessera.test.PushDistributor lets a test push: SendMessage(service, text)
calls Message on the connector of that registered service with the text as bytes.
'''

import dbus

BUS_NAME = 'org.unifiedpush.Distributor.tesseratest'
MAIN_OBJ = '/org/unifiedpush/Distributor'
MAIN_IFACE = 'org.unifiedpush.Distributor1'
SYSTEM_BUS = False

CONTROL_IFACE = 'org.tessera.test.PushDistributor'
CONNECTOR_PATH = '/org/unifiedpush/Connector'
CONNECTOR_IFACE = 'org.unifiedpush.Connector1'


def load(mock, parameters):
    mock.registrations = {}

    def call_connector(service, method, *values):
        proxy = mock.connection.get_object(service, CONNECTOR_PATH, introspect=False)
        getattr(proxy, method)(*values, dbus_interface=CONNECTOR_IFACE,
                               reply_handler=lambda *reply: None,
                               error_handler=lambda error: None)
        return False

    def endpoint_later(service, token):
        from gi.repository import GLib
        GLib.idle_add(call_connector, service, 'NewEndpoint', token,
                      'https://push.example/up/' + token[:8])

    def send_message(service, text):
        call_connector(service, 'Message', mock.registrations[service],
                       dbus.ByteArray(text.encode('utf-8')), 'message-1')

    mock.endpoint_later = endpoint_later
    mock.send_message = send_message
    mock.AddMethods(MAIN_IFACE, [
        ('Register', 'sss', 'ss',
         'self.registrations[args[0]] = args[1]\n'
         'self.endpoint_later(args[0], args[1])\n'
         'ret = ("REGISTRATION_SUCCEEDED", "")'),
        ('Unregister', 's', '', ''),
    ])
    mock.AddMethods(CONTROL_IFACE, [
        ('SendMessage', 'ss', '', 'self.send_message(args[0], args[1])'),
    ])
