/*
 * Scans C++ sources as plain text, turns their quoted includes into a graph between folders, and
 * fails when one points up a layer, up a room or round in a circle. Check does the work:
 * ReadIncludes yields the includes of a file with targets made root-relative, upward ones become
 * problems at once, and Cycles runs last because it needs the whole graph. The parameterized cases
 * feed Check small in-memory trees, and the last test feeds it the real tree through ReadTree, so
 * both go through the same rules.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The layers point one way, app -> game -> engine, and inside a layer the folders form no
// cycle. This reads every quoted #include of engine/, game/ and app/ to keep it so.

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;

struct SourceFile {
  std::string path;  // from the source tree's root, with forward slashes
  std::string text;
};

struct Include {
  std::string file;
  int line = 0;
  std::string target;  // from the source tree's root
  std::string where() const { return file + ":" + std::to_string(line); }
};

// "engine/render/Renderer.cpp" -> "engine/render"; anything under app/ is "app".
std::string FolderOf(const std::string& path) {
  const auto first = path.find('/');
  if (first == std::string::npos) return "";
  const std::string top = path.substr(0, first);
  // Only engine and game are split by subfolder. Any other top folder is one node, so includes
  // within it make no edge.
  if (top != "engine" && top != "game") return top;
  const auto second = path.find('/', first + 1);
  // A file directly under a layer, such as engine/Foo.h, belongs to the folder "engine" itself.
  return second == std::string::npos ? top : path.substr(0, second);
}

// Without a slash, find gives npos and substr returns the whole path. So "B.h" is its own layer,
// which ReadIncludes takes as the sign of a relative path.
std::string LayerOf(const std::string& path) {
  return path.substr(0, path.find('/'));
}

std::vector<Include> ReadIncludes(const SourceFile& file) {
  // The anchor leaves out an include behind //, while spaces around the # still match. Static, so
  // the pattern is compiled once and not for each file.
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> found;
  std::istringstream lines(file.text);
  std::string line;
  // The step also runs on continue, so lines without an include are counted and the number is the
  // one an editor shows.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::smatch m;
    if (!std::regex_search(line, m, kInclude)) continue;
    std::string target = m[1];
    const std::string layer = LayerOf(target);
    // From engine/ui/Text.cpp, "../render/GlyphAtlas.h" becomes engine/ui/../render/GlyphAtlas.h
    // and then engine/render/GlyphAtlas.h. Unnormalized, FolderOf would answer engine/ui and the
    // edge would be lost.
    if (layer != "engine" && layer != "game" && layer != "app" && layer != "tests") {
      // A path relative to the including file.
      target = (fs::path(file.path).parent_path() / target).lexically_normal().generic_string();
    }
    found.push_back({file.path, number, target});
  }
  return found;
}

// Folder -> folder it includes -> the lines that do.
using FolderGraph = std::map<std::string, std::map<std::string, std::vector<Include>>>;

std::string Describe(const FolderGraph& graph) {
  std::ostringstream out;
  out << "folder graph (folder -> folders it includes, with a line that does):\n";
  for (const auto& [from, targets] : graph) {
    out << "  " << from << " ->";
    for (const auto& [to, lines] : targets) {
      // front() needs a filled list, which holds because Check creates an entry only while adding
      // an include to it.
      out << "\n      " << to << " (" << lines.size() << ", e.g. " << lines.front().where() << ")";
    }
    out << "\n";
  }
  return out.str();
}

// Sets of folders that reach each other (Tarjan's strongly connected components), each
// with more than one folder.
std::vector<std::set<std::string>> Cycles(const FolderGraph& graph) {
  // index is the order of the first visit; low is the smallest index a folder is known to reach
  // among those still on the stack.
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::set<std::string>> cycles;
  int next = 0;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    // A folder that is included but includes nothing outside itself has no key in the graph and is
    // a leaf here.
    if (auto it = graph.find(v); it != graph.end()) {
      for (const auto& [w, lines] : it->second) {
        if (!index.count(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.count(w)) {
          // Only folders still on the stack count. One already taken off belongs to a finished
          // component and cannot lead back to v.
          low[v] = std::min(low[v], index[w]);
        }
      }
    }
    // A smaller low means v reaches an earlier folder, whose own visit will collect v. With render
    // 0 and ui 1 including each other, ui ends with low 0 and stays on the stack until render pops
    // both.
    if (low[v] != index[v]) return;
    std::set<std::string> component;
    std::string w;
    do {
      // A copy, since pop_back destroys the element before w is used again.
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      component.insert(w);
    } while (w != v);
    // A component of one is a folder on no cycle; Check leaves a folder's includes of itself out
    // of the graph.
    if (component.size() > 1) cycles.push_back(component);
  };
  for (const auto& [v, targets] : graph) {
    if (!index.count(v)) visit(v);
  }
  return cycles;
}

// The rooms that make the scenes stand in order: scene data and art beneath the screens, the
// screens beneath the scenes that assemble them. A room never includes one above it.
const std::map<std::string, int>& RoomRanks() {
  // Rooms of equal rank may include each other as far as this table goes, though doing so both
  // ways is still a cycle.
  static const std::map<std::string, int> ranks{
      {"game/data", 0}, {"game/art", 0}, {"game/screens", 1}, {"game/scenes", 2}};
  return ranks;
}

// A folder missing from the table has no rank, so this rule does not bind it. From game/data (0)
// to game/screens (1) is upward; the reverse is not.
bool IncludesRoomAbove(const std::string& from, const std::string& to) {
  const auto& ranks = RoomRanks();
  const auto a = ranks.find(from);
  const auto b = ranks.find(to);
  return a != ranks.end() && b != ranks.end() && b->second > a->second;
}

struct Findings {
  std::vector<std::string> problems;  // each names the offending file:line
  // Kept beside the problems so that a failing test can print the whole graph.
  FolderGraph graph;
};

Findings Check(const std::vector<SourceFile>& files) {
  Findings f;
  for (const SourceFile& file : files) {
    const std::string from = FolderOf(file.path);
    const std::string layer = LayerOf(file.path);
    for (const Include& inc : ReadIncludes(file)) {
      const std::string toLayer = LayerOf(inc.target);
      // app is the top layer, so nothing it includes can be upward.
      const bool upward = (layer == "engine" && (toLayer == "game" || toLayer == "app")) ||
                          (layer == "game" && toLayer == "app");
      if (upward) {
        f.problems.push_back(inc.where() + ": " + layer + "/ includes " + inc.target +
                             " of the layer above");
      }
      const std::string to = FolderOf(inc.target);
      if (IncludesRoomAbove(from, to)) {
        f.problems.push_back(inc.where() + ": " + from + "/ includes " + inc.target +
                             " of a room above");
      }
      // An upward include is still added, so one line can be reported by itself and again as part
      // of a cycle. Includes within a folder would be loops on one node and say nothing about
      // order.
      if (to != from && toLayer != "tests") f.graph[from][to].push_back(inc);
    }
  }
  // One problem for a whole cycle, however many lines make it up; TreeCase::problems counts it
  // that way.
  for (const std::set<std::string>& cycle : Cycles(f.graph)) {
    std::string message = "folders include each other:";
    for (const std::string& from : cycle) message += " " + from;
    for (const std::string& from : cycle) {
      // at() finds every member: a folder in a cycle of two or more includes another one, so it is
      // a key.
      for (const auto& [to, lines] : f.graph.at(from)) {
        // Edges that leave the cycle are not part of the fault. In the case with engine/render and
        // engine/ui, the include of engine/scene is left out.
        if (!cycle.count(to)) continue;
        for (const Include& inc : lines) {
          message += "\n    " + inc.where() + " includes " + inc.target;
        }
      }
    }
    f.problems.push_back(message);
  }
  return f;
}

std::string Joined(const Findings& f) {
  std::string all;
  for (const std::string& p : f.problems) all += p + "\n";
  return all;
}

struct TreeCase {
  const char* name;
  std::vector<SourceFile> files;
  // An exact count, so that a false report fails a case as surely as a missed one.
  size_t problems;                    // how many the check reports
  std::vector<std::string> expected;  // each must show in the findings
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const TreeCase& c, std::ostream* out) {
  *out << c.name;
}

class LayeringCheckTest : public ::testing::TestWithParam<TreeCase> {};

TEST_P(LayeringCheckTest, FindsWhatBreaksTheLayers) {
  const TreeCase& c = GetParam();
  const Findings f = Check(c.files);
  const std::string all = Joined(f);
  EXPECT_EQ(f.problems.size(), c.problems) << all;
  for (const std::string& e : c.expected) {
    EXPECT_NE(all.find(e), std::string::npos) << "missing \"" << e << "\" in:\n" << all;
  }
}

// The Layered case holds the forms that must pass: a commented-out include, one with spaces around
// the #, and a relative one. RoomIncludesARoomAbove expects three problems: two upward includes,
// plus the cycle that game/data and game/screens form. The names become part of the test names, so
// they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Trees, LayeringCheckTest,
    ::testing::Values(
        TreeCase{"Layered",
                 {{"app/main.cpp", "#include \"game/scenes/Scenes.h\"\n#include <vector>\n"},
                  {"game/scenes/Scenes.cpp",
                   "#include \"game/core/A.h\"\n#include \"engine/core/Engine.h\"\n"},
                  {"game/core/A.h", "#pragma once\n#include \"B.h\"\n"},
                  {"engine/core/Engine.cpp",
                   "#include \"engine/ui/UiSystem.h\"\n// #include \"game/core/A.h\"\n"},
                  {"engine/ui/UiSystem.cpp", "  #  include \"engine/base/Log.h\"\n"}},
                 0,
                 {}},
        TreeCase{
            "EngineIncludesTheGame",
            {{"engine/render/MeshRenderer.h", "#pragma once\n\n#include \"game/core/Art.h\"\n"},
             {"engine/core/Engine.cpp", "#include \"app/Options.h\"\n"}},
            2,
            {"engine/render/MeshRenderer.h:3: engine/ includes game/core/Art.h",
             "engine/core/Engine.cpp:1: engine/ includes app/Options.h"}},
        TreeCase{
            "GameIncludesTheApp",
            {{"game/flow/Boot.cpp", "#include \"game/flow/Boot.h\"\n#include \"app/Options.h\"\n"}},
            1,
            {"game/flow/Boot.cpp:2: game/ includes app/Options.h"}},
        TreeCase{"EngineFoldersIncludeEachOther",
                 {{"engine/render/UiRenderer.cpp", "#include \"engine/ui/Text.h\"\n"},
                  {"engine/ui/Text.cpp", "\n#include \"../render/GlyphAtlas.h\"\n"},
                  {"engine/ui/Image.h", "#include \"engine/scene/Component.h\"\n"}},
                 1,
                 {"folders include each other: engine/render engine/ui\n"
                  "    engine/render/UiRenderer.cpp:1 includes engine/ui/Text.h\n"
                  "    engine/ui/Text.cpp:2 includes engine/render/GlyphAtlas.h"}},
        TreeCase{"GameFoldersFormARing",
                 {{"game/core/Player.cpp", "#include \"game/flow/GameController.h\"\n"},
                  {"game/flow/GameController.cpp", "#include \"game/progression/Levels.h\"\n"},
                  {"game/progression/Levels.cpp", "#include \"game/core/State.h\"\n"},
                  {"game/scenes/Scenes.cpp", "#include \"game/core/Player.h\"\n"}},
                 1,
                 {"folders include each other: game/core game/flow game/progression",
                  "game/progression/Levels.cpp:1 includes game/core/State.h"}},
        TreeCase{
            "RoomIncludesARoomAbove",
            {{"game/scenes/Scenes.cpp", "#include \"game/screens/Menu.h\"\n"},
             {"game/screens/Menu.cpp", "#include \"game/data/Texts.h\"\n"},
             {"game/data/Texts.cpp", "#include \"game/screens/Layout.h\"\n"},
             {"game/art/Art.cpp", "#include \"game/scenes/World.h\"\n"}},
            3,
            {"game/data/Texts.cpp:1: game/data/ includes game/screens/Layout.h of a room above",
             "game/art/Art.cpp:1: game/art/ includes game/scenes/World.h of a room above",
             "folders include each other: game/data game/screens"}}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

std::vector<SourceFile> ReadTree(const fs::path& root) {
  std::vector<SourceFile> files;
  for (const char* top : {"engine", "game", "app"}) {
    // Throws when the folder does not exist, which fails the test before anything is checked.
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(entry.path());
      std::ostringstream text;
      text << in.rdbuf();
      // generic_string gives forward slashes on every platform, which FolderOf and LayerOf split
      // on.
      files.push_back({fs::relative(entry.path(), root).generic_string(), text.str()});
    }
  }
  return files;
}

TEST(LayeringTest, TheSourceTreeKeepsItsLayers) {
  const std::vector<SourceFile> files = ReadTree(TESSARO_SOURCE_DIR);
  const auto has = [&](const std::string& path) {
    return std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.path == path; });
  };
  // A tree with no files has no problems either, so without these two known files a wrong root
  // could pass.
  ASSERT_TRUE(has("engine/core/Engine.h") && has("game/scenes/Scenes.h"))
      << "the source tree was not found at " << TESSARO_SOURCE_DIR;
  const Findings f = Check(files);
  EXPECT_TRUE(f.problems.empty()) << Joined(f) << Describe(f.graph);
}

}  // namespace
}  // namespace tessaro::test
