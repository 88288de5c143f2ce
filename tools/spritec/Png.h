#pragma once
// PNG output of our own over zlib: byte-for-byte the same for the same image, whatever the
// library versions around it.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/spritec/Atlas.h"

namespace qb::spritec {

/// The image as an 8-bit RGBA PNG file.
std::vector<std::uint8_t> encodePng(const Image& image);

/// Reads back an 8-bit RGBA, non-interlaced PNG (the kind encodePng writes, whatever zlib
/// compressed it), so generated images can be compared by their pixels rather than their
/// bytes. Throws SpriteError naming `fileName` for anything else or a damaged file.
Image decodePng(const std::vector<std::uint8_t>& bytes, const std::string& fileName);

/// Writes `bytes` to `path` through a temporary file in the same folder and a rename, so a
/// failed build never leaves half a file that a later build would take as up to date.
/// Creates missing parent folders. Throws SpriteError naming the file on failure.
void writeFileReplacing(const std::string& path, const std::string& bytes);
void writeFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace qb::spritec
