/*
 * Turns images into PNG bytes and back, and puts finished bytes on disk. encodePng filters each
 * row, compresses all rows as one zlib stream and wraps it in chunks; decodePng checks the chunks,
 * inflates the stream and undoes the filters in the same row order. Both directions share paeth
 * and the same left, above and above-left neighbours, so the two filter switches must stay in
 * step. decodePng and writeFileReplacing report trouble as SpriteError with a file name and no
 * line, while a compression failure in encodePng is a plain runtime_error.
 */
#include "tools/spritec/Png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qb::spritec {

namespace {

// PNG stores its integers high byte first, whatever the machine's own order: 13 becomes 0, 0, 0,
// 13.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// The length counts the data alone, while the checksum covers the type and the data. An empty
// chunk such as IEND therefore has length 0 and a checksum over its four type bytes.
void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  // Kept as an offset because the inserts below may move the buffer and invalidate a pointer.
  std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  put32(out, static_cast<std::uint32_t>(crc));
}

// Paeth predictor from the PNG format.
std::uint8_t paeth(int a, int b, int c) {
  // Picks the neighbour nearest to left + above - corner. With a = 100, b = 110, c = 90 the
  // estimate is 120, the distances are 20, 10 and 30, and 110 wins. Ties go to a, then b, as the
  // format demands; another order would make the decoder predict other bytes than the encoder did.
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Image& image) {
  const int w = image.w, h = image.h;
  const std::size_t stride = static_cast<std::size_t>(w) * 4;

  // Raw scanlines; each row filtered with the filter that gives the smallest sum of
  // absolute values (the usual heuristic), which is deterministic.
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(h) * (stride + 1));
  // The row above the first one counts as all zeros, which is why prev starts that way.
  std::vector<std::uint8_t> prev(stride, 0), cur(stride), best(stride), trial(stride);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgba& p = image.at(x, y);
      cur[x * 4 + 0] = p.r;
      cur[x * 4 + 1] = p.g;
      cur[x * 4 + 2] = p.b;
      cur[x * 4 + 3] = p.a;
    }
    // A negative score means no filter has been tried yet, so filter 0 is taken first.
    long bestScore = -1;
    std::uint8_t bestFilter = 0;
    for (std::uint8_t f = 0; f < 5; ++f) {
      long score = 0;
      for (std::size_t i = 0; i < stride; ++i) {
        // The neighbours are the unfiltered bytes four positions back, that is the same channel of
        // the pixel to the left, and zero before the first pixel.
        int a = i >= 4 ? cur[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
        int pred = 0;
        switch (f) {
          case 1: pred = a; break;
          case 2: pred = b; break;
          case 3: pred = (a + b) / 2; break;
          case 4: pred = paeth(a, b, c); break;
          default: break;
        }
        // The difference wraps modulo 256: 5 minus a prediction of 10 is stored as 251, and the
        // decoder's 251 + 10 wraps back to 5.
        trial[i] = static_cast<std::uint8_t>(cur[i] - pred);
        // Bytes of 128 and up count as small negatives, so 251 costs 5 instead of 251.
        score += trial[i] < 128 ? trial[i] : 256 - trial[i];
      }
      // Strictly less, so on a tie the lowest filter number stays and the choice depends on
      // nothing but the pixels.
      if (bestScore < 0 || score < bestScore) {
        bestScore = score;
        bestFilter = f;
        best = trial;
      }
    }
    std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
    row[0] = bestFilter;
    std::copy(best.begin(), best.end(), row + 1);
    // The next row predicts from the plain bytes, not from the filtered ones in best.
    prev = cur;
  }

  // compressBound gives the worst case, so the buffer is large enough. compress2 then overwrites
  // packedSize with the real length, to which the buffer is cut below.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    throw std::runtime_error("zlib could not compress the image");
  }
  packed.resize(packedSize);

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(w));
  put32(ihdr, static_cast<std::uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

Image decodePng(const std::vector<std::uint8_t>& bytes, const std::string& fileName) {
  auto fail = [&](const std::string& why) { return SpriteError({fileName, 0, 0}, why); };
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) throw fail("not a PNG file");
  // Does no bounds check: the caller must know that four bytes follow `at`.
  auto get32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
  };

  std::uint32_t w = 0, h = 0;
  bool haveHeader = false, ended = false;
  std::vector<std::uint8_t> packed;
  std::size_t at = 8;
  while (!ended) {
    // 12 bytes is the smallest chunk: length, type and checksum. This test must come first,
    // because it keeps the subtraction in the next one from wrapping below zero.
    if (at + 12 > bytes.size()) throw fail("the PNG is cut short");
    std::uint32_t length = get32(at);
    if (length > bytes.size() - at - 12) throw fail("the PNG is cut short");
    const std::uint8_t* type = bytes.data() + at + 4;
    const std::uint8_t* data = type + 4;
    uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length + 4));
    // Checked before the contents are used, and for chunk kinds that are then skipped too.
    if (crc != get32(at + 8 + length)) throw fail("the PNG is damaged (a chunk's checksum does not match)");
    std::string name(reinterpret_cast<const char*>(type), 4);
    if (name == "IHDR") {
      if (length != 13) throw fail("the PNG header is malformed");
      w = get32(at + 8);
      h = get32(at + 12);
      // 8 bits per channel, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
      if (data[8] != 8 || data[9] != 6 || data[10] != 0 || data[11] != 0 || data[12] != 0) {
        throw fail("not an 8-bit RGBA non-interlaced PNG (the kind spritec writes)");
      }
      // The limit caps the row buffer below at about 1 GiB (16384 * 65537 bytes) and keeps both
      // sides well within an int.
      if (w < 1 || h < 1 || w > 16384 || h > 16384) throw fail("the PNG's size is out of range");
      haveHeader = true;
    } else if (name == "IDAT") {
      // The image data may be split over several IDAT chunks that form one zlib stream, so they
      // are joined before inflating.
      packed.insert(packed.end(), data, data + length);
    } else if (name == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (!haveHeader) throw fail("the PNG has no header chunk");

  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(h) * (stride + 1));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // The header fixes the exact size. Too much data makes uncompress fail for lack of room, and too
  // little is caught by comparing rawSize.
  if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      rawSize != raw.size()) {
    throw fail("the PNG's image data is damaged or the wrong size");
  }

  Image image(static_cast<int>(w), static_cast<int>(h));
  std::vector<std::uint8_t> prev(stride, 0), cur(stride);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
    const std::uint8_t filter = row[0];
    if (filter > 4) throw fail("the PNG uses an unknown row filter");
    for (std::size_t i = 0; i < stride; ++i) {
      // Reads bytes of cur that this loop has already restored, so the bytes must be handled left
      // to right and the rows top to bottom.
      int a = i >= 4 ? cur[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
      int pred = 0;
      switch (filter) {
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: pred = paeth(a, b, c); break;
        default: break;
      }
      cur[i] = static_cast<std::uint8_t>(row[1 + i] + pred);
    }
    for (std::uint32_t x = 0; x < w; ++x) {
      image.at(static_cast<int>(x), static_cast<int>(y)) = {cur[x * 4], cur[x * 4 + 1], cur[x * 4 + 2], cur[x * 4 + 3]};
    }
    prev = cur;
  }
  return image;
}

void writeFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  // A failure here isn't reported on the spot; opening the temporary file then fails and raises
  // the error.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw SpriteError({path, 0, 0}, "cannot write the file");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last buffered bytes, so the stream can be tested only afterwards; a full
    // disk may not show before that.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      throw SpriteError({path, 0, 0}, "cannot write the file (disk full?)");
    }
  }
  // Until this succeeds the old file at the target is untouched. The error_code form doesn't
  // throw, so the leftover can be removed before the SpriteError goes out.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw SpriteError({path, 0, 0}, "cannot replace the file");
  }
}

void writeFileReplacing(const std::string& path, const std::string& bytes) {
  // The explicit vector selects the other overload; passing the string on would call this one
  // again.
  writeFileReplacing(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace qb::spritec
