// The Make panel's picture as zelvane-make writes it: a palette PNG where the dots have a
// palette (RGB where they have none), with the command's pHYs and notes, so that the file says
// how to make it again. Compressed by the browser's own deflate, so its bytes differ from the
// command's; its pixels and chunks do not.
'use strict';

window.zelvaneMakePng = (function () {
  const kDots = ['bw', 'grey', 'colour'];
  const kSignature = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
  const kEyesMm = 63.5, kDpi = 96, kDepthOfField = 1 / 3;  // the command's defaults
  let crcTable = null;

  function crc32(bytes) {
    if (crcTable === null) {
      crcTable = new Uint32Array(256);
      for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c >>> 0;
      }
    }
    let c = 0xFFFFFFFF;
    for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 255] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  function bigEndian(value) {
    return [value >>> 24 & 255, value >>> 16 & 255, value >>> 8 & 255, value & 255];
  }

  function chunk(type, body) {
    const typed = new Uint8Array(4 + body.length);
    for (let i = 0; i < 4; ++i) typed[i] = type.charCodeAt(i);
    typed.set(body, 4);
    return [new Uint8Array(bigEndian(body.length)), typed,
            new Uint8Array(bigEndian(crc32(typed)))];
  }

  function paletteBitDepth(colours) {
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
  }

  // A word of a command line as a shell reads it back, as the command quotes it.
  function quoted(word) {
    if (word !== '' && /^[A-Za-z0-9\-_./=:,+]+$/.test(word)) return word;
    return "'" + word.replace(/'/g, "'\\''") + "'";
  }

  // Latin-1, as PNG texts are: other characters as \uXXXX, controls as \xNN.
  function latin1(text) {
    let out = '';
    for (const character of text) {
      const code = character.codePointAt(0);
      const hex = code.toString(16).toUpperCase();
      if (code < 0x20 || (code >= 0x7F && code < 0xA0)) out += '\\x' + hex.padStart(2, '0');
      else if (code < 0x100) out += character;
      else out += '\\u' + hex.padStart(4, '0');
    }
    return Uint8Array.from(out, function (c) { return c.charCodeAt(0); });
  }

  // The options as zelvane-make's note gives them: a command line that makes the picture.
  function describe(made, width, height) {
    let line = '--seed ' + made.seed + ' --size ' + width + 'x' + height + ' --eyes ' + kEyesMm +
               ' --dpi ' + kDpi + ' --depth-of-field ' + kDepthOfField + ' --dots ' +
               kDots[made.dots];
    if (made.crossEyed) line += ' --cross-eyed';
    if (made.depths.length > 1) line += ' --frame-ms ' + made.frameMs;
    for (const depth of made.depths) line += ' --depth ' + quoted(depth);
    if (made.text !== null)
      line += ' --text ' + quoted(made.text.replace(/\\/g, '\\\\').replace(/\n/g, '\\n'));
    return line;
  }

  function u16(value) {
    return [value >>> 8 & 255, value & 255];
  }

  // A picture width x height of frames frames (an animated PNG when more than one), each
  // frame's rows given in any order after frame(k); finish gives the file.
  function start(width, height, frames) {
    let picture = null, rowBytes = 0, depth = 8, raw = null;
    const raws = [];
    let current = 0;
    return {
      frame(k) {
        current = k;
        raw = raws[k] || null;
      },
      picture(given) {
        picture = given;
        depth = given.palette ? paletteBitDepth(given.palette.length / 3) : 8;
        rowBytes = given.palette ? Math.ceil(width * depth / 8) : width * 3;
        if (!raws[current]) raws[current] = new Uint8Array((rowBytes + 1) * height);
        raw = raws[current];
      },
      row(y, rgba, indices) {
        const at = y * (rowBytes + 1) + 1;  // after the filter byte, 0: none
        if (indices === null) {
          for (let x = 0; x < width; ++x) {
            raw[at + 3 * x] = rgba[4 * x];
            raw[at + 3 * x + 1] = rgba[4 * x + 1];
            raw[at + 3 * x + 2] = rgba[4 * x + 2];
          }
          return;
        }
        const perByte = 8 / depth;
        for (let x = 0; x < width; ++x)
          raw[at + Math.floor(x / perByte)] |= indices[x] << (8 - depth * (x % perByte + 1));
      },
      // made: {seed, dots, crossEyed, depths (the maps' names, none for text), frameMs,
      // text or null}.
      async finish(made) {
        const header = new Uint8Array(13);
        header.set(bigEndian(width), 0);
        header.set(bigEndian(height), 4);
        header.set([depth, picture.palette ? 3 : 2, 0, 0, 0], 8);
        const perMetre = Math.floor(kDpi / 0.0254 + 0.5);
        const notes = [
          ['Software', 'zelvane-make ' + picture.version],
          ['Zelvane:make', describe(made, width, height)],
          ['Zelvane:seed', String(made.seed)],
          ['Zelvane:separations', 'far ' + picture.far + ' near ' + picture.near],
        ];
        const compressed = [];
        for (const rows of raws) {
          compressed.push(new Uint8Array(await new Response(new Blob([rows]).stream()
              .pipeThrough(new CompressionStream('deflate'))).arrayBuffer()));
        }
        const parts = [new Uint8Array(kSignature), ...chunk('IHDR', header)];
        // Played for ever; every frame the whole picture, replacing the one before.
        if (frames > 1) parts.push(...chunk('acTL', new Uint8Array([...bigEndian(frames),
                                                                    ...bigEndian(0)])));
        if (picture.palette) parts.push(...chunk('PLTE', picture.palette));
        parts.push(...chunk('pHYs', new Uint8Array([...bigEndian(perMetre),
                                                    ...bigEndian(perMetre), 1])));
        for (const [keyword, text] of notes) {
          const key = latin1(keyword), body = latin1(text);
          const both = new Uint8Array(key.length + 1 + body.length);
          both.set(key, 0);
          both.set(body, key.length + 1);
          parts.push(...chunk('tEXt', both));
        }
        let sequence = 0;
        compressed.forEach(function (data, k) {
          if (frames > 1) {
            parts.push(...chunk('fcTL', new Uint8Array([
              ...bigEndian(sequence++), ...bigEndian(width), ...bigEndian(height),
              ...bigEndian(0), ...bigEndian(0), ...u16(made.frameMs), ...u16(1000), 0, 0])));
          }
          if (k === 0) {
            parts.push(...chunk('IDAT', data));
          } else {
            const numbered = new Uint8Array(4 + data.length);
            numbered.set(bigEndian(sequence++), 0);
            numbered.set(data, 4);
            parts.push(...chunk('fdAT', numbered));
          }
        });
        parts.push(...chunk('IEND', new Uint8Array(0)));
        return new Blob(parts, {type: 'image/png'});
      },
    };
  }

  return {start: start};
})();
