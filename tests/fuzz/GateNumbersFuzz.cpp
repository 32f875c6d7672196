// The gate's number readers on any text a feed may write: the number a text spells, the gate's
// timings and its case, the flags and the two-decimal rounding. Clang's float-to-int overflow
// check makes a conversion of a number out of range a finding.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "promo/PromoValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plum;
  std::string text(reinterpret_cast<const char*>(data), size);
  FieldValue values[] = {text, Absent{}, true};
  double raw = 0;
  if (size >= sizeof raw) {
    std::memcpy(&raw, data, sizeof raw);
    values[1] = raw;
  }
  for (const FieldValue& v : values) {
    if (auto n = spelledNumber(v)) FUZZ_CHECK(std::isfinite(*n));
    double timing = gateTiming(v, 5);
    FUZZ_CHECK(std::isfinite(timing));
    int c = gateCase(v);
    FUZZ_CHECK(c >= 1 && c <= 3);
    (void)isSet(v);
    (void)round2(asNumber(v));
  }
  return 0;
}
