#pragma once
// How the loosely typed fields of the ads and the gate are read: flags that may be absent, and
// gate values that are numbers by default and the feed's texts once a feed has written them.

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "shell/FieldValue.h"

namespace plum {

/// A flag field: true only for `true`, a non-zero number or a non-empty text; absent is false.
inline bool isSet(const FieldValue& v) {
  if (auto b = std::get_if<bool>(&v)) return *b;
  if (auto d = std::get_if<double>(&v)) return *d != 0 && !std::isnan(*d);
  if (auto s = std::get_if<std::string>(&v)) return !s->empty();
  return false;
}

/// The number a value spells: a number as it is, a text that is a number with nothing else but
/// white space around it; nullopt for anything else (an empty text, "abc", "4x", infinity).
inline std::optional<double> spelledNumber(const FieldValue& v) {
  if (auto d = std::get_if<double>(&v)) return std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
  auto s = std::get_if<std::string>(&v);
  if (!s) return std::nullopt;
  const char* space = " \t\r\n";
  size_t from = s->find_first_not_of(space);
  if (from == std::string::npos) return std::nullopt;
  std::string t = s->substr(from, s->find_last_not_of(space) - from + 1);
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

/// A gate timing: the number it spells, or `builtIn` when a feed wrote something that is not a
/// number (so a broken feed never turns the gate into something it was not meant to be).
inline double gateTiming(const FieldValue& v, double builtIn) { return spelledNumber(v).value_or(builtIn); }

/// The gate case: the whole number the value spells, its fraction cut off. A value that names
/// none of the three cases is read as the built-in case 2, whose count always ends by itself.
inline int gateCase(const FieldValue& v) {
  std::optional<double> d = spelledNumber(v);
  int c = d ? int(std::trunc(*d)) : 0;
  return c >= 1 && c <= 3 ? c : 2;
}

/// Rounded to two decimal places, halves away from zero (70.3125 gives 70.31).
inline double round2(double v) { return std::round(v * 100) / 100; }

}  // namespace plum
