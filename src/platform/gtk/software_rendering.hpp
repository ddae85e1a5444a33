// How the pages are drawn on a machine without a GPU, shared by the program and its launcher (which
// needs nothing but the C library). WebKit keeps its compositing mode everywhere: without it, a
// transparent page's updates are blended over the pixels they replace in WebKit's own backing
// store, so a moved sprite leaves a trail and a repainted soft edge darkens. Without a DRM render
// node Mesa can only draw with llvmpipe, on the CPU: Skia then paints the layers through a
// software GL for nothing (its own CPU painting shows the panel's first frame in half the time),
// and llvmpipe wakes a rasteriser thread per core for every frame of a window a few hundred pixels
// wide (two keep the panel's first frame as quick and cost a fifth less at rest). A machine with a
// render node keeps what WebKit and Mesa pick there.
#pragma once

#include <dirent.h>

#include <cstdlib>
#include <cstring>

namespace pemo::platform::gtk {

inline constexpr const char* kRenderNodeFolder = "/dev/dri";
// The variables set without a GPU, each only when the user has not set it already.
inline constexpr const char* kSoftwareRenderingVariables[][2] = {
    {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"},
    {"LP_NUM_THREADS", "2"},
};

// True when the folder holds a DRM render node ("renderD128" and up): a GPU Mesa can draw with.
[[nodiscard]] inline bool has_render_node(const char* folder) {
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Runs before any library that reads these variables has started (the launcher, before exec), and
// before the web process is spawned, which inherits them.
inline void prefer_cpu_rendering_without_gpu(const char* render_node_folder = kRenderNodeFolder) {
  if (has_render_node(render_node_folder)) return;
  for (const auto& [name, value] : kSoftwareRenderingVariables) ::setenv(name, value, 0);
}

}  // namespace pemo::platform::gtk
