// A copy of the shipped scene data, edited in memory by a test and then loaded from a
// temporary folder: what the game says of the edited files is what the test checks.
#pragma once

#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/data/DataError.h"
#include "engine/data/Json.h"
#include "game/data/SceneData.h"
#include "tests/game/GameFixture.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {

class EditedSceneData : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"game.json", "levels.json"}) {
      std::ifstream in(DataDir() / name);
      files_[name] = engine::Json::parse(in);
    }
  }
  void Write() {
    for (const auto& [name, json] : files_) std::ofstream(dir_.path() / name) << json.dump();
  }
  // The message of the error that loading the edited files throws ("" when none is thrown).
  std::string LoadError() {
    Write();
    try {
      LoadGameSceneData(dir_.path());
    } catch (const engine::DataError& e) {
      return e.what();
    }
    return "";
  }
  TempDir dir_;
  std::map<std::string, engine::Json> files_;
};

}  // namespace tessaro::test
