#pragma once
// Random picks from a caller's list of whole numbers: a uniform pick, and a pick weighted by
// whole-number weights (loot, starter weapons, monster draws, one weapon upgrade).
#include <array>
#include <initializer_list>
#include <span>

#include "engine/core/Random.h"

namespace game {

class Vosk {
 public:
  /// Slots of the weighted draw's lookup table: the positive weights of one call add up to at most this.
  static constexpr int kTableSize = 100;
  /// Lookup table of the last weighted draw (filled anew on every call; nobody else reads it).
  static inline std::array<int, kTableSize> i{};

  /// An element of `number` chosen uniformly, from the current world's play stream. An empty
  /// list is refused: logged, 0.
  static int getRandomNumber(std::span<const int> number);
  static int getRandomNumber(std::span<const int> number, qb::Random& random);
  static int getRandomNumber(std::initializer_list<int> number) {
    return getRandomNumber(std::span<const int>(number.begin(), number.size()));
  }

  /// A value of the pair list (value, weight, value, weight, ...) chosen with probability weight
  /// over the sum of the positive weights; weights of 0 or less never win, and 0 comes back when
  /// no weight is positive. An odd-length list or positive weights adding up to more than
  /// kTableSize are refused: logged, 0.
  static int getRandomNumberWithRate(std::span<const int> number);
  static int getRandomNumberWithRate(std::span<const int> number, qb::Random& random);
  static int getRandomNumberWithRate(std::initializer_list<int> number) {
    return getRandomNumberWithRate(std::span<const int>(number.begin(), number.size()));
  }

  /// The play stream of the current world; a fixed-seed stand-in when no world exists (tools).
  static qb::Random& playRandom();
};

}  // namespace game
