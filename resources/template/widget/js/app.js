// @ts-check
/* The start page of @NAME@.
 *
 * The plug-in objects (uexWindow, uexDevice, uexFileMgr, ...) exist once the native side
 * has injected the bridge: it then calls window.uexOnload(0). A method answers through
 * the object's callback property: set uexDevice.cbGetInfo before calling
 * uexDevice.getInfo, and the answer arrives as (opId, dataType, data). Errors of every
 * object arrive at uexTessera.cbError(opId, errorCode, description).
 */

var NOTE_ID = 1;
var NOTE_PATH = 'wgt://note.txt';

window.uexOnload = function (type) {
    if (type !== 0) {
        return; // a sibling page of this window has loaded
    }
    console.log('@NAME@ is ready');
    document.getElementById('status').textContent = 'ready';

    uexTessera.cbError = function (opId, code, description) {
        console.error('error ' + code + ': ' + description);
    };

    // Callback pattern: set the callback, then call the method.
    uexDevice.cbGetInfo = function (opId, dataType, data) {
        var info = JSON.parse(String(data));
        document.getElementById('system').textContent = info.os;
    };
    uexDevice.getInfo('1');

    document.getElementById('toast').onclick = function () {
        // type 0: no progress wheel, location 5: the middle, 2000 ms.
        uexWindow.toast('0', '5', 'Hello from @NAME@', '2000');
    };

    uexFileMgr.cbReadFile = function (opId, dataType, data) {
        document.getElementById('note').textContent = String(data);
        uexFileMgr.closeFile(NOTE_ID);
    };
    document.getElementById('save').onclick = function () {
        // mode 2: write; the file is created when it does not exist.
        uexFileMgr.openFile(NOTE_ID, NOTE_PATH, '2');
        uexFileMgr.writeFile(NOTE_ID, '0', 'Saved at ' + new Date().toLocaleTimeString());
        uexFileMgr.closeFile(NOTE_ID);
        // mode 1: read; -1 reads the whole file.
        uexFileMgr.openFile(NOTE_ID, NOTE_PATH, '1');
        uexFileMgr.readFile(NOTE_ID, '-1');
    };
};
