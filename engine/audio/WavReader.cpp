/*
 * Reads and writes uncompressed PCM WAV data held in memory. Both readers go through parse, which
 * walks the RIFF chunks, checks the format and returns a layout: where the samples start and how
 * many whole frames there are. readWavLayout stops there, so it can work from just the first bytes
 * of a file, while decodeWav needs the whole file and copies the samples out. encodeWav goes the
 * other way and builds a complete file from a PcmData. Samples are in native byte order in PcmData
 * and little-endian in the file.
 */
#include "engine/audio/WavReader.h"

#include <bit>
#include <cstring>

namespace qb {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to 32 bits unsigned before the shift; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit.
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Returns nullopt so that a caller can report and leave in one statement; `error` may be null when
// the reason is not wanted.
std::nullopt_t fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

// Walks the chunks of `file` (the whole file, or its first bytes when `fileSize` is larger: the
// data chunk may then run past what was read, as long as the file holds it).
std::optional<WavLayout> parse(std::string_view file, std::uint64_t fileSize, std::string* error) {
  const auto* data = reinterpret_cast<const unsigned char*>(file.data());
  const size_t have = file.size();
  const size_t size = static_cast<size_t>(fileSize);
  if (have < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF WAVE file");

  bool haveFormat = false;
  std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  std::uint32_t rate = 0;
  bool haveData = false;
  size_t sampleOffset = 0, sampleBytes = 0;

  // Walk the chunks; each is padded to an even length. Unknown chunks (LIST, fact, cue) are skipped.
  size_t pos = 12;
  // Stops at the first chunk header that was not read. With only the head of a file, the format
  // chunk and the header of the data chunk must therefore both lie inside it.
  while (pos + 8 <= have) {
    const unsigned char* id = data + pos;
    const std::uint32_t len = le32(data + pos + 4);
    const size_t body = pos + 8;
    // Measured against the full file size, not the bytes at hand. The subtraction cannot wrap as
    // long as the file size is no smaller than `have`, which both callers see to.
    if (len > size - body) {
      if (std::memcmp(id, "data", 4) == 0)
        return fail(error, "the sample data is cut short (the file holds " + std::to_string(size - body) + " of " +
                               std::to_string(len) + " bytes)");
      return fail(error,
                  "chunk '" + std::string(reinterpret_cast<const char*>(id), 4) + "' runs past the end of the file");
    }
    if (std::memcmp(id, "fmt ", 4) == 0) {
      // Unlike the samples, the format fields are read here, so their bytes must be present.
      if (len > have - body) return fail(error, "the format chunk was not read whole");
      if (len < 16) return fail(error, "the format chunk is too short");
      format = le16(data + body);
      channels = le16(data + body + 2);
      rate = le32(data + body + 4);
      blockAlign = le16(data + body + 12);
      bits = le16(data + body + 14);
      if (format == kFormatExtensible) {
        // The sub-format GUID starts with the plain format code.
        if (len < 40) return fail(error, "the extensible format chunk is too short");
        format = le16(data + body + 24);
      }
      haveFormat = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      haveData = true;
      sampleOffset = body;
      sampleBytes = len;
    }
    // The padding byte is not counted in the length: a 5-byte chunk with its body at 20 is
    // followed by a header at 26.
    pos = body + len + (len & 1u);
  }

  // Checked after the walk, so the chunks may come in either order.
  if (!haveFormat) return fail(error, "no format chunk");
  if (format != kFormatPcm)
    return fail(error, "sample format " + std::to_string(format) + " is not plain PCM (only uncompressed PCM is read)");
  if (channels != 1 && channels != 2)
    return fail(error, std::to_string(channels) + " channels (only mono and stereo are read)");
  if (bits != 8 && bits != 16) return fail(error, std::to_string(bits) + "-bit samples (only 8 and 16 bits are read)");
  // OpenAL Soft resamples anything, but a rate outside this is no sound file anyone made.
  if (rate < 1000 || rate > 384000)
    return fail(error, "a sample rate of " + std::to_string(rate) + " Hz (1000 to 384000 Hz are read)");
  // For 16-bit stereo this must be 2 * 16 / 8 = 4. Passing it also means blockAlign is at least 1,
  // which the division below relies on.
  if (blockAlign != channels * bits / 8)
    return fail(error, "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                           " channels of " + std::to_string(bits) + " bits");
  if (!haveData) return fail(error, "no data chunk");
  const size_t frames = sampleBytes / blockAlign;  // a partial frame at the end is dropped
  if (frames == 0) return fail(error, "no samples");
  WavLayout w;
  w.channels = channels;
  w.sampleRate = static_cast<int>(rate);
  w.bitsPerSample = bits;
  w.dataOffset = sampleOffset;
  w.frames = frames;
  return w;
}

}  // namespace

std::optional<WavLayout> readWavLayout(std::string_view head, std::uint64_t fileSize, std::string* error) {
  if (fileSize < head.size()) fileSize = head.size();
  return parse(head, fileSize, error);
}

std::optional<PcmData> decodeWav(std::string_view file, std::string* error) {
  const auto w = parse(file, file.size(), error);
  if (!w) return std::nullopt;
  PcmData pcm;
  pcm.channels = w->channels;
  pcm.sampleRate = w->sampleRate;
  pcm.bitsPerSample = w->bitsPerSample;
  const auto* samples = reinterpret_cast<const unsigned char*>(file.data()) + w->dataOffset;
  // Stays inside `file`: parse was given the view's own size, so the data chunk is known to fit.
  pcm.bytes.assign(samples, samples + w->frames * static_cast<size_t>(w->channels * w->bitsPerSample / 8));
  const int bits = w->bitsPerSample;
  if constexpr (std::endian::native == std::endian::big) {
    if (bits == 16)
      for (size_t i = 0; i + 1 < pcm.bytes.size(); i += 2) std::swap(pcm.bytes[i], pcm.bytes[i + 1]);
  }
  return pcm;
}

std::string encodeWav(const PcmData& pcm) {
  const auto blockAlign = static_cast<std::uint16_t>(pcm.channels * pcm.bitsPerSample / 8);
  std::vector<std::uint8_t> body = pcm.bytes;
  if constexpr (std::endian::native == std::endian::big) {
    if (pcm.bitsPerSample == 16)
      for (size_t i = 0; i + 1 < body.size(); i += 2) std::swap(body[i], body[i + 1]);
  }
  std::string out;
  out.reserve(44 + body.size() + 1);
  out += "RIFF";
  // Counts everything after this field, padding included: 3 bytes of samples give 36 + 3 + 1 = 40,
  // in a file of 48 bytes. The data chunk's own length stays 3.
  put32(out, static_cast<std::uint32_t>(36 + body.size() + (body.size() & 1u)));
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, kFormatPcm);
  put16(out, static_cast<std::uint16_t>(pcm.channels));
  put32(out, static_cast<std::uint32_t>(pcm.sampleRate));
  put32(out, static_cast<std::uint32_t>(pcm.sampleRate) * blockAlign);
  put16(out, blockAlign);
  put16(out, static_cast<std::uint16_t>(pcm.bitsPerSample));
  out += "data";
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.append(reinterpret_cast<const char*>(body.data()), body.size());
  if (body.size() & 1u) out.push_back('\0');
  return out;
}

}  // namespace qb
