/*
 * Runs a row source on a thread of its own and passes its rows, in order, to the taking thread
 * through a bounded queue. One mutex guards the queue, the buffers given back and the end, failure
 * and stop flags. One condition variable signals both a row ready and room for another, so every
 * change wakes all waiters.
 */
#include "maker/read_ahead.h"

#include <algorithm>

namespace zelvane::maker {

ReadAhead::ReadAhead(std::unique_ptr<DepthRows> source, int rowsAhead)
    : source_(std::move(source)),
      width_(source_->width()),
      height_(source_->height()),
      rowsAhead_(std::size_t(std::max(1, rowsAhead))) {
  // A source without rows never enters the loop in read(), so without this takeRow would wait for
  // ever.
  ended_ = height_ <= 0;
  thread_ = std::thread([this] { read(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReadAhead::read() {
  for (int y = 0; y < height_; ++y) {
    std::vector<std::uint16_t> row;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || ready_.size() < rowsAhead_; });
      if (stopping_) return;
      // The rows taken come back as they are let go: no fresh pages for most rows.
      if (!free_.empty()) {
        row = std::move(free_.back());
        free_.pop_back();
      }
    }
    row.resize(std::size_t(width_));
    // Read with the lock open, so that rows can be taken meanwhile.
    const base::Status status = source_->readRow(row);
    {
      std::lock_guard lock(mutex_);
      if (!status) {
        failed_ = status;
        ended_ = true;
      } else {
        ready_.push_back(std::move(row));
        ended_ = y + 1 == height_;
      }
    }
    changed_.notify_all();
    if (!status) return;
  }
}

base::Status ReadAhead::takeRow(std::vector<std::uint16_t>& row) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !ready_.empty() || ended_; });
  // Rows read before a failure are handed out first; the failure is kept and comes back on each
  // later call.
  if (ready_.empty()) return !failed_ ? failed_ : base::failure("no more rows");
  // The caller's old row serves a later one.
  std::swap(row, ready_.front());
  free_.push_back(std::move(ready_.front()));
  ready_.pop_front();
  lock.unlock();
  changed_.notify_all();
  return {};
}

base::Status ReadAhead::readRow(std::span<std::uint16_t> row) {
  std::vector<std::uint16_t> taken;
  if (base::Status status = takeRow(taken); !status) return status;
  if (row.size() != taken.size()) return base::failure("no more rows");
  std::copy(taken.begin(), taken.end(), row.begin());
  return {};
}

}  // namespace zelvane::maker
