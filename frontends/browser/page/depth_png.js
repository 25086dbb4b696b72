// Depth maps read as zelvane-make reads them, so the panel's levels are the command's: 16-bit
// values kept whole, colour to grey by the same weights and rounding (truncated at eight bits,
// rounded at sixteen), transparency composed on black. The browser's own decoder gives eight
// bits only. Interlaced files are left to it.
'use strict';

window.zelvaneDepthPng = (function () {
  const kSignature = [137, 80, 78, 71, 13, 10, 26, 10];
  const kRed = 6968, kGreen = 23434, kBlue = 2366;  // of 32768
  const kChannels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4};

  function uint32(bytes, at) {
    return (bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]) >>> 0;
  }

  function paeth(a, b, c) {
    const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  }

  // The first `size` bytes the parts inflate to, fewer where the stream ends first: what it
  // holds past the picture is never inflated, however long it would be.
  async function inflateAtMost(parts, size) {
    const out = new Uint8Array(size);
    let got = 0;
    const reader =
        new Blob(parts).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
    try {
      while (got < size) {
        const {done, value} = await reader.read();
        if (done) break;
        const take = Math.min(value.length, size - got);
        out.set(value.subarray(0, take), got);
        got += take;
      }
    } finally {
      reader.cancel().catch(function () {});
    }
    return out.subarray(0, got);
  }

  // {width, height, levels (Uint16Array, 0 black to 65535 white)}; rejects with a reason, or
  // with null where the browser's decoder should read it instead.
  async function read(buffer, mostPixels) {
    const bytes = new Uint8Array(buffer);
    if (bytes.length < 33 || kSignature.some(function (b, i) { return bytes[i] !== b; }))
      throw new Error('not a PNG');
    let header = null, palette = null, transparency = null;
    const data = [];
    for (let at = 8; at + 12 <= bytes.length;) {
      const length = uint32(bytes, at);
      const type = String.fromCharCode(bytes[at + 4], bytes[at + 5], bytes[at + 6], bytes[at + 7]);
      const body = bytes.subarray(at + 8, at + 8 + length);
      if (body.length !== length) throw new Error('cut short');
      if (type === 'IHDR') {
        header = {width: uint32(body, 0), height: uint32(body, 4), depth: body[8],
                  colour: body[9], interlaced: body[12] !== 0};
      } else if (type === 'PLTE') {
        palette = body;
      } else if (type === 'tRNS') {
        transparency = body;
      } else if (type === 'IDAT') {
        data.push(body);
      } else if (type === 'IEND') {
        break;
      }
      at += 12 + length;
    }
    if (header === null || !(header.colour in kChannels)) throw new Error('not a PNG');
    const {width, height, depth, colour} = header;
    // Before anything is decoded, here or by the browser: a small file may state gigabytes.
    if (width < 1 || height < 1 || width > 16384 || height > 16384 || width * height > mostPixels)
      throw new Error('too large: ' + width + ' x ' + height);
    if (header.interlaced) throw null;
    if (colour === 3 && palette === null) throw new Error('no palette');
    const channels = kChannels[colour];
    const bitsAPixel = channels * depth;
    const rowBytes = Math.ceil(width * bitsAPixel / 8);
    const step = Math.max(1, bitsAPixel >> 3);
    const inflated = await inflateAtMost(data, (rowBytes + 1) * height);
    if (inflated.length < (rowBytes + 1) * height) throw new Error('cut short');

    const levels = new Uint16Array(width * height);
    let previous = new Uint8Array(rowBytes);
    let row = new Uint8Array(rowBytes);
    const most = (1 << depth) - 1;
    for (let y = 0; y < height; ++y) {
      const start = y * (rowBytes + 1);
      const filter = inflated[start];
      const line = inflated.subarray(start + 1, start + 1 + rowBytes);
      for (let i = 0; i < rowBytes; ++i) {
        const left = i >= step ? row[i - step] : 0;
        const up = previous[i];
        const corner = i >= step ? previous[i - step] : 0;
        const value = line[i];
        row[i] = filter === 0 ? value : filter === 1 ? value + left : filter === 2 ? value + up :
                 filter === 3 ? value + ((left + up) >> 1) : value + paeth(left, up, corner);
      }
      for (let x = 0; x < width; ++x)
        levels[y * width + x] = level(row, x);
      [previous, row] = [row, previous];
    }
    return {width: width, height: height, levels: levels};

    // Channel c of pixel x, at the file's depth.
    function sample(row, x, c) {
      if (depth === 16) return row[2 * (x * channels + c)] << 8 | row[2 * (x * channels + c) + 1];
      if (depth === 8) return row[x * channels + c];
      const bit = x * depth;
      return (row[bit >> 3] >> (8 - depth - (bit & 7))) & most;
    }
    function level(row, x) {
      let r, g, b, alpha = null;
      let wide = depth === 16;
      if (colour === 3) {
        const index = sample(row, x, 0);
        r = palette[3 * index];
        g = palette[3 * index + 1];
        b = palette[3 * index + 2];
        if (transparency !== null && index < transparency.length) alpha = transparency[index];
        wide = false;
      } else if (colour === 0 || colour === 4) {
        r = g = b = sample(row, x, 0);
        if (depth < 8) r = g = b = r * (255 / most);
        if (colour === 4) alpha = sample(row, x, 1);
        else if (transparency !== null && sample(row, x, 0) === (transparency[0] << 8 | transparency[1]))
          alpha = 0;
      } else {
        r = sample(row, x, 0);
        g = sample(row, x, 1);
        b = sample(row, x, 2);
        if (colour === 6) alpha = sample(row, x, 3);
        else if (transparency !== null && r === (transparency[0] << 8 | transparency[1]) &&
                 g === (transparency[2] << 8 | transparency[3]) &&
                 b === (transparency[4] << 8 | transparency[5]))
          alpha = 0;
      }
      const full = wide ? 65535 : 255;
      if (alpha !== null && alpha !== full) {
        // On black, rounded as the command composes.
        const unit = wide ? 65536 : 256;
        const compose = function (v) {
          const t = v * alpha + unit / 2;
          return Math.floor((t + Math.floor(t / unit)) / unit);
        };
        r = compose(r);
        g = compose(g);
        b = compose(b);
      }
      let grey;
      if (wide) grey = Math.floor((kRed * r + kGreen * g + kBlue * b + 16384) / 32768);
      else grey = r === g && g === b ? r : (kRed * r + kGreen * g + kBlue * b) >> 15;
      return wide ? grey : grey * 257;
    }
  }

  return {read: read};
})();
