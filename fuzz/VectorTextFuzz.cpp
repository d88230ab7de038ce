// The vector text of the saved run ("x,y,z"): reading never fails loudly, and what is written
// reads back to the same vector and writes back to the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/core/ConstantVariable.h"

namespace {

using tessaro::ConstantVariable;

void Require(bool holds) {
  if (!holds) std::abort();
}

// Seven significant digits: the text keeps a coordinate to within half a unit of the seventh.
bool Close(float written, float read) {
  if (std::isnan(written)) return std::isnan(read);
  if (std::isinf(written)) return read == written;
  return std::fabs(read - written) <= 1e-6f * std::fabs(written) + 1e-44f;
}

void WriteThenRead(const glm::vec3& v) {
  const std::string text = ConstantVariable::Vecter3Tostring(v);
  const auto back = ConstantVariable::TryStringToVecter3(text);
  Require(back.has_value());
  for (int i = 0; i < 3; ++i) Require(Close(v[i], (*back)[i]));
  Require(ConstantVariable::Vecter3Tostring(*back) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Any text: three numbers or none, and the lenient reader agrees with the strict one.
  const auto read = ConstantVariable::TryStringToVecter3(text);
  const glm::vec3 lenient = ConstantVariable::stringToVecter3(text);
  if (read) {
    WriteThenRead(*read);
  } else {
    Require(lenient == glm::vec3(0.0f));
  }
  // The same bytes as three raw coordinates, every float pattern included.
  if (size >= 3 * sizeof(float)) {
    glm::vec3 v;
    std::memcpy(&v.x, data, sizeof(float));
    std::memcpy(&v.y, data + sizeof(float), sizeof(float));
    std::memcpy(&v.z, data + 2 * sizeof(float), sizeof(float));
    WriteThenRead(v);
  }
  return 0;
}
