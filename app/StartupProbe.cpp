#include "app/StartupProbe.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "engine/core/Engine.h"
#include "game/flow/GameController.h"

namespace tessaro::app {

// Seconds since the kernel started this process (its start time is kept in clock ticks).
double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name may hold spaces: fields are counted from the closing parenthesis.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::vector<std::string> fields;
  size_t pos = close + 2;
  while (pos < text.size()) {
    const size_t end = text.find(' ', pos);
    fields.push_back(text.substr(pos, end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  constexpr size_t kStartTime = 22 - 3;  // field 22 of the file, the third after the name
  if (fields.size() <= kStartTime) return 0.0;
  const double started = std::stod(fields[kStartTime]) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
}

void StartupProbe::AfterFrame(engine::Engine& engine) {
  if (startScreen_) return;
  const GameController* gc = engine.FindObjectOfType<GameController>();
  if (!gc || !gc->StartScreen || !gc->StartScreen->activeInHierarchy()) return;
  glFinish();
  startScreen_ = SecondsSinceProcessStart();
  engine.log().Print("time to the start screen: ", static_cast<int>(*startScreen_ * 1000.0), " ms");
}

}  // namespace tessaro::app
