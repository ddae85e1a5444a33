// The Linux backend's pure parts: reading shortcut texts, the autostart entry, which addresses are
// opened. (They need no display.)
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <gio/gdesktopappinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "core/atomic_file.hpp"
#include "platform/gtk/gobject_ptr.hpp"

#include "platform/gtk/hotkey_parse.hpp"
#include "platform/gtk/software_rendering.hpp"
#include "platform/gtk/url_opener.hpp"
#include "platform/gtk/web_sandbox.hpp"
#include "platform/gtk/webkit_scheme.hpp"
#include "platform/gtk/xdg_autostart.hpp"

namespace pemo::platform::gtk {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kAlt = static_cast<std::uint8_t>(HotkeyModifier::alt);
constexpr std::uint8_t kCtrl = static_cast<std::uint8_t>(HotkeyModifier::control);
constexpr std::uint8_t kShift = static_cast<std::uint8_t>(HotkeyModifier::shift);
constexpr std::uint8_t kSuper = static_cast<std::uint8_t>(HotkeyModifier::super);

TEST(HotkeyParse, reads_modifiers_and_one_main_key_in_any_case_and_spacing) {
  struct Case {
    std::string_view text;
    Hotkey expected;
  };
  const Case cases[] = {
      {"Alt+S", {kAlt, XK_s}},
      {"  alt + s ", {kAlt, XK_s}},
      {"Ctrl+Shift+KeyK", {kCtrl | kShift, XK_k}},
      {"CommandOrControl+Alt+E", {kCtrl | kAlt, XK_e}},
      {"cmd+option+F12", {kSuper | kAlt, XK_F12}},
      {"Super+Digit5", {kSuper, XK_5}},
      {"Alt+Alt+Num7", {kAlt, XK_KP_7}},
      {"Control+/", {kCtrl, XK_slash}},
      {"Shift+PageDown", {kShift, XK_Page_Down}},
      {"F5", {0, XK_F5}},
      {"Alt+Up", {kAlt, XK_Up}},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_hotkey(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
  EXPECT_EQ(parse_hotkey("alt+s"), parse_hotkey("Alt + S"));
  EXPECT_EQ(parse_hotkey("Ctrl+E"), parse_hotkey("CmdOrCtrl+e"));
}

TEST(HotkeyParse, names_the_kind_of_fault) {
  struct Case {
    std::string_view text;
    std::string_view reason_start;
  };
  const Case cases[] = {
      {"Alt+", "Found empty token while parsing hotkey: Alt+"},
      {"Alt++S", "Found empty token while parsing hotkey: "},
      {"S+Alt", "Invalid hotkey format: "},
      {"Alt+Shift", "Invalid hotkey format: "},
      {"Alt+S+T", "Invalid hotkey format: "},
      {"", "Couldn't recognize \"\""},
      {"Alt", "Couldn't recognize \"ALT\""},
      {"Alt+F25", "Couldn't recognize \"F25\""},
      {"Alt+Hyper", "Couldn't recognize \"HYPER\""},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_hotkey(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_TRUE(parsed.error().starts_with(c.reason_start)) << c.text << " → " << parsed.error();
  }
}

TEST(XdgAutostart, exec_line_survives_quotes_dollars_backslashes_and_percent_signs) {
  EXPECT_EQ(XdgAutostart::quote_exec_argument("/opt/pemo/pemo-desk-buddy"), "\"/opt/pemo/pemo-desk-buddy\"");
  EXPECT_EQ(XdgAutostart::quote_exec_argument("/a b/\"x\"$y`z\\100%"),
            "\"/a b/\\\\\"x\\\\\"\\\\$y\\\\`z\\\\\\\\100%%\"");
}

TEST(XdgAutostart, entry_is_written_enabled_and_removed) {
  const auto dir = std::filesystem::temp_directory_path() / ("pemo-autostart-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const XdgAutostart entry(dir / "com.pemo.deskbuddy.desktop", "PemoDeskBuddy", "/usr/bin/pemo-desk-buddy");
  EXPECT_EQ(entry.enabled(), false);
  ASSERT_TRUE(entry.set(true).has_value());
  EXPECT_EQ(entry.enabled(), true);
  EXPECT_NE(entry.entry_text()->find("Exec=\"/usr/bin/pemo-desk-buddy\" --autostart\n"), std::string::npos);
  ASSERT_TRUE(entry.set(false).has_value());
  EXPECT_EQ(entry.enabled(), false);
  EXPECT_TRUE(entry.set(false).has_value());
  std::filesystem::remove_all(dir);
}

TEST(XdgAutostart, the_entry_names_its_icon_file_and_goes_without_it_when_the_picture_cannot_be_written) {
  const auto dir = std::filesystem::temp_directory_path() / ("pemo-autostart-icon-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::vector<unsigned char> png{0x89, 'P', 'N', 'G'};
  const auto read = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const XdgAutostart entry(dir / "a.desktop", "PemoDeskBuddy", "/usr/bin/pemo-desk-buddy",
                           {dir / "icons" / "pemo.png", png});
  ASSERT_TRUE(entry.set(true).has_value());
  EXPECT_NE(read(dir / "a.desktop").find("\nIcon=" + (dir / "icons" / "pemo.png").string() + "\n"), std::string::npos);
  EXPECT_EQ(read(dir / "icons" / "pemo.png"), "\x89PNG");

  std::ofstream(dir / "blocked") << "a file where the icon's folder belongs";
  const XdgAutostart blocked(dir / "b.desktop", "PemoDeskBuddy", "/usr/bin/pemo-desk-buddy",
                             {dir / "blocked" / "pemo.png", png});
  ASSERT_TRUE(blocked.set(true).has_value());
  EXPECT_EQ(read(dir / "b.desktop").find("Icon="), std::string::npos);
  EXPECT_EQ(blocked.enabled(), true);
  std::filesystem::remove_all(dir);
}

// Dotfile managers keep ~/.config/autostart elsewhere behind a link: the entry and its picture
// land where the links point.
TEST(XdgAutostart, a_linked_autostart_or_icon_folder_is_written_through) {
  const auto dir = std::filesystem::temp_directory_path() / ("pemo-autostart-linked-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "dotfiles" / "autostart");
  std::filesystem::create_directories(dir / "dotfiles" / "icons");
  std::filesystem::create_directory_symlink(dir / "dotfiles" / "autostart", dir / "autostart");
  std::filesystem::create_directory_symlink(dir / "dotfiles" / "icons", dir / "icons");
  const XdgAutostart entry(dir / "autostart" / "a.desktop", "PemoDeskBuddy", "/usr/bin/pemo-desk-buddy",
                           {dir / "icons" / "pemo.png", {0x89, 'P', 'N', 'G'}});
  ASSERT_TRUE(entry.set(true).has_value());
  EXPECT_EQ(entry.enabled(), true);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "dotfiles" / "autostart" / "a.desktop"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "dotfiles" / "icons" / "pemo.png"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "autostart"));
  ASSERT_TRUE(entry.set(false).has_value());
  EXPECT_FALSE(std::filesystem::exists(dir / "dotfiles" / "autostart" / "a.desktop"));
  std::filesystem::remove_all(dir);
}

class AutostartEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("pemo-autostart-entry-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A program at `path` that writes the arguments it was started with, NUL-separated, to `out`.
  static void write_recorder(const std::filesystem::path& path, const std::filesystem::path& out) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" << out.string() << "'\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  static std::vector<std::string> read_args(const std::filesystem::path& out) {
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(50ms);
    std::ifstream in(out, std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    return args;
  }

  static int exec_lines(const std::string& text) {
    int lines = 0;
    for (std::size_t at = 0; (at = text.find("\nExec=", at)) != std::string::npos; ++at) ++lines;
    return lines;
  }

  // The Exec arguments as a desktop session reads them: the key file's string, the shell-like
  // quoting, then "%%" back to "%".
  static std::vector<std::string> exec_arguments(const std::filesystem::path& file) {
    GKeyFile* keys = g_key_file_new();
    std::vector<std::string> args;
    if (g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, nullptr) != FALSE) {
      const GCharPtr exec(g_key_file_get_string(keys, "Desktop Entry", "Exec", nullptr));
      gchar** argv = nullptr;
      if (exec && g_shell_parse_argv(exec.get(), nullptr, &argv, nullptr) != FALSE) {
        for (gchar** arg = argv; *arg != nullptr; ++arg) {
          std::string text = *arg;
          for (auto at = text.find("%%"); at != std::string::npos; at = text.find("%%", at + 1)) text.erase(at, 1);
          args.push_back(text);
        }
        g_strfreev(argv);
      }
    }
    g_key_file_free(keys);
    return args;
  }

  std::filesystem::path dir_;
};

// GLib reads the entry back: one Exec line holding exactly this program and "--autostart", and
// starting it runs exactly that, whatever the program's path holds.
TEST_F(AutostartEntry, every_path_starts_exactly_this_program_with_one_argument) {
  const std::string names[] = {
      "line\nExec=/bin/touch /tmp/pemo-injected",
      "tab\there",
      "cr\rhere",
      "back\\slash\\n",
      "quote\"d",
      "dollar$HOME",
      "back`tick`",
      "100% %u %f",
      " spaces  in name ",
      "汀禾 Pemo é",
  };
  int n = 0;
  for (const std::string& name : names) {
    const auto program = dir_ / ("case" + std::to_string(++n)) / name / "pemo-desk-buddy";
    const auto out = dir_ / ("args" + std::to_string(n));
    write_recorder(program, out);
    const auto file = dir_ / "autostart" / "pemo.desktop";
    const XdgAutostart entry(file, "Pemo\nExec=/bin/false", program);
    ASSERT_TRUE(entry.set(true)) << name;
    EXPECT_EQ(entry.enabled(), true) << name;
    EXPECT_EQ(exec_lines(*core::read_file_capped(file, 65536)), 1) << name;
    const std::vector<std::string> expected{program.string(), "--autostart"};
    EXPECT_EQ(exec_arguments(file), expected) << name;

    // GLib looks the program up before it turns "%%" back into "%", so it does not load an entry
    // whose path holds "%" (it starts nothing rather than something else).
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
    if (name.find('%') != std::string::npos) {
      EXPECT_EQ(info, nullptr);
      continue;
    }
    ASSERT_NE(info, nullptr) << name;
    const GCharPtr title(g_desktop_app_info_get_string(info, "Name"));
    EXPECT_STREQ(title.get(), "Pemo\nExec=/bin/false") << name;
    GError* error = nullptr;
    EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error)) << name;
    if (error != nullptr) g_error_free(error);
    g_object_unref(info);
    EXPECT_EQ(read_args(out), expected) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("/tmp/pemo-injected"));
}

TEST_F(AutostartEntry, a_path_with_other_control_characters_is_refused_and_nothing_written) {
  struct Case {
    std::string path;
    std::string error;
  };
  const std::string control = "the program's path holds a control character, so it cannot start at login";
  const Case cases[] = {
      {"/opt/pemo\x01/pemo", control},
      {"/opt/pemo\x1b[31m/pemo", control},
      {"/opt/pemo\x7f/pemo", control},
      {"/opt/pemo\xff/pemo", "the program's path is not UTF-8 text, so it cannot start at login"},
  };
  for (const Case& c : cases) {
    const XdgAutostart entry(dir_ / "autostart" / "pemo.desktop", "Pemo", c.path);
    const auto set = entry.set(true);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), c.error);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "autostart" / "pemo.desktop"));
  }
}

TEST_F(AutostartEntry, the_entry_is_the_users_alone_and_anything_but_a_regular_file_reads_as_absent) {
  const auto file = dir_ / "autostart" / "pemo.desktop";
  const XdgAutostart entry(file, "Pemo", "/usr/bin/pemo-desk-buddy");
  ASSERT_TRUE(entry.set(true));
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(entry.enabled(), false) << "a FIFO neither blocks nor counts";
  std::filesystem::remove(file);
  std::filesystem::create_directories(dir_ / "real");
  std::ofstream(dir_ / "real" / "entry.desktop") << *entry.entry_text();
  std::filesystem::create_symlink(dir_ / "real" / "entry.desktop", file);
  EXPECT_EQ(entry.enabled(), false) << "a link is not followed";
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  EXPECT_EQ(entry.enabled(), false);
}

TEST(AppScheme, a_page_declares_its_policy_once_and_the_header_copies_it_exactly) {
  struct Case {
    std::string_view html;
    std::string_view policy;
  };
  const Case cases[] = {
      {R"(<head><meta http-equiv="Content-Security-Policy" content="default-src 'self'; frame-src 'none'" /></head>)",
       "default-src 'self'; frame-src 'none'"},
      {"<head><title>no policy</title></head>", ""},
      {R"(<meta http-equiv="Content-Security-Policy" content="default-src 'self')", ""},  // never closed
      {R"(<meta http-equiv="Content-Security-Policy" content="a&amp;b">)", ""},           // would need decoding
      {"<meta http-equiv=\"Content-Security-Policy\" content=\"a\r\nX-Injected: 1\">", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(content_security_policy_of(c.html), c.policy) << c.html;
}

// Only a development build lets pages from Vite's dev server reach the program; this one takes
// its pages from its own origin alone.
TEST(AppScheme, the_pages_come_from_the_programs_own_origin_and_no_other_reaches_it) {
  EXPECT_EQ(pages_origin(), kAppOrigin);
  EXPECT_EQ(pages_url_pattern(), "pemo://app/*");
  struct Case {
    std::string_view uri;
    bool inside;
  };
  const Case cases[] = {
      {"pemo://app", true},
      {"pemo://app/pet.html", true},
      {"pemo://app/optimizer.html?x=1", true},
      {"pemo://apple/pet.html", false},
      {"pemo://app.evil/pet.html", false},
      {"pemo://appx", false},
      {"http://127.0.0.1:5173/pet.html", false},
      {"http://localhost:5173/", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_pages_url(c.uri), c.inside) << c.uri;
    EXPECT_EQ(is_app_url(c.uri), c.inside) << c.uri;
  }
}

// Where the sandbox cannot start the program says why in one line and runs without it.
TEST(WebSandbox, a_missing_or_failing_bubblewrap_is_named_in_one_line) {
  const auto missing = web_sandbox_can_start({.bwrap = "/nonexistent/bwrap", .dbus_proxy = "/usr/bin/xdg-dbus-proxy"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "/nonexistent/bwrap is not installed");
  const auto failing = web_sandbox_can_start({.bwrap = "/bin/false", .dbus_proxy = "/bin/true"});
  ASSERT_FALSE(failing);
  EXPECT_EQ(failing.error(), "bubblewrap cannot make its namespaces: no reason given");
  const auto no_proxy = web_sandbox_can_start({.bwrap = "/bin/true", .dbus_proxy = "/nonexistent/xdg-dbus-proxy"});
  ASSERT_FALSE(no_proxy);
  EXPECT_EQ(no_proxy.error(), "/nonexistent/xdg-dbus-proxy is not installed");
}

TEST(UrlOpener, opens_only_web_and_mail_addresses) {
  for (const std::string_view url :
       {"https://example.com/x", "http://127.0.0.1:8080/", "mailto:a@b.c", "HTTPS://EXAMPLE.COM",
        "https://example.com/a%20b?q=1#top", "mailto:a@b.c?subject=Hello&body=x", "tel:+4930123456"}) {
    EXPECT_TRUE(is_openable_url(url)) << url;
  }
  for (const std::string_view url : {"file:///etc/passwd",
                                     "javascript:alert(1)",
                                     "smb://host/share",
                                     "-n",
                                     "",
                                     "pemo://app/",
                                     "http:/etc/passwd",  // no host: some handlers read a local path
                                     "https:",
                                     "https://",
                                     "http:///etc/passwd",  // no host either
                                     "https://example.com\n/x",
                                     "https://example.com/\r\nx",
                                     "https://example.com/a b",
                                     "https://exa\tmple.com",
                                     "https://example.com/\x7f",
                                     "mailto:a@b.c?attach=/etc/passwd",
                                     "mailto:a@b.c?subject=x&ATTACH=~/.ssh/id_ed25519",
                                     "mailto:a@b.c?%61ttach=/etc/passwd",
                                     "mailto:a@b.c?attachment=file:///etc/passwd",
                                     "mailto:a@b.c\n",
                                     "tel:123\n456"}) {
    EXPECT_FALSE(is_openable_url(url)) << url;
  }
}

// Without a render node the pages are drawn for the CPU; with one, and where the user chose
// otherwise, nothing is set.
TEST(SoftwareRendering, only_a_machine_without_a_render_node_gets_cpu_rendering_and_a_users_choice_stays) {
  const auto folder = std::filesystem::temp_directory_path() / ("pemo-dri-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  const auto apply = [&] { prefer_cpu_rendering_without_gpu(folder.c_str()); };
  const auto value = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : "(unset)"); };
  const auto unset_all = [] {
    for (const auto& [name, _] : kSoftwareRenderingVariables) ::unsetenv(name);
  };
  unset_all();
  EXPECT_FALSE(has_render_node(folder.c_str())) << "no folder: no GPU";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "card0").put('\n');  // a display controller alone is no render node
  EXPECT_FALSE(has_render_node(folder.c_str()));
  apply();
  for (const auto& [name, wanted] : kSoftwareRenderingVariables) EXPECT_EQ(value(name), wanted) << name;

  unset_all();
  ::setenv("LP_NUM_THREADS", "8", 1);
  apply();
  EXPECT_EQ(value("LP_NUM_THREADS"), "8") << "the user's own choice is kept";

  unset_all();
  std::ofstream(folder / "renderD128").put('\n');
  EXPECT_TRUE(has_render_node(folder.c_str()));
  apply();
  for (const auto& [name, _] : kSoftwareRenderingVariables) EXPECT_EQ(value(name), "(unset)") << name;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace pemo::platform::gtk
