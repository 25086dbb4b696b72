/*
 * Holds the names of the adapters to a one-to-one mapping: adapterName turns each value into a
 * name, adapterNamed must turn that name back, and near misses must give no adapter.
 */
#include "pc/adapter_names.h"

#include <gtest/gtest.h>

#include <set>

namespace zelvane::pc {
namespace {

// Kept by hand: an adapter missing here is not tried by the loop below.
constexpr Adapter kEveryAdapter[] = {Adapter::None,    Adapter::CGA,      Adapter::MCGA,
                                     Adapter::EGAMono, Adapter::EGA64,    Adapter::EGA,
                                     Adapter::VGA,     Adapter::Hercules, Adapter::PC3270};

TEST(AdapterNames, EveryAdapterHasOneNameThatGivesItBack) {
  std::set<std::string_view> names;
  for (Adapter adapter : kEveryAdapter) {
    const std::string_view name = adapterName(adapter);
    SCOPED_TRACE(name);
    EXPECT_NE(name, "?");
    EXPECT_EQ(adapterNamed(name), adapter);
    names.insert(name);
  }
  // The set drops repeats, so two adapters sharing a name would leave it too small.
  EXPECT_EQ(names.size(), std::size(kEveryAdapter));
  EXPECT_EQ(adapterNames().size(), std::size(kEveryAdapter));
  EXPECT_EQ(adapterNameList(), "vga, ega, ega64, egamono, cga, mcga, herc, pc3270, none");
}

TEST(AdapterNames, OnlyExactNamesAreKnown) {
  for (std::string_view name : {"", "VGA", "vga ", "hercules", "ega6"})
    EXPECT_EQ(adapterNamed(name), std::nullopt) << '"' << name << '"';
}

}  // namespace
}  // namespace zelvane::pc
