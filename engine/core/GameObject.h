#pragma once
// A scene object: name, tag, layer, active flag, transform and components.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/ComponentCast.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace qb {

class Component;
class World;
struct ClassInfo;

class GameObject final : public Lifetime {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(const std::string& t) const { return tag_ == t; }
  /// Physics layer, 0 to 31.
  int layer() const { return layer_; }
  /// Sets the physics layer; a value outside 0 to 31 is refused and logged with the name.
  bool setLayer(int layer);

  /// The object's own active flag.
  bool activeSelf() const { return activeSelf_; }
  /// Active and every parent active: only such objects get calls.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates; children follow. Deactivation ends the objects' routines.
  void setActive(bool on);

  /// Survives scene loads (only root objects; a child follows its root).
  void dontDestroyOnLoad() { keepOnLoad_ = true; }
  bool keptOnLoad() const { return keepOnLoad_; }
  /// Marked for removal at the end of the frame.
  bool destroyPending() const { return destroyPending_; }
  /// Keeps running while the world is paused (menus over a held world): its every-frame calls,
  /// routines and delayed calls go on the real-time clock, and the state checksum leaves it out.
  void setRunsWhilePaused(bool on) { runsWhilePaused_ = on; }
  /// Set on this object or on a parent.
  bool runsWhilePaused() const;
  /// Its place in the order the world took things in (shared with components, from 1).
  std::uint64_t serial() const { return serial_; }

  /// Adds a component by type; its creation call runs at once when the object is active.
  template <class T, class... A>
  T& addComponent(A&&... a) {
    auto c = std::make_unique<T>(std::forward<A>(a)...);
    T& ref = *c;
    attach(std::move(c), typeid(T));
    return ref;
  }
  /// Adds a component by registered class name; nullptr (and a log line) when unknown.
  Component* addComponent(const std::string& className);
  /// First component of type T (or implementing interface T) on this object.
  template <class T>
  T* getComponent() const {
    // Answers are kept until the component list changes: components look each other up every
    // frame, and an object with many components must not cost a walk of all of them per look-up.
    // Keyed by the type's own record: comparing records by name costs a string compare on every
    // mismatch. (Should a type have two records, a look-up only misses the kept answer.)
    const std::type_info* key = &typeid(T);
    for (const auto& [type, found] : lookups_)
      if (type == key) return static_cast<T*>(found);
    T* hit = nullptr;
    for (auto& c : components_)
      if ((hit = componentCast<T>(c.get()))) break;
    // A few kinds are looked up on one object; past that the oldest answers go first.
    if (lookups_.size() >= kMaxLookups) lookups_.erase(lookups_.begin());
    lookups_.emplace_back(key, hit);
    return hit;
  }
  /// All components of type T on this object.
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = componentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  /// First T on this object or any descendant (depth first), including inactive ones if asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy_)
      if (auto* t = getComponent<T>()) return t;
    for (auto* ch : transform_.children())
      if (auto* t = ch->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// First T on this object or a parent.
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* g = this; g; g = g->transform_.parent() ? &g->transform_.parent()->gameObject() : nullptr)
      if (auto* t = g->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Handle to this object.
  Handle<GameObject> handle() { return Handle<GameObject>(this); }

 private:
  friend class World;
  friend class Transform;
  friend class TreeBuilder;
  friend class Component;
  friend void settleActive(GameObject&, bool);
  void attach(std::unique_ptr<Component> c, std::type_index type);
  void refreshActive(bool parentActive);

  World& world_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool keepOnLoad_ = false;
  bool destroyPending_ = false;
  std::uint64_t serial_ = 0;
  bool inWorld_ = false;  // construction of a tree finished (the creation calls may run)
  bool runsWhilePaused_ = false;
  std::vector<std::unique_ptr<Component>> components_;
  // getComponent's answers by requested type (T*, null when none), cleared when components_ changes.
  static constexpr std::size_t kMaxLookups = 16;
  mutable std::vector<std::pair<const std::type_info*, void*>> lookups_;
};

}  // namespace qb

namespace qb {
template <class T>
T* findComponentOn(GameObject& go) {
  return go.getComponent<T>();
}
}  // namespace qb
