#include "game/autoplay/AutoplayBot.h"
#include "game/replay/RunTally.h"

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiWidget.h"
#include "game/dungeon/Dungeon1_Template.h"
#include "game/dungeon/StageLayout.h"
#include "game/dungeon/gateDung.h"
#include "game/dungeon/gatePeaLand.h"
#include "game/hud/UI_Inventory.h"
#include "game/hud/chest.h"
#include "game/hud/clow.h"
#include "game/hud/dream.h"
#include "game/items/Item.h"
#include "game/items/ItemWorld.h"
#include "game/player/Player.h"
#include "game/player/PlayerInterac.h"
#include "game/settings/SaveData.h"

namespace game {
namespace {

constexpr std::int64_t kTapFinger = 7;
// Scene build indices the bot knows its way through.
constexpr int kMenu = 0, kFirstVisit = 2, kGuide = 3, kHub = 4, kDungeon = 5, kBoss = 6;
// The guide climb's wide gap: standing at this height, the jump needs the air boost.
constexpr float kGapFloorY = 8.625f;
// The character's origin sits this far above its feet, world units.
constexpr float kFeet = 0.225f;

bool carriesWeapon() {
  if (!UI_Inventory::instance) return false;
  for (const auto& it : UI_Inventory::instance->item)
    if (it && it->ItemID != 0) return true;
  return false;
}

}  // namespace

void AutoplayBot::setSeed(std::uint64_t seed) {
  s_.seed = seed;
  rng_.seed(static_cast<std::uint32_t>(seed ^ (seed >> 32)));
  combat_.seed(static_cast<std::uint32_t>(rng_()));
}

void AutoplayBot::awake() { Instance.set(this); }

void AutoplayBot::onDestroy() {
  if (auto* in = input()) {
    in->setStick("move", qb::Vec2(0.0f));
    in->setStick("aim", qb::Vec2(0.0f));
  }
}

qb::InputSystem* AutoplayBot::input() { return world().subsystem<qb::InputSystem>(); }

AutoplaySummary AutoplayBot::summary() const {
  AutoplaySummary out = s_;
  out.seconds = world().time().frameTime;
  out.errors = qb::log::errorCount();
  out.stuck = stuckAt_.empty() ? "none" : stuckAt_;
  const double stall = world().time().frameTime - lastProgress_;
  out.longestStall = std::max(out.longestStall, static_cast<int>(stall));
  return out;
}

// ---- the controls --------------------------------------------------------------------------

void AutoplayBot::stick(float x, float y) {
  // Up is a jump: the jump key (the stick's own up may be switched off in the settings).
  if (y > 0.0f) key("W");
  if (auto* in = input()) in->setStick("move", qb::Vec2(x, std::min(y, 0.0f)));
}

void AutoplayBot::aim(qb::Vec2 dir) {
  if (auto* in = input()) in->setStick("aim", dir);
}

void AutoplayBot::key(const char* name) {
  if (keyDown_) return;
  if (auto* in = input()) {
    in->pressKey(name);
    keyName_ = name;
    keyDown_ = true;
  }
}

bool AutoplayBot::tapWidget(const std::string& path) {
  qb::GameObject* go = sight().find(path);
  qb::UiWidget* w = go && go->activeInHierarchy() ? go->getComponent<qb::UiWidget>() : nullptr;
  if (!w || !tapFree()) return false;
  const qb::ScreenRect r = w->rect();
  input()->fingerDown(kTapFinger, qb::Vec2(r.x + r.w / 2.0f, r.y + r.h / 2.0f));
  tapDown_ = true;
  lastTap_ = world().time().frameTime;
  return true;
}

bool AutoplayBot::tapFree() const {
  // The lifted finger leaves the input module's list a frame later; a new touch with the same
  // finger before that would be taken for the old one.
  return !tapDown_ && world().time().frameCount > tapUpFrame_ + 1;
}

void AutoplayBot::tapWorld(const qb::Vec3& at) {
  auto* render = world().subsystem<qb::RenderSystem>();
  if (!render || !tapFree()) return;
  input()->fingerDown(kTapFinger, render->worldToScreen(at));
  tapDown_ = true;
  lastTap_ = world().time().frameTime;
}

// ---- the frame -----------------------------------------------------------------------------

void AutoplayBot::update() {
  // The bot only looks at the world: its queries must not change the run it plays.
  qb::PhysicsWorld::Observer looking;
  qb::InputSystem* in = input();
  if (!in) return;
  // A tap or key press lasts one frame.
  if (tapDown_) {
    in->fingerUp(kTapFinger);
    tapDown_ = false;
    tapUpFrame_ = world().time().frameCount;
    return;
  }
  if (keyDown_) {
    in->releaseKey(keyName_);
    keyDown_ = false;
  }
  const double now = world().time().frameTime;
  if (world().currentScene() != scene_) {
    scene_ = world().currentScene();
    sceneTime_ = now;
    ++s_.sceneLoads;
    enemies_.clear();
    overShown_ = triedDreams_ = triedVideo_ = false;
    combat_.reset();
    visited_.clear();
    nav_.interrupt();
    ignored_.clear();
    bestDist_ = 1e9f;
    guideBest_ = -1.0f;
    stick(0.0f, 0.0f);
    aim(qb::Vec2(0.0f));
    aiming_ = false;
    progressed();
    return;
  }
  if (world().sceneLoadPending() || now - sceneTime_ < 0.8) return;
  sight().look(world());
  Player* player = Player::Instance;
  const qb::Vec3 p = player ? player->transform().position() : qb::Vec3(0.0f);
  watch(p);
  if (!stuckAt_.empty()) return;
  // The house video's card over everything: closed once its countdown lets it.
  if (sight().find("HouseAd/Card")) {
    adShown_ = true;
    stick(0.0f, 0.0f);
    if (now - lastTap_ > 0.5) tapWidget("HouseAd/Card/Close");
    return;
  }
  if (adShown_) {
    adShown_ = false;
    qb::log::info("autoplay: video watched and closed");
    progressed();
  }
  if (sight().find("HUD/GameOver/Panel")) {
    overShown_ = true;
    gameOver();
    return;
  }
  if (overShown_) {
    // The panel went away with the scene still standing: the character was revived.
    qb::log::info("autoplay: continue taken (", triedVideo_ ? "video" : "dreams", ")");
    overShown_ = triedDreams_ = triedVideo_ = false;
    ++s_.continues;
    progressed();
  }
  switch (scene_) {
    case kMenu: menu(); break;
    case kFirstVisit:
      if (player) firstVisit(p);
      break;
    case kGuide:
      if (player) guide(p);
      break;
    case kHub:
      if (player) hub(p);
      break;
    case kDungeon:
    case kBoss:
      if (player) dungeon(p);
      break;
    default: menu(); break;
  }
}

// ---- the figures ---------------------------------------------------------------------------

void AutoplayBot::progressed() {
  const double now = world().time().frameTime;
  s_.longestStall = std::max(s_.longestStall, static_cast<int>(now - lastProgress_));
  lastProgress_ = now;
}

std::string AutoplayBot::place(const qb::Vec3& p) const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "scene%d/stage%d/room%d,%d/at%.1f,%.1f", scene_, std::max(stage_, 0), cell_.first,
                cell_.second, p.x, p.y);
  return buf;
}

void AutoplayBot::watch(const qb::Vec3& p) {
  const double now = world().time().frameTime;
  // Stage: the stored stage counts only once the dungeon is entered.
  const int stored = world().prefs() ? world().prefs()->getInt("stage") : 0;
  const int stage = scene_ == kBoss ? 8 : (scene_ == kDungeon ? std::max(1, stored) : 0);
  if (stage != stage_) {
    if (stage_ >= 1 && stage == stage_ + 1) ++s_.stagesCleared;
    stage_ = stage;
    if (stage > s_.furthestStage) {
      s_.furthestStage = stage;
      progressed();
    }
  }
  // Rooms entered for the first time.
  if (auto* gen = Dungeon1_Template::instance.get(); gen && scene_ == kDungeon) {
    const float pitch = gen->pitch > 0.0f ? gen->pitch : 4.0f;
    cell_ = {static_cast<int>(std::lround(p.x / pitch)), static_cast<int>(std::lround(p.y / pitch))};
    if (visited_.insert(cell_).second) progressed();
  }
  // Enemies: one that was seen, hurt, and is gone while the scene stands, or shows no health left
  // (the boss lies dying until the hall is left), was killed.
  for (auto it = enemies_.begin(); it != enemies_.end();) {
    const bool gone = !it->who || it->who->destroyPending();
    if (!gone && !it->killed)
      if (const qb::Component* c = it->healthOf.get(); c && it->readHealth) {
        const float h = it->readHealth(*c);
        if (h < it->full) it->hurt = true;
        // A blow that lands is progress: a long fight (the boss) is no stuck state.
        if (h < it->last) progressed();
        it->last = h;
        it->killed = it->hurt && h <= 0.0f;
        if (it->killed) {
          ++s_.kills[it->kind];
          progressed();
        }
      }
    if (gone) {
      if (it->hurt && !it->killed) {
        ++s_.kills[it->kind];
        progressed();
      }
      it = enemies_.erase(it);
      continue;
    }
    ++it;
  }
  for (const BotSight::Enemy* e : sight().enemies()) {
    if (e->chest || e->kind == EnemyKind::Fireball) continue;
    const bool known =
        std::any_of(enemies_.begin(), enemies_.end(), [&](auto& k) { return k.who.get() == e->who.get(); });
    if (!known)
      enemies_.push_back({e->who, e->healthOf, e->readHealth, enemyKindOf(e->who->name()), e->health().value_or(0.0f),
                          e->health().value_or(0.0f)});
  }
  // Deaths and continues.
  PlayerInterac* body = PlayerInterac::Instance;
  const bool dead = body && body->heath <= 0.0f;
  if (dead && !dead_) {
    ++s_.deaths;
    progressed();
    for (const BotSight::Enemy* e : sight().enemies())
      if (e->kind == EnemyKind::Boss)
        qb::log::info("autoplay: died in the boss hall, the boss at ", e->health().value_or(0.0f), " health");
  }
  dead_ = dead;
  // Dreams and weapons, read from the HUD's own sources.
  if (world().time().frameCount % 15 == 0) {
    const MyPlayerData d = SaveData::LoadState();
    const int run = d.tempNumberOfDream();
    if (dreams_ < 0) dreams_ = run;  // what the run began with was not collected here
    if (run > dreams_) {
      s_.dreamsCollected += run - dreams_;
      progressed();
    }
    dreams_ = run;
    const int bank = d.numberOfdream();
    if (bank_ >= 0 && bank > bank_) s_.dreamsBanked += bank - bank_;
    bank_ = bank;
  }
  if (UI_Inventory::instance) {
    int w = 0;
    for (const auto& it : UI_Inventory::instance->item) w += it ? it->ItemID : 0;
    weapons_ = w;
  }
  if (now - lastProgress_ >= kStallLimit && stuckAt_.empty()) {
    stuckAt_ = place(p);
    s_.longestStall = std::max(s_.longestStall, static_cast<int>(now - lastProgress_));
    std::fprintf(stderr, "quillbarrow: autoplay stuck: no progress for %.0f game seconds at %s\n", kStallLimit,
                 stuckAt_.c_str());
    qb::log::warn("autoplay stuck: no progress for ", kStallLimit, " game seconds at ", stuckAt_, "; heading for ",
                  target_.x, ", ", target_.y, routeKnown_ ? " by a known route" : " with no route known",
                  "; the map around (o: standing cells, *: the feet):\n", nav_.sketch(qb::Vec2(p.x, p.y - kFeet)));
    stick(0.0f, 0.0f);
    if (quitWhenStuck) world().quit();
  }
}

// ---- the scenes ----------------------------------------------------------------------------

void AutoplayBot::menu() {
  if (world().time().frameTime - lastTap_ > 1.5) tapWidget("MenuUi/Buttons/Play");
}

void AutoplayBot::gameOver() {
  stick(0.0f, 0.0f);
  if (world().time().frameTime - lastTap_ < 1.0) return;
  // A continue for 50 dreams when the run holds them, else one by a video; each tried once (a run
  // has one continue, and a video may not be ready), then home.
  if (!triedDreams_ && dreams_ >= 50) {
    triedDreams_ = tapWidget("HUD/GameOver/Panel/Dreams");
    if (triedDreams_) qb::log::info("autoplay: continue for dreams asked");
    return;
  }
  if (!triedVideo_) {
    triedVideo_ = tapWidget("HUD/GameOver/Panel/Video");
    if (triedVideo_) qb::log::info("autoplay: continue by video asked");
    return;
  }
  tapWidget("HUD/GameOver/Panel/Home");
}

void AutoplayBot::firstVisit(const qb::Vec3& p) {
  // Up to the signpost, then a tap on it.
  if (p.x < 3.2f) {
    stick(1.0f, 0.0f);
    return;
  }
  stick(0.0f, 0.0f);
  if (world().time().frameTime - lastTap_ > 1.0) tapWorld(qb::Vec3(4.0f, 0.3f, 0.0f));
}

void AutoplayBot::guide(const qb::Vec3& p) {
  const double now = world().time().frameTime;
  auto* body = sight().rigidbodyOf(Player::Instance->gameObject());
  const bool standing = body && std::fabs(body->velocity().y) < 1e-3f;
  if (p.y < -0.3f) {
    // The floor: a run to the right with a jump over the pit and one onto the step.
    const bool blocked = body && std::fabs(body->velocity().x) < 0.05f && now - sceneTime_ > 1.5;
    const bool jumpHere = (p.x >= -1.85f && p.x < -1.0f) || p.x > 1.2f || blocked;
    stick(1.0f, jumpHere && standing ? 1.0f : 0.0f);
    return;
  }
  if (p.y > guideBest_ + 0.5f) {
    guideBest_ = p.y;
    progressed();
  }
  // The climb: straight up, platform by platform, with the air boost over the wide gap.
  // Under the middle of the wood, where every board reaches.
  const float toward = std::fabs(p.x - 3.0f) > 0.4f ? (p.x < 3.0f ? 1.0f : -1.0f) : 0.0f;
  if (standing && now - lastJump_ > 0.25) {
    stick(toward, 1.0f);
    lastJump_ = now;
    jumpFromY_ = p.y;
    return;
  }
  stick(toward, 0.0f);
  if (std::fabs(jumpFromY_ - kGapFloorY) < 0.05f && now - lastJump_ >= 0.28 && now - lastJump_ < 0.32) key("space");
}

bool AutoplayBot::takeWeaponInReach() {
  if (sight().find("HUD/Pickup")) {
    auto* inv = UI_Inventory::instance.get();
    // Beside the dungeon's crow the button opens its panel: only worth it with dreams to spare.
    const PlayerInterac* body = PlayerInterac::Instance.get();
    const bool byCrow = body && body->isNPC && !body->isItem && scene_ != kHub;
    if (byCrow && (upgradeToBuy(dreams_ - UI_Inventory::kContinuePrice) < 0 || upgradeTried_ >= sceneTime_))
      return false;
    // Only a better weapon than the weakest carried (a higher identifier), or any into an empty slot.
    if (inv && scene_ != kHub && !byCrow) {
      ItemWorld* lying = inv->collider ? inv->collider->gameObject().getComponent<ItemWorld>() : nullptr;
      // The button also shows by the crow, and the last weapon met stays named after it is
      // left: only a weapon lying at the character's feet is taken.
      const qb::Vec3 at = lying ? lying->transform().position() : qb::Vec3(1e9f);
      const qb::Vec3 me = Player::Instance ? Player::Instance->transform().position() : qb::Vec3(0.0f);
      if (!inv->isPicking && (std::fabs(at.x - me.x) > 0.6f || std::fabs(at.y - me.y) > 0.8f)) return false;
      int weakest = 1 << 20;
      for (const auto& it : inv->item) weakest = std::min(weakest, it ? it->ItemID : 0);
      if (lying && lying->item && lying->item->ItemID <= weakest) return false;
    }
    if (inv && inv->isPicking) {
      // Into an empty slot, else over the weakest (lowest identifier) one.
      int slot = 0;
      for (int i = 0; i < 3; ++i) {
        const int id = inv->item[i] ? inv->item[i]->ItemID : 0;
        const int best = inv->item[slot] ? inv->item[slot]->ItemID : 0;
        if (id == 0) {
          slot = i;
          break;
        }
        if (id < best) slot = i;
      }
      if (tapWidget("HUD/Slots/Slot" + std::to_string(slot + 1) + "/Tap")) {
        ++s_.weaponsTaken;
        progressed();
      }
      return true;
    }
    tapWidget("HUD/Pickup");
    return true;
  }
  return false;
}

int AutoplayBot::upgradeToBuy(int balance) const {
  // The cheapest upgrade the balance pays, of the carried weapons; -1 for none.
  auto* inv = UI_Inventory::instance.get();
  int pick = -1, cheapest = 1 << 20;
  for (int i = 0; inv && i < 3; ++i) {
    const int price = inv->item[i] && inv->item[i]->ItemID != 0 ? inv->item[i]->getPriceUpate() : 0;
    if (price > 0 && price <= balance && price < cheapest) {
      pick = i;
      cheapest = price;
    }
  }
  return pick;
}

bool AutoplayBot::upgradePanel(int balance) {
  const double now = world().time().frameTime;
  auto* inv = UI_Inventory::instance.get();
  if (upgradeSlot_ >= 0 && inv && inv->item[upgradeSlot_] && inv->item[upgradeSlot_]->ItemID != upgradeFrom_) {
    ++s_.upgrades;  // the bought upgrade shows in the slot
    progressed();
    upgradeSlot_ = -1;
  }
  // The crow's panel: one upgrade a visit, the cheapest the balance pays for; then closed.
  if (!sight().find("UpgradePanel/Panel")) return false;
  stick(0.0f, 0.0f);
  if (now - lastTap_ < 0.3) return true;
  const int slot = upgradeToBuy(balance);
  if (slot >= 0 && upgradeTried_ < sceneTime_ + 0.5) {
    if (tapWidget("UpgradePanel/Panel/Card/Slot" + std::to_string(slot + 1) + "/Buy")) {
      upgradeTried_ = now;
      upgradeSlot_ = slot;
      upgradeFrom_ = inv->item[slot]->ItemID;
    }
    return true;
  }
  upgradeTried_ = now;
  tapWidget("UpgradePanel/Panel/Card/Close");
  return true;
}

void AutoplayBot::hub(const qb::Vec3& p) {
  const double now = world().time().frameTime;
  if (now - lastTap_ < 0.3) return;
  if (!carriesWeapon()) {
    if (ItemWorld* starter = sight().first<ItemWorld>()) {
      const qb::Vec3 at = starter->transform().position();
      if (std::fabs(at.x - p.x) > 0.25f || !takeWeaponInReach()) walkToward(p, at, false);
      else stick(0.0f, 0.0f);
    }
    return;
  }
  if (upgradePanel(bank_)) return;
  clow* crow = sight().first<clow>();
  if (crow && upgradeToBuy(bank_) >= 0 && upgradeTried_ < sceneTime_) {
    const qb::Vec3 at = crow->transform().position();
    if (std::fabs(at.x - p.x) > 0.3f) walkToward(p, at, false);
    else {
      stick(0.0f, 0.0f);
      tapWidget("HUD/Pickup");
    }
    return;
  }
  if (gatePeaLand* gate = sight().first<gatePeaLand>()) {
    qb::Vec3 at = gate->transform().position();
    at.x += 1.0f;  // through the doorway
    walkToward(p, at, false);
  }
}

void AutoplayBot::walkToward(const qb::Vec3& p, const qb::Vec3& target, bool jumpIfHigher) {
  const double now = world().time().frameTime;
  auto* body = Player::Instance ? sight().rigidbodyOf(Player::Instance->gameObject()) : nullptr;
  const qb::Vec2 v = body ? body->velocity() : qb::Vec2(0.0f);
  const bool standing = std::fabs(v.y) < 1e-3f;
  const float dx = target.x - p.x, dy = target.y - p.y;
  // Progress toward the target; a long stall turns into a short wander with jumps.
  const float dist = std::hypot(dx, dy);
  if (dist < bestDist_ - 0.3f) {
    bestDist_ = dist;
    bestAt_ = now;
  } else if (now - bestAt_ > 2.5 && now > wanderUntil_) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    wanderDir_ = u(rng_) < 0.5f ? -1.0f : 1.0f;
    wanderUntil_ = now + 1.0 + u(rng_) * 1.5;
    bestAt_ = wanderUntil_;
    bestDist_ = 1e9f;
  }
  float sx = std::fabs(dx) > 0.2f ? (dx > 0.0f ? 1.0f : -1.0f) : 0.0f;
  float sy = 0.0f;
  if (now < wanderUntil_) {
    sx = wanderDir_;
    if (standing && now - lastJump_ > 0.6) sy = 1.0f;
  } else if (jumpIfHigher && dy > 0.5f && standing && now - lastJump_ > 0.35) {  // NOLINT(bugprone-branch-clone)
    sy = 1.0f;  // up to a target above; the blocked jump below gives way to the drop in between
  } else if (jumpIfHigher && dy < -0.6f) {
    sy = -1.0f;  // down through the wooden platforms
  } else if (standing && sx != 0.0f && std::fabs(v.x) < 0.05f && now - lastJump_ > 0.8) {
    sy = 1.0f;  // blocked: a jump over it
  }
  if (sy > 0.0f) {
    lastJump_ = now;
    jumpFromY_ = p.y;
  }
  stick(sx, sy);
  // The air boost at the top of a jump toward something higher.
  if (jumpIfHigher && !standing && dy > 1.2f && v.y < 0.5f && v.y > -0.5f && now - lastPower_ > 1.0) {
    key("space");
    lastPower_ = now;
  }
}

bool AutoplayBot::fight(const qb::Vec3& p) {
  const CombatMove m = combat_.step(world(), p, world().time().frameTime);
  press(m);
  return m.busy;
}

void AutoplayBot::press(const CombatMove& m) {
  if (m.aimSet) aim(m.aim);
  if (!m.tap.empty()) tapWidget(m.tap);
  if (m.steer) stick(m.stick.x, m.stick.y);
  if (m.roll) key("space");  // with the stick held: a roll, not a stand
}

bool AutoplayBot::ignored(const qb::Vec3& at) const {
  const double now = world().time().frameTime;
  return std::any_of(ignored_.begin(), ignored_.end(), [&](const auto& i) {
    return i.second > now && std::hypot(i.first.x - at.x, i.first.y - at.y) < 0.5f;
  });
}

qb::Vec3 AutoplayBot::dungeonTarget(const qb::Vec3& p) {
  const double now = world().time().frameTime;
  const float pitch = Dungeon1_Template::instance ? Dungeon1_Template::instance->pitch : 4.0f;
  const qb::Vec2 feet(p.x, p.y - kFeet);
  auto cost = [&](const qb::Vec3& at) { return nav_.routeCost(feet, qb::Vec2(at.x, at.y)); };
  // Long without progress: a detour to a random neighbouring cell for a while, as a lost
  // player tries another way.
  if (now - lastProgress_ > 25.0 && now > detourUntil_ + 4.0) {
    std::uniform_int_distribution<int> side(0, 3);
    static constexpr int kStep[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const int k = side(rng_);
    detour_ = qb::Vec3((cell_.first + kStep[k][0] * 0.7f) * pitch, (cell_.second + kStep[k][1] * 0.7f) * pitch, 0.0f);
    detourUntil_ = now + 6.0;
  }
  if (now < detourUntil_) return detour_;
  // Things in reach first: lying weapons, dreams, unopened chests, then the gate. With a route
  // known, "in reach" is a short route; without, a short distance.
  auto near = [&](const qb::Vec3& at, float within, float route) {
    if (ignored(at)) return false;
    if (nav_.knowsWhere(feet)) return cost(at) < route;
    return std::fabs(at.x - p.x) < within && std::fabs(at.y - p.y) < pitch * 0.5f;
  };
  int weakest = 1 << 20;
  if (auto* inv = UI_Inventory::instance.get())
    for (const auto& it : inv->item) weakest = std::min(weakest, it ? it->ItemID : 0);
  for (ItemWorld* w : sight().all<ItemWorld>())
    if (w->item && w->item->ItemID > weakest && near(w->transform().position(), pitch, 24.0f))
      return w->transform().position();
  for (dream* d : sight().all<dream>()) {
    const qb::Vec3 at = d->transform().position();
    if (std::fabs(at.x - p.x) < 4.0f && std::fabs(at.y - p.y) < 2.0f && near(at, 4.0f, 16.0f)) return at;
  }
  for (chest* c : sight().all<chest>())
    if (!c->opened() && near(c->transform().position(), pitch * 1.5f, 30.0f)) return c->transform().position();
  // The gate with the cheapest route (the generator places two).
  gateDung* gate = nullptr;
  float best = RoomNavigator::kNoRoute;
  for (gateDung* g : sight().all<gateDung>()) {
    if (ignored(g->transform().position())) continue;
    const float c = cost(g->transform().position());
    if (!gate || c < best) {
      gate = g;
      best = c;
    }
  }
  if (!gate) {
    if (const auto& all = sight().enemies(); !all.empty()) return all.front()->who->transform().position();
    return p;
  }
  const qb::Vec3 goal = gate->transform().position();
  return best < RoomNavigator::kNoRoute ? goal : roomRouteTarget(goal);
}

// Without a known route: room by room over the generator's grid, breadth first through matching
// openings, toward a point a little past the middle of the shared side.
qb::Vec3 AutoplayBot::roomRouteTarget(const qb::Vec3& goal) {
  auto* gen = Dungeon1_Template::instance.get();
  if (!gen) return goal;
  const float pitch = gen->pitch;
  const StageLayout L = StageLayout::of(*gen);
  std::map<std::pair<int, int>, unsigned> open;
  for (const auto& r : L.rooms) open[{r.cell.x, r.cell.y}] |= r.openings;
  const std::pair<int, int> from = cell_;
  const std::pair<int, int> to{static_cast<int>(std::lround(goal.x / pitch)),
                               static_cast<int>(std::lround(goal.y / pitch))};
  if (from == to || !open.count(from)) return goal;
  std::map<std::pair<int, int>, std::pair<int, int>> came;
  std::deque<std::pair<int, int>> q{from};
  came[from] = from;
  while (!q.empty()) {
    const auto c = q.front();
    q.pop_front();
    if (c == to) break;
    for (unsigned side : {SideB, SideT, SideL, SideR}) {
      if (!(open[c] & side)) continue;
      const auto [dx, dy] = sideStep(side);
      const std::pair<int, int> n{c.first + dx, c.second + dy};
      auto it = open.find(n);
      if (it == open.end() || !(it->second & oppositeSide(side)) || came.count(n)) continue;
      came[n] = c;
      q.push_back(n);
    }
  }
  if (!came.count(to)) return goal;
  std::pair<int, int> step = to;
  while (came[step] != from) step = came[step];
  const float dx = static_cast<float>(step.first - from.first), dy = static_cast<float>(step.second - from.second);
  return qb::Vec3((from.first + dx * 0.65f) * pitch, (from.second + dy * 0.65f) * pitch, 0.0f);
}

// Along the route the room navigator finds; the greedy walk where it knows none.
void AutoplayBot::navigate(const qb::Vec3& p, const qb::Vec3& target) {
  auto* body = Player::Instance ? sight().rigidbodyOf(Player::Instance->gameObject()) : nullptr;
  RoomNavigator::Body b;
  b.feet = qb::Vec2(p.x, p.y - kFeet);
  b.velocity = body ? body->velocity() : qb::Vec2(0.0f);
  b.standing = std::fabs(b.velocity.y) < 1e-3f;
  b.now = world().time().frameTime;
  bool ok = false;
  const RoomNavigator::Control c = nav_.steer(b, qb::Vec2(target.x, target.y), &ok);
  target_ = target;
  routeKnown_ = ok;
  if (!ok) {
    walkToward(p, target, true);
    return;
  }
  if (std::hypot(target.x - p.x, target.y - p.y) > 0.9f) {
    arrivedSince_ = -1.0;
  } else if (arrivedSince_ < 0.0) {
    arrivedSince_ = b.now;
  } else if (b.now - arrivedSince_ > 3.0) {
    ignored_.emplace_back(qb::Vec2(target.x, target.y), b.now + 30.0);
    arrivedSince_ = -1.0;
  }
  stick(c.x, c.jump ? 1.0f : (c.down ? -1.0f : 0.0f));
  if (c.boost) key("space");
}

void AutoplayBot::dungeon(const qb::Vec3& p) {
  nav_.refresh(world(), world().time().frameTime, &sight());
  // The dungeon's crow spends the run's dreams: only what a continue would not need.
  if (upgradePanel(dreams_ - UI_Inventory::kContinuePrice)) return;
  if (!carriesWeapon() || (UI_Inventory::instance && UI_Inventory::instance->isPicking)) {
    if (takeWeaponInReach()) return;
  } else if (takeWeaponInReach()) {
    return;
  }
  // A fight that gets nowhere (an enemy out of reach, a plant in its pot) is given up a while.
  const double now = world().time().frameTime;
  if (now > noFightUntil_ && fight(p)) {
    if (fightSince_ < 0.0) fightSince_ = now;
    lastFought_ = now;
    // The boss is never given up: there is nowhere else to go, and walking on walks into it.
    if (scene_ != kBoss && now - fightSince_ > 5.0 && now - lastProgress_ > 5.0) {
      noFightUntil_ = now + 5.0;
      fightSince_ = -1.0;
    }
    return;
  }
  // A moment out of reach (a hop, a knock) does not end the fight.
  if (now - lastFought_ > 1.0) fightSince_ = -1.0;
  // The dreams a kill or a chest threw about, before going on.
  if (const auto d = combat_.dreamToChase(world(), p, now)) {
    navigate(p, *d);
    return;
  }
  navigate(p, dungeonTarget(p));
}

void AutoplayBot::registerClass(qb::ComponentRegistry& registry) { registry.add<AutoplayBot>("AutoplayBot"); }

}  // namespace game
