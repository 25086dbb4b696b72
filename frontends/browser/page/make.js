// The Make panel: zelvane-make's engine in the page's WebAssembly, so that a depth map, options
// and seed give the command's pixels. Text is drawn here into a depth map: no font engine.
(function () {
  'use strict';

  var dialog = document.getElementById('make');
  var kLongestText = 1000;
  // As zelvane-make: a depth map's pixels, a picture's side.
  var kMostDepthPixels = 6e6;
  var kMaxSide = 16384;
  var opener = document.getElementById('make-open');
  if (!dialog || !opener) return;

  dialog.innerHTML =
      '<h2 id="make-title">Make a stereogram</h2>' +
      '<form id="make-form" method="dialog">' +
      '<p><label>Text <textarea id="make-text" rows="1" maxlength="' + kLongestText +
      '">Zelvane</textarea></label> <span id="make-text-limit">at most ' + kLongestText +
      ' characters</span></p>' +
      '<p><label>or a depth map (PNG, white near; several, an animation) ' +
      '<input id="make-depth" type="file" accept="image/png" multiple></label> ' +
      '<span id="make-depth-name"></span></p>' +
      '<p><label>Dots <select id="make-dots"><option value="0">black and white</option>' +
      '<option value="1">grey</option><option value="2">colour</option></select></label> ' +
      '<label><input id="make-cross-eyed" type="checkbox"> Cross-eyed</label></p>' +
      '<p><label>Size <select id="make-size"><option value="">the depth map\'s own</option>' +
      '<option value="1920x1080" selected>1920 x 1080</option>' +
      '<option value="1280x720">1280 x 720</option><option value="960x540">960 x 540</option>' +
      '</select></label> <label>Seed <input id="make-seed" type="text" inputmode="numeric" ' +
      'placeholder="any"></label></p>' +
      '<p><button id="make-go" type="button">Make</button> ' +
      '<button id="make-save" type="button" disabled>Save PNG</button> ' +
      '<button id="make-full" type="button" disabled>Full screen</button> ' +
      '<button id="make-close" type="submit">Close</button></p>' +
      '<p id="make-status" role="status"></p>' +
      '</form>' +
      '<p id="make-fit-note" hidden>Larger than the space here, shown at one device pixel ' +
      'per pixel: scroll to see the rest, or see it in full screen.</p>' +
      '<div id="make-view"><canvas id="make-picture" width="0" height="0"></canvas></div>';

  var $ = function (id) { return document.getElementById(id); };
  var picture = $('make-picture');
  var depthFile = null;  // {width, height, levels}, from the PNG chosen or dropped
  var depthFrames = [];  // more than one: the maps of an animation, in order, the first depthFile
  var made = null;       // the name the picture shown is saved under
  var playing = null;    // the animation's timer
  var kFrameMs = 100;    // zelvane-make's --frame-ms

  function status(text) { $('make-status').textContent = text; }

  // A colour map by its brightness, with libpng's weights, as zelvane-make reads an eight-bit
  // one; levels 0 to 65535.
  function levelsOf(image) {
    var rgba = image.data;
    var levels = new Uint16Array(image.width * image.height);
    for (var i = 0; i < levels.length; ++i) {
      var r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2];
      levels[i] = 257 * (r === g && g === b ? r : (6968 * r + 23434 * g + 2366 * b) >> 15);
    }
    return levels;
  }

  function readDepth(file) {
    status('Reading ' + file.name + '\u2026');
    // As the command reads it where the page can; else by the browser's decoder.
    return file.arrayBuffer().then(function (bytes) {
      return window.zelvaneDepthPng.read(bytes, kMostDepthPixels);
    }).then(function (read) {
      read.name = file.name;
      depthFile = read;
      $('make-depth-name').textContent = file.name + ', ' + read.width + ' x ' + read.height;
      status('');
    }, function (why) {
      if (why === null) return readDepthByBrowser(file);
      depthFile = null;
      $('make-depth-name').textContent = '';
      var size = why && /^too large: (.*)$/.exec(why.message);
      status(file.name + ': ' + (size ? size[1] + ' pixels, past the ' + kMaxSide +
          ' a side and 6 million in all that the page takes (zelvane-make takes ' + kMaxSide +
          ' x ' + kMaxSide + ').' : 'not a picture, or one cut short.'));
    });
  }

  // Each map read in turn: an animation's frames, the first also the picture's depth map.
  function readDepths(files) {
    var frames = [];
    var failed = false;
    var chain = Promise.resolve();
    depthFrames = [];
    Array.from(files).forEach(function (file) {
      chain = chain.then(function () {
        if (failed) return;  // the status names the map that failed
        return readDepth(file).then(function () {
          if (depthFile) frames.push(depthFile);
          else failed = true;
        });
      });
    });
    return chain.then(function () {
      if (frames.length !== files.length) {
        depthFile = null;
        return;
      }
      depthFile = frames[0];
      if (frames.length < 2) return;
      depthFrames = frames;
      $('make-depth-name').textContent = frames.length + ' maps, an animation of ' +
          frames.length + ' frames, ' + frames[0].width + ' x ' + frames[0].height;
    });
  }

  function readDepthByBrowser(file) {
    return createImageBitmap(file, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'})
        .then(function (bitmap) {
          // The size was checked in the file's header before the browser decoded it.
          try {
            var canvas = document.createElement('canvas');
            canvas.width = bitmap.width;
            canvas.height = bitmap.height;
            var context = canvas.getContext('2d');
            // Transparent is far: zelvane-make composes on black.
            context.fillStyle = '#000';
            context.fillRect(0, 0, canvas.width, canvas.height);
            context.drawImage(bitmap, 0, 0);
            var image = context.getImageData(0, 0, canvas.width, canvas.height);
            depthFile = {width: image.width, height: image.height, levels: levelsOf(image)};
          } finally {
            bitmap.close();
          }
          $('make-depth-name').textContent = file.name + ', ' + image.width + ' x ' +
              image.height;
          status('');
        })
        .catch(function () {
          depthFile = null;
          $('make-depth-name').textContent = '';
          status(file.name + ': not a picture, or past 6 million pixels (zelvane-make takes it).');
        });
  }

  // Why text cannot be drawn, else null: as zelvane-make, a control character (a line break
  // is the text's own), and here its length.
  function textFault(text) {
    var control = /[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/.exec(text);
    if (control) {
      return 'The text holds a control character, U+' +
          control[0].charCodeAt(0).toString(16).toUpperCase().padStart(4, '0') +
          ', that cannot be drawn.';
    }
    if (Array.from(text).length > kLongestText)
      return 'The text is longer than ' + kLongestText + ' characters.';
    return null;
  }

  // The text raised at one depth, its edges softened, as large as the widest line fits.
  function textDepth(text, width, height) {
    var lines = text.split('\n');
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    var size = height / (lines.length + 1);
    context.font = 'bold ' + size + 'px "DejaVu Sans", sans-serif';
    var widest = Math.max.apply(null, lines.map(function (l) { return context.measureText(l).width; }));
    if (widest > width * 0.9) size *= width * 0.9 / widest;
    context.font = 'bold ' + Math.floor(size) + 'px "DejaVu Sans", sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.fillStyle = '#fff';
    lines.forEach(function (line, i) {
      context.fillText(line, width / 2, height / 2 + (i - (lines.length - 1) / 2) * size * 1.1);
    });
    // Softened once, the whole text together: a blur on each line drawn costs as much as the
    // line count times the picture.
    var soft = document.createElement('canvas');
    soft.width = width;
    soft.height = height;
    var softContext = soft.getContext('2d');
    softContext.filter = 'blur(' + Math.max(1, Math.round(size / 40)) + 'px)';
    softContext.drawImage(canvas, 0, 0);
    var image = softContext.getImageData(0, 0, width, height);
    return {width: width, height: height, levels: levelsOf(image)};
  }

  function make() {
    var engine = window.Module && window.Module._zelvane_make_picture;
    if (!engine) {
      status('The engine is still loading; try again in a moment.');
      return false;
    }
    var text = $('make-text').value;
    var depth = depthFile;
    var size = $('make-size').value.split('x').map(Number);
    if (!depth && text.trim() === '') {
      status('Give some text, or a depth map.');
      return false;
    }
    if (!depth && textFault(text)) {
      status(textFault(text));
      return false;
    }
    if (size.length !== 2) size = depth ? [depth.width, depth.height] : [1920, 1080];
    if (size[0] > kMaxSide || size[1] > kMaxSide) {
      status('A picture is 1 to ' + kMaxSide + ' pixels a side, not ' + size[0] + ' x ' +
             size[1] + ': pick a size.');
      return false;
    }
    // As zelvane-make's --seed: a whole number in range, never wrapped into it.
    var seedText = $('make-seed').value.trim();
    if (seedText !== '' && !(/^[0-9]{1,10}$/.test(seedText) && Number(seedText) <= 4294967295)) {
      status('The seed is a whole number from 0 to 4294967295, not \u201c' + seedText +
             '\u201d.');
      return false;
    }
    var seed = seedText === '' ? (Math.random() * 4294967296) >>> 0 : Number(seedText);
    if (!depth) depth = textDepth(text, size[0], size[1]);
    picture.width = size[0];
    picture.height = size[1];
    var context = picture.getContext('2d');
    var row = context.createImageData(size[0], 1);
    // An animation's frames are pictures of its maps with the one seed: zelvane-make keeps the
    // dots of every frame where nothing moves.
    var maps = depthFile && depthFrames.length > 1 ? depthFrames : [depth];
    var png = window.zelvaneMakePng.start(size[0], size[1], maps.length);
    var shown = [];
    clearInterval(playing);
    var ok = true;
    for (var frame = 0; frame < maps.length && ok; ++frame) {
      png.frame(frame);
      window.Module.makePanel = {
        depth: maps[frame].levels,
        picture: png.picture,
        row: function (y, rgba, indices) {
          row.data.set(rgba);
          context.putImageData(row, 0, y);
          png.row(y, rgba, indices);
        },
      };
      ok = engine(size[0], size[1], maps[frame].width, maps[frame].height,
                  Number($('make-dots').value), $('make-cross-eyed').checked ? 1 : 0, 1, seed);
      if (maps.length > 1) shown.push(context.getImageData(0, 0, size[0], size[1]));
    }
    window.Module.makePanel = null;
    if (ok && shown.length > 1) {
      var next = 0;
      playing = setInterval(function () {
        next = (next + 1) % shown.length;
        context.putImageData(shown[next], 0, 0);
      }, kFrameMs);
      context.putImageData(shown[0], 0, 0);
    }
    if (!ok) {
      status('Too narrow for the eyes\u2019 views: pick a larger size.');
      return false;
    }
    made = {name: 'stereogram-' + seed + '.png', png: png,
            notes: {seed: seed, dots: Number($('make-dots').value),
                    crossEyed: $('make-cross-eyed').checked,
                    depths: depthFile ? maps.map(function (map) { return map.name || 'depth.png'; })
                                      : [],
                    frameMs: kFrameMs,
                    text: depthFile ? null : text}};
    $('make-save').disabled = false;
    status('Seed ' + seed + '.');
    dialog.dataset.made = String(seed);
    // The text, when it made the picture, and the seed: enough with the form for a link.
    dialog.dispatchEvent(new CustomEvent('made', {detail: {text: depthFile ? null : text,
                                                           seed: seed}}));
    return true;
  }

  // zelvane-make's kind of file, handed over as the program's own Save hands over its PNG.
  function save() {
    if (!made) return;
    var saving = made;
    saving.png.finish(saving.notes).then(function (blob) {
      window.Module.page.download(blob, saving.name);
    }, function (error) {
      status('The picture was not saved: ' + error.message + '.');
    });
  }

  opener.addEventListener('click', function () { dialog.showModal(); });
  $('make-go').addEventListener('click', function () {
    status('Making\u2026');
    setTimeout(make, 0);  // once that shows
  });
  $('make-save').addEventListener('click', save);
  $('make-depth').addEventListener('change', function (event) {
    depthFrames = [];
    if (event.target.files.length > 1) readDepths(event.target.files);
    else if (event.target.files[0]) readDepth(event.target.files[0]);
  });
  dialog.addEventListener('close', function () { clearInterval(playing); });
  dialog.addEventListener('dragover', function (event) { event.preventDefault(); });
  dialog.addEventListener('drop', function (event) {
    event.preventDefault();
    depthFrames = [];
    if (event.dataTransfer.files.length > 1) readDepths(event.dataTransfer.files);
    else if (event.dataTransfer.files[0]) readDepth(event.dataTransfer.files[0]);
  });
  $('make-text').addEventListener('input', function () {
    depthFile = null;
    depthFrames = [];
    $('make-depth').value = '';
    $('make-depth-name').textContent = '';
  });
})();
