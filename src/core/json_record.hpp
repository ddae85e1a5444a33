// A record's one field list: each field's key, kind and presence, bound to its member. The list
// drives the record's reader (an object by key or an array by position, as RecordReader reads),
// its writer (keys in declared order) and, for command arguments, the check against the command
// table. A record declares its list beside itself:
//
//   inline const json::RecordFields<Gaze>& describe(std::type_identity<Gaze>) {
//     static const json::RecordFields<Gaze> fields{"Gaze", {json::field("gx", &Gaze::gx), ...}};
//     return fields;
//   }
//
// and is then read with read_value<Gaze>(v) and written with write_value(w, gaze).
//
// An enumeration is written as its spelling once it names its spellings beside itself, indexed by
// its number:
//
//   inline std::span<const std::string_view> enum_names(std::type_identity<Hand>) { return kHandNames; }
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/json_read.hpp"
#include "core/json_write.hpp"

namespace pemo::core::json {

// How a field's absence reads: a required field must be present; a defaulted one keeps the
// member's default; an optional one (a std::optional member) reads a missing key or null as absent.
using FieldPresence = RecordReader::Presence;

template <class Record>
struct Field {
  std::string_view key;
  std::string kind;  // "string", "bool", "u32", "list<u32>", a record's name, …
  FieldPresence presence = FieldPresence::required;
  std::function<Read<void>(const Value&, Record&)> read;
  std::function<void(Writer&, const Record&)> write;
  // Whether the writer leaves the key out for this record (an absent optional); null otherwise.
  std::function<bool(const Record&)> omitted;
};

template <class Record>
struct RecordFields {
  std::string_view name;
  std::vector<Field<Record>> fields;
};

// A record that has declared its field list.
template <class T>
concept Described = requires {
  describe(std::type_identity<T>{});
};

template <class T>
const RecordFields<T>& fields_of() {
  return describe(std::type_identity<T>{});
}

// An enumeration that names its spellings.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  { enum_names(std::type_identity<E>{}) } -> std::convertible_to<std::span<const std::string_view>>;
};

template <NamedEnum E>
std::string_view spelling_of(E value) {
  const std::span<const std::string_view> names = enum_names(std::type_identity<E>{});
  return names[static_cast<std::size_t>(value) % names.size()];
}

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
template <class T>
struct IsTextMap : std::false_type {};
template <class T, class Less>
struct IsTextMap<std::map<std::string, T, Less>> : std::true_type {};

template <class T>
std::string int_kind() {
  return (std::is_signed_v<T> ? "i" : "u") + std::to_string(8 * sizeof(T));
}

}  // namespace detail

template <class T>
Read<T> read_value(const Value& v);
template <class T>
void write_value(Writer& w, const T& value);

// The kind a member of type T has in the field list and the command table.
template <class T>
std::string kind_of() {
  if constexpr (std::same_as<T, std::string>) {
    return "string";
  } else if constexpr (std::same_as<T, bool>) {
    return "bool";
  } else if constexpr (NamedEnum<T>) {
    return "string";
  } else if constexpr (std::same_as<T, Value>) {
    return "json";
  } else if constexpr (std::integral<T>) {
    return detail::int_kind<T>();
  } else if constexpr (std::same_as<T, float>) {
    return "f32";
  } else if constexpr (std::same_as<T, double>) {
    return "f64";
  } else if constexpr (detail::IsOptional<T>::value) {
    return kind_of<typename T::value_type>();
  } else if constexpr (detail::IsList<T>::value) {
    return "list<" + kind_of<typename T::value_type>() + ">";
  } else if constexpr (detail::IsTextMap<T>::value) {
    return "map<" + kind_of<typename T::mapped_type>() + ">";
  } else {
    static_assert(Described<T>, "a field's type is a scalar, an optional, a list or a described record");
    return std::string(fields_of<T>().name);
  }
}

template <class T>
Read<T> read_record(const Value& v, const RecordFields<T>& list) {
  T out{};
  RecordReader reader(v, std::string(list.name));
  for (const auto& f : list.fields) {
    reader.field(f.key, f.presence, [&f, &out](const Value& member) { return f.read(member, out); });
  }
  if (auto r = reader.read(); !r) return std::unexpected(std::move(r.error()));
  return out;
}

// Whether the record's form `v` gives the field `key` at all (by key in an object, by position in
// an array), for a reader that must tell a missing field from one given its default.
template <class T>
bool has_field(const Value& v, const RecordFields<T>& list, std::string_view key) {
  if (v.is_object()) return v.contains(key);
  if (!v.is_array()) return false;
  for (std::size_t i = 0; i < list.fields.size(); ++i) {
    if (list.fields[i].key == key) return i < v.size();
  }
  return false;
}

template <class T>
void write_record(Writer& w, const T& value, const RecordFields<T>& list) {
  w.begin_object();
  for (const auto& f : list.fields) {
    if (f.omitted && f.omitted(value)) continue;
    w.key(f.key);
    f.write(w, value);
  }
  w.end_object();
}

// An object whose keys are free text (an application's name, say), every member of one kind.
template <class Map>
Read<Map> read_text_map(const Value& v) {
  if (!v.is_object()) return std::unexpected(invalid_type(v, "a map"));
  Map out;
  for (const auto& [key, member] : v.items()) {
    auto r = read_value<typename Map::mapped_type>(member);
    if (!r) return std::unexpected(std::move(r.error()));
    out.emplace(key, std::move(*r));
  }
  return out;
}

template <class T>
Read<T> read_value(const Value& v) {
  if constexpr (std::same_as<T, std::string>) {
    return read_string(v);
  } else if constexpr (std::same_as<T, bool>) {
    return read_bool(v);
  } else if constexpr (NamedEnum<T>) {
    auto index = read_enum(v, enum_names(std::type_identity<T>{}));
    if (!index) return std::unexpected(std::move(index.error()));
    return static_cast<T>(*index);
  } else if constexpr (std::same_as<T, Value>) {
    return read_any(v);
  } else if constexpr (std::same_as<T, std::uint8_t>) {
    return read_u8(v);
  } else if constexpr (std::same_as<T, std::uint16_t>) {
    return read_u16(v);
  } else if constexpr (std::same_as<T, std::uint32_t>) {
    return read_u32(v);
  } else if constexpr (std::same_as<T, std::uint64_t>) {
    return read_u64(v);
  } else if constexpr (std::same_as<T, std::int8_t>) {
    return read_i8(v);
  } else if constexpr (std::same_as<T, std::int32_t>) {
    return read_i32(v);
  } else if constexpr (std::same_as<T, std::int64_t>) {
    return read_i64(v);
  } else if constexpr (std::same_as<T, float>) {
    return read_f32(v);
  } else if constexpr (std::same_as<T, double>) {
    return read_f64(v);
  } else if constexpr (detail::IsOptional<T>::value) {
    return read_optional(v, read_value<typename T::value_type>);
  } else if constexpr (detail::IsList<T>::value) {
    return read_list(v, read_value<typename T::value_type>);
  } else if constexpr (detail::IsTextMap<T>::value) {
    return read_text_map<T>(v);
  } else {
    return read_record(v, fields_of<T>());
  }
}

template <class T>
void write_value(Writer& w, const T& value) {
  if constexpr (std::same_as<T, std::string>) {
    w.string(value);
  } else if constexpr (std::same_as<T, bool>) {
    w.boolean(value);
  } else if constexpr (NamedEnum<T>) {
    w.string(spelling_of(value));
  } else if constexpr (std::same_as<T, Value>) {
    w.value(value);
  } else if constexpr (std::same_as<T, std::monostate>) {
    w.null();
  } else if constexpr (std::integral<T> && std::is_signed_v<T>) {
    w.i64(value);
  } else if constexpr (std::integral<T>) {
    w.u64(value);
  } else if constexpr (std::same_as<T, float>) {
    w.f32(value);
  } else if constexpr (std::same_as<T, double>) {
    w.f64(value);
  } else if constexpr (detail::IsOptional<T>::value) {
    if (value) {
      write_value(w, *value);
    } else {
      w.null();
    }
  } else if constexpr (detail::IsList<T>::value) {
    w.begin_array();
    for (const auto& item : value) write_value(w, item);
    w.end_array();
  } else if constexpr (detail::IsTextMap<T>::value) {
    w.begin_object();
    for (const auto& [key, member] : value) {
      w.key(key);
      write_value(w, member);
    }
    w.end_object();
  } else {
    write_record(w, value, fields_of<T>());
  }
}

// A value's JSON text, compact unless told otherwise.
template <class T>
std::string to_json(const T& value, Style style = Style::compact) {
  Writer w(style);
  write_value(w, value);
  return w.take();
}

// A field read and written by its member's kind; a std::optional member is optional.
template <class Record, class Member>
Field<Record> field(std::string_view key, Member Record::*member) {
  return {key,
          kind_of<Member>(),
          detail::IsOptional<Member>::value ? FieldPresence::optional_key : FieldPresence::required,
          [member](const Value& v, Record& out) -> Read<void> {
            auto r = read_value<Member>(v);
            if (!r) return std::unexpected(std::move(r.error()));
            out.*member = std::move(*r);
            return {};
          },
          [member](Writer& w, const Record& in) { write_value(w, in.*member); },
          nullptr};
}

// A field whose absence keeps the member's default.
template <class Record, class Member>
Field<Record> defaulted(std::string_view key, Member Record::*member) {
  auto f = field(key, member);
  f.presence = FieldPresence::defaulted;
  return f;
}

// An optional field whose key the writer leaves out while it is absent (the reader takes a
// missing key or null as absent).
template <class Record, class Member>
Field<Record> omitted_when_absent(std::string_view key, std::optional<Member> Record::*member) {
  auto f = field(key, member);
  f.omitted = [member](const Record& in) { return !(in.*member).has_value(); };
  return f;
}

// A required field read by its own reader (one that also takes a lenient form, say) and written
// by its member's kind.
template <class Record, class Member, class Reader>
Field<Record> field_with(std::string_view key, Member Record::*member, Reader reader) {
  auto f = field(key, member);
  f.read = [member, reader](const Value& v, Record& out) -> Read<void> {
    auto r = reader(v);
    if (!r) return std::unexpected(std::move(r.error()));
    out.*member = std::move(*r);
    return {};
  };
  return f;
}

// The fields of the record at `part`, as fields of the enclosing record: the part's keys are
// written and read at the enclosing object's level (a sample extended by a time stamp, say).
template <class Record, class Part>
std::vector<Field<Record>> inlined(Part Record::*part) {
  std::vector<Field<Record>> out;
  for (const auto& f : fields_of<Part>().fields) {
    Field<Record> lifted{f.key,
                         f.kind,
                         f.presence,
                         [part, read = f.read](const Value& v, Record& r) { return read(v, r.*part); },
                         [part, write = f.write](Writer& w, const Record& r) { write(w, r.*part); },
                         nullptr};
    if (f.omitted) lifted.omitted = [part, omitted = f.omitted](const Record& r) { return omitted(r.*part); };
    out.push_back(std::move(lifted));
  }
  return out;
}

// A required field of a record whose reader needs more than the value (a clock, say) and whose
// reader and writer are its own: `kind` is the record's name.
template <class Record, class Member, class Reader>
Field<Record> field_read_with(std::string_view key, std::string_view kind, Member Record::*member, Reader reader,
                              void (*writer)(Writer&, const Member&)) {
  return {key,
          std::string(kind),
          FieldPresence::required,
          [member, reader](const Value& v, Record& out) -> Read<void> {
            auto r = reader(v);
            if (!r) return std::unexpected(std::move(r.error()));
            out.*member = std::move(*r);
            return {};
          },
          [member, writer](Writer& w, const Record& in) { writer(w, in.*member); },
          nullptr};
}

}  // namespace pemo::core::json
