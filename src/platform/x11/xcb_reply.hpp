// Small XCB helpers shared by every connection of the X11 backend: replies and events freed on
// scope exit, atoms by name and back.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace pemo::platform::x11 {

template <class T>
struct FreeXcbReply {
  void operator()(T* reply) const { std::free(reply); }  // NOLINT: XCB replies are malloc'ed
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeXcbReply<T>>;

// The atom named `name`, created when missing; None when the server does not answer.
[[nodiscard]] xcb_atom_t intern_atom(xcb_connection_t* c, std::string_view name);
// The name of `atom`; empty when it has none.
[[nodiscard]] std::string atom_name(xcb_connection_t* c, xcb_atom_t atom);

}  // namespace pemo::platform::x11
