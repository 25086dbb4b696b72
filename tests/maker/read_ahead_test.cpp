// The depth map read on a thread of its own: every row in order, the source's failure at the
// row where it failed, and no thread left behind when the reading is given up.
#include "maker/read_ahead.h"

#include <gtest/gtest.h>

namespace zelvane::maker {
namespace {

constexpr int kWidth = 5;

// Row y is y + 100 * x; a failure from row failAt on.
class CountedRows final : public DepthRows {
 public:
  CountedRows(int height, int failAt) : height_(height), failAt_(failAt) {}
  int width() const override { return kWidth; }
  int height() const override { return height_; }
  base::Status readRow(std::span<std::uint16_t> row) override {
    if (next_ >= failAt_)
      return base::failure("map.png: the file ends at row " + std::to_string(next_));
    for (int x = 0; x < kWidth; ++x) row[std::size_t(x)] = std::uint16_t(next_ + 100 * x);
    ++next_;
    return {};
  }

 private:
  int height_;
  int failAt_;
  int next_ = 0;
};

TEST(ReadAhead, GivesEveryRowInOrderThenTheSourcesEnd) {
  struct Case {
    int height, failAt, rowsAhead;
    bool taken;  // by takeRow, else readRow
    const char* end;
  };
  const Case kCases[] = {
      {40, 40, 1, true, "no more rows"},
      {40, 40, 3, false, "no more rows"},
      {40, 7, 3, true, "map.png: the file ends at row 7"},
      {40, 0, 4, false, "map.png: the file ends at row 0"},
      {0, 0, 2, true, "no more rows"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.failAt) + " of " + std::to_string(c.height) + " rows, " +
                 std::to_string(c.rowsAhead) + " ahead");
    ReadAhead rows(std::make_unique<CountedRows>(c.height, c.failAt), c.rowsAhead);
    EXPECT_EQ(rows.width(), kWidth);
    EXPECT_EQ(rows.height(), c.height);
    std::vector<std::uint16_t> row(kWidth);
    for (int y = 0; y < c.failAt; ++y) {
      ASSERT_TRUE(c.taken ? rows.takeRow(row) : rows.readRow(row)) << y;
      ASSERT_EQ(row.size(), std::size_t(kWidth));
      for (int x = 0; x < kWidth; ++x) ASSERT_EQ(row[std::size_t(x)], y + 100 * x);
    }
    const base::Status end = c.taken ? rows.takeRow(row) : rows.readRow(row);
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error(), c.end);
    EXPECT_FALSE(rows.takeRow(row));
  }
}

// Given up with rows unread, as a failure elsewhere gives up a frame: the thread, waiting for
// room or in the middle, ends with it.
TEST(ReadAhead, EndsItsThreadWhenGivenUpEarly) {
  for (const int taken : {0, 1, 10}) {
    ReadAhead rows(std::make_unique<CountedRows>(1000, 1000), 2);
    std::vector<std::uint16_t> row;
    for (int y = 0; y < taken; ++y) ASSERT_TRUE(rows.takeRow(row));
  }
}

}  // namespace
}  // namespace zelvane::maker
