/*
 * Pins the bytes encodeWav produces by decoding them again with small little-endian readers. The
 * encoder's result then serves as the reference for what writeWavFile leaves on disk. A Pcm that
 * cannot play gives an empty vector from the encoder, and one without samples makes the writer
 * return false.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/Wav.h"

namespace plum {
namespace {

// Low byte first: 258 is stored as 2, 1 and reads back as 2 | 1 << 8. The caller keeps at + 1
// inside the vector, since [] does no bounds check.
uint32_t u16At(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  return u16At(b, at) | (u16At(b, at + 2) << 16);
}
std::string tagAt(const std::vector<uint8_t>& b, size_t at) {
  return std::string(b.begin() + at, b.begin() + at + 4);
}

TEST(Wav, HeaderDescribesTheSamples) {
  struct Case {
    const char* what;
    Pcm pcm;
  };
  const Case kCases[] = {
      {"stereo 44100 Hz", Pcm{44100, 2, {0, 1, -1, 32767, -32768, 258}}},
      {"mono 22050 Hz", Pcm{22050, 1, {5, -5, 7}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> wav = encodeWav(c.pcm);
    const uint32_t dataBytes = 2 * static_cast<uint32_t>(c.pcm.samples.size());
    // A wrong size ends the test here, before the readers index past the end. Six samples make 12
    // data bytes, so 56 in all.
    ASSERT_EQ(wav.size(), 44u + dataBytes);
    EXPECT_EQ(tagAt(wav, 0), "RIFF");
    EXPECT_EQ(u32At(wav, 4), 36u + dataBytes);
    EXPECT_EQ(tagAt(wav, 8), "WAVE");
    EXPECT_EQ(tagAt(wav, 12), "fmt ");
    EXPECT_EQ(u32At(wav, 16), 16u);
    EXPECT_EQ(u16At(wav, 20), 1u) << "integer PCM";
    EXPECT_EQ(u16At(wav, 22), static_cast<uint32_t>(c.pcm.channels));
    EXPECT_EQ(u32At(wav, 24), static_cast<uint32_t>(c.pcm.sampleRate));
    EXPECT_EQ(u32At(wav, 28), static_cast<uint32_t>(c.pcm.sampleRate * c.pcm.channels * 2));
    EXPECT_EQ(u16At(wav, 32), static_cast<uint32_t>(c.pcm.channels * 2));
    EXPECT_EQ(u16At(wav, 34), 16u);
    EXPECT_EQ(tagAt(wav, 36), "data");
    EXPECT_EQ(u32At(wav, 40), dataBytes);
    for (size_t i = 0; i < c.pcm.samples.size(); ++i) {
      // The cast brings the sign back: -1 is stored as 65535.
      EXPECT_EQ(static_cast<int16_t>(u16At(wav, 44 + 2 * i)), c.pcm.samples[i]) << "sample " << i;
    }
  }
}

TEST(Wav, RefusesAPcmThatCannotPlay) {
  // In turn: no samples, three samples that two channels cannot share evenly, and a rate of zero.
  EXPECT_TRUE(encodeWav(Pcm{44100, 2, {}}).empty());
  EXPECT_TRUE(encodeWav(Pcm{44100, 2, {1, 2, 3}}).empty());
  EXPECT_TRUE(encodeWav(Pcm{0, 1, {1}}).empty());
}

TEST(Wav, WritesTheFileOrSaysItCannot) {
  const Pcm pcm{44100, 1, {1, 2, 3, 4}};
  const std::string path = ::testing::TempDir() + "plum_wav_test.wav";
  ASSERT_TRUE(writeWavFile(pcm, path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> onDisk{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
  EXPECT_EQ(onDisk, encodeWav(pcm));
  std::remove(path.c_str());

  EXPECT_FALSE(writeWavFile(pcm, ::testing::TempDir() + "no/such/folder/x.wav"));
  EXPECT_FALSE(writeWavFile(Pcm{44100, 2, {}}, path)) << "nothing to write";
}

}  // namespace
}  // namespace plum
