/*
 * Builds the last message printed before a dead handle stops the process. The handle's type is cut
 * out of the calling function's name, and the cause is read from the Liveness it still shares with
 * its object, by comparing generations. The text goes to standard error, then the process aborts.
 */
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
    // Ends at ";" when more follows the type, else at "]": "[T = engine::Transform]" also gives
    // "engine::Transform".
    return type.substr(0, type.find_first_of(";]"));
  }
  return function;
}

std::string Place(const std::source_location& where) {
  if (where.line() == 0) return "";
  return std::string(" at ") + where.file_name() + ":" + std::to_string(where.line()) + " in " +
         where.function_name();
}

std::string HowItEnded(ObjectEnd end, const std::source_location& where) {
  switch (end) {
    case ObjectEnd::Destroyed:
      return "its object was destroyed (Destroy asked" + Place(where) + ")";
    case ObjectEnd::SceneUnloaded:
      return "its scene was unloaded" +
             (where.line() ? " (the load asked" + Place(where) + ")" : std::string());
    case ObjectEnd::EngineClosed:
      return "the engine that owned its object was shut down";
    case ObjectEnd::None:
      break;
  }
  return "its object was freed with the store that held it";
}

std::string HowItEnded(const LifeWatch& watch) {
  const Liveness& life = *watch.life();
  if (watch.generation() == life.generation) return HowItEnded(life.end, life.where);
  const std::string reused = ", and the object has since been set up again as a new copy";
  // Renew keeps only one earlier end: a handle of generation 2 finds its own in lastEnd at
  // generation 3, but at 4 that describes life 3.
  if (watch.generation() + 1 == life.generation) {
    return HowItEnded(life.lastEnd, life.lastWhere) + reused;
  }
  return "its object was removed" + reused;
}

}  // namespace

void DeadHandle(const char* handleFunction, const LifeWatch& watch) {
  const std::string type(HandleType(handleFunction));
  // HowItEnded dereferences life(), so a watch without one must be sorted out first.
  const std::string message =
      watch.life()
          ? "engine: a Ref<" + type + "> was dereferenced after " + HowItEnded(watch)
          : "engine: an empty Ref<" + type + "> was dereferenced: it was never set, or was reset";
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine
