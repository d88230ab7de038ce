#pragma once

namespace engine {

// A distinct address for each type, to remember lookups by type without comparing type names.
// Should a type ever get two addresses, a lookup is merely remembered twice, never confused.
template <class T>
struct TypeKey {
  static constexpr char key = 0;
};

template <class T>
constexpr const void* TypeKeyOf() {
  return &TypeKey<T>::key;
}

}  // namespace engine
