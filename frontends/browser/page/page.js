// The page's side of Zelvane's browser front end: the canvas, the bell, the controls, and
// what the page says about the run. The program calls Module.page; zelvane.js loads after.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const body = document.body;
  const seedLine = document.getElementById('seed');
  const adapterChoice = document.getElementById('adapter');
  const crossEyedChoice = document.getElementById('cross-eyed');
  const query = new URLSearchParams(location.search);
  const crossEyed = query.has('cross-eyed') && query.get('cross-eyed') !== '0';
  crossEyedChoice.checked = crossEyed;

  // The PC AT's bell: its timer's 1,193,182 Hz divided by 1331, for 31/64 of a second.
  const kBellHz = 1193182 / 1331;
  const kBellSeconds = 31 / 64;

  let audio = null;
  let picture = null;  // {seed, adapter, letters} while a picture is on the canvas
  let waits = 0;
  let bells = 0;
  let lastKeyMs = null;
  // For the benchmark: when the first screen and the latest picture were drawn.
  const timings = {firstScreenMs: null, keyToPictureMs: null, keyToPictureFrameMs: null};

  function setState(name, value) {
    body.dataset[name] = String(value);
  }

  // Browsers start sound only after the user has done something: the first key that counts.
  function startAudio(event) {
    if (audio !== null || event.key === 'Escape') return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    audio = new AudioContext();
  }
  document.addEventListener('keydown', function (event) {
    lastKeyMs = event.timeStamp;
    startAudio(event);
  }, true);
  document.addEventListener('pointerdown', startAudio, true);

  function quoteLetters(letters) {
    return '"' + letters + '"';
  }

  function pictureFileName() {
    if (picture === null) return 'zelvane-screen.png';
    return 'zelvane-' + picture.seed + '-' + picture.letters.replace(/ /g, '_') + '.png';
  }

  function focusScreen() {
    canvas.focus({preventScroll: true});
  }

  // The PNG with a pHYs chunk after its header that shows it at 4:3, as the monitor showed the
  // mode: pixels a unit across and down as 3 width : 4 height, no unit, as every PNG of
  // Zelvane's has.
  function crc32(bytes) {
    let crc = 0xFFFFFFFF;
    for (const byte of bytes) {
      crc ^= byte;
      for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xEDB88320 & -(crc & 1));
    }
    return (crc ^ 0xFFFFFFFF) >>> 0;
  }
  async function withMonitorShape(blob, width, height) {
    const png = new Uint8Array(await blob.arrayBuffer());
    const gcd = function (a, b) { return b === 0 ? a : gcd(b, a % b); };
    const common = gcd(3 * width, 4 * height);
    const chunk = new Uint8Array(21);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, 9);
    chunk.set([0x70, 0x48, 0x59, 0x73], 4);  // pHYs
    view.setUint32(8, 3 * width / common);
    view.setUint32(12, 4 * height / common);
    chunk[16] = 0;  // the unit unknown: the shape alone
    view.setUint32(17, crc32(chunk.subarray(4, 17)));
    // The signature and the header chunk come first, 33 bytes in all.
    return new Blob([png.subarray(0, 33), chunk, png.subarray(33)], {type: 'image/png'});
  }

  const page = {
    present(rgba, width, height, isPicture) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      context.putImageData(new ImageData(rgba, width, height), 0, 0);
      if (!isPicture) picture = null;
      setState('screen', isPicture ? 'picture' : 'text');
      const now = performance.now();
      if (timings.firstScreenMs === null) timings.firstScreenMs = now;
      if (isPicture && lastKeyMs !== null) {
        const keyMs = lastKeyMs;
        timings.keyToPictureMs = now - keyMs;
        requestAnimationFrame(function () {
          timings.keyToPictureFrameMs = performance.now() - keyMs;
        });
      }
    },
    waiting() {
      setState('waits', ++waits);
    },
    bell() {
      setState('bells', ++bells);
      if (audio === null) return;
      if (audio.state === 'suspended') audio.resume();
      const start = audio.currentTime;
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = kBellHz;
      volume.gain.value = 0.1;
      tone.connect(volume).connect(audio.destination);
      tone.start(start);
      tone.stop(start + kBellSeconds);
    },
    showPicture(seed, adapter, letters) {
      picture = {seed: seed, adapter: adapter, letters: letters};
      const command = 'zelvane-render --adapter ' + adapter + ' --seed ' + seed +
                      (crossEyed ? ' --cross-eyed' : '') + ' -o ' + pictureFileName() + ' ' +
                      quoteLetters(letters);
      seedLine.textContent = 'Seed ' + seed + '. The same picture: ';
      const code = document.createElement('code');
      code.textContent = command;
      seedLine.appendChild(code);
      seedLine.dataset.seed = String(seed);
    },
    offerAdapter(name, chosen) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name;
      option.selected = chosen;
      adapterChoice.appendChild(option);
    },
    adapterQuery() {
      return query.get('adapter') || '';
    },
    notice(text) {
      const notice = document.getElementById('notice');
      notice.textContent = text;
      notice.hidden = false;
    },
    controlHasFocus() {
      const focused = document.activeElement;
      return focused !== null && focused !== canvas && focused !== body &&
             focused.closest('#panel') !== null;
    },
    ended(status) {
      document.getElementById('ended-text').textContent =
          'Zelvane ended with exit status ' + status + '.';
      document.getElementById('ended').hidden = false;
      setState('ended', status);
    },
    save() {
      const name = pictureFileName();
      const width = canvas.width;
      const height = canvas.height;
      canvas.toBlob(async function (canvasBlob) {
        const blob = await withMonitorShape(canvasBlob, width, height);
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
      }, 'image/png');
    },
    // Set while the program sleeps in its key wait: a key calls it to wake the program.
    wake: null,
    timings: timings,
  };

  // A choice the program takes at its start: the page starts again with it.
  function restartWith(name, value) {
    const next = new URLSearchParams(location.search);
    if (value === null) next.delete(name);
    else next.set(name, value);
    location.search = next.toString();
  }
  adapterChoice.addEventListener('change', function () {
    restartWith('adapter', adapterChoice.value);
  });
  crossEyedChoice.addEventListener('change', function () {
    restartWith('cross-eyed', crossEyedChoice.checked ? '1' : null);
  });
  document.getElementById('fullscreen').addEventListener('click', function () {
    const stage = document.getElementById('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().then(focusScreen, focusScreen);
    focusScreen();
  });
  document.getElementById('save').addEventListener('click', function () {
    page.save();
    focusScreen();
  });
  // As Scroll Lock does, through the same keyboard.
  document.getElementById('reveal').addEventListener('click', function () {
    focusScreen();
    document.dispatchEvent(new KeyboardEvent('keydown', {code: 'ScrollLock', key: 'ScrollLock'}));
  });
  document.getElementById('restart').addEventListener('click', function () {
    location.reload();
  });
  // A click on the screen gives the keys back to the program.
  canvas.addEventListener('pointerdown', focusScreen);

  setState('waits', 0);
  setState('bells', 0);
  focusScreen();

  window.Module = {
    arguments: crossEyed ? ['--cross-eyed'] : [],
    page: page,
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
})();
