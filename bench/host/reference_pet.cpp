// What WebKit itself costs for a pet: the floor host_desktop.sh measures the program against. One
// transparent, undecorated, keep-above 180 x 220 window holding one web view with a clear
// background, set up as the program sets up its own (the same rendering variables without a GPU, the
// same web-context cache model, memory-pressure limits and sandbox, compositing kept), whose page
// draws a 24-frame strip of 256 x 256 pictures, scaled once to the stage, on a canvas: one frame
// every 1000/15 ms, or once when the user prefers reduced motion (GTK's animations off). The
// pictures are drawn by the page itself, a round creature breathing and wagging its tail.
//
//   reference_pet [title]     the window's title ("reference pet" when not given)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/software_rendering.hpp"
#include "platform/gtk/web_sandbox.hpp"

namespace {

constexpr int kWidth = 180;
constexpr int kHeight = 220;
// As the program's web context: a budget far below WebKit's default share of the machine.
constexpr guint kMemoryLimitMb = 200;

constexpr const char* kPage = R"PAGE(<!doctype html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; background: transparent; overflow: hidden; }
canvas { display: block; width: 180px; height: 220px; }
</style></head><body><canvas id="stage"></canvas><script>
'use strict';
const FRAMES = 24, SIDE = 256, SHOWN = 180, TOP = 36;
const ratio = Math.min(window.devicePixelRatio || 1, 3);

// One picture of the strip: a body that breathes, a tail that wags, eyes that blink at the end.
function drawPicture(g, i) {
  const phase = (i / FRAMES) * Math.PI * 2;
  const breath = 1 + 0.035 * Math.sin(phase);
  g.save();
  g.translate(SIDE / 2, SIDE * 0.62);
  g.strokeStyle = '#d9822b';
  g.lineWidth = 18;
  g.lineCap = 'round';
  g.beginPath();
  g.moveTo(-60, 40);
  g.quadraticCurveTo(-120, 10 + 25 * Math.sin(phase * 2), -100, -60 + 20 * Math.cos(phase * 2));
  g.stroke();
  const fur = g.createRadialGradient(-20, -40, 10, 0, 0, 110);
  fur.addColorStop(0, '#ffd9a8');
  fur.addColorStop(1, '#e8913a');
  g.fillStyle = fur;
  g.beginPath();
  g.ellipse(0, 0, 78 * breath, 84 / breath, 0, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = '#e8913a';
  for (const side of [-1, 1]) {
    g.beginPath();
    g.moveTo(side * 30, -70);
    g.lineTo(side * 62, -112);
    g.lineTo(side * 70, -52);
    g.closePath();
    g.fill();
  }
  const open = i >= FRAMES - 2 ? 0.15 : 1;
  g.fillStyle = '#2b2118';
  for (const side of [-1, 1]) {
    g.beginPath();
    g.ellipse(side * 26, -18, 7, 9 * open, 0, 0, Math.PI * 2);
    g.fill();
  }
  g.restore();
}

// The strip at its drawn size, so that each frame is a plain copy.
function scaledStrip() {
  const pictures = document.createElement('canvas');
  pictures.width = FRAMES * SIDE;
  pictures.height = SIDE;
  const g = pictures.getContext('2d');
  for (let i = 0; i < FRAMES; i++) {
    g.save();
    g.translate(i * SIDE, 0);
    drawPicture(g, i);
    g.restore();
  }
  const side = Math.round(SHOWN * ratio);
  const strip = document.createElement('canvas');
  strip.width = FRAMES * side;
  strip.height = side;
  strip.getContext('2d').drawImage(pictures, 0, 0, strip.width, strip.height);
  return { strip, side };
}

const stage = document.getElementById('stage');
stage.width = Math.round(180 * ratio);
stage.height = Math.round(220 * ratio);
const context = stage.getContext('2d');
const { strip, side } = scaledStrip();
let frame = 0;
function draw() {
  context.clearRect(0, 0, stage.width, stage.height);
  context.drawImage(strip, frame * side, 0, side, side, 0, Math.round(TOP * ratio), side, side);
  frame = (frame + 1) % FRAMES;
}
function tick() {
  draw();
  setTimeout(tick, 1000 / 15);
}
if (matchMedia('(prefers-reduced-motion: reduce)').matches) draw();
else tick();
</script></body></html>
)PAGE";

WebKitWebContext* make_context() {
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kMemoryLimitMb);
  webkit_memory_pressure_settings_set_strict_threshold(pressure, 0.75);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, 0.5);
  webkit_website_data_manager_set_memory_pressure_settings(pressure);
  webkit_memory_pressure_settings_free(pressure);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (pemo::platform::gtk::web_sandbox_can_start()) webkit_web_context_set_sandbox_enabled(context, TRUE);
  return context;
}

GtkWidget* make_window(const char* title) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(window);
  gtk_window_set_title(win, title);
  gtk_window_set_decorated(win, FALSE);
  gtk_window_set_keep_above(win, TRUE);
  gtk_window_set_skip_taskbar_hint(win, TRUE);
  gtk_window_set_skip_pager_hint(win, TRUE);
  gtk_window_set_accept_focus(win, FALSE);
  gtk_window_set_resizable(win, FALSE);
  gtk_widget_set_size_request(window, kWidth, kHeight);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) gtk_widget_set_visual(window, rgba);
  gtk_widget_set_app_paintable(window, TRUE);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  pemo::platform::gtk::prefer_cpu_rendering_without_gpu();
  gtk_init(&argc, &argv);
  WebKitWebContext* context = make_context();
  GtkWidget* window = make_window(argc > 1 ? argv[1] : "reference pet");
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &clear);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(view, kPage, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
