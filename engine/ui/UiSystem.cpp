/*
 * Runs the UI of one world. Once per input frame it lays out the canvases into drawList_, a flat
 * list in paint order, and then feeds it scripted events, fingers, action keys and menu
 * navigation. Hit tests walk that list backwards, so what is painted last is touched first, and
 * findMenu picks the topmost menu from it. A finger belongs to the widget it landed on until it
 * lifts; one that lands on no widget taps the world. gui() lays out again and draws. Stored
 * widgets are held by handle, since the code they call may destroy them.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Atlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiToggle.h"
#include "engine/ui/UiWidget.h"

namespace qb {

UiSystem::UiSystem(World& world, InputSystem& input) : world_(world), input_(input) {
  listener_ = input_.addFrameListener([this] { frame(); });
}

// The listener captured `this`, so it must be gone before the object is.
UiSystem::~UiSystem() { input_.removeFrameListener(listener_); }

UiSystem* UiSystem::current() {
  World* w = World::current();
  return w ? w->subsystem<UiSystem>() : nullptr;
}

void UiSystem::setBackend(std::unique_ptr<UiBackend> backend) { backend_ = std::move(backend); }

void UiSystem::setScreen(Vec2 size, const ScreenRect& safeArea) {
  screen_ = size;
  safe_ = safeArea;
}

// Once a backend is set its sizes win, and those given to setScreen are ignored.
Vec2 UiSystem::screenSize() const { return backend_ ? backend_->screenSize() : screen_; }
ScreenRect UiSystem::safeArea() const { return backend_ ? backend_->safeArea() : safe_; }

// Widgets destroyed since the last layout have empty handles and are left out, so callers need no
// null test.
std::vector<UiWidget*> UiSystem::widgets() const {
  std::vector<UiWidget*> out;
  for (auto& h : drawList_)
    if (UiWidget* w = h.get()) out.push_back(w);
  return out;
}

// ---- layout -----------------------------------------------------------------------------------

void UiSystem::layout() {
  drawList_.clear();
  const Vec2 ss = screenSize();
  const ScreenRect safe = safeArea();
  // The canvases' own list, not a search of every component: the UI costs what it shows.
  std::vector<UiCanvas*> canvases;
  // DrawList is shared by all worlds, hence the test for this one.
  for (UiCanvas* c : DrawList<UiCanvas>::items())
    if (&c->world() == &world_ && c->isActiveAndEnabled()) canvases.push_back(c);
  std::sort(canvases.begin(), canvases.end(), [](UiCanvas* a, UiCanvas* b) {
    // std::sort is not stable; the serial settles equal sortOrder, so canvases do not swap places
    // from frame to frame.
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->drawSlot_.serial < b->drawSlot_.serial;
  });
  for (UiCanvas* c : canvases) {
    c->layout(ss, safe);
    layoutTree(c->transform(), c->contentRect(), *c, true);
  }
}

// Walks depth first and appends a parent before its children, which gives the paint order. The
// first active widget on an object is laid out in the parent's rectangle, further ones on the same
// object share its result, and the children are placed inside it. An object without a widget
// passes the rectangle on unchanged.
void UiSystem::layoutTree(Transform& t, const ScreenRect& parent, UiCanvas& canvas, bool underCanvas) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  if (UiCanvas* own = go.getComponent<UiCanvas>(); own && own != &canvas) return;  // laid out on its own
  ScreenRect mine = parent;
  UiWidget* first = nullptr;
  for (auto& c : go.components()) {
    auto* w = dynamic_cast<UiWidget*>(c.get());
    if (!w || !w->isActiveAndEnabled()) continue;
    if (!first) {
      w->layout(underCanvas && w->ignoreSafeArea ? canvas.screenRect() : parent, canvas.scale(), &canvas,
                backend_.get());
      first = w;
      mine = w->rect();
    } else {
      w->shareLayout(*first);
    }
    drawList_.emplace_back(w);
  }
  // underCanvas stays true until the first widget on the way down, so ignoreSafeArea has an effect
  // just on widgets with no other widget above them.
  for (Transform* ch : t.children()) layoutTree(*ch, mine, canvas, underCanvas && !first);
}

// ---- the frame --------------------------------------------------------------------------------

void UiSystem::frame() {
  // The order matters. Hit tests need this frame's rectangles, so layout comes before the events.
  // findMenu comes after the clicks, so a panel they closed no longer holds the focus when
  // navigate reads the keys; a panel they opened joins at the next layout.
  input_.setPointerSpace(screenSize());
  layout();
  runScriptedEvents();
  routeFingers();
  pressActions();
  findMenu();
  navigate();
  for (UiWidget* w : widgets())
    if (w->isActiveAndEnabled()) w->uiFrame(*this);
}

UiWidget* UiSystem::hitTest(const Finger& f) const {
  Finger at = f;
  at.position = f.start;  // what counts is where the finger landed
  for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it) {
    UiWidget* w = it->get();
    if (!w || !w->isActiveAndEnabled() || w->hiddenNow(input_)) continue;
    if (w->acceptsFinger(at)) return w;
  }
  return nullptr;
}

// Sends each finger to the widget that claimed it. The claim is made once, when the finger lands,
// so a drag keeps going to its slider after leaving the bar, and never passes to a widget it
// slides over.
void UiSystem::routeFingers() {
  const auto& fingers = input_.fingers();
  // Claims of fingers the input module no longer has (a script took over) are dropped.
  for (auto it = claims_.begin(); it != claims_.end();) {
    const bool present =
        std::any_of(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.id == it->first; });
    it = present ? std::next(it) : claims_.erase(it);
  }
  for (const Finger& f : fingers) {
    if (f.began) {
      if (UiWidget* w = hitTest(f)) {
        claims_[f.id] = Handle<UiWidget>(w);
        w->onFingerDown(f);
      } else {
        // The world is tapped as soon as the finger lands, not when it lifts, and the tap is
        // recorded so that it can be played back.
        claims_.erase(f.id);
        Vec2 wp;
        if (!f.cancelled && backend_ && backend_->screenToWorld(f.start, wp)) {
          input_.record({InputEvent::Kind::Tap, "", wp});
          tapWorld(wp);
        }
      }
      // True while the mouse button is held after a press that no widget took.
      if (f.mouse) mouseFree_ = claims_.count(f.id) == 0;
    } else if (auto it = claims_.find(f.id); it != claims_.end()) {
      UiWidget* w = it->second.get();
      // A widget that was hidden gets no more moves, but the claim stays, so the finger does not
      // turn to something else.
      if (w && w->isActiveAndEnabled()) w->onFingerMove(f);
    }
    // Not an else: a finger that lands and lifts within one frame gets both calls, so a quick tap
    // still clicks.
    if (f.ended) {
      if (auto it = claims_.find(f.id); it != claims_.end()) {
        UiWidget* w = it->second.get();
        if (w && w->isActiveAndEnabled()) w->onFingerUp(f);
        // Erased by id and not by `it`: the code onFingerUp runs may have changed claims_, as
        // sceneUnloading does, and left the iterator invalid.
        claims_.erase(f.id);
      }
      if (f.mouse) mouseFree_ = false;
    }
  }
}

// Plays back events from a script through the same methods a player's input reaches. An event is
// recorded again if it took effect: a slider set to the value it already has is found but not
// recorded, and gives no warning.
void UiSystem::runScriptedEvents() {
  for (const InputEvent& e : input_.uiEvents()) {
    if (e.kind == InputEvent::Kind::Tap) {
      input_.record(e);
      tapWorld(e.value);
      continue;
    }
    GameObject* go = world_.find(e.name);
    bool done = false, found = false;
    if (go) {
      switch (e.kind) {
        case InputEvent::Kind::Button:
          // An object with both kinds of button presses the on-screen one.
          if (auto* b = go->getComponent<OnScreenButton>()) found = true, done = b->press();
          else if (auto* u = go->getComponent<UiButton>()) found = true, done = u->click();
          break;
        case InputEvent::Kind::Slider:
          if (auto* s = go->getComponent<UiSlider>()) found = true, done = s->setValue(e.value.x);
          break;
        case InputEvent::Kind::Toggle:
          if (auto* t = go->getComponent<UiToggle>()) found = true, done = t->setIsOn(e.value.x != 0.0f);
          break;
        default: break;
      }
    }
    if (!found)
      log::warn("scripted input: no active widget of that kind at \"", e.name, "\" (frame ", world_.time().frameCount,
                ")");
    if (done) input_.record(e);
  }
}

// Presses every active button bound to an action that went down this frame, so two buttons with
// the same action both fire.
void UiSystem::pressActions() {
  // While the world is held only the menus over it answer keys and pad buttons.
  const bool held = world_.paused();
  for (const std::string& a : input_.actionsPressed())
    for (UiWidget* w : widgets()) {
      if (!w->isActiveAndEnabled()) continue;
      if (held && !w->gameObject().runsWhilePaused()) continue;
      if (auto* b = dynamic_cast<OnScreenButton*>(w); b && b->action == a) b->press();
      else if (auto* u = dynamic_cast<UiButton*>(w); u && u->action == a) u->click();
    }
}

// ---- the menu focus --------------------------------------------------------------------------------

namespace {

// The root counts as under itself, so a control on the panel's own object belongs to its menu.
bool under(const Transform& t, const Transform& root) {
  for (const Transform* p = &t; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

Vec2 centreOf(const ScreenRect& r) { return Vec2(r.x + r.w * 0.5f, r.y + r.h * 0.5f); }

bool isCancelName(const std::string& n) {
  std::string l;
  // std::tolower is undefined for negative values, which a plain char outside ASCII may have.
  for (char c : n) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The whole name must match: "BACK" does, "BackButton" does not.
  return l == "back" || l == "close" || l == "resume";
}

}  // namespace

std::vector<UiWidget*> UiSystem::focusables() const {
  std::vector<UiWidget*> out;
  for (auto& h : menuItems_)
    if (UiWidget* w = h.get()) out.push_back(w);
  return out;
}

bool UiSystem::focusVisible() const { return input_.lastDevice() != InputSystem::Device::Touch; }

// Accepts a widget of the current menu and nothing else; null or a widget from elsewhere leaves
// the focus as it was and returns false.
bool UiSystem::setFocus(UiWidget* w) {
  for (auto& h : menuItems_)
    if (h.get() == w && w) {
      focus_ = Handle<UiWidget>(w);
      return true;
    }
  return false;
}

// Chooses the menu that has the keys and keeps the focus valid in it. Candidates are gathered in
// paint order and tried from the last, so a panel opened over the title wins; one without a usable
// control is passed over for the menu beneath.
void UiSystem::findMenu() {
  // Menus: every open panel that blocks touches, and each navigable canvas; the topmost one
  // with a control in it takes the keys.
  struct Root {
    GameObject* go;
    size_t first;
    bool panel;
  };
  std::vector<Root> roots;
  const UiCanvas* lastCanvas = nullptr;
  for (size_t i = 0; i < drawList_.size(); ++i) {
    UiWidget* w = drawList_[i].get();
    if (!w || !w->isActiveAndEnabled() || w->hiddenNow(input_)) continue;
    // layout() appends canvas by canvas, so a change of canvas marks the start of a new one. Its
    // root goes in before those of its panels, which therefore rank above it.
    if (w->canvas() != lastCanvas) {
      lastCanvas = w->canvas();
      if (lastCanvas && lastCanvas->navigable) roots.push_back({&lastCanvas->gameObject(), i, false});
    }
    if (auto* p = dynamic_cast<UiPanel*>(w); p && p->blockTouches) roots.push_back({&p->gameObject(), i, true});
  }
  std::vector<Handle<UiWidget>> items;
  GameObject* root = nullptr;
  bool panel = false;
  for (auto r = roots.rbegin(); r != roots.rend() && !root; ++r) {
    // Nothing under a root is painted before it, so the search can begin at its own index.
    for (size_t i = r->first; i < drawList_.size(); ++i) {
      UiWidget* w = drawList_[i].get();
      if (!w || !w->isActiveAndEnabled() || w->hiddenNow(input_) || !w->takesFocus()) continue;
      if (w->rect().w <= 0 || w->rect().h <= 0 || !under(w->transform(), r->go->transform())) continue;
      items.emplace_back(w);
    }
    if (!items.empty()) {
      root = r->go;
      panel = r->panel;
    }
  }
  // Another menu is on top now. The focus of the old one is stored, so that closing an options
  // panel returns to the button that opened it.
  if (root != menuRoot_.get()) {
    if (GameObject* old = menuRoot_.get()) {
      // Drops the previous entry for this menu, leaving one for each, and entries whose menu was
      // destroyed.
      std::erase_if(focusMemory_, [&](const auto& m) { return m.first.get() == old || !m.first.get(); });
      if (focus_.get()) focusMemory_.emplace_back(menuRoot_, focus_);
    }
    focus_ = nullptr;
    for (const auto& m : focusMemory_)
      if (m.first.get() == root) focus_ = m.second;
  }
  menuRoot_ = Handle<GameObject>(root);
  menuItems_ = std::move(items);
  modal_ = root && panel;
  // A remembered or current control that was hidden, disabled or destroyed is not among the items;
  // the first in paint order takes its place, or none in an empty menu.
  if (!setFocus(focus_.get())) focus_ = menuItems_.empty() ? Handle<UiWidget>() : menuItems_.front();
}

void UiSystem::navigate() {
  // Set before the early return, so closing the last panel gives the keys back to the game even
  // with nothing focused.
  input_.setGameKeysBlocked(modal_);
  UiWidget* f = focus_.get();
  if (!f) return;
  // Moves to the control with the lowest score in a direction. Going right, one 50 pixels away in
  // the same row scores 50, while one 20 right and 20 down scores 20 + 2 * 20 = 60, so the row
  // wins.
  auto move = [&](Vec2 dir) {
    const Vec2 c = centreOf(f->rect());
    UiWidget* best = nullptr;
    float bestScore = 0.0f;
    for (UiWidget* w : focusables()) {
      if (w == f) continue;
      const Vec2 d = centreOf(w->rect()) - c;
      const float along = d.x * dir.x + d.y * dir.y;
      const float across = std::fabs(d.x * dir.y - d.y * dir.x);
      // Leaves out controls behind or level with this one; without it, pressing right could jump
      // left.
      if (along < 1.0f) continue;
      const float score = along + 2.0f * across;  // keep to the row or column when there is one
      if (!best || score < bestScore) best = w, bestScore = score;
    }
    if (best) focus_ = Handle<UiWidget>(best), f = best;
  };
  for (const std::string& a : input_.actionsPressed()) {
    // Read again for each action, since the one before may have moved the focus or closed the
    // menu.
    f = focus_.get();
    if (!f || !f->isActiveAndEnabled()) return;
    if (a == kMenuUp) move(Vec2(0.0f, -1.0f));
    else if (a == kMenuDown) move(Vec2(0.0f, 1.0f));
    else if (a == kMenuLeft) {
      // A slider reports the press as used even at its end, so left and right never leave it; up
      // and down do.
      if (!f->nudgeFocused(-1)) move(Vec2(-1.0f, 0.0f));
    } else if (a == kMenuRight) {
      if (!f->nudgeFocused(1)) move(Vec2(1.0f, 0.0f));
    } else if (a == kMenuOk) {
      f->pressFocused();
    } else if (a == kMenuBack) {
      UiButton* named = nullptr;
      UiButton* marked = nullptr;
      for (UiWidget* w : focusables())
        if (auto* b = dynamic_cast<UiButton*>(w)) {
          // In paint order the first button marked cancel wins, and a name counts if none is
          // marked.
          if (b->cancel && !marked) marked = b;
          if (!named && isCancelName(b->gameObject().name())) named = b;
        }
      if (UiButton* b = marked ? marked : named) b->pressFocused();
    }
  }
}

void UiSystem::drawFocus() {
  UiWidget* f = focus_.get();
  if (!f || !backend_ || !focusVisible() || !f->isActiveAndEnabled()) return;
  const float t = static_cast<float>(f->scale());
  const ScreenRect r = growRect(f->rect(), 2.0f * t);
  const Color dark{0.1f, 0.07f, 0.15f, 1.0f};
  auto ring = [&](const ScreenRect& o, float w, const Color& c) {
    backend_->fillRect(ScreenRect{o.x, o.y, o.w, w}, c);
    backend_->fillRect(ScreenRect{o.x, o.y + o.h - w, o.w, w}, c);
    // The side strips stop short of the top and bottom ones; overlapping corners would be blended
    // twice with a translucent colour.
    backend_->fillRect(ScreenRect{o.x, o.y + w, w, o.h - 2 * w}, c);
    backend_->fillRect(ScreenRect{o.x + o.w - w, o.y + w, w, o.h - 2 * w}, c);
  };
  // A light ring with a dark rim reads over bright and dark panels alike.
  ring(growRect(r, t), t, dark);
  ring(r, t, focusColor);
}

// ---- taps on the world --------------------------------------------------------------------------

bool UiSystem::tapWorld(Vec2 p) {
  std::vector<GameObject*> hits;
  if (worldPicker) hits = worldPicker(p);
  else if (PhysicsWorld* phys = world_.subsystem<PhysicsWorld>()) hits = colliderPicker(*phys, p);
  else hits = spritePicker(p);
  for (GameObject* go : hits) {
    if (!go || !go->activeInHierarchy()) continue;
    // onTapped may add or destroy components, so the loop runs over handles taken beforehand.
    std::vector<Handle<Component>> comps;
    for (auto& c : go->components()) comps.emplace_back(c.get());
    for (auto& h : comps)
      if (Component* c = h.get(); c && c->isActiveAndEnabled()) c->onTapped();
    return true;
  }
  return false;
}

std::vector<GameObject*> UiSystem::colliderPicker(PhysicsWorld& physics, Vec2 p) const {
  // A tap is a pointer ray: like ray casts it passes through the layer that ignores them.
  LayerMask mask = LayerMask::all();
  mask.bits &= ~(1u << PhysicsWorld::kIgnoreRaycastLayer);
  const std::vector<Collider*> cs = physics.overlapPoint(p, mask, true);
  std::vector<GameObject*> out;
  for (auto it = cs.rbegin(); it != cs.rend(); ++it) {  // the newest collider is taken as the frontmost
    GameObject* go = &(*it)->gameObject();
    // An object with several colliders is listed once, at the place of its frontmost one.
    if (std::find(out.begin(), out.end(), go) == out.end()) out.push_back(go);
  }
  return out;
}

// Finds the sprites whose world-space box holds the point, frontmost first. The box is upright
// even for a rotated sprite, so it also covers the empty corners around it.
std::vector<GameObject*> UiSystem::spritePicker(Vec2 p) const {
  struct Hit {
    GameObject* go;
    int order;
    size_t seq;
  };
  std::vector<Hit> hits;
  size_t seq = 0;
  for (SpriteRenderer* sr : world_.findObjectsOfType<SpriteRenderer>()) {
    ++seq;
    const SpriteFrame* f = sr->sprite().resolve();
    if (!f || !f->atlas) continue;
    const float ppu = f->atlas->pixelsPerUnit();
    // The frame's corners in the object's own space (y up), mirrored about the pivot when flipped.
    float x0 = -f->pivotX / ppu, x1 = (static_cast<float>(f->w) - f->pivotX) / ppu;
    // The pivot is measured from the top of the frame, hence the reversed sign. A 32x32 frame with
    // pivot (8, 32) at 16 pixels per unit spans x -0.5 to 1.5 and y 0 to 2; flipped, x runs from
    // -1.5 to 0.5.
    const float y0 = (f->pivotY - static_cast<float>(f->h)) / ppu, y1 = f->pivotY / ppu;
    if (sr->flipX) {
      const float l = -x1, r = -x0;
      x0 = l;
      x1 = r;
    }
    const Mat4 m = sr->transform().worldMatrix();
    Vec2 lo(INFINITY), hi(-INFINITY);
    for (Vec2 c : {Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)}) {
      const Vec4 w = m * Vec4(c, 0.0f, 1.0f);
      lo = glm::min(lo, Vec2(w));
      hi = glm::max(hi, Vec2(w));
    }
    if (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) hits.push_back({&sr->gameObject(), sr->order, seq});
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const Hit& a, const Hit& b) { return a.order != b.order ? a.order > b.order : a.seq > b.seq; });
  std::vector<GameObject*> out;
  for (const Hit& h : hits) out.push_back(h.go);
  return out;
}

// ---- drawing --------------------------------------------------------------------------------------

void UiSystem::gui() {
  // Laid out again, as code run since frame() may have moved, shown or created widgets.
  layout();
  if (backend_) {
    for (UiWidget* w : widgets())
      if (w->isActiveAndEnabled() && !w->hiddenNow(input_)) w->draw(*backend_);
    drawFocus();
    // Labels without a size of their own match the UI: the first canvas's scale, or the one
    // a canvas of the default reference size would get.
    const UiCanvas* c = world_.findObjectOfType<UiCanvas>();
    const int autoScale =
        c ? c->scale() : UiCanvas::fitScale(Vec2(320.0f, 180.0f), 4.0f, safeArea(), UiCanvas::kThumbScale);
    for (const GuiLabel& l : labels_) {
      const int px = l.style.pixelScale > 0 ? l.style.pixelScale : autoScale;
      // x is the anchor that drawText aligns to: the left edge, middle or right edge of the
      // label's rectangle.
      float x = l.rect.x;
      if (l.style.align == TextAlign::Center) x += std::floor(l.rect.w / 2);
      else if (l.style.align == TextAlign::Right) x += l.rect.w;
      backend_->setClip(&l.rect);
      backend_->drawText(l.text, Vec2(x, l.rect.y), px, l.style.color, l.style.align);
      backend_->setClip(nullptr);
    }
  }
  // Labels last for one gui() call and are taken away even without a backend, so they cannot pile
  // up. The clear() is needed because a moved-from vector has no guaranteed content.
  labelsDrawn_ = std::move(labels_);
  labels_.clear();
}

// Forgets whatever refers to the old scene. The key block is lifted here as well, since navigate()
// would not do so until the next frame.
void UiSystem::sceneUnloading() {
  claims_.clear();
  menuItems_.clear();
  focus_ = nullptr;
  menuRoot_ = nullptr;
  modal_ = false;
  focusMemory_.clear();
  input_.setGameKeysBlocked(false);
  drawList_.clear();
  mouseFree_ = false;
}

}  // namespace qb
