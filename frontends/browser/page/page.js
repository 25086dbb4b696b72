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
  const crossEyed = ['cross-eyed', 'crosseyed'].some(function (name) {
    return query.has(name) && query.get(name) !== '0';
  });
  crossEyedChoice.checked = crossEyed;

  // The PC AT's bell: its timer's 1,193,182 Hz divided by 1331, for 31/64 of a second.
  const kBellHz = 1193182 / 1331;
  const kBellSeconds = 31 / 64;

  let audio = null;
  let waits = 0;
  let bells = 0;
  let lastKeyMs = null;
  // For the benchmark: when the first screen and the latest picture were drawn.
  const timings = {firstScreenMs: null, firstScreenFrameMs: null, keyToPictureMs: null,
                   keyToPictureFrameMs: null};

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

  const typing = document.getElementById('typing');
  // Where typed keys go: the screen, or the box over it once a touch has asked for a keyboard.
  let typingTarget = canvas;

  function focusScreen() {
    typingTarget.focus({preventScroll: true});
  }

  // A key as the page's keyboard gives it, through the same PC keyboard: from the keys beside
  // the screen, a phone's keyboard, and Reveal.
  function pressKey(key, code) {
    focusScreen();
    document.dispatchEvent(new KeyboardEvent('keydown', {key: key, code: code || ''}));
  }

  const page = {
    present(rgba, width, height, isPicture) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      context.putImageData(new ImageData(rgba, width, height), 0, 0);
      setState('screen', isPicture ? 'picture' : 'text');
      document.getElementById('loading').hidden = true;
      // Nothing to reveal on a text screen; the button stays in the keyboard's way round.
      for (const id of ['reveal', 'bar-reveal'])
        document.getElementById(id).setAttribute('aria-disabled', String(!isPicture));
      const now = performance.now();
      if (timings.firstScreenMs === null) {
        timings.firstScreenMs = now;
        // The frame that shows it: the next one the browser paints.
        requestAnimationFrame(function () { timings.firstScreenFrameMs = performance.now(); });
      }
      if (isPicture && lastKeyMs !== null) {
        const keyMs = lastKeyMs;
        timings.keyToPictureMs = now - keyMs;
        requestAnimationFrame(function () {
          timings.keyToPictureFrameMs = performance.now() - keyMs;
        });
      }
    },
    // inDialog: the letter dialog waits, where Esc ends the program.
    waiting(inDialog) {
      setState('dialog', inDialog);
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
    showPicture(seed, adapter, letters, fileName) {
      linkToPicture({seed: seed, adapter: adapter, letters: letters});
      const command = 'zelvane-render --adapter ' + adapter + ' --seed ' + seed +
                      (crossEyed ? ' --cross-eyed' : '') + ' -o ' + fileName + ' ' +
                      quoteLetters(letters);
      seedLine.textContent = 'Seed ' + seed + '. The same picture: ';
      const code = document.createElement('code');
      code.textContent = command;
      seedLine.appendChild(code);
      seedLine.dataset.seed = String(seed);
    },
    // The page lists the adapters in words from the start; one it does not know is added.
    offerAdapter(name, chosen) {
      let option = Array.from(adapterChoice.options).find(function (o) { return o.value === name; });
      if (!option) {
        option = document.createElement('option');
        option.value = name;
        option.textContent = name;
        adapterChoice.appendChild(option);
      }
      if (chosen) option.selected = true;
    },
    notice(text) {
      // Invisible and direction-changing characters (from the address, say) written out, as
      // the tools write them: an override cannot turn the notice around.
      text = text.replace(/[\p{Cf}\u2028\u2029]/gu, function (c) {
        const code = c.codePointAt(0);
        return (code > 0xffff ? '\\U' : '\\u') + code.toString(16).padStart(code > 0xffff ? 8 : 4, '0');
      });
      const notice = document.getElementById('notice');
      notice.textContent = notice.hidden ? text : notice.textContent + ' ' + text;
      notice.hidden = false;
    },
    // Keys go to the program unless the page has given the focus to something of its own.
    controlHasFocus() {
      const focused = document.activeElement;
      return focused !== null && focused !== canvas && focused !== typing && focused !== body &&
             focused !== document.documentElement;
    },
    leaveScreen() {
      const first = firstControl();
      if (first) first.focus();
    },
    revealShown(shown) {
      document.getElementById('reveal').setAttribute('aria-pressed', String(shown));
      setState('revealed', shown);
    },
    // byEsc: the visitor's Esc in the letter dialog, the program's own way out.
    ended(status, byEsc) {
      document.getElementById('ended-text').textContent = byEsc ?
          'Zelvane has ended, as Esc asked (exit status ' + status + ', as on the PC).' :
          'Zelvane stopped: its screen says why (exit status ' + status + ').';
      const ended = document.getElementById('ended');
      ended.hidden = false;
      ended.classList.toggle('failed', !byEsc);
      setState('ended', status);
      setState('endedBy', byEsc ? 'esc' : 'failure');
    },
    // The program writes the file, as zelvane-render would; the page hands it over.
    save() {
      if (Module._zelvane_save_screen) Module._zelvane_save_screen();
    },
    download(bytes, name) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    },
    // Set while the program sleeps in its key wait: a key calls it to wake the program.
    wake: null,
    timings: timings,
  };

  // A choice the program takes at its start: the page starts again with it, on the picture
  // the address names (the latest one) when there is one, else at the title. Start again
  // starts afresh.
  function restartWith(name, value) {
    const next = new URLSearchParams(location.search);
    if (name === null) {
      next.delete('seed');
      next.delete('letters');
    }
    if (name !== null && value === null) next.delete(name);
    else if (name !== null) next.set(name, value);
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
    if (body.dataset.screen === 'picture') pressKey('ScrollLock', 'ScrollLock');
    else focusScreen();
  });
  document.getElementById('restart').addEventListener('click', function () {
    restartWith(null, null);
  });
  // A click on the screen gives the keys back to the program; a touch asks for a keyboard.
  canvas.addEventListener('pointerdown', function (event) {
    if (event.pointerType !== 'mouse') {
      typingTarget = typing;
      setState('touch', true);
    }
    // The focus moves once the pointer's own default has run.
    event.preventDefault();
    focusScreen();
  });

  // Links: after each picture the address names it, so a copy of it opens on it again.
  function linkToPicture(shown) {
    const next = new URLSearchParams(location.search);
    next.delete('crosseyed');
    if (crossEyed) next.set('cross-eyed', '1');
    next.set('adapter', shown.adapter);
    next.set('seed', String(shown.seed));
    next.set('letters', shown.letters);
    history.replaceState(null, '', '?' + next.toString());
    document.getElementById('copy-link').disabled = false;
    document.getElementById('share').disabled = false;
    document.getElementById('copied').textContent = '';
  }
  const share = document.getElementById('share');
  share.hidden = typeof navigator.share !== 'function';
  share.addEventListener('click', function () {
    const letters = new URLSearchParams(location.search).get('letters') || '';
    navigator.share({title: 'Zelvane', text: 'A stereogram hiding "' + letters.trim() + '"',
                     url: location.href}).catch(function () {});
  });
  document.getElementById('copy-link').addEventListener('click', function () {
    const said = document.getElementById('copied');
    const address = location.href;
    const copied = navigator.clipboard ? navigator.clipboard.writeText(address)
                                       : Promise.reject(new Error('no clipboard'));
    copied.then(function () {
      said.textContent = 'Copied.';
    }, function () {
      said.textContent = 'Copy this: ' + address;
    });
  });

  // The keyboard's way round the page: the controls in the order they are shown.
  function firstControl() {
    const within = document.fullscreenElement || document;
    const candidates = within.querySelectorAll(
        'button, select, input, textarea, a[href], [tabindex]:not([tabindex="-1"])');
    for (const element of candidates) {
      if (element === canvas || element.tabIndex < 0 || element.disabled ||
          element.closest('[hidden], dialog'))
        continue;
      if (element.getClientRects().length > 0) return element;
    }
    return null;
  }

  // A phone's keyboard types into the box over the screen; each character it puts there goes
  // to the program, and the box is emptied again. While a word is being composed the box
  // holds it, and only what is new in it is sent.
  let typingSent = 0;
  typing.addEventListener('input', function (event) {
    const text = typing.value;
    if (text.length < typingSent) {
      for (let k = text.length; k < typingSent; ++k) pressKey('Backspace', 'Backspace');
    } else {
      for (const character of text.slice(typingSent)) {
        if (character === '\n') pressKey('Enter', 'Enter');
        else pressKey(character, character === ' ' ? 'Space' : '');
      }
    }
    typingSent = text.length;
    if (!event.isComposing) {
      typing.value = '';
      typingSent = 0;
    }
  });
  typing.addEventListener('compositionend', function () {
    typing.value = '';
    typingSent = 0;
  });
  // In the letter dialog Esc ends the program: a tap beside Enter is easily made, so the
  // on-screen Esc asks first, and a second tap ends it.
  const escKey = document.getElementById('key-esc');
  let escAsking = null;
  function stopAsking() {
    clearTimeout(escAsking);
    escAsking = null;
    escKey.textContent = 'Esc';
    escKey.removeAttribute('aria-describedby');
    document.getElementById('esc-question').hidden = true;
  }
  for (const key of document.querySelectorAll('#keys button')) {
    // Pressed with the finger, the key keeps the focus where typing goes, and a phone's
    // keyboard stays open.
    key.addEventListener('pointerdown', function (event) { event.preventDefault(); });
    key.addEventListener('click', function () {
      if (key === escKey && body.dataset.dialog === 'true' && escAsking === null) {
        escKey.textContent = 'End Zelvane?';
        document.getElementById('esc-question').hidden = false;
        escAsking = setTimeout(stopAsking, 5000);
        return;
      }
      stopAsking();
      pressKey(key.dataset.key, key.dataset.code || key.dataset.key);
    });
  }

  const guide = document.getElementById('guide');
  document.getElementById('guide-open').addEventListener('click', function () {
    drawPracticeFigure(document.getElementById('practice'));
    guide.showModal();
  });
  guide.addEventListener('close', focusScreen);

  // Random dots that repeat every strip, closer together over a square: the square stands in
  // front of them for eyes that see the two marks above as three. Dots of whole device pixels,
  // so the repeats stay exact on the glass.
  function drawPracticeFigure(figure) {
    const dot = Math.max(1, Math.round(window.devicePixelRatio || 1));
    const strip = 64;
    const width = 4 * strip;
    const height = 128;
    const marksHeight = 12;
    figure.width = width * dot;
    figure.height = (height + marksHeight) * dot;
    figure.style.width = (width * dot / (window.devicePixelRatio || 1)) + 'px';
    const drawing = figure.getContext('2d');
    drawing.fillStyle = '#000';
    drawing.fillRect(0, 0, figure.width, figure.height);
    drawing.fillStyle = '#fff';
    for (const x of [width / 2 - strip / 2, width / 2 + strip / 2])
      drawing.fillRect((x - 3) * dot, 2 * dot, 6 * dot, 6 * dot);
    const row = new Uint8Array(width);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const inSquare = y >= 32 && y < 96 && x >= 96 && x < 176;
        const period = inSquare ? strip - 4 : strip;
        row[x] = x < period ? (Math.random() < 0.5 ? 1 : 0) : row[x - period];
        if (row[x]) drawing.fillRect(x * dot, (y + marksHeight) * dot, dot, dot);
      }
    }
  }

  // Once the page has loaded, so that the worker's start and its copying of the site never
  // delay the program's.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.info('Zelvane works without its offline copy here: ' + error.message);
      });
    });
  }

  setState('waits', 0);
  setState('bells', 0);
  focusScreen();

  window.Module = {
    arguments: crossEyed ? ['--cross-eyed'] : [],
    // The program as the page's head began to compile it; where that failed (a server that
    // does not call it application/wasm), from its bytes.
    instantiateWasm: function (imports, receive) {
      window.zelvaneCompiled.then(function (compiled) {
        if (compiled !== null) {
          return WebAssembly.instantiate(compiled, imports).then(function (instance) {
            receive(instance, compiled);
          });
        }
        return fetch('zelvane.wasm')
            .then(function (response) { return response.arrayBuffer(); })
            .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
            .then(function (made) { receive(made.instance, made.module); });
      }).catch(function (error) {
        console.error('Zelvane cannot start: ' + error);
      });
      return {};
    },
    // The glyph file in place before main, where the program opens it.
    preRun: [function () {
      addRunDependency('zlvv1.dat');
      window.zelvaneGlyphs.then(function (glyphs) {
        if (glyphs instanceof ArrayBuffer)
          FS.writeFile('/zlvv1.dat', new Uint8Array(glyphs));
        else if (glyphs === null)
          page.notice('This browser cannot unpack the glyph file (it has no DecompressionStream).');
        else
          page.notice('The glyph file did not arrive: ' + glyphs.message + '.');
        removeRunDependency('zlvv1.dat');
      });
    }],
    page: page,
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
})();
