#include "game/GameRegistration.h"

namespace game {

void registerGameComponents(qb::ComponentRegistry&) {}

int runSubcommand(const qb::AppConfig&, const std::string&) { return -1; }

}  // namespace game
