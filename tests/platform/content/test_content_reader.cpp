// Every loader reads through the world's content reader, so a game whose files are not in a folder
// (a phone's package) loads the same as one from the source tree.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/audio/audio_service.h"
#include "platform/backend/sdl/sdl_content.h"
#include "platform/core/content_reader.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/render/image_sizes.h"
#include "tests/support/temp_dir.h"

namespace {

std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same small game as files in a folder and as an archive held in memory.
std::map<std::string, std::string> smallGame() {
  return {
      {"build.json", R"({"scenes": [{"index": 0, "name": "Menu", "file": "scenes/menu.json"}]})"},
      {"scenes/menu.json", R"({"objects": [{"name": "Crate", "template": "crate"}]})"},
      {"templates/crate.json", R"({"name": "Crate", "children": [{"name": "Lid"}]})"},
      {"physics.json", R"({"stepLength": 0.01, "gravity": [0, -3]})"},
      {"sprites/box.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"/>)"},
      {"sounds/click.wav", fileBytes(std::filesystem::path(TUGDOLL_CONTENT_DIR) / "sounds/click.wav")},
      {"bytes.bin", std::string("a\0b\n\r\xff", 6)},
  };
}

struct Source {
  std::string name;
  std::function<std::shared_ptr<const td::ContentReader>(testsupport::TempDir&)> make;
};

std::vector<Source> sources() {
  return {
      {"folder",
       [](testsupport::TempDir& dir) {
         for (const auto& [path, bytes] : smallGame()) dir.write(path, bytes);
         return std::make_shared<td::FolderContent>(dir.path());
       }},
      {"memory", [](testsupport::TempDir&) { return std::make_shared<td::MemoryContent>(smallGame()); }},
      // The window's reader, which on a phone reads the package's assets.
      {"sdl",
       [](testsupport::TempDir& dir) {
         for (const auto& [path, bytes] : smallGame()) dir.write(path, bytes);
         return std::make_shared<td::SdlContent>(dir.path().string());
       }},
  };
}

TEST(ContentReader, GivesTheBytesOfAFileAndNothingForWhatIsNotOne) {
  for (const Source& s : sources()) {
    SCOPED_TRACE(s.name);
    testsupport::TempDir dir{"content"};
    const auto content = s.make(dir);
    EXPECT_EQ(content->read("bytes.bin"), std::string("a\0b\n\r\xff", 6));
    EXPECT_EQ(content->read("no/such.json"), std::nullopt);
    EXPECT_EQ(content->read("scenes"), std::nullopt);  // a folder is no file
    EXPECT_EQ(content->read(""), std::nullopt);
    std::unique_ptr<std::istream> in = content->open("scenes/menu.json");
    ASSERT_TRUE(in);
    std::stringstream ss;
    ss << in->rdbuf();
    EXPECT_EQ(ss.str(), smallGame()["scenes/menu.json"]);
    EXPECT_FALSE(content->open("missing"));
  }
}

TEST(ContentReader, EveryLoaderOfTheWorldReadsThroughIt) {
  for (const Source& s : sources()) {
    SCOPED_TRACE(s.name);
    testsupport::TempDir dir{"content"};
    td::World::Options o;
    o.content = s.make(dir);
    td::World world(o);
    // Physics settings, when the physics starts.
    auto& physics = world.service<td::PhysicsWorld>();
    EXPECT_FALSE(world.failed()) << world.failure();
    EXPECT_EQ(physics.settings().gravity, td::Vec2(0, -3));
    EXPECT_DOUBLE_EQ(world.time().stepLength, 0.01);
    // The build list, a scene and the template it places.
    world.loadBuildList();
    world.loadScene(0);
    world.frame(0.02);
    EXPECT_NE(world.find("Crate/Lid"), nullptr);
    // A sound and an image size.
    const td::AudioClipRef click = world.service<td::AudioService>().clip("sounds/click.wav");
    ASSERT_TRUE(click);
    EXPECT_GT(click->frames(), 0);
    EXPECT_EQ(world.service<td::ImageSizes>().size("sprites/box.svg"), td::Vec2(40, 20));
  }
}

TEST(ContentReader, MissingContentIsTheSameClearErrorEverywhere) {
  td::World::Options o;
  o.content = std::make_shared<td::MemoryContent>(std::map<std::string, std::string>{{"build.json", "{}"}});
  td::World world(o);
  world.service<td::PhysicsWorld>();
  ASSERT_TRUE(world.failed());
  EXPECT_EQ(world.failure(), "content/physics.json: cannot open the file");
  EXPECT_THROW(world.loadTemplate("crate"), td::ContentError);
  try {
    world.service<td::AudioService>().clip("sounds/none.wav");
    ADD_FAILURE() << "no error for a missing sound";
  } catch (const td::AudioError& e) {
    EXPECT_EQ(std::string(e.what()), "sounds/none.wav: no such sound file in the content folder");
  }
  try {
    world.service<td::ImageSizes>().size("sprites/none.svg");
    ADD_FAILURE() << "no error for a missing image";
  } catch (const td::ImageError& e) {
    EXPECT_NE(std::string(e.what()).find("content/sprites/none.svg: cannot open the file"), std::string::npos)
        << e.what();
  }
  // A world built in code, with no content at all, runs on the default physics.
  td::World bare;
  bare.service<td::PhysicsWorld>();
  EXPECT_FALSE(bare.failed());
}

}  // namespace
