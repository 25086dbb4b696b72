#pragma once
// Where a picture's depth and texture come from: rows read top down, one at a time, so that a
// picture never needs its depth map whole.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace zelvane::maker {

class DepthRows {
 public:
  virtual ~DepthRows() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The next row, levels 0 (black) to 65535 (white).
  virtual base::Status readRow(std::span<std::uint16_t> row) = 0;
  // The same into row, made the width long; a source that reads ahead gives its own buffer
  // in row's place.
  virtual base::Status takeRow(std::vector<std::uint16_t>& row) {
    row.resize(std::size_t(width()));
    return readRow(row);
  }
};

// A depth map held whole: a text's, which is small, and the tests'.
class HeldDepth final : public DepthRows {
 public:
  HeldDepth(int width, int height, std::vector<std::uint16_t> levels)
      : width_(width), height_(height), levels_(std::move(levels)) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  base::Status readRow(std::span<std::uint16_t> row) override;

 private:
  int width_;
  int height_;
  std::vector<std::uint16_t> levels_;
  int next_ = 0;
};

}  // namespace zelvane::maker
