/*
 * Keeps an object's active state and component list in step with its world. A change to the
 * object's own flag is combined with the parent's effective state and pushed down the tree,
 * components before children. Components added by type or by class name meet in one attach step,
 * which registers them and activates them if the object is already running.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace qb {

GameObject::GameObject(World& world, std::string name) : world_(world), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    log::error("object '", name_, "': layer ", layer, " is outside 0 to 31; kept layer ", layer_);
    return false;
  }
  if (layer_ != layer) transform_.noteChange();
  layer_ = layer;
  return true;
}

bool GameObject::runsWhilePaused() const {
  for (const GameObject* g = this; g; g = g->transform_.parent() ? &g->transform_.parent()->gameObject() : nullptr)
    if (g->runsWhilePaused_) return true;
  return false;
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  Transform* p = transform_.parent();
  refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // Children depend on this object only through the combined value, so an unchanged one ends the
  // walk: with activeSelf_ false, a parent switching on gives true && false, still false.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (inWorld_) {
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (now) world_.activateComponent(*c);
      else world_.deactivateComponent(*c);
      if (activeInHierarchy_ != now) return;  // a hook flipped us again; that call finished the job
    }
  }
  for (size_t i = 0; i < transform_.children().size(); ++i) transform_.children()[i]->owner_.refreshActive(now);
}

void GameObject::attach(std::unique_ptr<Component> c, std::type_index type) {
  Component* raw = c.get();
  raw->owner_ = this;
  if (!raw->class_) raw->class_ = ComponentRegistry::global().find(type);
  components_.push_back(std::move(c));
  // A kept answer, such as a stored null, may be wrong now; cleared before activation, whose hooks
  // may look components up.
  lookups_.clear();
  world_.registerComponent(raw);
  if (inWorld_ && activeInHierarchy_) world_.activateComponent(*raw);
}

Component* GameObject::addComponent(const std::string& className) {
  const ClassInfo* info = ComponentRegistry::global().find(className);
  if (!info || !info->create) {
    log::error("object '", name_, "': no component class '", className, "'");
    return nullptr;
  }
  auto c = info->create();
  // Set first, so attach keeps this record and skips its own search by type.
  c->class_ = info;
  Component* raw = c.get();
  attach(std::move(c), info->type);
  return raw;
}

}  // namespace qb
