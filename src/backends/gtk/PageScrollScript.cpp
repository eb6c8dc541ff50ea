#include "backends/gtk/PageScrollScript.h"

namespace tessera::gtk {

// Runs in the top frame of every page, in a script world of its own: the page cannot see
// or call it and cannot post to its message handler.
//
// WebKit clamps scrolling to the document, so a drag beyond an edge is drawn here, by
// half the distance dragged (as a scroll view resists), springing back when the drag
// ends. Beyond the top edge the root element moves down (a transform, which also makes
// room at the bottom, so the content inset at the top lasts while the page scrolls).
// Beyond the bottom edge of a page taller than the view the root element grows by a
// bottom padding and the page scrolls to its new end (moving it up would only shrink what
// can be scrolled); a page shorter than the view simply moves up. The content inset at the
// bottom is such a padding.
//
// Drags are touch drags and wheel or touchpad scrolls; a wheel drag ends when no wheel
// event has come for a moment. Mouse drags stay text selection.
const char* const kPageScrollScript = R"JS(
(function () {
  'use strict';
  var handler = window.webkit.messageHandlers.tesseraScroll;
  var bounces = false, insetTop = 0, insetBottom = 0, reporting = false;
  // How far a drag goes beyond the resting place: > 0 below the top edge, < 0 above the
  // bottom edge.
  var pull = 0;
  // What is applied to the root element now.
  var shown = { shift: 0, padding: 0 };
  var touchY = null, wheelTimer = 0, queued = false;
  var WHEEL_END_MS = 200, SPRING_SECONDS = 0.3;

  function root() { return document.documentElement; }
  // The content's own height, without what is added here.
  function pageHeight() {
    var r = root();
    return r ? r.getBoundingClientRect().height - shown.padding : 0;
  }
  function isShort() { return pageHeight() <= window.innerHeight; }
  function maxScroll() {
    return Math.max(0, (root() ? root().scrollHeight : 0) - window.innerHeight);
  }
  function atTop() { return window.scrollY <= 0; }
  function atBottom() { return window.scrollY >= maxScroll() - 0.5; }

  // The root element's move and bottom padding for the drag and the inset. A page
  // shorter than the view is only moved.
  function wanted() {
    if (isShort()) {
      return { shift: pull !== 0 ? pull : (insetTop > 0 ? insetTop : -insetBottom), padding: 0 };
    }
    if (pull > 0) { return { shift: pull, padding: insetBottom }; }
    if (pull < 0) { return { shift: insetTop, padding: -pull }; }
    return { shift: insetTop, padding: insetBottom };
  }

  function metrics() {
    return {
      y: window.scrollY - shown.shift,
      h: isShort() ? window.innerHeight : pageHeight(),
      vh: window.innerHeight
    };
  }
  function report() {
    queued = false;
    if (reporting) { handler.postMessage(metrics()); }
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
    var want = wanted();
    if (want.shift === shown.shift && want.padding === shown.padding) { return; }
    var timing = seconds > 0 ? ' ' + seconds + 's ease-out' : '';
    r.style.transition = timing ? 'transform' + timing + ', padding-bottom' + timing : 'none';
    if (want.shift !== shown.shift) {
      r.style.transform = want.shift !== 0 ? 'translateY(' + want.shift + 'px)' : '';
    }
    if (want.padding !== shown.padding) {
      r.style.paddingBottom = want.padding !== 0 ? want.padding + 'px' : '';
    }
    shown = want;
    // A drag beyond the bottom edge shows the room it made.
    if (pull < 0 && !isShort()) { window.scrollTo(window.scrollX, maxScroll()); }
  }
  // Moves the content by a drag step; false when the step is ordinary scrolling. A drag
  // ends when it comes back to the resting place.
  function drag(dy) {
    if (!bounces || dy === 0) { return false; }
    var top;
    if (pull !== 0) {
      top = pull > 0;
    } else if (dy > 0 && atTop()) {
      top = true;
    } else if (dy < 0 && atBottom()) {
      top = false;
    } else {
      return false;
    }
    var next = (pull !== 0 ? pull : (top ? insetTop : -insetBottom)) + dy / 2;
    pull = top ? (next > insetTop ? next : 0) : (next < -insetBottom ? next : 0);
    draw(0);
    queueReport();
    return true;
  }
  function endDrag() {
    if (reporting) {
      var m = metrics();
      m.end = true;
      handler.postMessage(m);
    }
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

  function onTouchStart(e) {
    touchY = e.touches.length === 1 ? e.touches[0].clientY : null;
  }
  function onTouchMove(e) {
    if (touchY === null || e.touches.length !== 1) { return; }
    var y = e.touches[0].clientY;
    var dy = y - touchY;
    touchY = y;
    if (drag(dy) && e.cancelable) { e.preventDefault(); }
  }
  function onTouchEnd() {
    if (touchY === null) { return; }
    touchY = null;
    endDrag();
  }
  function onWheel(e) {
    if (e.ctrlKey) { return; }  // zooming
    var dy = -e.deltaY * (e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? window.innerHeight : 1);
    if (!drag(dy)) { return; }
    e.preventDefault();
    clearTimeout(wheelTimer);
    wheelTimer = setTimeout(endDrag, WHEEL_END_MS);
  }
  // Drags are watched only while the page bounces: listeners that may cancel touch and
  // wheel events make the engine wait for the page before it scrolls.
  var watching = false;
  function watchDrags(on) {
    if (on === watching) { return; }
    watching = on;
    touchY = null;
    var change = on ? window.addEventListener : window.removeEventListener;
    change.call(window, 'touchstart', onTouchStart, { passive: true });
    change.call(window, 'touchmove', onTouchMove, { passive: false });
    change.call(window, 'touchend', onTouchEnd, { passive: true });
    change.call(window, 'touchcancel', onTouchEnd, { passive: true });
    change.call(window, 'wheel', onWheel, { passive: false });
  }

  // Called by the native side (in this script world) when the view's settings change,
  // and in answer to the ready message when they differ from the defaults.
  window.tesseraScroll = {
    configure: function (canBounce, top, bottom, seconds, report) {
      reporting = report;
      bounces = canBounce;
      watchDrags(bounces);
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
