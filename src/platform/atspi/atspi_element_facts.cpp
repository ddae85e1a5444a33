#include "platform/atspi/atspi_element_facts.hpp"

namespace pemo::platform::atspi {
namespace {

std::string attribute(const AtspiReading& r, const std::string& name) {
  const auto found = r.attributes.find(name);
  return found == r.attributes.end() ? std::string() : found->second;
}

}  // namespace

ElementKind element_kind_of(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_PASSWORD_TEXT:
      return ElementKind::edit;
    case ATSPI_ROLE_COMBO_BOX:
      return ElementKind::combo_box;
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_MENU_BAR:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_POPUP_MENU:
    case ATSPI_ROLE_TOOL_TIP:
      return ElementKind::popup;
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
      return ElementKind::text;
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_SPREADSHEET:
    case ATSPI_ROLE_DOCUMENT_PRESENTATION:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_EMAIL:
      return ElementKind::document;
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_PARAGRAPH:
      return ElementKind::group;
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_VIEWPORT:
      return ElementKind::pane;
    default:
      return ElementKind::other;
  }
}

ElementFacts element_facts_of(const AtspiReading& r) {
  const auto has = [&](AtspiStateType s) { return r.states.contains(s); };
  ElementFacts f;
  f.kind = element_kind_of(r.role);
  // A terminal is treated as a password field: nothing is ever typed into it.
  f.password = r.role == ATSPI_ROLE_PASSWORD_TEXT || r.role == ATSPI_ROLE_TERMINAL;
  f.text_edit = r.editable_text_interface && has(ATSPI_STATE_EDITABLE);
  f.has_value = r.text_interface && (f.kind == ElementKind::edit || f.kind == ElementKind::combo_box);
  f.has_text = r.text_interface;
  f.read_only = has(ATSPI_STATE_READ_ONLY) || !has(ATSPI_STATE_EDITABLE);
  f.focusable = has(ATSPI_STATE_FOCUSABLE);
  f.focused = has(ATSPI_STATE_FOCUSED);
  f.offscreen = !has(ATSPI_STATE_SHOWING);
  f.rect = r.extents;
  f.pid = r.pid;
  f.aria_role = attribute(r, "xml-roles");
  f.class_name = attribute(r, "class");
  f.automation_id = r.accessible_id.empty() ? attribute(r, "id") : r.accessible_id;
  return f;
}

}  // namespace pemo::platform::atspi
