#pragma once
// Depth rows read on a thread of their own, ahead of the thread that hands bands out: at a
// full-size map, inflating and unfiltering is the longest single job of a picture, and the
// handing out, copying and writing go on beside it instead of after each row.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "maker/depth_rows.h"

namespace zelvane::maker {

class ReadAhead final : public DepthRows {
 public:
  // Starts reading source at once, at most rowsAhead rows before they are taken.
  ReadAhead(std::unique_ptr<DepthRows> source, int rowsAhead);
  // Stops the reading, wherever it is.
  ~ReadAhead() override;

  int width() const override { return width_; }
  int height() const override { return height_; }
  base::Status readRow(std::span<std::uint16_t> row) override;
  // The row read, in row's place: no copy.
  base::Status takeRow(std::vector<std::uint16_t>& row) override;

 private:
  void read();

  std::unique_ptr<DepthRows> source_;
  const int width_;
  const int height_;
  const std::size_t rowsAhead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint16_t>> ready_;
  std::vector<std::vector<std::uint16_t>> free_;  // rows given back, to read into again
  base::Status failed_;  // where the source failed, after the rows before it
  bool ended_ = false;   // nothing more comes
  bool stopping_ = false;
  std::thread thread_;  // last: it starts when all the rest is ready
};

}  // namespace zelvane::maker
