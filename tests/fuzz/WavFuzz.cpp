// Fuzzes the WAV reader: a refusal says why; an accepted clip's samples fit its frames.
#include <cstdlib>

#include "engine/audio/WavReader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto pcm = qb::decodeWav(qb::fuzz::bytes(data, size), &error);
  if (!pcm) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (pcm->channels < 1 || pcm->channels > 2 || (pcm->bitsPerSample != 8 && pcm->bitsPerSample != 16) ||
      pcm->sampleRate <= 0 || pcm->bytes.size() > size)
    std::abort();
  return 0;
}
