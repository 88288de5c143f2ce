#pragma once
// The world: every scene object, the frame loop, the clock, delayed calls, routines, scenes and
// the engine modules (subsystems) that take part in the frame.
//
// One frame (tick):
//   1. subsystems' beginFrame (input), first-frame calls of components created since last frame
//   2. for each physics step due (fixed 0.02 s, accumulator, at most kMaxStepsPerFrame):
//      every physics-step call, the physics world step, trigger reports, routines waiting a step
//   3. first-frame calls of new components, every-frame calls, routines whose wait is over,
//      delayed calls that are due, subsystems' lateUpdate
//   4. rendering, the components' GUI calls, the subsystems' GUI
//   5. removals, then a requested scene load; subsystems' endFrame
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"

namespace qb {

class Prefs;

/// The seven scenes by build index, each a data file.
class SceneList {
 public:
  /// Reads the list (assets/scenes/build.json: {"scenes": ["scenes/scene0.json", ...]}).
  void load(const std::string& path = "scenes/build.json");
  /// Sets the list directly.
  void set(std::vector<std::string> paths) { paths_ = std::move(paths); }
  /// Data file of a build index, or "" when out of range.
  std::string path(int index) const;
  int count() const { return static_cast<int>(paths_.size()); }

 private:
  std::vector<std::string> paths_;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world being run (the last one made current; worlds make themselves current on creation).
  static World* current();
  void makeCurrent();

  // ---- objects ----
  /// A new empty active object (a root unless a parent is given).
  GameObject& createObject(const std::string& name, GameObject* parent = nullptr);
  /// A fresh copy of a template at a world position and rotation (Euler degrees). Creation calls
  /// of its components run inside this call. Throws DataError for bad data.
  GameObject* instantiate(const Template& tpl, const Vec3& position, const Vec3& eulerDeg = Vec3(0.0f),
                          GameObject* parent = nullptr);
  /// Same, with the template's own position and rotation (under the parent when given).
  GameObject* instantiate(const Template& tpl, GameObject* parent = nullptr);
  /// Same, from a template file path.
  GameObject* instantiate(const std::string& templatePath, const Vec3& position, const Vec3& eulerDeg = Vec3(0.0f),
                          GameObject* parent = nullptr);
  /// Creates objects from a template-style node (a scene entry); `scope` names the file in errors.
  GameObject* createFromNode(const Json& node, const std::string& scope, GameObject* parent = nullptr);
  /// Removes an object and its children at the end of the frame (or `delay` seconds later).
  void destroy(GameObject* go, float delay = 0.0f);
  /// Removes one component at the end of the frame.
  void destroy(Component* c);
  /// First active object with this name; "A/B" searches a path from a root.
  GameObject* find(const std::string& nameOrPath) const;
  /// First active object with this tag.
  GameObject* findWithTag(const std::string& tag) const;
  /// Every active object with this tag, in creation order.
  std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
  /// First active and enabled component of a type, in creation order.
  template <class T>
  T* findObjectOfType() const {
    for (Component* c : components_)
      if (auto* t = componentCast<T>(c); t && c->isActiveAndEnabled()) return t;
    return nullptr;
  }
  /// Every active and enabled component of a type, in creation order.
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = componentCast<T>(c); t && c->isActiveAndEnabled()) out.push_back(t);
    return out;
  }
  /// Root objects in creation order.
  std::vector<GameObject*> roots() const;
  /// Number of live objects.
  size_t objectCount() const;
  /// A hash of the simulated state: every live object's name, active flag and local pose, the
  /// random streams and the clocks. Equal runs give equal values, whatever was drawn; frames
  /// spent paused and the objects that run while paused (menus) are left out, so a run paused
  /// for a while and resumed reads as the same run without the pause.
  std::uint64_t stateChecksum() const;
  /// The same hash without the objects kept across scene loads: the state of what the scenes
  /// built, which a world started afresh at the same scene, clock and random state reproduces.
  std::uint64_t sceneChecksum() const;
  /// Every live component, in creation order (entries may be null between frames' compaction).
  const std::vector<Component*>& allComponents() const { return components_; }
  /// The serial number given last (0 before any): what came later than a number is at the end of
  /// allComponents(), and the number standing still means nothing was added.
  std::uint64_t lastSerial() const { return serial_; }

  // ---- frame ----
  /// Runs one frame of `frameSeconds` real time.
  void tick(float frameSeconds);
  /// Draws the last frame's state again (the render and GUI hooks only, no time passing): the
  /// picture of a run that stopped on a frame nobody asked to be drawn.
  void redraw();
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  /// Game time gathered toward the next physics step, seconds.
  double stepAccumulator() const { return accumulator_; }
  /// Sets the clocks and the step accumulator as another run had them (a replay's start).
  void restoreClock(const Time& t, double accumulator) {
    time_ = t;
    accumulator_ = accumulator;
  }
  /// CPU seconds each physics step of the last frame took (for --stats and benchmarks).
  const std::vector<double>& lastStepSeconds() const { return stepSeconds_; }
  /// Game time in seconds (the step's time inside physics-step calls).
  double now() const { return time_.time; }
  /// Why the game clock is stopped; each reason is set and cleared on its own.
  enum PauseReason : unsigned { PauseGame = 1u, PauseFocus = 2u, PauseDevice = 4u, PausePortrait = 8u };
  /// Pauses or resumes the game clock for one reason (a menu, the app in the background, a pad
  /// unplugged, a screen turned to portrait); the clock runs again once no reason is left. A
  /// frame that begins paused holds the world whole: no physics step, every-frame call, routine
  /// or delayed call runs, except on objects that run while paused (GameObject::runsWhilePaused).
  void setPaused(bool paused, PauseReason reason = PauseGame);
  bool paused() const { return pauseMask_ != 0; }
  /// Whether a given reason holds the clock.
  bool pausedFor(PauseReason reason) const { return (pauseMask_ & reason) != 0; }
  /// Every reason holding the clock, as PauseReason bits.
  unsigned pauseMask() const { return pauseMask_; }
  /// Sets every reason at once (a replay holds the frames its recording held, and only those).
  void setPauseMask(unsigned mask) { pauseMask_ = mask; }
  /// While set, the reasons from outside the game (focus, a device, portrait) given to setPaused
  /// are ignored: a replay keeps the recording's (setPauseMask) and plays on when it loses focus.
  void ignoreOutsidePauses(bool on) { ignoreOutsidePauses_ = on; }
  /// Removes every object now (before the engine modules are taken down). Not during a frame.
  void clear();

  // ---- random ----
  /// The play stream: rooms, loot, AI. Seeded by --seed.
  Random& random() { return random_; }
  /// The cosmetic stream: pixels, shake. Separate so cosmetics never change a run.
  Random& cosmeticRandom() { return cosmetic_; }
  /// Seeds both streams.
  void seed(std::uint64_t s);

  // ---- scenes ----
  SceneList& sceneList() { return scenes_; }
  /// Requests a scene load by build index; it takes effect at the end of the frame.
  void loadScene(int buildIndex);
  /// Loads a scene right now (at start-up or from tests; not from inside a frame).
  void loadSceneNow(int buildIndex);
  /// Build index of the scene loaded last, -1 before any.
  int currentScene() const { return currentScene_; }
  /// A load is pending for the end of this frame.
  bool sceneLoadPending() const { return pendingScene_ >= 0; }

  // ---- subsystems and services ----
  /// Adds an engine module; it must outlive the world or be removed first.
  void addSubsystem(Subsystem* s);
  void removeSubsystem(Subsystem* s);
  template <class T>
  T* subsystem() const {
    // Components ask for modules every frame: the remembered cast (it serves any class tree).
    for (auto* s : subsystems_)
      if (auto* t = componentCast<T>(s)) return t;
    return nullptr;
  }
  /// Preference store, or nullptr when none is attached.
  Prefs* prefs() const { return prefs_; }
  void setPrefs(Prefs* p) { prefs_ = p; }
  /// Persistent data folder ("" when none).
  const std::string& dataDir() const { return dataDir_; }
  void setDataDir(std::string d) { dataDir_ = std::move(d); }
  /// Asks the app loop to stop after this frame.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  /// Called after each frame with the world (screenshots, scripted checks).
  std::function<void(World&)> afterFrame;

  // ---- internals used by components and objects ----
  void scheduleInvoke(Component& c, const std::string& op, float seconds);
  void cancelInvoke(Component& c, const std::string& op);
  bool isInvoking(const Component& c, const std::string& op) const;
  RoutineId startRoutine(Component& c, Routine r);
  void stopRoutine(RoutineId id);
  void stopRoutines(Component& c);
  /// Number of routines running (tests and benchmarks read it).
  size_t routineCount() const;
  /// Number of delayed calls pending.
  size_t pendingInvokeCount() const;
  /// The transforms followed on a channel (Transform::watch) that changed since the last call,
  /// each once, in the order of their first change; removed objects are left out.
  std::vector<Transform*> takeChanged(int channel);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  struct InvokeEntry {
    double due;
    std::uint64_t seq;
    Component* comp;
    std::shared_ptr<LifeToken> tok;
    const OpInfo* op;
    std::uint64_t cancelGen;
  };
  struct InvokeLater {
    bool operator()(const InvokeEntry& a, const InvokeEntry& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };
  struct RoutineEntry {
    Routine::Handle h;
    Component* owner;
    std::shared_ptr<LifeToken> tok;
    bool running = false;
    bool dead = false;
    double waitEnded = -1.0;  // game time the wait it resumed from ended at; -1: not a timed wait
  };
  struct TimedWake {
    double due;
    std::uint64_t seq;
    RoutineId id;
    bool catchUp = false;  // may run in the frame that queued it
  };
  struct WakeLater {
    bool operator()(const TimedWake& a, const TimedWake& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };
  struct DelayedDestroy {
    double due;
    Handle<GameObject> go;
  };

  GameObject* buildTree(const Json& root, const std::string& source, GameObject* parent,
                        const std::function<void(GameObject&)>& place);
  void removeAll();
  std::uint64_t checksum(bool survivors) const;
  void registerObject(GameObject* go);
  void registerComponent(Component* c);
  void wakeTree(GameObject& root);
  void activateComponent(Component& c);
  void deactivateComponent(Component& c);
  void runStarts();
  void fixedStep();
  void runRoutines(bool held);
  void runInvokes(bool held);
  // `waitEnded`: the game time its timed wait ended at (-1 for other wakes).
  void resumeRoutine(RoutineId id, double waitEnded = -1.0);
  void queueRoutine(RoutineId id, RoutineEntry& e);
  void processRemovals();
  void removeNow(GameObject* go);
  void doSceneLoad(int index);
  void compact();
  void compactHooks();
  void listHooks(Component* c);
  void dropHooks(Component* c);
  template <class Call>
  void callHook(int hook, Call call);

  Time time_;
  std::vector<double> stepSeconds_;
  double accumulator_ = 0.0;
  unsigned pauseMask_ = 0;
  bool ignoreOutsidePauses_ = false;
  Random random_{1};
  Random cosmetic_{0x9E3779B97F4A7C15ull};
  SceneList scenes_;
  int currentScene_ = -1;
  int pendingScene_ = -1;
  bool inFrame_ = false;

  std::vector<std::unique_ptr<GameObject>> objects_;  // owned; creation order
  std::vector<Component*> components_;
  std::uint64_t serial_ =
      0;  // the last serial number given to an object or a component                // creation order; null = removed
  std::vector<Component*> startQueue_;
  std::vector<GameObject*> removeQueue_;
  std::vector<Component*> removeComponentQueue_;
  std::vector<DelayedDestroy> delayedDestroy_;
  bool needCompact_ = false;
  // Per hook (every-frame, physics-step, GUI): the active, enabled components whose class may
  // fill it in, in creation order, so that sprites, colliders and other passive parts, and
  // whatever is switched off, cost no visit per frame.
  static constexpr int kHookCount = 3;
  std::vector<Component*> hooked_[kHookCount];
  bool hooksDirty_ = false;
  struct HookPass {
    bool running = false;
    size_t at = 0;    // index being called
    size_t end = 0;   // the list's end as the pass began (moves with insertions before it)
    size_t born = 0;  // components made from here on joined during the pass
  };
  HookPass hookPass_[kHookCount];
  std::vector<Transform*> changed_[Transform::kWatchChannels];

  std::priority_queue<InvokeEntry, std::vector<InvokeEntry>, InvokeLater> invokes_;
  // Delayed calls and routine waits of objects that run while paused, on the real-time clock.
  std::priority_queue<InvokeEntry, std::vector<InvokeEntry>, InvokeLater> uiInvokes_;
  std::uint64_t invokeSeq_ = 0;

  std::unordered_map<RoutineId, RoutineEntry> routines_;
  std::priority_queue<TimedWake, std::vector<TimedWake>, WakeLater> timedWakes_;
  std::priority_queue<TimedWake, std::vector<TimedWake>, WakeLater> uiWakes_;
  std::vector<RoutineId> frameWakes_;
  std::vector<RoutineId> stepWakes_;
  RoutineId nextRoutine_ = 1;
  std::uint64_t wakeSeq_ = 0;

  std::vector<Subsystem*> subsystems_;
  Prefs* prefs_ = nullptr;
  std::string dataDir_;
  bool quitRequested_ = false;
};

/// The single-instance convention: a static slot that a component fills when it is created and
/// that reads empty once that component is gone (so the next scene's component replaces it).
///
///   static inline SingleInstance<Player> Instance;   // in Player
///   void awake() override { Instance.set(this); }
template <class T>
class SingleInstance {
 public:
  void set(T* c) { h_ = Handle<T>(c); }
  /// The instance, or nullptr.
  T* get() const { return h_.get(); }
  T* operator->() const { return h_.get(); }
  explicit operator bool() const { return h_.get() != nullptr; }
  operator T*() const { return h_.get(); }
  void clear() { h_.reset(); }

 private:
  Handle<T> h_;
};

}  // namespace qb
