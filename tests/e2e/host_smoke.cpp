// Desktop smoke test: boots the GTK host with the real embedded pages and a tiny command handler,
// then checks from outside what a user would see and what the pages receive. Run it through
// run_desktop.sh (Xvfb, a D-Bus session, a compositing manager).
//
// host_smoke --out <folder> --compositor-pid <pid>     the checks; "N passed, N failed" at the end
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include "e2e/page_checks.hpp"
#include "e2e/smoke_checks.hpp"
#include "platform/gtk/gtk_host.hpp"
#include "platform/gtk/software_rendering.hpp"
#include "webapp/app_config.hpp"
#include "webapp/embedded_assets.hpp"

namespace pemo::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kMagicIdle =
    R"({"phase":"idle","bubbleText":null,"canConfirmConsent":false,"canTriggerCast":false,"canUndo":false})";

struct Args {
  std::filesystem::path out = ".";
  pid_t compositor = 0;
};

class Smoke : public PageChecks {
 public:
  Smoke(platform::gtk::GtkHost& host, Args args) : PageChecks(host), args_(std::move(args)) {}

  void page_ready(std::string_view label) {
    const std::lock_guard lock(mutex_);
    ++ready_[std::string(label)];
  }
  int ready_count(const std::string& label) {
    const std::lock_guard lock(mutex_);
    return ready_[label];
  }

  bool command(const platform::PageCall& call, const platform::Responder& respond) {
    if (call.command == "echo") {
      respond(call.args_json.value_or("null"));
      return true;
    }
    if (call.command == "smoke_fail") {
      respond(std::unexpected(std::string("refused: 汀禾 \"quoted\"")));
      return true;
    }
    return false;
  }

  int run_checks() {
    wait_until(
        "both pages signal ready", [&] { return ready_count("pet") > 0 && ready_count("optimizer") > 0; }, 60s);
    check_windows();
    check_character();
    check_commands();
    check_events();
    check_bus();
    check_storage();
    check_headers();
    check_navigation();
    check_transparency();
    check_mask_follows_frames();
    return summary();
  }

 private:
  // Both pages' counts come from listeners this test registers through the page's IPC object
  // (register_counters).
  std::string count_of(const std::string& label, const std::string& event) {
    auto r = eval(label, "return window.__smokeCounts?.['" + event + "'] ?? 0;");
    return r ? *r : "error: " + r.error();
  }

  // Each page receives its events in the order they were sent: once an event sent now has reached
  // both, so has (or never will) every event sent before it.
  void delivered_so_far() {
    const auto before_pet = count_of("pet", "pemo://smoke-after");
    const auto before_optimizer = count_of("optimizer", "pemo://smoke-after");
    (void)host_.emit("pemo://smoke-after", "null");
    wait_until("a later event reaches both pages", [&] {
      return count_of("pet", "pemo://smoke-after") != before_pet &&
             count_of("optimizer", "pemo://smoke-after") != before_optimizer;
    });
  }

  void register_counters(const std::string& label) {
    expect_eval("the test's listeners are registered on the " + label + " page", label,
                "window.__smokeCounts = {};"
                "for (const name of ['pemo://optimizer-opened', 'pemo://bus', 'pemo://smoke-after']) {"
                "  await window.__PEMO_IPC__.invoke('plugin:event|listen', {event: name});"
                "  window.__PEMO_IPC__.listen(name, () => {"
                "    window.__smokeCounts[name] = (window.__smokeCounts[name] ?? 0) + 1; });"
                "} return true;",
                "true");
  }

  std::string pet_bubble() {
    return eval("pet", "return document.querySelector('.pemo-bubble')?.textContent ?? null;").value_or("error");
  }

  void check_windows() {
    auto pet = host_.x_window("pet");
    if (!pet) return report(false, "pet window exists", pet.error());
    auto state = query_x_window(*pet);
    if (!state) return report(false, "pet window state", state.error());
    report(state->viewable, "pet window is mapped");
    report(state->width == 180 && state->height == 220, "pet window is 180 x 220",
           std::to_string(state->width) + " x " + std::to_string(state->height));
    const auto has = [&](const char* atom) {
      return std::find(state->net_wm_state.begin(), state->net_wm_state.end(), atom) != state->net_wm_state.end();
    };
    report(has("_NET_WM_STATE_ABOVE") && has("_NET_WM_STATE_SKIP_TASKBAR") && has("_NET_WM_STATE_SKIP_PAGER"),
           "pet window is kept above and out of taskbar and pager");
    report(!state->accepts_input, "pet window never takes keyboard focus");
    report(state->title == "汀禾", "pet window title", state->title);
    auto visible = host_.is_visible("optimizer");
    report(visible && !*visible, "optimizer window is not shown");
    auto opt = host_.x_window("optimizer");
    report(!opt || !query_x_window(*opt).value_or(XWindowState{}).viewable, "optimizer window is not mapped");
    expect_eval("pages run in host mode", "pet",
                "return window.__PEMO_IPC__ && document.querySelector('.pemo-pet-window') ? 'host' : 'browser';",
                "\"host\"");
    expect_eval("the optimizer panel runs in host mode", "optimizer",
                "return document.querySelector('.pemo-glass-panel').dataset.mode;", "\"host\"");
  }

  // The fox is painted on the pet's canvas from the embedded strips (not the missing-art glyph),
  // and the canvas stays transparent around her.
  void check_character() {
    const std::string painted =
        "const c = document.querySelector('.pemo-pet-stage canvas'); if (!c || c.dataset.clip !== 'idle_loop') "
        "return 0; const d = c.width / 180; const px = c.getContext('2d').getImageData(40 * d, 30 * d, 100 * d, "
        "150 * d).data; let n = 0; for (let i = 3; i < px.length; i += 4) if (px[i] > 0) n++; return n;";
    wait_until(
        "the pet canvas draws the fox from the embedded strips",
        [&] { return std::atoi(eval("pet", painted).value_or("0").c_str()) > 2000; }, 30s);
    expect_eval("the pet canvas is transparent around the fox", "pet",
                "const c = document.querySelector('.pemo-pet-stage canvas'); return c.getContext('2d')"
                ".getImageData(0, 0, 20, 20).data.every((v) => v === 0);",
                "true");
    check_reduced_motion();
  }

  void animations(gboolean on) {
    (void)on_main([on]() -> platform::Result<bool> {
      g_object_set(gtk_settings_get_default(), "gtk-enable-animations", on, nullptr);
      return true;
    });
  }
  bool render_mode_is(const char* mode) {
    return eval("pet", "return document.querySelector('.pemo-pet-stage canvas')?.dataset.renderMode ?? null;")
               .value_or("") == std::string("\"") + mode + "\"";
  }

  // WebKitGTK answers the pages' prefers-reduced-motion from GTK's animation setting.
  void check_reduced_motion() {
    const auto mode_is = [&](const char* mode) { return render_mode_is(mode); };
    animations(FALSE);
    wait_until("with gtk-enable-animations off the pet canvas reports \"reduced\"", [&] { return mode_is("reduced"); });
    animations(TRUE);
    wait_until("with animations on again the pet canvas draws normally", [&] { return mode_is("normal"); });
  }

  void check_commands() {
    // Compared as the page's own JSON text: WebKit hands a script's object result over without its
    // key order.
    expect_eval("a command round-trips with its arguments", "pet",
                "return JSON.stringify(await window.__PEMO_IPC__.invoke('echo', {text: '汀禾 \"q\" \\\\ ok', n: 7}));",
                R"("{\"text\":\"汀禾 \\\"q\\\" \\\\ ok\",\"n\":7}")");
    expect_eval("a rejection reaches the page as its text", "optimizer",
                "try { await window.__PEMO_IPC__.invoke('smoke_fail'); return 'resolved'; } catch (e) { return e; }",
                R"("refused: 汀禾 \"quoted\"")");
    expect_eval(
        "an unknown command is rejected", "pet",
        "try { await window.__PEMO_IPC__.invoke('no_such_command'); return 'resolved'; } catch (e) { return e; }",
        R"("Command no_such_command not found")");
    expect_eval("a framework command outside the access list is refused", "optimizer",
                "try { await window.__PEMO_IPC__.invoke('plugin:window|set_size', {}); return 'resolved'; } catch (e) "
                "{ return e; }",
                R"("Command plugin:window|set_size not allowed by ACL")");
    expect_eval(
        "the outer position is answered in pixels", "pet",
        "const p = await window.__PEMO_IPC__.invoke('plugin:window|outer_position'); return typeof p.x + typeof p.y;",
        R"("numbernumber")");
  }

  void check_events() {
    register_counters("pet");
    register_counters("optimizer");
    // Sent from on_ready, before either page had subscribed: the pet shows its bubble text.
    wait_until("an event sent before the page was ready is delivered",
               [&] { return pet_bubble() == R"("汀禾 smoke")"; });
    (void)host_.emit("pemo://magic-state", kMagicIdle);
    wait_until("the pet's bubble goes with the text", [&] { return pet_bubble() == "null"; });
    (void)host_.emit("pemo://optimizer-opened", R"({"pointerSide":"left"})");
    wait_until("a back-end event reaches the pet page",
               [&] { return count_of("pet", "pemo://optimizer-opened") != "0"; });
    wait_until("a back-end event reaches the optimizer page",
               [&] { return count_of("optimizer", "pemo://optimizer-opened") != "0"; });
    delivered_so_far();
    report(count_of("pet", "pemo://optimizer-opened") == "1" && count_of("optimizer", "pemo://optimizer-opened") == "1",
           "each page receives the event once");
    expect_eval("the optimizer shell reads the payload", "optimizer",
                "return document.querySelector('.pemo-panel-pointer').className;", "\"pemo-panel-pointer is-left\"");
  }

  void check_bus() {
    // The shell's close button announces OPTIMIZER_CLOSED on the page bus, then asks to be dismissed.
    auto clicked =
        eval("optimizer", "document.querySelector('.pemo-header-actions > button:last-child').click(); return true;");
    report(clicked.has_value(), "the panel's close button is clicked");
    wait_until("a page bus message reaches both pages",
               [&] { return count_of("pet", "pemo://bus") != "0" && count_of("optimizer", "pemo://bus") != "0"; });
    delivered_so_far();
    report(count_of("pet", "pemo://bus") == "1" && count_of("optimizer", "pemo://bus") == "1",
           "each page receives the bus message exactly once",
           count_of("pet", "pemo://bus") + "/" + count_of("optimizer", "pemo://bus"));
  }

  void check_storage() {
    expect_eval("the pet page writes local storage", "pet",
                "localStorage.setItem('pemo_smoke_v1', 'written by pet'); return true;", "true");
    expect_eval("the pages share one origin", "optimizer", "return location.origin;", "\"pemo://app\"");
    wait_until("the optimizer page reads what the pet page wrote", [&] {
      return eval("optimizer", "return localStorage.getItem('pemo_smoke_v1');").value_or("") == "\"written by pet\"";
    });
  }

  void check_headers() {
    expect_eval("pages are served with nosniff and their own policy as a header", "pet",
                "const r = await fetch('/pet.html'); const css = await fetch(document.querySelector("
                "'link[rel=stylesheet]').href); const meta = document.querySelector("
                "'meta[http-equiv=\"Content-Security-Policy\"]').content; return [r.headers.get("
                "'x-content-type-options'), r.headers.get('content-security-policy') === meta, meta.includes("
                "\"frame-src 'none'\"), css.headers.get('content-type'), "
                "document.querySelector('link[rel=stylesheet]').sheet !== null];",
                R"(["nosniff",true,true,"text/css",true])");
  }

  void check_navigation() {
    (void)eval("pet", "location.href = 'https://example.invalid/'; return true;");
    (void)eval("pet", "location.href = 'file:///etc/hostname'; return true;");
    expect_eval("a new window is refused", "pet", "return window.open('https://example.invalid/') === null;", "true");
    std::this_thread::sleep_for(500ms);
    expect_eval("the pet page stays on its own origin", "pet", "return location.href;", "\"pemo://app/pet.html\"");
  }

  void check_transparency() {
    wait_until("the compositing manager is running", [&] {
      return on_main(
                 []() -> platform::Result<bool> { return gdk_screen_is_composited(gdk_screen_get_default()) != FALSE; })
          .value_or(false);
    });
    (void)host_.set_position("pet", {200, 150});
    std::this_thread::sleep_for(800ms);
    auto pet = host_.x_window("pet");
    if (!pet) return report(false, "pet window for the screenshot", pet.error());
    screen_check("composited", *pet);
    check_window_pixels_clear_outside_character(*pet);
    if (args_.compositor > 0) {
      set_root_background(0x3366cc);
      kill(args_.compositor, SIGTERM);
      wait_until("without a compositor the pet window is cut to its painted pixels", [&] {
        auto rects = bounding_shape_rectangles(*pet);
        return rects && *rects > 1;
      });
      std::this_thread::sleep_for(500ms);
      screen_check("uncomposited", *pet);
    }
  }

  // Without a compositing manager (check_transparency ended it) the pet window's shape follows the
  // page's frames: a still pet (reduced motion shows one frame) costs no snapshot, a new window
  // size or an animated pet does.
  void check_mask_follows_frames() {
    const auto rebuilds = [&] {
      return host_.shape_mask("pet").value_or(platform::gtk::GtkHost::ShapeMask{}).rebuilds;
    };
    if (!host_.shape_mask("pet").value_or(platform::gtk::GtkHost::ShapeMask{}).masked)
      return report(false, "the pet window is shape-masked without a compositing manager");
    animations(FALSE);
    wait_until("the pet is still (reduced motion)", [&] { return render_mode_is("reduced"); });
    // The page's own start-up wave and time-of-day greeting change her for a few seconds.
    wait_until(
        "the page's start-up reactions are over",
        [&] {
          const auto before = rebuilds();
          std::this_thread::sleep_for(1s);
          return rebuilds() == before;
        },
        20s);
    const auto still = rebuilds();
    std::this_thread::sleep_for(2s);
    report(rebuilds() == still, "a still pet's mask is not rebuilt in 2 s", std::to_string(rebuilds() - still));
    (void)host_.set_size("pet", {200, 240});
    wait_until("a new window size rebuilds the mask", [&] { return rebuilds() > still; });
    (void)host_.set_size("pet", {180, 220});
    animations(TRUE);
    wait_until("the pet moves again", [&] { return render_mode_is("normal"); });
    const auto moving = rebuilds();
    std::this_thread::sleep_for(2s);
    const auto in_two_seconds = rebuilds() - moving;
    report(in_two_seconds >= 1 && in_two_seconds <= 9, "an animated pet's mask follows its frames, at most 4 a second",
           std::to_string(in_two_seconds) + " in 2 s");
  }

  // The pet page over the desktop: around the character the desktop shows through; the middle is
  // the character.
  // The fox animates, so its middle pixel can fall between two poses: the window is captured again
  // (a few times) until the middle is drawn, and the corner must be clear in every capture.
  void check_window_pixels_clear_outside_character(unsigned long pet) {
    bool corner_clear = true;
    int middle_alpha = -1;
    for (int attempt = 0; attempt < 5 && middle_alpha != 255; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(200ms);
      auto shot = on_main([&] { return capture_window(pet, args_.out / "pet-window.png"); });
      if (!shot || !shot->has_alpha) return;
      corner_clear = corner_clear && shot->at(2, 2)[3] == 0;
      middle_alpha = shot->at(90, 110)[3];
    }
    report(
        corner_clear && middle_alpha == 255, "the pet window's own pixels are clear outside the character",
        "corner clear " + std::string(corner_clear ? "yes" : "no") + ", middle alpha " + std::to_string(middle_alpha));
  }

  void screen_check(const std::string& name, unsigned long pet) {
    (void)pet;
    const int x = 200 - 20;
    const int y = 150 - 20;
    auto shot = on_main([&] { return capture_root(x, y, 220, 260, args_.out / ("pet-" + name + ".png")); });
    if (!shot) return report(false, "screenshot " + name, shot.error());
    const Rgba outside = shot->at(5, 5);
    const Rgba corner = shot->at(20 + 3, 20 + 3);
    const Rgba middle = shot->at(20 + 90, 20 + 110);
    const auto same = [](const Rgba& a, const Rgba& b) {
      for (int i = 0; i < 3; ++i) {
        if (std::abs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]) > 6) return false;
      }
      return true;
    };
    report(same(outside, corner), "screenshot " + name + ": the desktop shows through the pet window's corner");
    report(!same(outside, middle), "screenshot " + name + ": the character is drawn in the middle");
  }

  Args args_;
  std::mutex mutex_;
  std::map<std::string, int> ready_;
};

Args parse_args(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--out" && i + 1 < argc) args.out = argv[++i];
    if (a == "--compositor-pid" && i + 1 < argc) args.compositor = static_cast<pid_t>(std::stoi(argv[++i]));
  }
  return args;
}

}  // namespace
}  // namespace pemo::e2e

int main(int argc, char** argv) {
  using namespace pemo;
  const e2e::Args args = e2e::parse_args(argc, argv);
  platform::gtk::prefer_cpu_rendering_without_gpu();  // drawn as the launcher has the program draw
  e2e::Smoke* smoke = nullptr;
  auto options = e2e::program_host_options([&](std::string_view label) {
    if (smoke != nullptr) smoke->page_ready(label);
  });
  auto created = platform::gtk::GtkHost::create(std::move(options));
  if (!created) {
    std::cerr << "host_smoke: " << created.error() << "\n";
    return 2;
  }
  platform::gtk::GtkHost& host = **created;
  e2e::Smoke checks(host, args);
  smoke = &checks;
  host.set_assets(webapp::make_asset_resolver(webapp::embedded_assets()));
  host.set_handlers(platform::HostHandlers{
      .command = [&](const platform::PageCall& call,
                     platform::Responder respond) { return checks.command(call, respond); },
      .window_event = {},
      .menu = {},
      .tray = {},
      .shortcut = {},
  });
  std::thread scenario;
  std::atomic<int> code{1};
  auto result = host.run(webapp::window_definitions(), [&] {
    (void)host.emit(
        "pemo://magic-state",
        R"({"phase":"idle","bubbleText":"汀禾 smoke","canConfirmConsent":false,"canTriggerCast":false,"canUndo":false})");
    scenario = std::thread([&] {
      code = checks.run_checks();
      host.exit(code);
    });
  });
  if (scenario.joinable()) scenario.join();
  if (!result) {
    std::cerr << "host_smoke: " << result.error() << "\n";
    return 2;
  }
  return *result;
}
