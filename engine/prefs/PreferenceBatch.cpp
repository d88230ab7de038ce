/*
 * Each setter takes a fresh slot from Add, fills in the key, the kind and the one value field that
 * kind names, then returns the batch for chaining.
 */
#include "engine/prefs/PreferenceBatch.h"

namespace engine {

PreferenceBatch::Write& PreferenceBatch::Add() {
  ++count_;
  // count_ is already raised: the sixth write lands in inline_[5], the seventh in more_[0].
  if (count_ <= kInline) return inline_[count_ - 1] = Write{};
  return more_.emplace_back();
}

PreferenceBatch& PreferenceBatch::SetInt(std::string_view key, int value) {
  Write& write = Add();
  write.key.assign(key);
  write.kind = Kind::Int;
  write.integer = value;
  return *this;
}

PreferenceBatch& PreferenceBatch::SetFloat(std::string_view key, float value) {
  Write& write = Add();
  write.key.assign(key);
  write.kind = Kind::Float;
  write.real = value;
  return *this;
}

PreferenceBatch& PreferenceBatch::SetString(std::string_view key, std::string_view value) {
  Write& write = Add();
  write.key.assign(key);
  write.kind = Kind::Text;
  write.text = value;
  return *this;
}

}  // namespace engine
