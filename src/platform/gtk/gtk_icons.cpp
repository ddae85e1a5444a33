#include "gtk_icons.hpp"

#include <gtk/gtk.h>

namespace pemo::platform::gtk {

GObjectPtr<GdkPixbuf> pixbuf_from_png(const std::vector<unsigned char>& png) {
  if (png.empty()) return nullptr;
  const GObjectPtr<GdkPixbufLoader> loader = adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) != FALSE;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr) != FALSE;
  if (!written || !closed) return nullptr;
  return retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

void set_default_window_icons(const std::vector<std::vector<unsigned char>>& pngs) {
  std::vector<GObjectPtr<GdkPixbuf>> pictures;
  GList* list = nullptr;
  for (const auto& png : pngs) {
    if (auto picture = pixbuf_from_png(png)) {
      list = g_list_append(list, picture.get());
      pictures.push_back(std::move(picture));
    }
  }
  // GTK takes its own references to the pictures.
  if (list != nullptr) gtk_window_set_default_icon_list(list);
  g_list_free(list);
}

ArgbPixmap argb_pixmap(GdkPixbuf* picture) {
  ArgbPixmap out;
  if (picture == nullptr || gdk_pixbuf_get_bits_per_sample(picture) != 8) return out;
  out.width = gdk_pixbuf_get_width(picture);
  out.height = gdk_pixbuf_get_height(picture);
  const int channels = gdk_pixbuf_get_n_channels(picture);
  const bool alpha = gdk_pixbuf_get_has_alpha(picture) != FALSE;
  const int stride = gdk_pixbuf_get_rowstride(picture);
  const guchar* pixels = gdk_pixbuf_read_pixels(picture);
  out.argb.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < out.width; ++x) {
      const guchar* p = row + static_cast<std::ptrdiff_t>(x) * channels;
      out.argb.push_back(alpha ? p[3] : 0xFF);
      out.argb.insert(out.argb.end(), {p[0], p[1], p[2]});
    }
  }
  return out;
}

}  // namespace pemo::platform::gtk
