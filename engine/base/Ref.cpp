#include "engine/base/Ref.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace engine {

namespace {

// "T* engine::Ref<T>::Alive() const [with T = engine::Transform]" gives
// "engine::Transform"; a compiler that words it otherwise gives its whole text.
std::string_view HandleType(std::string_view function) {
  for (std::string_view marker : {"[with T = ", "[T = "}) {
    const size_t at = function.find(marker);
    if (at == std::string_view::npos) continue;
    std::string_view type = function.substr(at + marker.size());
    return type.substr(0, type.find_first_of(";]"));
  }
  return function;
}

std::string Place(const std::source_location& where) {
  if (where.line() == 0) return "";
  return std::string(" at ") + where.file_name() + ":" + std::to_string(where.line()) + " in " +
         where.function_name();
}

std::string HowItEnded(const Liveness& life) {
  switch (life.end) {
    case ObjectEnd::Destroyed:
      return "its object was destroyed (Destroy asked" + Place(life.where) + ")";
    case ObjectEnd::SceneUnloaded:
      return "its scene was unloaded" +
             (life.where.line() ? " (the load asked" + Place(life.where) + ")" : std::string());
    case ObjectEnd::EngineClosed:
      return "the engine that owned its object was shut down";
    case ObjectEnd::None:
      break;
  }
  return "its object was freed with the store that held it";
}

}  // namespace

void DeadHandle(const char* handleFunction, const Liveness* life) {
  const std::string type(HandleType(handleFunction));
  const std::string message =
      life ? "engine: a Ref<" + type + "> was dereferenced after " + HowItEnded(*life)
           : "engine: an empty Ref<" + type + "> was dereferenced: it was never set, or was reset";
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine
