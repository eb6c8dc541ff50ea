/* Shared by the showcase pages: the transitions and a small event log. */
var transitions = [
    [0, 'none'], [1, 'push from left'], [2, 'push from right'], [3, 'push from bottom'],
    [4, 'push from top'], [5, 'fade'], [6, 'flip from left'], [7, 'flip from right']
];

function logEvent(text) {
    var log = document.getElementById('events');
    if (!log) { return; }
    var line = new Date().toTimeString().slice(0, 8) + '  ' + text + '\n';
    log.textContent = line + log.textContent;
}

function listenToWindowState() {
    uexWindow.onStateChange = function (state) {
        logEvent('onStateChange(' + state + ') ' + (state === 0 ? 'front' : 'background'));
    };
}

function transitionButtons(containerId, action) {
    var box = document.getElementById(containerId);
    transitions.forEach(function (t) {
        var button = document.createElement('button');
        button.textContent = String(t[1]);
        button.onclick = function () { action(t[0]); };
        box.appendChild(button);
    });
}
