/*
 * Builds object trees from JSON, drives them through frames and physics steps, and takes them down
 * again. A tree is built in two phases, first all objects and components and then their field
 * values, and its components are woken only after both. A tick runs starts, fixed steps, updates,
 * routines, delayed calls and drawing, and leaves removals, a requested scene change and the
 * freeing of memory for its end. Until then removed objects are only marked and list slots only
 * set to null, so that pointers and indices in use stay valid. Shared state is the object and
 * component lists, the three hook lists and the queues, tied together by each component's slot
 * numbers.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace qb {
namespace {
// The world constructed last, or the one that last called makeCurrent; tick and redraw make their
// own world current, so with several worlds this follows whichever is running.
World* g_current = nullptr;

// A timed wait counts as over this much before its time (seconds): frame times and waits add up
// in single precision, and 0.1 s after five frames of 0.02 s must be reached, not missed by a
// rounding.
constexpr double kWaitTolerance = 1e-5;

// A backward search that begins at position 0 can match only there, so this is a prefix test:
// "//note" is a comment key, "a//b" is not.
bool isComment(const std::string& k) { return k.rfind("//", 0) == 0; }

// Elements the array leaves out keep the fallback and those past the third are ignored: [2, 3]
// with a fallback of (1, 1, 1) gives (2, 3, 1).
Vec3 readVec(const Json& v, const Vec3& fallback) {
  Vec3 out = fallback;
  if (v.is_number()) {  // a bare rotation number is the angle about the screen axis
    out = Vec3(0.0f, 0.0f, v.get<float>());
    return out;
  }
  for (size_t i = 0; i < v.size() && i < 3; ++i) out[static_cast<int>(i)] = v[i].get<float>();
  return out;
}

// Objects of the data being loaded, by path.
class Scope : public RefResolver {
 public:
  // Keeps a pointer to the root list, not a copy: doSceneLoad hands over an empty list and fills
  // it after building, before any path is resolved.
  Scope(World& w, GameObject* root, const std::vector<GameObject*>* sceneRoots)
      : world_(w), root_(root), sceneRoots_(sceneRoots) {}
  // A leading '/' starts at the scene roots, other paths start at this scope's own root. "/A/B/C"
  // looks for a root named A and searches it for "B/C"; when several roots are named A, the next
  // one is tried if the rest of the path is not found. A path that leads nowhere gives nullptr.
  GameObject* resolveObject(const std::string& path) override {
    if (!path.empty() && path[0] == '/') {
      const std::string rest = path.substr(1);
      const auto slash = rest.find('/');
      const std::string head = rest.substr(0, slash);
      std::vector<GameObject*> roots = sceneRoots_ ? *sceneRoots_ : world_.roots();
      for (GameObject* r : roots) {
        if (r->name() != head) continue;
        if (slash == std::string::npos) return r;
        if (Transform* t = r->transform().find(rest.substr(slash + 1))) return &t->gameObject();
      }
      return nullptr;
    }
    if (!root_) return nullptr;
    Transform* t = root_->transform().find(path);
    return t ? &t->gameObject() : nullptr;
  }

 private:
  World& world_;
  GameObject* root_;
  const std::vector<GameObject*>* sceneRoots_;
};

// A field value waiting for applyFields. The component, field and JSON value are borrowed, so the
// JSON must stay in place until the value has been applied; the scope is shared because many
// fields resolve their paths through the same one.
struct PendingField {
  Component* comp;
  const FieldInfo* field;
  const Json* value;
  std::shared_ptr<Scope> scope;
  std::string source;
  std::string object;
};

// Walks up the parents and puts each name in front, giving "Root/Arm/Hand" for error messages.
std::string objectPath(GameObject* go) {
  std::string p = go->name();
  for (Transform* t = go->transform().parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

}  // namespace

// Builds object trees from data without running any creation call; the caller wakes them.
class TreeBuilder {
 public:
  TreeBuilder(World& w, const std::vector<GameObject*>* sceneRoots) : world_(w), sceneRoots_(sceneRoots) {}

  // Recursive. A template node first builds the template's own tree with no scope passed in, so
  // the copy gets a scope of its own, and then lays this node's name, flags, pose, components and
  // overrides over the result. Field values are only queued, because a value may name an object
  // that is built later. Throws DataError halfway through on bad data; `created` then holds what
  // exists so far.
  GameObject* build(const Json& node, const std::string& source, GameObject* parent, std::shared_ptr<Scope> scope) {
    GameObject* go = nullptr;
    std::shared_ptr<Scope> inner = scope;
    if (node.contains("template")) {
      auto tpl = Template::get(node["template"].get<std::string>());
      go = build(tpl->root(), tpl->source(), parent, nullptr);
      inner = scopeOf_[go];
    } else {
      go = &world_.createObject(node.value("name", std::string("Object")), parent);
      // Undoes what createObject has just set. The flag stays false until the code that started
      // the build has applied the fields, or cleans up after a failure.
      go->inWorld_ = false;
      created.push_back(go);
      // No scope means that this node is the top of a tree: relative paths of everything below
      // start here.
      if (!scope) {
        scope = std::make_shared<Scope>(world_, go, sceneRoots_);
        scopeOf_[go] = scope;
      }
      inner = scope;
    }
    if (node.contains("name")) go->setName(node["name"].get<std::string>());
    if (node.contains("tag")) go->setTag(node["tag"].get<std::string>());
    if (node.contains("layer")) {
      const Json& l = node["layer"];
      go->setLayer(l.is_string() ? layers::byName(l.get<std::string>()) : l.get<int>());
    }
    if (node.contains("active")) {
      go->activeSelf_ = node["active"].get<bool>();
      go->activeInHierarchy_ = go->activeSelf_ && (!parent || parent->activeInHierarchy());
    }
    if (node.contains("keepOnLoad") && node["keepOnLoad"].get<bool>()) go->dontDestroyOnLoad();
    if (node.contains("runsWhilePaused")) go->setRunsWhilePaused(node["runsWhilePaused"].get<bool>());
    Transform& t = go->transform();
    if (node.contains("position")) t.setLocalPosition(readVec(node["position"], Vec3(0.0f)));
    if (node.contains("rotation")) t.setLocalEulerAngles(readVec(node["rotation"], Vec3(0.0f)));
    if (node.contains("scale")) t.setLocalScale(readVec(node["scale"], Vec3(1.0f)));

    // A template copy: its overrides belong to the copy's own scope, applied after its fields.
    const std::string obj = objectPath(go);
    if (node.contains("components")) {
      for (const Json& c : node["components"]) {
        const ClassInfo* info = ComponentRegistry::global().find(c["type"].get<std::string>());
        if (!info || !info->create)
          throw DataError(source + ": object '" + obj + "': component '" + c["type"].get<std::string>() +
                          "': cannot be created");
        auto comp = info->create();
        comp->class_ = info;
        Component* raw = comp.get();
        go->attach(std::move(comp), info->type);
        for (auto it = c.begin(); it != c.end(); ++it) {
          if (it.key() == "type" || isComment(it.key())) continue;
          const FieldInfo* f = info->field(it.key());
          if (!f)
            throw DataError(source + ": object '" + obj + "': component '" + info->name + "': field '" + it.key() +
                            "': the class has no such field");
          // Components added to a template copy inside a larger tree resolve their paths from that
          // larger tree. Only a copy built with no surrounding scope falls back to its own.
          pending.push_back({raw, f, &it.value(), scope ? scope : inner, source, obj});
        }
      }
    }
    if (node.contains("set") && node.contains("template")) {
      for (auto it = node["set"].begin(); it != node["set"].end(); ++it) {
        if (isComment(it.key())) continue;
        const OverrideKey k = parseOverrideKey(it.key());
        const std::string& comp = k.component;
        const std::string& field = k.field;
        const int nth = k.nth;
        // A key that did not parse takes the same way out as a path or component that is not
        // there: nothing is found and the error below is thrown.
        Transform* target = k.ok ? go->transform().find(k.path) : nullptr;
        Component* found = nullptr;
        if (target) {
          // Occurrences count from 1. With nth = 2 the first component of that class raises `seen`
          // to 1 and is passed over, the second raises it to 2 and is taken.
          int seen = 0;
          for (auto& c : target->gameObject().components())
            if (c->className() == comp && ++seen == nth) found = c.get();
        }
        if (!found) throw DataError(source + ": object '" + obj + "': override '" + it.key() + "': no such component");
        const FieldInfo* f = found->classInfo()->field(field);
        if (!f)
          throw DataError(source + ": object '" + obj + "': override '" + it.key() + "': the class has no such field");
        pending.push_back({found, f, &it.value(), inner, source, obj});
      }
    }
    // Children listed beside a template are added below the copy, after the template's own
    // children, and belong to the surrounding scope if there is one.
    if (node.contains("children"))
      for (const Json& ch : node["children"]) build(ch, source, go, scope ? scope : inner);
    return go;
  }

  // Applies values in the order they were queued, so the last one for a field wins; this is how an
  // override replaces a template's value. The first FieldError ends the run and is rethrown as a
  // DataError that names file, object, component and field.
  void applyFields() {
    for (auto& p : pending) {
      try {
        p.field->set(*p.comp, *p.value, *p.scope);
      } catch (const FieldError& e) {
        throw DataError(p.source + ": object '" + p.object + "': component '" + p.comp->className() + "': field '" +
                        p.field->name + "': " + e.what());
      }
    }
  }

  // Parents come before their children, so after building a single tree the front element is its
  // top.
  std::vector<GameObject*> created;
  std::vector<PendingField> pending;

 private:
  World& world_;
  const std::vector<GameObject*>* sceneRoots_;
  std::unordered_map<GameObject*, std::shared_ptr<Scope>> scopeOf_;
};

// Active flags of freshly built trees: overrides may have changed a parent after its children
// were made.
void settleActive(GameObject& g, bool parentActive) {
  // Works from the top down, since each child needs its parent's finished flag: one inactive
  // object makes everything below it inactive in the hierarchy, whatever their own flags say.
  g.activeInHierarchy_ = parentActive && g.activeSelf();
  for (Transform* c : g.transform().children()) settleActive(c->gameObject(), g.activeInHierarchy_);
}

// A root counts as having an active parent, so its own flag alone decides.
static bool parentActiveOf(GameObject& g) {
  Transform* p = g.transform().parent();
  return p ? p->gameObject().activeInHierarchy() : true;
}

// ---------------------------------------------------------------------------------------------

void SceneList::load(const std::string& path) {
  const Json j = loadJsonAsset(path);
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw DataError(path + ": expected {\"scenes\": [\"file\", ...]}");
  // Names are gathered here and moved into place only when all have passed, so a bad file leaves
  // the former list as it was. A scene's position in the list is the index that loadScene takes.
  std::vector<std::string> out;
  for (auto& s : j["scenes"]) {
    if (!s.is_string()) throw DataError(path + ": field 'scenes': expected file names");
    out.push_back(s.get<std::string>());
  }
  paths_ = std::move(out);
}

// An index out of range gives an empty string instead of throwing.
std::string SceneList::path(int i) const {
  return i >= 0 && i < count() ? paths_[static_cast<size_t>(i)] : std::string();
}

// ---------------------------------------------------------------------------------------------

World::World() { g_current = this; }

World::~World() {
  inFrame_ = false;
  // Modules still listed may already be gone at this point: only EngineHost-style owners call
  // clear() (which tells them) before taking them down.
  removeAll();
  // Routines of components that were never attached to a live object.
  for (auto& [id, e] : routines_)
    if (e.h) e.h.destroy();
  routines_.clear();
  // Another world may have become current since; its pointer must survive this one's end.
  if (g_current == this) g_current = nullptr;
}

World* World::current() { return g_current; }
void World::makeCurrent() { g_current = this; }

// Two generators run from one seed. The XOR gives the second a different start, and because their
// states are separate, drawing from one does not shift the other's sequence.
void World::seed(std::uint64_t s) {
  random_.seed(s);
  cosmetic_.seed(s ^ 0x5DEECE66Dull);
}

// The world owns the object through a unique_ptr, so the returned reference stays valid while the
// list grows, until compact frees the object. Parent and child are linked in both directions, and
// the new object takes over its parent's activity. Serials come from one counter shared with
// components.
GameObject& World::createObject(const std::string& name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, name));
  GameObject* go = objects_.back().get();
  go->serial_ = ++serial_;
  go->inWorld_ = true;
  if (parent) {
    go->transform_.parent_ = &parent->transform();
    parent->transform().children_.push_back(&go->transform());
    go->activeInHierarchy_ = parent->activeInHierarchy();
  }
  return *go;
}

// The slot is the component's index in components_ and also the creation-order key by which
// listHooks sorts. compact renumbers the slots but keeps their order.
void World::registerComponent(Component* c) {
  c->worldSlot_ = components_.size();
  c->serial_ = ++serial_;
  components_.push_back(c);
}

// A component joins the hook lists when it becomes active and enabled, at its place in creation
// order, and leaves them when it stops being either: inactive objects cost no visit at all. The
// calls come in the same order as if every component stayed listed and was skipped while off.
void World::listHooks(Component* c) {
  for (int k = 0; k < kHookCount; ++k) {
    auto& list = hooked_[k];
    // Skips hooks marked idle and those already listed. A slot number alone proves nothing, as it
    // may be left over from an earlier listing, so the entry there must also be this component.
    if ((c->idleHooks_ & (1u << k)) || (c->hookSlot_[k] < list.size() && list[c->hookSlot_[k]] == c)) continue;
    // Walks back from the end over empty entries and over components made later. In a list holding
    // slots 2, 5 and 9, a component with slot 7 passes 9 and goes in at index 2, after 5.
    size_t at = list.size();  // after the last listed component made before it
    while (at > 0 && (!list[at - 1] || list[at - 1]->worldSlot_ > c->worldSlot_)) --at;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), c);
    // Everything behind the insertion point has moved up by one, so the remembered indices must be
    // written again.
    for (size_t j = at; j < list.size(); ++j)
      if (list[j]) list[j]->hookSlot_[k] = j;
    HookPass& pass = hookPass_[k];
    // Keeps the running pass on the same component. With at = 2 and end = 5, an older component
    // inserted at index 1 gives at = 3 and end = 6: the one being called is not called twice and
    // the last is not missed. A component with a slot of `born` or above was made during the pass
    // and does not extend it.
    if (pass.running) {
      // A pass visits what existed when it began, from where it stands.
      if (at <= pass.at) ++pass.at;
      if (c->worldSlot_ < pass.born) ++pass.end;
    }
  }
}

// Empties the entry instead of erasing it, because erasing would shift the indices that a running
// pass and the other components hold. compactHooks closes the gaps later.
void World::dropHooks(Component* c) {
  for (int k = 0; k < kHookCount; ++k) {
    auto& list = hooked_[k];
    if (c->hookSlot_[k] < list.size() && list[c->hookSlot_[k]] == c) list[c->hookSlot_[k]] = nullptr;
  }
  hooksDirty_ = true;
}

// Calls one hook on every started, enabled component of its list. Components registered during
// the pass wait for the next one (as they are not started yet anyway).
template <class Call>
void World::callHook(int hook, Call call) {
  // Hook numbers as used by the callers: 0 is update, 1 is fixedUpdate, 2 is onGui.
  auto& list = hooked_[hook];
  const unsigned char idle = static_cast<unsigned char>(1u << hook);
  HookPass& pass = hookPass_[hook];
  // The position lives in the world and not in a local variable, because a call may activate
  // components and listHooks must then correct it.
  pass = HookPass{true, 0, list.size(), components_.size()};
  for (; pass.at < pass.end; ++pass.at) {
    Component* c = list[pass.at];
    // Checked at the moment of the call, so a component disabled or removed earlier in the same
    // pass is no longer called.
    if (!c || !c->started_ || !c->enabledReported_) continue;
    call(*c);
    // A component whose hook is marked idle after the call needs no further visits; the next
    // compaction takes it off the list.
    if (c->idleHooks_ & idle) hooksDirty_ = true;
  }
  pass.running = false;
}

// Filters each list in place and keeps the order: [A, null, B] becomes [A, B], with B's slot going
// from 2 to 1. It must not run during a pass, whose position it does not correct.
void World::compactHooks() {
  hooksDirty_ = false;
  for (int k = 0; k < kHookCount; ++k) {
    auto& list = hooked_[k];
    const unsigned char idle = static_cast<unsigned char>(1u << k);
    size_t out = 0;
    for (Component* c : list) {
      if (!c || (c->idleHooks_ & idle)) continue;
      c->hookSlot_[k] = out;
      list[out++] = c;
    }
    list.resize(out);
  }
}

GameObject* World::buildTree(const Json& root, const std::string& source, GameObject* parent,
                             const std::function<void(GameObject&)>& place) {
  TreeBuilder b(*this, nullptr);
  GameObject* top = nullptr;
  try {
    // May throw with only part of the tree made, hence inside the try.
    top = b.build(root, source, parent, nullptr);
    // Placed before the fields are applied and before any awake, so components already find the
    // object at its final pose when they wake.
    if (place) place(*top);
    b.applyFields();
  } catch (...) {
    // A failed copy leaves nothing behind (and runs none of its calls).
    for (GameObject* g : b.created) g->inWorld_ = true;
    // The front element is the top of the new tree, and removing it takes the rest along. The
    // memory is freed by a later compact.
    if (!b.created.empty()) removeNow(b.created.front());
    throw;
  }
  // Activity must be final and the whole tree marked as in the world before the first awake runs,
  // since that call may look at any part of it.
  settleActive(*top, parentActiveOf(*top));
  for (GameObject* g : b.created) g->inWorld_ = true;
  wakeTree(*top);
  return top;
}

// Validation comes first, so a node it rejects throws before any object has been made.
GameObject* World::createFromNode(const Json& node, const std::string& scope, GameObject* parent) {
  validateNode(node, scope, "");
  return buildTree(node, scope, parent, {});
}

GameObject* World::instantiate(const Template& tpl, GameObject* parent) {
  return buildTree(tpl.root(), tpl.source(), parent, {});
}

GameObject* World::instantiate(const Template& tpl, const Vec3& position, const Vec3& eulerDeg, GameObject* parent) {
  // Both values are in world space even when a parent is given, and they replace the position and
  // rotation written in the template's root.
  return buildTree(tpl.root(), tpl.source(), parent, [&](GameObject& top) {
    top.transform().setPosition(position);
    top.transform().setEulerAngles(eulerDeg);
  });
}

GameObject* World::instantiate(const std::string& path, const Vec3& position, const Vec3& eulerDeg,
                               GameObject* parent) {
  return instantiate(*Template::get(path), position, eulerDeg, parent);
}

// Components wake before children. The loops use indices because awake and onEnable may add
// components or children, which could reallocate the vectors. After each component the object is
// checked again, as the call may have switched it off or removed it.
void World::wakeTree(GameObject& root) {
  if (!root.activeInHierarchy()) return;
  for (size_t i = 0; i < root.components_.size(); ++i) {
    activateComponent(*root.components_[i]);
    if (!root.activeInHierarchy() || !root.alive()) return;
  }
  for (size_t i = 0; i < root.transform().children().size(); ++i)
    wakeTree(root.transform().children()[i]->gameObject());
}

// Takes a component as far as its state allows: awake once in its life, onEnable each time it
// becomes active and enabled, then a place in the start queue. Safe to repeat, because each step
// is guarded by its own flag.
void World::activateComponent(Component& c) {
  // A component destroyed before it ever woke gets no awake at all.
  if (c.destroyPending_ && !c.awoken_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
    // awake may have deactivated its own object; onEnable must not follow then.
    if (!c.owner_->activeInHierarchy()) return;
  }
  if (c.enabled_ && !c.enabledReported_) {
    // Set before the call, so that a nested activation from inside onEnable does not report it a
    // second time.
    c.enabledReported_ = true;
    listHooks(&c);
    c.onEnable();
  }
  // enabled_ is read again because onEnable may have switched the component off.
  if (c.enabled_ && !c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

// enabledReported_ pairs the calls: onDisable comes only after an onEnable, and once for each.
// Routines are stopped in either case.
void World::deactivateComponent(Component& c) {
  if (c.enabledReported_) {
    c.enabledReported_ = false;
    dropHooks(&c);
    c.onDisable();
  }
  stopRoutines(c);
}

// Only marks and queues, so the object can still be used until processRemovals. A second call for
// a queued object does nothing. A delayed request leaves the mark off, so an immediate destroy can
// still overtake it, and keeps a handle instead of a pointer because the object may be gone when
// the time comes.
void World::destroy(GameObject* go, float delay) {
  if (!go || !go->alive() || go->destroyPending_) return;
  if (delay > 0.0f) {
    delayedDestroy_.push_back({now() + delay, go->handle()});
    return;
  }
  go->destroyPending_ = true;
  removeQueue_.push_back(go);
}

void World::destroy(Component* c) {
  if (!c || !c->alive() || c->destroyPending_) return;
  c->destroyPending_ = true;
  removeComponentQueue_.push_back(c);
}

// A name with '/' is a path from a root: "/A/B" and "A/B" both look for a root A and then B below
// it. A plain name matches an object at any depth. Only objects active in the hierarchy are
// returned, the earliest made first, because objects_ stays in creation order.
GameObject* World::find(const std::string& name) const {
  if (name.find('/') != std::string::npos) {
    std::string p = name[0] == '/' ? name.substr(1) : name;
    const auto slash = p.find('/');
    const std::string head = p.substr(0, slash);
    for (auto& o : objects_) {
      if (!o || !o->alive() || o->transform().parent() || o->name() != head) continue;
      Transform* t = o->transform().find(slash == std::string::npos ? "" : p.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
  }
  for (auto& o : objects_)
    if (o && o->alive() && o->activeInHierarchy() && o->name() == name) return o.get();
  return nullptr;
}

GameObject* World::findWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (o && o->alive() && o->activeInHierarchy() && o->tag() == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && o->alive() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
  return out;
}

// Objects marked gone but not yet freed by compact are left out.
size_t World::objectCount() const {
  size_t n = 0;
  for (auto& o : objects_) n += o->alive() ? 1 : 0;
  return n;
}

namespace {

// FNV-1a over raw bytes: cheap, stable across runs of one build.
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) {
    // Hashes the memory as it lies, so T must have no padding bytes. Values that compare equal but
    // differ in bits, such as 0.0 and -0.0, give different results.
    bytes(&v, sizeof v);
  }
};

}  // namespace

std::uint64_t World::stateChecksum() const { return checksum(true); }
std::uint64_t World::sceneChecksum() const { return checksum(false); }

// Covers clocks, both random states and each object's name, active flag and local pose, in
// creation order. Held frames are subtracted and objects that run while paused are skipped, so the
// length of a pause does not show: 130 frames with 30 held count as 100. Without `survivors`,
// trees kept across scene loads are left out too.
std::uint64_t World::checksum(bool survivors) const {
  Hasher h;
  h.value(time_.frameCount - time_.heldFrames);
  h.value(time_.stepCount);
  h.value(time_.frameTime);
  h.value(random_.state());
  h.value(cosmetic_.state());
  for (auto& o : objects_) {
    if (!o->alive() || o->runsWhilePaused()) continue;
    if (!survivors) {
      // Whether an object is kept is read from the root of its tree, so the children of a survivor
      // are skipped with it.
      const Transform* root = &o->transform();
      while (root->parent()) root = root->parent();
      if (root->gameObject().keptOnLoad()) continue;
    }
    h.bytes(o->name().data(), o->name().size());
    h.value(o->activeSelf());
    const Transform& t = o->transform();
    h.value(t.localPosition());
    h.value(t.localEulerAngles());
    h.value(t.localScale());
  }
  return h.h;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && o->alive() && !o->transform().parent()) out.push_back(o.get());
  return out;
}

// ---- frame ----------------------------------------------------------------------------------

void World::setPaused(bool p, PauseReason reason) {
  // Reasons are bits of one mask, so releasing one leaves the others set. With outside pauses
  // ignored, other reasons than PauseGame can neither set nor clear anything.
  if (ignoreOutsidePauses_ && reason != PauseGame) return;
  if (p) pauseMask_ |= reason;
  else pauseMask_ &= ~static_cast<unsigned>(reason);
}

void World::clear() {
  // Like a scene unload: the modules stop reporting (no trigger leaves into a world being taken
  // down, where an opened chest would "break" on the way out).
  for (Subsystem* s : subsystems_) s->sceneUnloading();
  removeAll();
}

void World::removeAll() {
  // Roots are collected first, because the removal calls run game code that may change objects_.
  // Children go with their roots.
  std::vector<GameObject*> all;
  for (auto& o : objects_)
    if (o && o->alive() && !o->transform().parent()) all.push_back(o.get());
  for (GameObject* g : all) removeNow(g);
  removeQueue_.clear();
  compact();
}

void World::tick(float frameSeconds) {
  makeCurrent();
  inFrame_ = true;
  // Read once, so a pause that begins or ends during the frame takes effect in the next one.
  const bool held = paused();
  const float dt = held ? 0.0f : std::max(0.0f, frameSeconds) * time_.timeScale;
  time_.unscaledDeltaTime = frameSeconds;
  // This clock follows real frame time, ignoring both pause and time scale; menus wait on it.
  time_.uiTime += std::max(0.0f, frameSeconds);
  time_.deltaTime = dt;
  time_.frameTime += dt;
  time_.time = time_.frameTime;

  for (Subsystem* s : subsystems_) s->beginFrame();
  // Comes before the steps so that new components are started before their first fixedUpdate. The
  // second call below does the same for those activated during the steps, ahead of update.
  runStarts();

  accumulator_ += dt;
  int steps = 0;
  const double step = Time::kFixedStep;
  stepSeconds_.clear();
  // Spends the collected time in whole steps. If a step were 0.02 s, 0.05 s would run two and
  // leave 0.01 s, giving a stepAlpha of 0.5. The small tolerance lets a sum that falls short
  // through rounding still count as a full step.
  while (accumulator_ >= step - 1e-9 && steps < Time::kMaxStepsPerFrame) {
    const auto t0 = std::chrono::steady_clock::now();
    fixedStep();
    stepSeconds_.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    accumulator_ -= step;
    ++steps;
  }
  // At the step limit the whole steps still owed are dropped and only the fraction is kept.
  // Otherwise a slow frame would pass its debt on and make the following ones slow as well.
  if (steps == Time::kMaxStepsPerFrame && accumulator_ > step) accumulator_ = std::fmod(accumulator_, step);
  // The tolerance above can leave a value just below zero, which would make stepAlpha negative.
  if (accumulator_ < 0.0) accumulator_ = 0.0;
  time_.stepAlpha = static_cast<float>(accumulator_ / step);
  // The fixed steps have set `time` to the physics clock; the updates need the frame clock again.
  time_.time = time_.frameTime;

  runStarts();
  if (held) {
    callHook(0, [](Component& c) {
      if (c.gameObject().runsWhilePaused()) c.update();
    });
  } else {
    callHook(0, [](Component& c) { c.update(); });
  }
  runRoutines(held);
  runInvokes(held);
  if (!delayedDestroy_.empty()) {
    // Entries not yet due move to the front in their old order, so `due` marks the start of those
    // that are. They are taken off the list first, and destroy then queues them for the removals
    // at the end of this frame. The clock here stands still during a pause.
    auto due = std::stable_partition(delayedDestroy_.begin(), delayedDestroy_.end(),
                                     [&](const DelayedDestroy& d) { return d.due > time_.frameTime + 1e-9; });
    std::vector<DelayedDestroy> fire(due, delayedDestroy_.end());
    delayedDestroy_.erase(due, delayedDestroy_.end());
    for (auto& d : fire)
      if (GameObject* g = d.go.get()) destroy(g);
  }
  for (Subsystem* s : subsystems_) s->lateUpdate();

  for (Subsystem* s : subsystems_) s->render(time_.stepAlpha);
  callHook(2, [](Component& c) { c.onGui(); });
  for (Subsystem* s : subsystems_) s->gui();

  // No hook pass is running from here on, so objects and list entries can be removed. The scene
  // change follows the removals and compact comes last.
  processRemovals();
  if (pendingScene_ >= 0) {
    const int idx = pendingScene_;
    // Cleared before loading, so that a loadScene called by the new scene's awake or start is kept
    // for the next frame.
    pendingScene_ = -1;
    doSceneLoad(idx);
  }
  compact();
  ++time_.frameCount;
  if (held) ++time_.heldFrames;
  for (Subsystem* s : subsystems_) s->endFrame();
  inFrame_ = false;
  if (afterFrame) afterFrame(*this);
}

// Draws the last frame again without updates, steps, removals or a higher frame count.
void World::redraw() {
  makeCurrent();
  inFrame_ = true;
  // No time passes: cameras and interpolation land where the last frame left them.
  const float dt = time_.deltaTime;
  time_.deltaTime = 0.0f;
  for (Subsystem* s : subsystems_) s->render(time_.stepAlpha);
  callHook(2, [](Component& c) { c.onGui(); });
  for (Subsystem* s : subsystems_) s->gui();
  time_.deltaTime = dt;
  inFrame_ = false;
}

void World::fixedStep() {
  time_.fixedTime += Time::kFixedStep;
  // Code that reads `time` during a step sees the physics clock, not the frame clock; tick puts
  // the frame clock back afterwards.
  time_.time = time_.fixedTime;
  time_.inFixedStep = true;
  callHook(1, [](Component& c) { c.fixedUpdate(); });
  for (Subsystem* s : subsystems_) s->physicsStep(Time::kFixedStep);
  for (Subsystem* s : subsystems_) s->afterPhysicsStep();
  if (!stepWakes_.empty()) {
    std::vector<RoutineId> wakes;
    // Swapped out first: a resumed routine that waits for a physics step again lands in the new
    // list and wakes in the next step, not in this loop.
    wakes.swap(stepWakes_);
    for (RoutineId id : wakes) resumeRoutine(id);
  }
  ++time_.stepCount;
  time_.inFixedStep = false;
}

// Repeats until the queue stays empty, because a start may activate further components, and these
// are started in the same call.
void World::runStarts() {
  while (!startQueue_.empty()) {
    std::vector<Component*> q;
    q.swap(startQueue_);
    for (Component* c : q) {
      if (!c->alive()) continue;
      // Cleared even if the start is skipped, so a component disabled before its turn can be
      // queued again when it is next enabled.
      c->startQueued_ = false;
      if (c->started_ || !c->enabledReported_) continue;
      c->started_ = true;
      c->start();
    }
  }
}

// ---- delayed calls --------------------------------------------------------------------------

void World::scheduleInvoke(Component& c, const std::string& name, float seconds) {
  const OpInfo* op = c.classInfo() ? c.classInfo()->op(name) : nullptr;
  if (!op) {
    log::error("object '", c.gameObject().name(), "': component '", c.className(), "' has no operation '", name,
               "' for a delayed call");
    return;
  }
  Component::InvokeState* st = nullptr;
  // One record per component and operation, holding how many calls are waiting and the current
  // cancel generation.
  for (auto& s : c.invokeState_)
    if (s.op == op) st = &s;
  if (!st) {
    c.invokeState_.push_back({op, 0, 0});
    st = &c.invokeState_.back();
  }
  ++st->pending;
  // Each queue runs on its own clock, chosen when the call is scheduled. A negative delay counts
  // as zero, and the sequence number records the order of scheduling.
  if (c.gameObject().runsWhilePaused())
    uiInvokes_.push({time_.uiTime + std::max(0.0f, seconds), invokeSeq_++, &c, c.lifeToken(), op, st->gen});
  else invokes_.push({now() + std::max(0.0f, seconds), invokeSeq_++, &c, c.lifeToken(), op, st->gen});
}

// The queues are not searched. Raising the generation makes the waiting entries stale: an entry
// queued under generation 0 is skipped once the record says 1, while a call scheduled afterwards
// carries 1 and runs. An empty name cancels all operations of the component.
void World::cancelInvoke(Component& c, const std::string& name) {
  for (auto& s : c.invokeState_) {
    if (name.empty() || s.op->name == name) {
      ++s.gen;
      s.pending = 0;
    }
  }
}

bool World::isInvoking(const Component& c, const std::string& name) const {
  for (auto& s : c.invokeState_)
    if (s.op->name == name) return s.pending > 0;
  return false;
}

// Counts queue entries, including cancelled ones whose time has not come yet.
size_t World::pendingInvokeCount() const { return invokes_.size() + uiInvokes_.size(); }

void World::runInvokes(bool held) {
  const std::uint64_t limit = invokeSeq_;  // calls scheduled now wait for a later frame
  for (;;) {
    // The game clock's calls wait while the world is held; the real-time clock's never do.
    const bool game =
        !held && !invokes_.empty() && invokes_.top().due <= time_.frameTime + 1e-9 && invokes_.top().seq < limit;
    const bool ui = !uiInvokes_.empty() && uiInvokes_.top().due <= time_.uiTime + 1e-9 && uiInvokes_.top().seq < limit;
    if (!game && !ui) break;
    // When both clocks have a call due, the one scheduled first runs first.
    auto& queue = game && (!ui || invokes_.top().seq < uiInvokes_.top().seq) ? invokes_ : uiInvokes_;
    // Copied and taken off before the call, which may schedule more and so reorder the queue.
    InvokeEntry e = queue.top();
    queue.pop();
    // The token must be checked before `comp` is touched, since the component may already have
    // been freed.
    if (!e.tok->alive) continue;
    Component::InvokeState* st = nullptr;
    for (auto& s : e.comp->invokeState_)
      if (s.op == e.op) st = &s;
    if (!st || st->gen != e.cancelGen) continue;
    if (st->pending > 0) --st->pending;
    e.op->call(*e.comp, OpArg{});
  }
}

// ---- routines -------------------------------------------------------------------------------

RoutineId World::startRoutine(Component& c, Routine r) {
  // From here the world owns the coroutine frame and must destroy it on every way out. The result
  // 0 means that nothing is left running.
  Routine::Handle h = r.release();
  if (!h) return 0;
  // Already done means that it ended without ever waiting. An exception it left behind is logged
  // here, because no later resume would report it.
  if (h.done()) {
    if (h.promise().error) {
      try {
        std::rethrow_exception(h.promise().error);
      } catch (const std::exception& e) {
        log::error("object '", c.gameObject().name(), "': a routine failed: ", e.what());
      } catch (...) {
        log::error("object '", c.gameObject().name(), "': a routine failed");
      }
    }
    h.destroy();
    return 0;
  }
  if (!c.gameObject().activeInHierarchy() || !c.alive()) {
    log::warn("object '", c.gameObject().name(), "': a routine was started while the object is inactive; it ends");
    h.destroy();
    return 0;
  }
  const RoutineId id = nextRoutine_++;
  auto& e = routines_[id];
  e.h = h;
  e.owner = &c;
  e.tok = c.lifeToken();
  // Drop ids of routines that have ended before remembering another.
  if (c.routineIds_.size() >= 8)
    c.routineIds_.erase(
        std::remove_if(c.routineIds_.begin(), c.routineIds_.end(), [&](RoutineId r2) { return !routines_.count(r2); }),
        c.routineIds_.end());
  c.routineIds_.push_back(id);
  queueRoutine(id, e);
  return id;
}

void World::queueRoutine(RoutineId id, RoutineEntry& e) {
  const RoutineWait w = e.h.promise().wait;
  switch (w.kind) {
    case RoutineWait::Seconds: {
      // Menus that run while the game is paused wait on the menus' own clock.
      if (e.tok->alive && e.owner->gameObject().runsWhilePaused()) {
        uiWakes_.push({time_.uiTime + std::max(0.0f, w.seconds), wakeSeq_++, id, false});
        break;
      }
      // Counted from when the last wait ended, so that short waits keep their pace instead of
      // each taking a whole frame; a wait of nothing still waits for the next frame.
      const bool catchUp = w.catchUp && w.seconds > 0.0f && e.waitEnded >= 0.0;
      const double from = catchUp ? e.waitEnded : time_.time;
      timedWakes_.push({from + std::max(0.0f, w.seconds), wakeSeq_++, id, catchUp});
      break;
    }
    case RoutineWait::PhysicsStep: stepWakes_.push_back(id); break;
    case RoutineWait::Frame:
    case RoutineWait::None: frameWakes_.push_back(id); break;
  }
}

void World::resumeRoutine(RoutineId id, double waitEnded) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  RoutineEntry& e = it->second;
  e.waitEnded = waitEnded;
  // Stopped, or its component is gone: the frame is destroyed without running any more of the
  // body.
  if (e.dead || !e.tok->alive) {
    e.h.destroy();
    routines_.erase(it);
    return;
  }
  // While this is set, stopRoutine only marks the entry dead. Destroying a coroutine from within
  // its own body would free the frame it is executing in.
  e.running = true;
  // Reset so that the wait read by queueRoutine is the one requested in this resume and not the
  // previous one.
  e.h.promise().wait = {};
  e.h.resume();
  e.running = false;
  if (e.dead || e.h.done()) {
    if (e.h.done() && e.h.promise().error) {
      try {
        std::rethrow_exception(e.h.promise().error);
      } catch (const std::exception& ex) {
        log::error("object '", e.owner->gameObject().name(), "': a routine failed: ", ex.what());
      } catch (...) {
        log::error("object '", e.owner->gameObject().name(), "': a routine failed");
      }
    }
    e.h.destroy();
    routines_.erase(id);
    return;
  }
  queueRoutine(id, e);
}

void World::runRoutines(bool held) {
  const std::uint64_t limit = wakeSeq_;
  // Routines queued in this frame wait for a later one, unless they are catching up.
  std::vector<TimedWake> later;
  while (!held && !timedWakes_.empty()) {
    const TimedWake top = timedWakes_.top();
    if (top.due > time_.frameTime + kWaitTolerance) break;
    timedWakes_.pop();
    // A catching-up routine may run several times in one frame: 0.01 s waits in a 0.05 s frame
    // resume it about five times. Others queued during this loop are set aside and pushed back
    // after it, as putting them back at once would bring them to the top again.
    if (top.seq >= limit && !top.catchUp) {
      later.push_back(top);
      continue;
    }
    resumeRoutine(top.id, top.due);
  }
  for (const TimedWake& w : later) timedWakes_.push(w);
  while (!uiWakes_.empty()) {
    const TimedWake& top = uiWakes_.top();
    if (top.due > time_.uiTime + 1e-9 || top.seq >= limit) break;
    // `top` refers into the queue, so the id is copied before the pop.
    const RoutineId id = top.id;
    uiWakes_.pop();
    resumeRoutine(id);
  }
  if (!frameWakes_.empty()) {
    std::vector<RoutineId> wakes;
    // Routines that wait for another frame go into the fresh list and are not resumed again in
    // this loop.
    wakes.swap(frameWakes_);
    for (RoutineId id : wakes) {
      // A held world keeps its routines' places in the queue for the frame it runs again.
      if (held) {
        auto it = routines_.find(id);
        if (it != routines_.end() && it->second.tok->alive && !it->second.dead &&
            !it->second.owner->gameObject().runsWhilePaused()) {
          frameWakes_.push_back(id);
          continue;
        }
      }
      resumeRoutine(id);
    }
  }
}

// An id that is unknown or has already ended does nothing.
void World::stopRoutine(RoutineId id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  if (it->second.running) {
    it->second.dead = true;
    return;
  }
  it->second.h.destroy();
  routines_.erase(it);
}

void World::stopRoutines(Component& c) {
  // Taken out first, so the component's list is not altered while it is walked. Stale ids in it
  // are harmless.
  std::vector<RoutineId> ids;
  ids.swap(c.routineIds_);
  for (RoutineId id : ids) stopRoutine(id);
}

size_t World::routineCount() const { return routines_.size(); }

// Hands over the channel's list and starts an empty one. Clearing the channel's bit lets a
// transform be listed again on its next change; bits of other channels stay. This is done before
// the gone transforms are filtered out, and their memory is still there because compact purges
// these lists before it frees anything.
std::vector<Transform*> World::takeChanged(int channel) {
  std::vector<Transform*> out;
  out.swap(changed_[channel]);
  const auto bit = static_cast<std::uint8_t>(1u << channel);
  for (Transform* t : out) t->listed_ &= static_cast<std::uint8_t>(~bit);
  std::erase_if(out, [](Transform* t) { return !t->gameObject().alive(); });
  return out;
}

// ---- removal --------------------------------------------------------------------------------

void World::processRemovals() {
  // Loops because onDisable and onDestroy may queue further removals, which are then handled in
  // the same frame.
  while (!removeQueue_.empty() || !removeComponentQueue_.empty()) {
    std::vector<Component*> cq;
    cq.swap(removeComponentQueue_);
    for (Component* c : cq) {
      if (!c->alive()) continue;
      GameObject& go = c->gameObject();
      if (go.destroyPending_) continue;  // goes with its object
      deactivateComponent(*c);
      c->onDestroy();
      // Again after deactivateComponent, because onDestroy may have started a routine.
      stopRoutines(*c);
      components_[c->worldSlot_] = nullptr;
      dropHooks(c);
      needCompact_ = true;
      startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), c), startQueue_.end());
      auto& list = go.components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) {
        // Frees the component at the end of this block. Its slot, hook entries and place in the
        // start queue have to be cleared before that, as they are plain pointers.
        std::unique_ptr<Component> dead = std::move(*it);
        list.erase(it);
        go.lookups_.clear();
      }
    }
    std::vector<GameObject*> q;
    q.swap(removeQueue_);
    for (GameObject* g : q)
      if (g->alive()) removeNow(g);
  }
}

void World::removeNow(GameObject* root) {
  // Breadth first: A with children B and C, and D below B, gives A, B, C, D.
  std::vector<GameObject*> tree;
  tree.push_back(root);
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* ch : tree[i]->transform().children()) tree.push_back(&ch->gameObject());
  // Marked before any call runs, so a destroy of one of these objects from onDisable or onDestroy
  // is ignored instead of queued.
  for (GameObject* g : tree) g->destroyPending_ = true;
  // Disable first (children after parents), then the removal calls, then the memory.
  for (GameObject* g : tree)
    for (auto& c : g->components_)
      if (c->awoken_) deactivateComponent(*c);
  for (GameObject* g : tree)
    for (size_t i = 0; i < g->components_.size(); ++i) {
      // By index, since onDestroy may add a component to the object.
      Component* c = g->components_[i].get();
      if (c->awoken_) c->onDestroy();
      stopRoutines(*c);
    }
  // Only the top is cut from its parent. Links within the tree stay until compact, so the removed
  // objects can still reach one another.
  if (Transform* p = root->transform().parent()) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &root->transform()), sib.end());
    root->transform().parent_ = nullptr;
  }
  for (GameObject* g : tree) {
    for (auto& c : g->components_) {
      // Only ends the component's life; the memory stays until compact, which lets a caller
      // further up the stack finish with its pointer.
      c->markGone();
      if (c->worldSlot_ < components_.size() && components_[c->worldSlot_] == c.get())
        components_[c->worldSlot_] = nullptr;
      dropHooks(c.get());
    }
    g->markGone();
  }
  needCompact_ = true;
}

void World::compact() {
  if (hooksDirty_) compactHooks();
  if (!needCompact_) return;
  needCompact_ = false;
  // Objects marked gone are freed here, children and parents together.
  std::vector<std::unique_ptr<GameObject>> dead;
  // A stable partition, because find, the checksum and roots depend on creation order. The dead
  // move to a list of their own, so objects_ is already complete and consistent when destructors
  // run.
  auto keep = std::stable_partition(objects_.begin(), objects_.end(), [](auto& o) { return o->alive(); });
  std::move(keep, objects_.end(), std::back_inserter(dead));
  objects_.erase(keep, objects_.end());
  components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
  // Gaps are closed without reordering, so the hook lists, sorted by slot, are still in order
  // under the new numbers.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->worldSlot_ = i;
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), [](Component* c) { return !c->alive(); }),
                    startQueue_.end());
  for (auto& list : changed_) std::erase_if(list, [](Transform* t) { return !t->gameObject().alive(); });
  // The dead are freed one after another, so child links are cut first and none points at a freed
  // transform meanwhile.
  for (auto& d : dead) d->transform_.children_.clear();
  dead.clear();
}

// ---- scenes ---------------------------------------------------------------------------------

void World::loadScene(int index) {
  // Only notes the index; tick changes scenes at the end of the frame. With several calls in a
  // frame the last valid one wins, and a bad index is logged and leaves an earlier request in
  // place.
  if (index < 0 || index >= scenes_.count()) {
    log::error("no scene with build index ", index, " (", scenes_.count(), " scenes)");
    return;
  }
  pendingScene_ = index;
}

// Loads at once and throws on a bad index. Objects of the old scene are freed before it returns,
// so pointers to them must not be used afterwards.
void World::loadSceneNow(int index) {
  if (index < 0 || index >= scenes_.count()) throw DataError("no scene with build index " + std::to_string(index));
  doSceneLoad(index);
  compact();
}

void World::doSceneLoad(int index) {
  const std::string path = scenes_.path(index);
  // The file is read and validated completely before the old scene is touched, so an error up to
  // that point leaves the current scene running.
  const Json j = loadJsonAsset(path, "scene file");
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    throw DataError(path + ": expected {\"objects\": [...]}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!isComment(it.key()) && it.key() != "objects" && it.key() != "name")
      throw DataError(path + ": field '" + it.key() + "': not a field of a scene");
  for (const Json& node : j["objects"]) validateNode(node, path, "");

  for (Subsystem* s : subsystems_) s->sceneUnloading();
  // roots() returns a copy, so removing objects does not disturb the loop.
  for (GameObject* r : roots())
    if (!r->keptOnLoad()) removeNow(r);
  removeQueue_.clear();
  compact();
  for (Subsystem* s : subsystems_) s->sceneStarting(index);
  // The old scene's pages go back to the system before the new scene is built. The allocator
  // keeps freed pages otherwise, scattered between live ones, and over a long run the resident
  // size climbs to the largest scenes' leftovers.
#if defined(__GLIBC__)
  malloc_trim(0);
#endif

  // Still empty during the build. The scopes point at it, and paths are resolved only in
  // applyFields, after it has been filled.
  std::vector<GameObject*> sceneRoots;
  TreeBuilder b(*this, &sceneRoots);
  std::vector<GameObject*> built;
  for (const Json& node : j["objects"]) {
    GameObject* g = b.build(node, path, nullptr, nullptr);
    built.push_back(g);
  }
  // Survivors are found too ("/GameManager"), after this scene's own roots.
  sceneRoots = built;
  // New roots with keepOnLoad are flagged as kept as well, so those already in `built` are skipped
  // to avoid listing them twice.
  for (GameObject* r : roots())
    if (r->keptOnLoad() && std::find(built.begin(), built.end(), r) == built.end()) sceneRoots.push_back(r);
  try {
    b.applyFields();
  } catch (...) {
    for (GameObject* g : b.created) g->inWorld_ = true;
    // One bad field takes down the whole new scene, not just its own tree. Nothing has been woken
    // yet and currentScene_ is still unchanged.
    for (GameObject* g : built) removeNow(g);
    compact();
    throw;
  }
  for (GameObject* g : built) settleActive(*g, true);
  for (GameObject* g : b.created) g->inWorld_ = true;
  currentScene_ = index;
  // Waking begins only when all trees have their fields and flags, so an awake can use objects of
  // any other tree, including ones further down the file.
  for (GameObject* g : built)
    if (g->alive()) wakeTree(*g);
  // Starts have run by the time the subsystems hear that the scene is loaded.
  runStarts();
  for (Subsystem* s : subsystems_) s->sceneLoaded(index);
}

// ---- subsystems -----------------------------------------------------------------------------

void World::addSubsystem(Subsystem* s) {
  // Null and repeated entries are ignored. Subsystems are called in the order they were added, and
  // the world does not own them.
  if (s && std::find(subsystems_.begin(), subsystems_.end(), s) == subsystems_.end()) subsystems_.push_back(s);
}

void World::removeSubsystem(Subsystem* s) {
  subsystems_.erase(std::remove(subsystems_.begin(), subsystems_.end(), s), subsystems_.end());
}

}  // namespace qb
