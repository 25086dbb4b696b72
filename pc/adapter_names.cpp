/*
 * Holds one table pairing short names with adapters and answers lookups in both directions by
 * scanning it. The table's order is also the order adapterNames and adapterNameList give, so
 * moving a row changes what users see listed.
 */
#include "pc/adapter_names.h"

namespace zelvane::pc {

namespace {

constexpr NamedAdapter kAdapters[] = {
    {"vga", Adapter::VGA},         {"ega", Adapter::EGA},       {"ega64", Adapter::EGA64},
    {"egamono", Adapter::EGAMono}, {"cga", Adapter::CGA},       {"mcga", Adapter::MCGA},
    {"herc", Adapter::Hercules},   {"pc3270", Adapter::PC3270}, {"none", Adapter::None},
};

}  // namespace

std::span<const NamedAdapter> adapterNames() {
  return kAdapters;
}

std::optional<Adapter> adapterNamed(std::string_view name) {
  for (const NamedAdapter& entry : kAdapters)
    if (entry.name == name) return entry.adapter;
  return std::nullopt;
}

// An adapter missing from the table gives "?", which adapterNamed does not accept back.
std::string_view adapterName(Adapter adapter) {
  for (const NamedAdapter& entry : kAdapters)
    if (entry.adapter == adapter) return entry.name;
  return "?";
}

std::string adapterNameList() {
  std::string names;
  for (const NamedAdapter& entry : kAdapters) {
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

}  // namespace zelvane::pc
