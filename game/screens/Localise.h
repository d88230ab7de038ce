#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Scene;
class Text;
}  // namespace engine

namespace tessaro {

class TextTable;

// Gives a fixed label its texts in both languages from the screens' texts (with "{0}", ...
// filled from `args`); the label's LanguageHandler shows the one of the display language.
void Localise(engine::Text& label, const TextTable& texts, std::string_view key,
              const std::vector<std::string>& args = {});

// Every label of `scene` that a builder filled with a fixed screen text in the display
// language gets a LanguageHandler holding that text in both languages. Labels already
// handled, texts with placeholders and texts that are no screen text are left alone.
void LocaliseFixedLabels(engine::Scene& scene, const TextTable& texts);

}  // namespace tessaro
