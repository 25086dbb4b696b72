// Where the screen lands on the device's pixels, and the full screen around it. A stereogram's
// strips repeat only while every picture column covers the same whole number of device pixels,
// so the canvas's CSS box is sized from devicePixelRatio by the program's own placement rule
// (the window's), and follows zoom, density and size. The full screen keeps a bar within reach
// for what the panel offers.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const body = document.body;
  const note = document.getElementById('fit-note');
  const bar = document.getElementById('full-screen-bar');
  const barSeed = document.getElementById('bar-seed');
  const barNote = document.getElementById('bar-note');
  const seedLine = document.getElementById('seed');

  function deviceEdge(cssPx, ratio) {
    return Math.round(cssPx * ratio);
  }

  // The stage's inside in device pixels, and where it starts on them.
  function stageArea(ratio) {
    const box = stage.getBoundingClientRect();
    const left = deviceEdge(box.left, ratio);
    const top = deviceEdge(box.top, ratio);
    return {
      left: left,
      top: top,
      cssLeft: box.left,
      cssTop: box.top,
      w: deviceEdge(box.right, ratio) - left,
      h: deviceEdge(box.bottom, ratio) - top,
    };
  }

  // The program's rule is there once it has shown its first screen.
  let running = false;

  function place() {
    if (!running) return;
    const ratio = window.devicePixelRatio || 1;
    const area = stageArea(ratio);
    if (area.w <= 0 || area.h <= 0) return;
    // A text screen is no stereogram: where device pixels are too fine to see one by one it
    // may fill the stage, every glyph column still on one device pixel at least.
    const fill = body.dataset.screen === 'text' && ratio >= 2;
    Module._zelvanePlaceScreen(area.w, area.h, canvas.width, fill ? 1 : 0);
    const placed = Module.placed;
    if (!placed || placed.w <= 0) return;
    // Edges on whole device pixels: the box then covers exactly placed.w of them.
    const style = canvas.style;
    style.position = 'absolute';
    style.left = ((area.left + placed.x) / ratio - area.cssLeft) + 'px';
    style.top = ((area.top + placed.y) / ratio - area.cssTop) + 'px';
    style.width = (placed.w / ratio) + 'px';
    style.height = (placed.h / ratio) + 'px';
    stage.classList.toggle('overflows', !placed.fits);
    note.hidden = placed.fits;
    barNote.hidden = placed.fits;
    body.dataset.placement = placed.scale + (placed.fits ? '' : ' overflows');
    if (canvas.style.visibility !== 'visible') {
      canvas.style.visibility = 'visible';
      // Unseen, the screen could not hold the focus the page gave it at the start.
      if (document.activeElement === body) canvas.focus({preventScroll: true});
    }
  }

  // A new density (zoom, another monitor) changes no size the page can watch: ask for the
  // next one each time.
  let densityQuery = null;
  function followDensity() {
    if (densityQuery !== null) densityQuery.removeEventListener('change', onDensity);
    densityQuery = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    densityQuery.addEventListener('change', onDensity);
  }
  function onDensity() {
    followDensity();
    place();
  }
  followDensity();
  window.addEventListener('resize', place);
  if (window.ResizeObserver) new ResizeObserver(place).observe(stage);

  // Each new screen may have another width; place it as it arrives.
  const page = Module.page;
  const present = page.present;
  page.present = function (rgba, width, height, isPicture) {
    const changed = canvas.width !== width || canvas.height !== height ||
                    body.dataset.screen !== (isPicture ? 'picture' : 'text') ||
                    !canvas.style.width;
    present.call(page, rgba, width, height, isPicture);
    running = true;
    if (changed) place();
  };

  // Full screen: the bar shows on a move of the pointer or a touch, and goes after a while
  // unless the pointer rests on it.
  let hideTimer = null;
  function showBar() {
    if (!document.fullscreenElement) return;
    bar.hidden = false;
    clearTimeout(hideTimer);
    hideTimer = setTimeout(function () {
      if (!bar.matches(':hover') && !bar.contains(document.activeElement)) bar.hidden = true;
    }, 3000);
  }
  stage.addEventListener('pointermove', showBar);
  stage.addEventListener('pointerdown', showBar);

  function backToScreen() {
    canvas.focus({preventScroll: true});
  }
  document.getElementById('bar-leave').addEventListener('click', function () {
    if (document.fullscreenElement) document.exitFullscreen();
    backToScreen();
  });
  // The panel's own buttons, so the bar does just what they do.
  for (const [from, to] of [['bar-save', 'save'], ['bar-reveal', 'reveal']]) {
    document.getElementById(from).addEventListener('click', function () {
      document.getElementById(to).click();
      backToScreen();
    });
  }
  function copySeed() {
    barSeed.textContent = seedLine.textContent;
  }
  new MutationObserver(copySeed).observe(seedLine, {childList: true, subtree: true,
                                                    characterData: true});
  copySeed();

  // In full screen Esc is the way out of it, as everywhere else: the program never sees that
  // one, so it can never end the program there. Registered before the program's own keys.
  document.addEventListener('keydown', function (event) {
    if (event.key !== 'Escape' || !document.fullscreenElement) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    document.exitFullscreen();
  }, true);

  document.addEventListener('fullscreenchange', function () {
    const full = document.fullscreenElement === stage;
    body.dataset.fullScreen = String(full);
    if (full) showBar();
    else bar.hidden = true;
    place();
  });
})();
