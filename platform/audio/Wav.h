#pragma once
// A Pcm as a RIFF/WAVE file (16-bit PCM, little-endian): how the device player hands sounds to
// the mixer, and how sounds are written out to be listened to.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioOut.h"

namespace plum {

/// The complete bytes of a WAV file holding `pcm`; empty when the Pcm is not playable().
std::vector<uint8_t> encodeWav(const Pcm& pcm);

/// Writes encodeWav(pcm) to `path`. Returns false when the Pcm is not playable or the file
/// cannot be written.
bool writeWavFile(const Pcm& pcm, const std::string& path);

}  // namespace plum
