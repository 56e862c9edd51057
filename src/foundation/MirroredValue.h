#pragma once
// TMirroredValue: a field whose every write also updates a copy kept
// elsewhere (a compact record that a hot loop reads instead of the object).
//
// It reads as the plain value. Each assignment (plain, compound, ++, --)
// passes through one place, Hook::Changed(field, value), which finds the
// object that holds the field and updates its copy. The field cannot be
// copied on its own: a loose copy is no member of any object, and writing
// it would update nobody's record (`auto x = obj.field` does not compile;
// name the type: `const int x = obj.field`). Holders that must copy a
// whole object copy the value with Raw().
#include <atomic>
#include <type_traits>

namespace quarn {

// Atomic: the value is stored with a relaxed atomic write (other threads
// read it through LoadRelaxed).
template <class T, class Hook, bool Atomic = false>
class TMirroredValue {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  using value_type = T;
  constexpr explicit TMirroredValue(T v = T{}) noexcept : m_v(v) {}
  TMirroredValue(const TMirroredValue&) = delete;
  TMirroredValue& operator=(const TMirroredValue& o) { return *this = o.m_v; }
  TMirroredValue& operator=(T v) {
    if constexpr (Atomic)
      std::atomic_ref<T>(m_v).store(v, std::memory_order_relaxed);
    else
      m_v = v;
    Hook::Changed(this, v);
    return *this;
  }
  operator T() const noexcept { return m_v; }  // NOLINT: reads as the plain value
  T Get() const noexcept { return m_v; }
  // A mirrored pointer reads through as the plain pointer.
  T operator->() const noexcept
    requires std::is_pointer_v<T>
  {
    return m_v;
  }
  T LoadRelaxed() const noexcept { return std::atomic_ref<T>(const_cast<T&>(m_v)).load(std::memory_order_relaxed); }
  // For a holder's own copy or reset only: a write here bypasses the hook.
  T& Raw() noexcept { return m_v; }

  TMirroredValue& operator+=(T d) { return *this = static_cast<T>(m_v + d); }
  TMirroredValue& operator-=(T d) { return *this = static_cast<T>(m_v - d); }
  TMirroredValue& operator++() { return *this = static_cast<T>(m_v + 1); }
  TMirroredValue& operator--() { return *this = static_cast<T>(m_v - 1); }
  T operator++(int) {
    const T old = m_v;
    *this = static_cast<T>(m_v + 1);
    return old;
  }
  T operator--(int) {
    const T old = m_v;
    *this = static_cast<T>(m_v - 1);
    return old;
  }

 private:
  T m_v;
};

}  // namespace quarn
