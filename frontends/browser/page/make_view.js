// Where the Make panel's picture lands on the device's pixels: as the screen's, every picture
// column on the same whole number of them, the largest whole scale that fits, else one each
// and the view scrolls. Its own full screen shows it larger where the screen allows.
'use strict';

(function () {
  const dialog = document.getElementById('make');
  const view = document.getElementById('make-view');
  const picture = document.getElementById('make-picture');
  const note = document.getElementById('make-fit-note');
  const full = document.getElementById('make-full');
  if (!dialog || !view || !picture) return;

  // The largest whole scale at which width x height fits in the area; 0 where not even one.
  function wholeScale(areaW, areaH, width, height) {
    return Math.max(0, Math.min(Math.floor(areaW / width), Math.floor(areaH / height)));
  }

  function place() {
    if (!dialog.open || picture.width === 0) return;
    const ratio = window.devicePixelRatio || 1;
    const box = view.getBoundingClientRect();
    // The view's inside, without its scroll bars, in device pixels.
    const left = Math.round(box.left * ratio);
    const top = Math.round(box.top * ratio);
    const areaW = Math.round((box.left + view.clientWidth) * ratio) - left;
    const areaH = Math.round((box.top + view.clientHeight) * ratio) - top;
    if (areaW <= 0 || areaH <= 0) return;
    const scale = wholeScale(areaW, areaH, picture.width, picture.height);
    const fits = scale > 0;
    const w = picture.width * Math.max(1, scale);
    const h = picture.height * Math.max(1, scale);
    const x = fits ? Math.floor((areaW - w) / 2) : 0;
    const y = fits ? Math.floor((areaH - h) / 2) : 0;
    // Edges on whole device pixels, the box then covers exactly w of them.
    const style = picture.style;
    style.left = ((left + x) / ratio - box.left) + 'px';
    style.top = ((top + y) / ratio - box.top) + 'px';
    style.width = (w / ratio) + 'px';
    style.height = (h / ratio) + 'px';
    view.classList.toggle('overflows', !fits);
    note.hidden = fits;
    dialog.dataset.placement = Math.max(1, scale) + (fits ? '' : ' overflows');
  }

  document.getElementById('make-open').addEventListener('click', place);
  dialog.addEventListener('made', function () {
    full.disabled = false;
    place();
  });
  window.addEventListener('resize', place);
  if (window.ResizeObserver) new ResizeObserver(place).observe(view);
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

  full.addEventListener('click', function () {
    if (document.fullscreenElement === view) document.exitFullscreen();
    else if (view.requestFullscreen) view.requestFullscreen();
  });
  document.addEventListener('fullscreenchange', function () {
    const shown = document.fullscreenElement === view;
    dialog.dataset.fullScreen = String(shown);
    full.textContent = shown ? 'Leave full screen' : 'Full screen';
    place();
  });
  // A click on the picture in full screen leaves it too, for a phone without Esc.
  picture.addEventListener('click', function () {
    if (document.fullscreenElement === view) document.exitFullscreen();
  });
})();
