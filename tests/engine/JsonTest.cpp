/*
 * Checks the JSON layer: writing compact text, parsing with errors that name the file, and typed
 * reads along a path such as levels[0].LevelName[1]. Two kinds of failure are kept apart: bad data
 * throws DataError with file and field, while a badly written path throws std::invalid_argument.
 * The read tests share one parsed document, and the table of faults runs each typed reader through
 * a common function type and compares the whole message.
 */
#include "engine/data/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Serves as a label: the texts come from the tests themselves, and this name is what the errors
// have to repeat.
constexpr const char* kFile = "data/game.json";

TEST(Json, CompactTextKeepsMembersInOrderAndTextAsUtf8) {
  Json record;
  // The keys go in as z, a, m, so a container that sorts its members would print a first and fail
  // the comparison.
  record["z"] = 1;
  record["a"] = Json::array({1.5, "中文"});
  record["m"] = {{"k", true}, {"b", nullptr}};
  EXPECT_EQ(ToCompactText(record), R"({"z":1,"a":[1.5,"中文"],"m":{"k":true,"b":null}})");

  const std::string spaced =
      "{ \"z\" : 1 ,\n \"a\" : [ 1.5 , \"中文\" ], \"m\": {\"k\": true, \"b\": null} }";
  // Parsing has to keep the order too: the spaced text and the record built by hand must give the
  // same compact text.
  EXPECT_EQ(ToCompactText(ParseJson(spaced, kFile)), ToCompactText(record));
}

TEST(Json, TextThatIsNotJsonNamesTheFile) {
  // In turn: nothing at all, an object cut short, a misspelt literal, a trailing comma in an
  // array, a second value after the first, a trailing comma in an object, and a string holding a
  // byte that is not valid UTF-8.
  for (const char* text : {"", "{", "{\"a\": tru}", "[1,]", "{} {}", "{\"a\": 1,}", "\"\xff\""}) {
    try {
      ParseJson(text, kFile);
      // Records the failure without leaving the loop, so the remaining texts are still tried.
      ADD_FAILURE() << "accepted \"" << text << '"';
    } catch (const DataError& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with("data/game.json: expected JSON text ("))
          << error.what();
      EXPECT_EQ(error.file(), kFile);
    }
  }
}

TEST(Json, ANumberTooLargeForADoubleNamesTheFileAndTheField) {
  struct Case {
    const char* text;
    const char* field;
  };
  // A double ends near 1.8e308, so 1e400 and -2e999 do not fit. The field is the path of keys and
  // indexes to the number; in the third text the object closed just before it must leave no trace,
  // which gives [1][2].
  const Case cases[] = {
      {R"({"PlayerController": {"EasyScore": 1, "jumpDuration": 1e400}})",
       "PlayerController.jumpDuration"},
      {R"({"levels": [{"Stars": [1, {"Blocks": -2e999}]}]})", "levels[0].Stars[1].Blocks"},
      {R"([[1, 2], [3, {"a": []}, 1e400]])", "[1][2]"},
      {R"({"a": 1e400})", "a"},
  };
  for (const Case& c : cases) {
    try {
      ParseJson(c.text, kFile);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const DataError& error) {
      EXPECT_EQ(error.file(), kFile);
      EXPECT_EQ(error.field(), c.field) << error.what();
      EXPECT_NE(std::string(error.what()).find("range of a double"), std::string::npos)
          << error.what();
    }
  }
}

const Json& Document() {
  // Big is a valid integer but above the 32-bit limit of 2147483647, and Huge is a valid double
  // but above the float limit of about 3.4e38; both are there for the range faults. The static is
  // parsed once, at the first call, and handed out as const.
  static const Json document = ParseJson(R"({
    "PlayerController": {"EasyScore": 5, "Speed": 2.5, "Whole": 3, "Name": "Tessaro",
                         "On": true, "Big": 3000000000, "Huge": 1e300, "List": [1, 2],
                         "Obj": {}},
    "levels": [{"LevelName": ["Easy", "简单"]}]
  })",
                                         kFile);
  return document;
}

TEST(Json, RequireReadsValuesAlongAPath) {
  const Json& doc = Document();
  EXPECT_EQ(RequireInt(doc, "PlayerController.EasyScore", kFile), 5);
  EXPECT_EQ(RequireFloat(doc, "PlayerController.Speed", kFile), 2.5f);
  // A whole number is accepted where a float is wanted; the reverse, 2.5 read as an integer, is
  // among the faults below.
  EXPECT_EQ(RequireFloat(doc, "PlayerController.Whole", kFile), 3.0f);
  EXPECT_EQ(RequireString(doc, "PlayerController.Name", kFile), "Tessaro");
  EXPECT_TRUE(RequireBool(doc, "PlayerController.On", kFile));
  EXPECT_EQ(RequireArray(doc, "PlayerController.List", kFile).size(), 2u);
  EXPECT_TRUE(RequireObject(doc, "PlayerController.Obj", kFile).empty());
  EXPECT_EQ(RequireString(doc, "levels[0].LevelName[1]", kFile), "简单");
  const Json& level = RequireObject(doc, "levels[0]", kFile);
  // The path starts at the value passed in, so a part of the document can be read without
  // repeating levels[0].
  EXPECT_EQ(RequireString(level, "LevelName[0]", kFile), "Easy");
}

using Reader = std::function<void(const Json&, std::string_view, std::string_view)>;

struct RequireCase {
  const char* kind;
  Reader read;
  const char* field;
  // The message without its leading file name, which the test puts in front before comparing.
  std::string message;
};

// GoogleTest finds this by argument lookup and uses it to show a case readably instead of as raw
// bytes.
void PrintTo(const RequireCase& c, std::ostream* out) {
  *out << c.kind << " " << c.field;
}

// The readers return different types; wrapping each in a lambda that drops the result gives them
// one type for the table.
const Reader kInt = [](auto& j, auto f, auto file) { RequireInt(j, f, file); };
const Reader kFloat = [](auto& j, auto f, auto file) { RequireFloat(j, f, file); };
const Reader kString = [](auto& j, auto f, auto file) { RequireString(j, f, file); };
const Reader kBool = [](auto& j, auto f, auto file) { RequireBool(j, f, file); };
const Reader kArray = [](auto& j, auto f, auto file) { RequireArray(j, f, file); };
const Reader kObject = [](auto& j, auto f, auto file) { RequireObject(j, f, file); };

class JsonRequireTest : public ::testing::TestWithParam<RequireCase> {};

TEST_P(JsonRequireTest, NamesFileFieldAndWhatWasExpected) {
  try {
    GetParam().read(Document(), GetParam().field, kFile);
    ADD_FAILURE() << "no error";
  } catch (const DataError& error) {
    EXPECT_EQ(error.what(), "data/game.json: " + GetParam().message);
  }
}

// A path that fails midway is blamed on the part where it stopped: Game.Title reports "Game", and
// levels[3].LevelName reports "levels[3]". With "[0]" the root itself has the wrong type, so the
// message carries no field.
INSTANTIATE_TEST_SUITE_P(
    Faults, JsonRequireTest,
    ::testing::Values(
        RequireCase{"int", kInt, "PlayerController.Missing",
                    R"(field "PlayerController.Missing": expected an integer, but it is missing)"},
        RequireCase{"int", kInt, "PlayerController.Speed",
                    R"(field "PlayerController.Speed": expected an integer, found 2.5)"},
        RequireCase{"int", kInt, "PlayerController.Big",
                    R"(field "PlayerController.Big": expected an integer from -2147483648 to )"
                    R"(2147483647, found 3000000000)"},
        RequireCase{"float", kFloat, "PlayerController.Name",
                    R"(field "PlayerController.Name": expected a number, found "Tessaro")"},
        RequireCase{"float", kFloat, "PlayerController.Huge",
                    R"(field "PlayerController.Huge": expected a number within the float )"
                    R"(range, found 1e+300)"},
        RequireCase{"string", kString, "PlayerController.EasyScore",
                    R"(field "PlayerController.EasyScore": expected a string, found 5)"},
        RequireCase{"bool", kBool, "PlayerController.EasyScore",
                    R"(field "PlayerController.EasyScore": expected true or false, found 5)"},
        RequireCase{"array", kArray, "PlayerController.Obj",
                    R"(field "PlayerController.Obj": expected an array, found an object)"},
        RequireCase{"object", kObject, "PlayerController.List",
                    R"(field "PlayerController.List": expected an object, found an array)"},
        RequireCase{"string", kString, "Game.Title",
                    R"(field "Game": expected an object, but it is missing)"},
        RequireCase{"string", kString, "levels[3].LevelName",
                    R"(field "levels[3]": expected an object, but it is missing)"},
        RequireCase{"string", kString, "levels[0].LevelName[2]",
                    R"(field "levels[0].LevelName[2]": expected a string, but it is missing)"},
        RequireCase{"int", kInt, "PlayerController.EasyScore.Value",
                    R"(field "PlayerController.EasyScore": expected an object, found 5)"},
        RequireCase{"int", kInt, "PlayerController[0]",
                    R"(field "PlayerController": expected an array, found an object)"},
        RequireCase{"int", kInt, "[0]", R"(expected an array, found an object)"}));

// The document has no member "a", yet "a..b" must not be reported as missing data: the fault in
// the path's form wins.
TEST(Json, MalformedPathIsTheCallersFault) {
  for (const char* path :
       {"", ".", "a..b", "a.", ".a", "a[x]", "a[]", "a[0]b", "a[", "a.[0]", "a[-1]"}) {
    EXPECT_THROW(RequireInt(Document(), path, kFile), std::invalid_argument) << path;
  }
}

}  // namespace
}  // namespace engine
