/*
 * Builds a mono 16-bit WAV image in memory and puts it on disk, and reads 16-bit files back by
 * walking their chunks. Numbers are put together and taken apart byte by byte, lowest first, so
 * the result does not depend on the machine's byte order. Both directions use the scale 32767, so
 * a full-scale sample comes back as 1.
 */
#include "tools/synth/Wav.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qb::synth {
namespace {

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// Does no bounds check; readWav makes sure the bytes exist before it calls. The cast to unsigned
// char matters: a byte of 0x80 or more could otherwise be sign-extended and set all the higher
// bits.
std::uint32_t get32(const std::string& d, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + static_cast<size_t>(i)]);
  return v;
}
std::uint16_t get16(const std::string& d, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8));
}

}  // namespace

std::vector<short> toPcm16(const std::vector<float>& samples) {
  std::vector<short> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    double v = std::lround(static_cast<double>(samples[i]) * 32767.0);
    // Clamped before narrowing, so loud input cannot wrap round to the other sign. The floor is
    // -32767, not -32768, which keeps the two full scales mirror images.
    pcm[i] = static_cast<short>(v > 32767 ? 32767 : (v < -32767 ? -32767 : v));
  }
  return pcm;
}

void writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate) {
  const std::vector<short> pcm = toPcm16(samples);
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out the 8 bytes up to and including itself: 100 samples are 200 data
  // bytes, so 236 is written in a file of 244.
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, static_cast<std::uint32_t>(sampleRate));
  put32(out, static_cast<std::uint32_t>(sampleRate) * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  for (short s : pcm) put16(out, static_cast<std::uint16_t>(s));

  // Written beside the target and renamed over it, so a failed build leaves no half file.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error(path + ": cannot create the file");
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing flushes what is still buffered, so a write error may show only now; that is why the
    // stream is tested again afterwards.
    f.close();
    if (!f) {
      std::remove(tmp.c_str());
      throw std::runtime_error(path + ": cannot write the file");
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw std::runtime_error(path + ": cannot replace the file");
  }
}

WavData readWav(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error(path + ": cannot open the file");
  std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0)
    throw std::runtime_error(path + ": not a RIFF WAVE file");
  WavData w;
  int bits = 0;
  int format = 0;
  bool haveFmt = false;
  size_t at = 12;
  // Unknown chunks are stepped over. Fewer than 8 bytes left cannot hold a chunk header, so the
  // walk ends and the final throw reports what was not found.
  while (at + 8 <= d.size()) {
    std::string id = d.substr(at, 4);
    size_t size = get32(d, at + 4);
    size_t body = at + 8;
    if (body + size > d.size()) {
      if (id != "data") throw std::runtime_error(path + ": the '" + id + "' chunk runs past the end of the file");
      throw std::runtime_error(path + ": the sample data runs past the end of the file (truncated?)");
    }
    if (id == "fmt ") {
      if (size < 16) throw std::runtime_error(path + ": the format chunk is too short");
      format = get16(d, body);
      w.channels = get16(d, body + 2);
      w.sampleRate = static_cast<int>(get32(d, body + 4));
      bits = get16(d, body + 14);
      haveFmt = true;
    } else if (id == "data") {
      if (!haveFmt) throw std::runtime_error(path + ": sample data comes before the format chunk");
      if ((format != 1 && format != 0xFFFE) || bits != 16)
        throw std::runtime_error(path + ": only 16-bit PCM is read (format " + std::to_string(format) + ", " +
                                 std::to_string(bits) + " bits)");
      if (w.channels < 1) throw std::runtime_error(path + ": the file has no channels");
      // Division drops an incomplete last frame: 10 bytes of stereo give 2 frames, whose
      // first-channel samples sit at bytes 0 and 4.
      size_t frames = size / (2 * static_cast<size_t>(w.channels));
      w.samples.resize(frames);
      for (size_t i = 0; i < frames; ++i)
        w.samples[i] = static_cast<short>(get16(d, body + i * 2 * static_cast<size_t>(w.channels))) / 32767.0f;
      return w;
    }
    // Chunks are padded to an even length, and the pad byte is not counted in the size: a 5-byte
    // chunk with its body at 20 puts the next header at 26.
    at = body + size + (size & 1);
  }
  throw std::runtime_error(path + (haveFmt ? ": no sample data" : ": no format chunk"));
}

}  // namespace qb::synth
