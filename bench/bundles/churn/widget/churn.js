(function () {
  var kRounds = 30;
  var kWindows = 10;
  var round = 0;
  var loaded = 0;
  var closed = 0;

  function poll() {
    uexFileMgr.isFileExistByPath('wgt://churn-go');
  }

  // Each round's windows have names of their own: a close still on its way from the
  // round before never meets a window of this round.
  function name(i) {
    return 'r' + round + 'w' + i;
  }

  function openRound() {
    loaded = 0;
    closed = 0;
    round++;
    document.getElementById('round').textContent = 'round ' + round;
    for (var i = 0; i < kWindows; i++) {
      uexWindow.open(name(i), '0', 'child.html', '0', '', '', '0');
    }
  }

  // Each window says it has loaded; once all have, each is asked to close itself and
  // says so first.
  window.churnLoaded = function () {
    if (++loaded < kWindows) { return; }
    for (var i = 0; i < kWindows; i++) {
      uexWindow.evaluateScript(name(i), '0',
        "uexWindow.evaluateScript('root','0','churnClosed()');uexWindow.close('0');");
    }
  };

  window.churnClosed = function () {
    if (++closed < kWindows) { return; }
    if (round < kRounds) {
      setTimeout(openRound, 0);
    } else {
      uexLog.sendLog('churned');
    }
  };

  window.uexOnload = function (type) {
    if (type !== 0) { return; }
    uexFileMgr.cbIsFileExistByPath = function (opId, dataType, data) {
      if (Number(data) === 1) {
        openRound();
      } else {
        setTimeout(poll, 200);
      }
    };
    uexLog.sendLog('ready root');
    poll();
  };
})();
