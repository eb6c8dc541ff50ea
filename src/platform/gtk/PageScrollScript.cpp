#include "platform/gtk/PageScrollScript.h"

namespace tessera::gtk {

// Runs in the top frame of every page, in a script world of its own: the page cannot see
// or call it and cannot post to its message handler.
//
// WebKit clamps scrolling to the document, so a drag beyond an edge is drawn here: the
// root element is moved by `pull` (half the distance dragged, as a scroll view resists)
// and springs back when the drag ends. The content inset the native side asks for is a
// resting shift of the root element while the page lies at that edge.
//
// Drags are touch drags and wheel or touchpad scrolls; a wheel drag ends when no wheel
// event has come for a moment. Mouse drags stay text selection.
const char* const kPageScrollScript = R"JS(
(function () {
  'use strict';
  var handler = window.webkit.messageHandlers.tesseraScroll;
  var bounces = false, insetTop = 0, insetBottom = 0;
  // > 0: the content is dragged down below its top edge; < 0: up above its bottom edge.
  var pull = 0;
  var touchY = null, wheelTimer = 0, queued = false, shifted = false;
  var WHEEL_END_MS = 200, SPRING_SECONDS = 0.3;

  function root() { return document.documentElement; }
  function maxScroll() {
    return Math.max(0, (root() ? root().scrollHeight : 0) - window.innerHeight);
  }
  function atTop() { return window.scrollY <= 0; }
  function atBottom() { return window.scrollY >= maxScroll() - 0.5; }
  function restShift() {
    if (insetTop > 0 && atTop()) { return insetTop; }
    if (insetBottom > 0 && atBottom()) { return -insetBottom; }
    return 0;
  }
  function shift() { return pull !== 0 ? pull : restShift(); }

  function metrics() {
    return {
      y: window.scrollY - shift(),
      h: root() ? root().scrollHeight : 0,
      vh: window.innerHeight
    };
  }
  function report() {
    queued = false;
    handler.postMessage(metrics());
  }
  function queueReport() {
    if (!queued) {
      queued = true;
      setTimeout(report, 0);
    }
  }
  function draw(seconds) {
    var r = root();
    if (!r) { return; }
    var s = shift();
    if (s === 0 && !shifted) { return; }
    r.style.transition = seconds > 0 ? 'transform ' + seconds + 's ease-out' : 'none';
    r.style.transform = s !== 0 ? 'translateY(' + s + 'px)' : '';
    shifted = s !== 0;
  }
  // Moves the content by a drag step; false when the step is ordinary scrolling. A drag
  // at a held edge starts from the held place.
  function drag(dy) {
    if (!bounces || dy === 0) { return false; }
    var base = pull !== 0 ? pull : restShift();
    if (base === 0 && !((dy > 0 && atTop()) || (dy < 0 && atBottom()))) { return false; }
    var next = base + dy / 2;
    // Dragging back past the edge returns to ordinary scrolling.
    pull = (base > 0 && next < 0) || (base < 0 && next > 0) ? 0 : next;
    draw(0);
    queueReport();
    return true;
  }
  function endDrag() {
    var m = metrics();
    m.end = true;
    handler.postMessage(m);
    if (pull !== 0) {
      pull = 0;
      draw(SPRING_SECONDS);
      queueReport();
    }
  }

  window.addEventListener('scroll', queueReport, { passive: true });
  window.addEventListener('resize', queueReport, { passive: true });
  window.addEventListener('load', queueReport);
  // Settings may arrive before the document has its root element.
  document.addEventListener('DOMContentLoaded', function () { draw(0); queueReport(); });

  window.addEventListener('touchstart', function (e) {
    touchY = e.touches.length === 1 ? e.touches[0].clientY : null;
  }, { passive: true });
  window.addEventListener('touchmove', function (e) {
    if (touchY === null || e.touches.length !== 1) { return; }
    var y = e.touches[0].clientY;
    var dy = y - touchY;
    touchY = y;
    if (drag(dy) && e.cancelable) { e.preventDefault(); }
  }, { passive: false });
  function touchEnded() {
    if (touchY === null) { return; }
    touchY = null;
    endDrag();
  }
  window.addEventListener('touchend', touchEnded, { passive: true });
  window.addEventListener('touchcancel', touchEnded, { passive: true });

  window.addEventListener('wheel', function (e) {
    if (e.ctrlKey) { return; }  // zooming
    var dy = -e.deltaY * (e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? window.innerHeight : 1);
    if (!drag(dy)) { return; }
    e.preventDefault();
    clearTimeout(wheelTimer);
    wheelTimer = setTimeout(endDrag, WHEEL_END_MS);
  }, { passive: false });

  // Called by the native side (in this script world) when the view's settings change,
  // and in answer to the ready message when they differ from the defaults.
  window.tesseraScroll = {
    configure: function (canBounce, top, bottom, seconds) {
      bounces = canBounce;
      insetTop = top;
      insetBottom = bottom;
      if (!bounces && pull !== 0) { pull = 0; }
      draw(seconds);
      queueReport();
    }
  };
  handler.postMessage({ ready: true });
})();
)JS";

}  // namespace tessera::gtk
