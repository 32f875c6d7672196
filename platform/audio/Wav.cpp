#include "platform/audio/Wav.h"

#include <fstream>

namespace plum {
namespace {

void putU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  putU16(out, v & 0xffff);
  putU16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<uint8_t> encodeWav(const Pcm& pcm) {
  if (!playable(pcm)) return {};
  constexpr uint32_t kBytesPerSample = 2;
  // A RIFF size field is 32 bits; a sound that long is a bug upstream, not something to wrap.
  const uint64_t dataBytes64 = static_cast<uint64_t>(pcm.samples.size()) * kBytesPerSample;
  if (dataBytes64 > 0xffffffffull - 36) return {};
  const auto dataBytes = static_cast<uint32_t>(dataBytes64);
  const auto channels = static_cast<uint32_t>(pcm.channels);
  const auto rate = static_cast<uint32_t>(pcm.sampleRate);

  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  putU32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putU32(out, 16);  // size of the fmt chunk
  putU16(out, 1);   // integer PCM
  putU16(out, channels);
  putU32(out, rate);
  putU32(out, rate * channels * kBytesPerSample);  // bytes per second
  putU16(out, channels * kBytesPerSample);         // bytes per frame
  putU16(out, 8 * kBytesPerSample);                // bits per sample
  putTag(out, "data");
  putU32(out, dataBytes);
  for (int16_t s : pcm.samples) putU16(out, static_cast<uint16_t>(s));
  return out;
}

bool writeWavFile(const Pcm& pcm, const std::string& path) {
  const auto bytes = encodeWav(pcm);
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace plum
