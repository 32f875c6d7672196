#pragma once
// A loosely typed field value: some of the game root's fields hold numbers by default and texts
// once a remote feed has written them, and some start absent.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace plum {

struct Absent {
  bool operator==(const Absent&) const = default;
};

using FieldValue = std::variant<Absent, bool, double, std::string>;

/// Reads a value as a number: a text reads as the number it spells (0 when it spells none).
inline double asNumber(const FieldValue& v) {
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
  return 0;
}

/// The shortest form that reads back as the same number ("5", "0.90625").
inline std::string formatNumber(double d) {
  if (std::isnan(d)) return "NaN";
  char buf[32];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    bool exponent = std::strchr(buf, 'e') != nullptr && std::fabs(d) < 1e15;
    if (!exponent && std::strtod(buf, nullptr) == d) break;
  }
  return buf;
}

/// As scenario checks write values: numbers shortest, flags true/false, absent, texts quoted.
inline std::string formatField(const FieldValue& v) {
  if (std::holds_alternative<Absent>(v)) return "absent";
  if (auto b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto d = std::get_if<double>(&v)) return formatNumber(*d);
  return "\"" + std::get<std::string>(v) + "\"";
}

/// One field of a state struct that `expect field` reads, by its established name. Each struct
/// lists its fields beside its definition; the scenario runner looks through the lists.
template <class State>
struct Field {
  const char* name;
  FieldValue (*get)(const State&);
};

/// The field `name` of `state` from its list, or nullopt when the list has no such name.
/// The state is not deduced from, so an owner that derives from its state is looked up too.
template <class State, size_t N>
std::optional<FieldValue> findField(const Field<State> (&fields)[N], const std::type_identity_t<State>& state,
                                    std::string_view name) {
  for (const Field<State>& f : fields)
    if (name == f.name) return f.get(state);
  return std::nullopt;
}

}  // namespace plum
