#pragma once
// componentCast<T>(c): dynamic_cast's answer for a component, remembered per concrete class.
// The engine asks "is this component a Collider / a widget / a T?" of every component of an
// object many times a frame; a dynamic_cast that fails walks the class tree and compares type
// names each time. The answer (and the pointer adjustment) depends only on the component's
// concrete class, so it is worked out once per class and then costs a table look-up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace qb {

namespace detail {
struct CastMemo {
  const std::type_info* type = nullptr;  // the concrete class this slot answers for
  std::int32_t offset = 0;               // from the component to its T part, bytes
  bool hit = false;                      // the class is a T
};
constexpr std::size_t kCastSlots = 256;
inline std::size_t castSlot(const std::type_info* t) {
  return static_cast<std::size_t>(((reinterpret_cast<std::uintptr_t>(t) >> 3) * 0x9E3779B97F4A7C15ull) >> 56);
}
}  // namespace detail

/// `c` as a T (a class or interface it derives from), or nullptr; the same answer as
/// dynamic_cast<T*>(c). Keep const on both sides: componentCast<const T>(constPointer).
template <class T, class C>
T* componentCast(C* c) {
  if (!c) return nullptr;
  using Byte = std::conditional_t<std::is_const_v<C>, const char, char>;
  static thread_local std::array<detail::CastMemo, detail::kCastSlots> memo;
  const std::type_info* type = &typeid(*c);
  detail::CastMemo& m = memo[detail::castSlot(type)];
  if (m.type != type) {
    T* t = dynamic_cast<T*>(c);
    m.type = type;
    m.hit = t != nullptr;
    m.offset = t ? static_cast<std::int32_t>(reinterpret_cast<Byte*>(t) - reinterpret_cast<Byte*>(c)) : 0;
    return t;
  }
  return m.hit ? reinterpret_cast<T*>(reinterpret_cast<Byte*>(c) + m.offset) : nullptr;
}

}  // namespace qb
