#pragma once
// Handles: references that answer "gone" once their object has been removed.
#include <memory>
#include <type_traits>

namespace qb {

/// Shared by an object and every handle to it; cleared when the object is removed.
struct LifeToken {
  bool alive = true;
};

/// Base of everything a handle can point at (scene objects and components).
class Lifetime {
 public:
  Lifetime() : life_(std::make_shared<LifeToken>()) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() { life_->alive = false; }
  /// The token handles share.
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
  /// False once the engine has removed this object.
  bool alive() const { return life_->alive; }

 protected:
  void markGone() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

/// A reference to an object or component that reads as empty once its target is removed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  /// From anything that is also a Lifetime (objects, components, interfaces of components).
  template <class U>
  Handle(U* p) : ptr_(p) {
    if (p) {
      if constexpr (std::is_base_of_v<Lifetime, U>) tok_ = p->lifeToken();
      else if constexpr (std::is_polymorphic_v<U>) {
        if (auto* l = dynamic_cast<const Lifetime*>(p)) tok_ = l->lifeToken();
        else ptr_ = nullptr;
      } else {
        ptr_ = nullptr;
      }
    }
  }
  /// From a pointer and the token of the object that owns it.
  Handle(T* p, std::shared_ptr<LifeToken> tok) : ptr_(p), tok_(std::move(tok)) {}
  template <class U>
  Handle(const Handle<U>& o) : ptr_(o.get()), tok_(o.token()) {}

  /// The target, or nullptr when empty or gone.
  T* get() const { return (tok_ && tok_->alive) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  /// Clears the handle.
  void reset() {
    ptr_ = nullptr;
    tok_.reset();
  }
  const std::shared_ptr<LifeToken>& token() const { return tok_; }
  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> tok_;
};

}  // namespace qb
