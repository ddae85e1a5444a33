// RAII holders for GLib/GTK/X resources: each frees its resource with the library's own function.
#pragma once

#include <memory>

#include <glib-object.h>
#include <glib.h>

namespace pemo::platform::gtk {

template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* p) const noexcept {
    if (p != nullptr) Free(p);
  }
};

// A reference to a GObject; adopts the reference it is given.
template <class T>
using GObjectPtr = std::unique_ptr<T, FreeWith<g_object_unref>>;

template <class T>
[[nodiscard]] GObjectPtr<T> adopt(T* p) {
  return GObjectPtr<T>(p);
}
// Takes a new reference to an object owned elsewhere.
template <class T>
[[nodiscard]] GObjectPtr<T> retain(T* p) {
  return GObjectPtr<T>(p != nullptr ? static_cast<T*>(g_object_ref(p)) : nullptr);
}

using GCharPtr = std::unique_ptr<char, FreeWith<g_free>>;
using GErrorPtr = std::unique_ptr<GError, FreeWith<g_error_free>>;

}  // namespace pemo::platform::gtk
