/*
 * Draws from the current world's random stream or from a generator the caller passes. The weighted
 * pick writes each value into the shared table i as many times as its weight, then picks a filled
 * slot evenly, so two threads must not run it at once.
 */
#include "game/dungeon/Vosk.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

qb::Random& Vosk::playRandom() {
  if (qb::World* w = qb::World::current()) return w->random();
  static qb::Random standIn(1);
  return standIn;
}

int Vosk::getRandomNumber(std::span<const int> number) { return getRandomNumber(number, playRandom()); }

int Vosk::getRandomNumber(std::span<const int> number, qb::Random& random) {
  if (number.empty()) {
    qb::log::error("Vosk.getRandomNumber: the list is empty; 0 is used");
    return 0;
  }
  // range includes both ends, hence the minus 1.
  return number[static_cast<std::size_t>(random.range(0, static_cast<int>(number.size()) - 1))];
}

int Vosk::getRandomNumberWithRate(std::span<const int> number) { return getRandomNumberWithRate(number, playRandom()); }

int Vosk::getRandomNumberWithRate(std::span<const int> number, qb::Random& random) {
  i.fill(0);
  if (number.size() % 2 != 0) {
    qb::log::error("Vosk.getRandomNumberWithRate: the pair list has an odd length (", number.size(), "); 0 is used");
    return 0;
  }
  // Checked before anything is written: the table has exactly kTableSize slots.
  std::int64_t total = 0;
  for (std::size_t k = 1; k < number.size(); k += 2)
    if (number[k] > 0) total += number[k];
  if (total > kTableSize) {
    qb::log::error("Vosk.getRandomNumberWithRate: the weights add up to ", total, ", more than ", kTableSize,
                   "; 0 is used");
    return 0;
  }
  int used = 0;
  // The list 5, 30, 9, 10 fills slots 0 to 29 with 5 and 30 to 39 with 9, so 5 wins 75 percent of
  // the draws.
  for (std::size_t k = 0; k + 1 < number.size(); k += 2)
    for (int w = 0; w < number[k + 1]; ++w) i[static_cast<std::size_t>(used++)] = number[k];
  if (used == 0) return i[0];
  return i[static_cast<std::size_t>(random.range(0, used - 1))];
}

}  // namespace game
