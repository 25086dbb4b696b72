#pragma once
// A depth map written as a person or another maker reads one: a 16-bit grey PNG, white near.
#include <cstdint>
#include <functional>
#include <span>

#include "base/result.h"

namespace zelvane::maker {

using ByteSink = std::function<base::Status(std::span<const std::uint8_t>)>;

// levels: width x height, row after row, 0 far to 65535 near.
base::Status writeDepthPng(int width, int height, std::span<const std::uint16_t> levels,
                           const ByteSink& sink);

}  // namespace zelvane::maker
