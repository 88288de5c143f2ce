#pragma once
// The ranges numbers read from data may take. Every reader checks its numbers against the range
// their use allows, so no file can overflow arithmetic, make the game allocate without bound or
// hand the physics a value it cannot simulate.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace qb::limits {

/// Largest coordinate of a position, world units (a stage spans a few hundred).
inline constexpr double kCoordinate = 1e5;
/// Largest scale factor of an object.
inline constexpr double kScale = 1e4;
/// Largest angle, degrees (any turn is within a few of these).
inline constexpr double kAngle = 1e6;
/// Longest time in data, seconds (clips, sequences, delays).
inline constexpr double kSeconds = 3600.0;
/// Largest magnitude of any other tuning number (speeds, forces, sizes, volumes).
inline constexpr double kMagnitude = 1e9;
/// Most frames in one animation clip.
inline constexpr long long kClipFrames = 4096;
/// Largest side of an image or an atlas frame, pixels.
inline constexpr long long kImageSide = 16384;
/// Largest side of a tile map, tiles, and of a tile, pixels.
inline constexpr long long kMapSide = 4096;
inline constexpr long long kTileSide = 1024;

/// Most children of one object, and most components on one object, in a template or scene.
inline constexpr std::size_t kObjectChildren = 10000;
inline constexpr std::size_t kObjectComponents = 10000;
/// Most elements of an array field.
inline constexpr std::size_t kArrayElements = 65536;
/// Largest template or scene file, bytes (the largest shipped one is about 60 KiB).
inline constexpr std::size_t kTemplateFileBytes = std::size_t{4} << 20;

/// "" when `v` is a finite number from `lo` to `hi`, otherwise what is wrong with it.
std::string rangeProblem(double v, double lo, double hi);
/// The number in `j`, or throws DataError "<where>: \"<what>\" ..." when it is not a number
/// from `lo` to `hi`.
double numberIn(const nlohmann::json& j, double lo, double hi, const std::string& where, const char* what);
/// The whole number in `j`, or throws DataError like numberIn.
long long wholeIn(const nlohmann::json& j, long long lo, long long hi, const std::string& where, const char* what);

}  // namespace qb::limits
