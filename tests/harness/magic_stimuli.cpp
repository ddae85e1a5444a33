// The harness's read-backs of what the in-place optimizer leaves on the desktop: the text of the
// focused box in the window in front, the clipboard's text, and the shortcuts typed into the
// application in front, so a scenario shows a write-back, a clipboard fallback or a refused
// target (nothing typed) in its output.
#include "core/json_write.hpp"
#include "harness/harness_session.hpp"

namespace pemo::harness {

namespace json = core::json;

void HarnessSession::register_magic_stimuli() {
  // {"focused_text":true}: {"text":…}, the current text of the element `focused_element` gave
  // the focus (a write into it shows); null when nothing holds the focus or it has no text.
  stimuli_["focused_text"] = [this](const json::Value&) {
    const auto element = accessibility_.focused_element();
    const auto text = element ? element->text(std::string::npos) : std::nullopt;
    json::Writer w;
    w.begin_object().key("desktop").string("focused_text").key("text").optional_string(text);
    return w.end_object().take();
  };
  // {"clipboard":true}: {"text":…}, what the program's clipboard holds (its host's), or the
  // error a `fail` of "read_clipboard" gives.
  stimuli_["clipboard"] = [this](const json::Value&) {
    const auto text = host_.read_clipboard();
    if (!text) return error_line("clipboard: " + text.error());
    return json::Writer()
        .begin_object()
        .key("desktop")
        .string("clipboard")
        .key("text")
        .string(*text)
        .end_object()
        .take();
  };
  // {"chords":true}: {"chords":["Ctrl+A","Ctrl+C"]}, the shortcuts the selection capture typed
  // into the application in front so far, in order.
  stimuli_["chords"] = [this](const json::Value&) {
    json::Writer w;
    w.begin_object().key("desktop").string("chords").key("chords").begin_array();
    for (const auto& name : selection_.chord_names()) w.string(name);
    return w.end_array().end_object().take();
  };
}

}  // namespace pemo::harness
