#include "pc/clib.h"

#include <vector>

#include "pc/library_hooks.h"
#include "tests/harness.h"

namespace zelvane::tests {
namespace {

class RandomLoop : public Machine {};

// A loop's draws are rand()'s numbers in rand()'s order, and the generator goes on after the
// loop where the loop left it; a replacement source is used as rand() uses it.
TEST_F(RandomLoop, DrawsContinueTheSequenceOfRandAndHandItBack) {
  srand(4711);
  std::vector<int> expected;
  for (int i = 0; i < 301; ++i) expected.push_back(rand());

  srand(4711);
  std::vector<int> drawn;
  for (int loop = 0; loop < 3; ++loop)
    withRandomDraws([&drawn](auto& draws) {
      for (int i = 0; i < 100; ++i) drawn.push_back(draws.next());
    });
  drawn.push_back(rand());
  EXPECT_EQ(drawn, expected);

  int calls = 0;
  pc::setRandomSource([&calls] { return 0x10000 + ++calls; });
  srand(4711);
  std::vector<int> replaced;
  withRandomDraws([&replaced](auto& draws) {
    for (int i = 0; i < 3; ++i) replaced.push_back(draws.next());
  });
  replaced.push_back(rand());
  pc::setRandomSource(nullptr);
  EXPECT_EQ(replaced, (std::vector<int>{1, 2, 3, 4}));
  // The replacement drew in the built-in generator's stead: its state stayed at the seed.
  EXPECT_EQ(rand(), expected[0]);
}

}  // namespace
}  // namespace zelvane::tests
