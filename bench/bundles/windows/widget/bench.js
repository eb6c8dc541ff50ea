
  window.uexOnload = function (type) {
    if (type !== 0) { return; }
    var count = window.benchWindows || 1;
    uexLog.sendLog('ready root');
    for (var i = 1; i < count; i++) {
      uexWindow.open('w' + i, '0', 'child.html', '0', '', '', '0');
    }
  };
