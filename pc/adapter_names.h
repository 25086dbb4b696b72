#pragma once
// The adapters by the short names users give them (zelvane-render --adapter, the web page's
// ?adapter=), in the order a list of them shows.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/display.h"

namespace zelvane::pc {

struct NamedAdapter {
  std::string_view name;
  Adapter adapter;
};

std::span<const NamedAdapter> adapterNames();
std::optional<Adapter> adapterNamed(std::string_view name);
std::string_view adapterName(Adapter adapter);
// "vga, ega, ...": every name, for messages.
std::string adapterNameList();

}  // namespace zelvane::pc
