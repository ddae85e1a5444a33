// A window another application would show, for the desktop tests: its size, its EWMH type and its
// process (_NET_WM_PID) as asked, full screen when asked; prints its id and stays until it is killed.
//   x11_test_window WIDTH HEIGHT [normal|dock|utility] [fullscreen]
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
  auto* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
  const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: x11_test_window WIDTH HEIGHT [normal|dock|utility] [fullscreen]\n", stderr);
    return 2;
  }
  const auto width = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const auto height = static_cast<std::uint16_t>(std::atoi(argv[2]));
  const std::string type = argc > 3 ? argv[3] : "normal";
  const bool fullscreen = argc > 4 && std::string_view(argv[4]) == "fullscreen";
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  const std::uint32_t values[] = {screen->white_pixel};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 200, 150, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL, values);
  const auto pid = static_cast<std::uint32_t>(::getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  const xcb_atom_t kind = atom(
      c, "_NET_WM_WINDOW_TYPE_" + [&] {
        std::string upper = type;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return upper;
      }());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &kind);
  constexpr std::string_view klass("testwin\0TestWin\0", 16);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, klass.size(), klass.data());
  if (fullscreen) {
    // Asked before the map: the window manager then gives it the whole monitor.
    const xcb_atom_t state = atom(c, "_NET_WM_STATE_FULLSCREEN");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &state);
  } else {
    // Fixed size, so the window manager keeps the size asked for.
    std::uint32_t hints[18] = {};
    hints[0] = 16 | 32;  // PMinSize | PMaxSize
    hints[5] = hints[7] = width;
    hints[6] = hints[8] = height;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  }
  xcb_map_window(c, w);
  xcb_flush(c);
  std::printf("%u\n", w);
  std::fflush(stdout);
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) std::free(e);
  xcb_disconnect(c);
  return 0;
}
