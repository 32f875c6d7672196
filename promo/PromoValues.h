#pragma once
// How the loosely typed fields of the ads and the gate are read: flags that may be absent, and
// gate values that are numbers by default and the feed's texts once a feed has written them.

#include <algorithm>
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

/// The longest count a gate runs, in one-second steps: no feed keeps the progress screen over a
/// station for longer.
inline constexpr double kLongestLoadingTime = 30;

/// L, the gate's count in one-second steps: its timing, `builtIn` for a value that is not a
/// number, and at most `kLongestLoadingTime`. Zero or less turns the count off.
inline double gateLoadingTime(const FieldValue& v, double builtIn) {
  return std::min(gateTiming(v, builtIn), kLongestLoadingTime);
}

/// The frame of `loaderMc` that stands for a full bar (100 %).
inline constexpr double kFullBarFrame = 101;

/// The step value of a count of L steps (L above 0) over a bar showing `frame`: the bar moves by
/// floor(100 / L) a step and never past its full frame, however small L is (1e-300 fills it at
/// once instead of asking for a frame no whole number holds).
inline double gateStepValue(double L, double frame) {
  return std::min(std::floor(100 / L) + frame, kFullBarFrame);
}

/// The gate case: the whole number the value spells, its fraction cut off. A value that names
/// none of the three cases (5e80 included, which is never turned into a whole number) is read as
/// the built-in case 2, whose count always ends by itself.
inline int gateCase(const FieldValue& v) {
  std::optional<double> d = spelledNumber(v);
  if (!d || !(*d >= 1 && *d < 4)) return 2;
  return int(*d);
}

/// Rounded to two decimal places, halves away from zero (70.3125 gives 70.31).
inline double round2(double v) { return std::round(v * 100) / 100; }

}  // namespace plum
