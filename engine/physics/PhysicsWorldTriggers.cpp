// The physics world's trigger reports: which pairs overlap after a step, and enter, stay and exit.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace qb {

// ---- trigger reports ---------------------------------------------------------------------------

bool PhysicsWorld::pairQualifies(const Collider& t, const Collider& o) const {
  // Two colliders without a Rigidbody never report to each other; at least one side needs one.
  if (!t.body_ && !o.body_) return false;
  // Colliders built onto the same Box2D body are parts of one thing and don't report each other.
  // front() needs a fixture on both sides, so callers must rule out colliders that have none.
  if (t.fixtures_.front()->GetBody() == o.fixtures_.front()->GetBody()) return false;
  return settings_.collides(t.builtLayer_, o.builtLayer_);
}

// Tells every interested component on one side of a pair. Callers run it twice with the sides
// swapped, so each object hears about the other.
void PhysicsWorld::deliver(Collider& to, Collider& other, int kind) {
  GameObject& go = to.gameObject();
  if (go.alive() && go.activeInHierarchy() && !go.destroyPending()) {
    ++dispatchDepth_;
    const auto& comps = go.components();
    // A handler may deactivate its own object, so the active state is tested again before each
    // component.
    for (size_t i = 0; i < comps.size() && go.activeInHierarchy(); ++i) {
      Component* comp = comps[i].get();
      if (!comp->alive() || !comp->wantsTriggerReport(kind)) continue;
      switch (kind) {
        case kEnter: comp->onTriggerEnter(other); break;
        case kStay: comp->onTriggerStay(other); break;
        default: comp->onTriggerExit(other); break;
      }
    }
    --dispatchDepth_;
  }
  // Leaves caused by a handler wait until every component of this report had its call.
  if (dispatchDepth_ == 0 && !flushing_ && !deferredExits_.empty()) {
    flushing_ = true;
    while (!deferredExits_.empty()) {
      // Copied before the pop, since a reference to the front element would dangle.
      const PairState s = deferredExits_.front();
      deferredExits_.pop_front();
      deliver(*s.a, *s.b, kExit);
      deliver(*s.b, *s.a, kExit);
    }
    flushing_ = false;
  }
}

// Drops every pair the collider is part of and reports the exits. All pairs are erased before the
// first handler runs, so handlers never see a half-cleaned map.
void PhysicsWorld::endPairsOf(Collider& c) {
  if (c.pairCount_ <= 0) return;
  std::vector<PairState> ended;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.a == &c || it->second.b == &c) {
      it->second.a->pairCount_--;
      it->second.b->pairCount_--;
      // A fresh pair has not had its enter yet, so it ends without an exit.
      if (!it->second.fresh) ended.push_back(it->second);
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  if (unloading_) return;
  // Inside a running report the exits are queued, and deliver() sends them once its depth is back
  // to zero.
  if (dispatchDepth_ > 0 || flushing_) {
    deferredExits_.insert(deferredExits_.end(), ended.begin(), ended.end());
    return;
  }
  for (const PairState& s : ended) {
    deliver(*s.a, *s.b, kExit);
    deliver(*s.b, *s.a, kExit);
  }
}

void PhysicsWorld::markOverlap(Collider& x, Collider& y) {
  // The lower id goes first, so ids 7 and 3 give the key (3, 7) whichever way round they come.
  // Colliders with several fixtures may arrive here repeatedly in one step; later calls only renew
  // the stamp.
  const PairKey key = x.id_ < y.id_ ? PairKey(x.id_, y.id_) : PairKey(y.id_, x.id_);
  auto it = pairs_.find(key);
  if (it == pairs_.end()) {
    PairState s;
    s.a = x.id_ < y.id_ ? &x : &y;
    s.b = x.id_ < y.id_ ? &y : &x;
    s.seen = generation_;
    s.a->pairCount_++;
    s.b->pairCount_++;
    pairs_.emplace(key, s);
  } else {
    it->second.seen = generation_;
  }
}

// Stamps each pair that overlaps now with the current generation_; afterPhysicsStep() treats pairs
// with an older stamp as ended.
void PhysicsWorld::findTriggerPairs() {
  // Pairs with a dynamic body: Box2D's broadphase already keeps a contact for every pair whose
  // boxes overlap; test the shapes as they stand after the step.
  for (b2Contact* k = impl_->world.GetContactList(); k; k = k->GetNext()) {
    b2Fixture* fa = k->GetFixtureA();
    b2Fixture* fb = k->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) continue;
    Collider* a = colliderOf(fa);
    Collider* b = colliderOf(fb);
    if (!a || !b || !pairQualifies(*a, *b)) continue;
    const int32 ia = k->GetChildIndexA(), ib = k->GetChildIndexB();
    // Contacts last as long as the broadphase's enlarged boxes touch, so this cheap box test comes
    // before the exact shape test.
    if (apart(fa->GetAABB(ia), fb->GetAABB(ib))) continue;
    if (b2TestOverlap(fa->GetShape(), ia, fb->GetShape(), ib, fa->GetBody()->GetTransform(),
                      fb->GetBody()->GetTransform()))
      markOverlap(*a, *b);
  }
  // Pairs without a dynamic body (kinematic with kinematic, static with kinematic): Box2D makes
  // no contacts for them, so look around every such collider that moved or changed this step.
  const b2BroadPhase& bp = impl_->world.GetContactManager().m_broadPhase;
  ProxyQuery q;
  q.bp = &bp;
  Collider* x = nullptr;
  b2Fixture* fx = nullptr;
  int32 childX = 0;
  b2AABB boxX;
  // Reads x, fx, childX and boxX by reference, so the loops below must set all four before each
  // Query(). Dynamic bodies are left to the contact pass above.
  q.visit = [&](b2Fixture* g, int32 childG) {
    Collider* y = colliderOf(g);
    if (!y || y == x || isDynamic(g) || (!x->builtTrigger_ && !y->builtTrigger_) || !pairQualifies(*x, *y)) return;
    if (apart(boxX, g->GetAABB(childG))) return;
    if (b2TestOverlap(fx->GetShape(), childX, g->GetShape(), childG, fx->GetBody()->GetTransform(),
                      g->GetBody()->GetTransform()))
      markOverlap(*x, *y);
  };
  for (Collider* c : movedList_) {
    if (c->fixtures_.empty() || isDynamic(c->fixtures_.front())) continue;
    x = c;
    for (b2Fixture* f : c->fixtures_) {
      fx = f;
      const b2Shape* s = f->GetShape();
      for (int32 i = 0; i < s->GetChildCount(); ++i) {
        childX = i;
        s->ComputeAABB(&boxX, f->GetBody()->GetTransform(), i);
        bp.Query(&q, boxX);
      }
    }
  }
  // Such a pair where neither side moved still overlaps.
  for (auto& [key, st] : pairs_) {
    // Pairs with a moved side were tested again above, so a missing stamp there means they came
    // apart. This needs the moved_ flags, which is why they are cleared only afterwards.
    if (st.seen == generation_ || st.a->moved_ || st.b->moved_ || st.a->fixtures_.empty() || st.b->fixtures_.empty())
      continue;
    if (!isDynamic(st.a->fixtures_.front()) && !isDynamic(st.b->fixtures_.front()) && pairQualifies(*st.a, *st.b))
      st.seen = generation_;
  }
  for (Collider* c : movedList_) c->moved_ = false;
  movedList_.clear();
}

// Turns the stamps into reports. A pair first found in step 5 gets enter and stay in step 5, only
// stay in step 6, and exit in step 7 if it is not stamped then.
void PhysicsWorld::afterPhysicsStep() {
  ++generation_;
  findTriggerPairs();

  // Leaves first, then for each pair its enter (when new) and its stay.
  std::vector<PairState> ended;
  // Handlers can erase pairs through endPairsOf(), which would invalidate a map iterator, so keys
  // are kept and looked up again.
  std::vector<PairKey> live;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.seen != generation_) {
      it->second.a->pairCount_--;
      it->second.b->pairCount_--;
      if (!it->second.fresh) ended.push_back(it->second);
      it = pairs_.erase(it);
    } else {
      live.push_back(it->first);
      ++it;
    }
  }
  for (const PairState& st : ended) {
    deliver(*st.a, *st.b, kExit);
    deliver(*st.b, *st.a, kExit);
  }
  for (const PairKey& key : live) {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) continue;
    if (it->second.fresh) {
      // Cleared before the calls, so a pair ended by an enter handler counts as entered and gets
      // its exits.
      it->second.fresh = false;
      Collider* a = it->second.a;
      Collider* b = it->second.b;
      deliver(*a, *b, kEnter);
      if (pairs_.find(key) == pairs_.end()) continue;
      deliver(*b, *a, kEnter);
    }
    for (int side = 0; side < 2; ++side) {
      // Looked up for each side, because the first side's stay handler may have ended the pair.
      it = pairs_.find(key);
      if (it == pairs_.end()) break;
      if (side == 0) deliver(*it->second.a, *it->second.b, kStay);
      else deliver(*it->second.b, *it->second.a, kStay);
    }
  }
}

}  // namespace qb
