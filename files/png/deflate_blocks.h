#pragma once
// Turns a whole raw deflate stream, as a compressor gives it, into a part that another part
// can follow: its last block no longer the last, and an empty stored block after it to end it
// on a byte, as zlib's sync flush ends one.
#include <cstdint>
#include <vector>

namespace zelvane::files::png {

// Walks stream's blocks to its last one, clears that block's "last" bit and appends the empty
// stored block. False, with stream as it was, when stream is not one whole deflate stream.
bool openLastBlock(std::vector<std::uint8_t>& stream);

}  // namespace zelvane::files::png
