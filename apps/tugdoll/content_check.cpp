#include "apps/tugdoll/content_check.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include "apps/tugdoll/game_setup.h"
#include "platform/ads/ad_service.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/core/scene_loader.h"
#include "platform/core/world.h"
#include "platform/render/image_sizes.h"

namespace {

namespace fs = std::filesystem;

// Counts the images that sprites ask the size of, each once (the world asks each path once).
class CountingImageSizes final : public td::ImageSizeProvider {
 public:
  CountingImageSizes(const td::ContentReader& content, int& count) : files_(content), count_(count) {}
  td::Vec2 pixelSize(const std::string& contentPath) override {
    const td::Vec2 size = files_.pixelSize(contentPath);
    ++count_;
    return size;
  }

 private:
  td::FileImageSizes files_;
  int& count_;
};

// The loader stops at a file's first error. This walk reads every field of every component on its own,
// through the same readers, so that one run lists all the sprites, sounds, animations and templates a
// file gets wrong. References between objects need the whole tree; the real load checks those.
class FieldWalk {
 public:
  FieldWalk(td::World& world, std::vector<std::string>& problems) : world_(world), problems_(problems) {}

  /// Walks the objects of a scene file; false when it or a template it places has a problem (found now
  /// or for an earlier scene).
  bool scene(const nlohmann::json& doc, const std::string& file) {
    const size_t before = problems_.size();
    knownBad_ = false;
    if (doc.is_object() && doc.contains("objects") && doc["objects"].is_array())
      for (const auto& o : doc["objects"]) object(o, file, "");
    return problems_.size() == before && !knownBad_;
  }
  size_t templates() const { return templates_.size(); }

 private:
  void object(const nlohmann::json& j, const std::string& file, const std::string& parentPath) {
    if (!j.is_object()) return;  // the real load says what is wrong with the shape
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    td::LoadContext ctx(world_, file);
    if (j.contains("template") && j["template"].is_string()) {
      const std::string tname = j["template"].get<std::string>();
      const std::string tfile = "templates/" + tname + ".json";
      try {
        const nlohmann::json t = td::SceneLoader::readFile(world_, tfile);
        if (name.empty() && t.is_object() && t.contains("name") && t["name"].is_string())
          name = t["name"].get<std::string>();
        if (templates_.insert(tname).second) {
          const size_t before = problems_.size();
          object(t, "content/" + tfile, "");
          // Its fields are fine: the loader builds it whole, references inside it included.
          if (problems_.size() == before) try {
              world_.loadTemplate(tname);
            } catch (const td::ContentError& e) {
              problems_.push_back(e.what());
            }
          if (problems_.size() > before) badTemplates_.insert(tname);
        } else if (badTemplates_.count(tname)) {
          knownBad_ = true;
        }
      } catch (const td::ContentError& e) {
        ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        ctx.field = "template";
        report(ctx, std::string("names a template that cannot be loaded: ") + e.what());
      }
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    ctx.objectPath = path;
    if (j.contains("components") && j["components"].is_array())
      for (const auto& c : j["components"]) component(c, ctx, name);
    if (j.contains("children") && j["children"].is_array())
      for (const auto& c : j["children"]) object(c, file, path);
  }

  void component(const nlohmann::json& j, td::LoadContext& ctx, const std::string& objectName) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) return;
    const std::string type = j["type"].get<std::string>();
    const td::TypeInfo* ti = world_.types().find(type);
    ctx.field.clear();
    if (!ti) return report(ctx, "unknown component class '" + type + "'");
    // A scratch object outside the game, as the loader builds one before it joins the scene.
    td::Object scratch(world_, objectName);
    td::Component& c = scratch.attach(ti->make());
    ctx.self = &scratch;
    ctx.component = type;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "type" || it.key() == "enabled") continue;
      const td::FieldInfo* f = ti->field(it.key());
      ctx.field.clear();
      if (!f) {
        report(ctx, "component '" + type + "' has no field '" + it.key() + "'");
        continue;
      }
      ctx.field = it.key();
      try {
        f->read(c, *it, ctx);
      } catch (const td::ContentError& e) {
        problems_.push_back(e.what());
      }
    }
    // Reference checks wait for the whole tree, which this walk does not build.
    ctx.fixups.clear();
    ctx.self = nullptr;
    ctx.component.clear();
    ctx.field.clear();
  }

  void report(const td::LoadContext& ctx, const std::string& what) {
    try {
      ctx.fail(what);
    } catch (const td::ContentError& e) {
      problems_.push_back(e.what());
    }
  }

  td::World& world_;
  std::vector<std::string>& problems_;
  std::set<std::string> templates_, badTemplates_;
  bool knownBad_ = false;
};

// A data folder of the check's own, so that the game's objects read and write no real saves.
class ScratchDataDir {
 public:
  ScratchDataDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("tugdoll-check-" + std::to_string(rd()) + std::to_string(rd()));
  }
  ~ScratchDataDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string str() const { return path_.string(); }

 private:
  fs::path path_;
};

// The advert settings and the desktop's showcase, which no scene places.
void checkAdverts(const GameSetup& setup, std::vector<std::string>& problems) {
  try {
    auto world = makeGameWorld(setup);
    const td::AdSettings& s = world->service<td::AdService>().settings();
    if (world->failed()) {
      problems.push_back(world->failure());
    } else {
      const td::Template& t = world->loadTemplate(s.showcase);
      for (const char* part : {td::DesktopAdProvider::kCountdown, td::DesktopAdProvider::kCloseButton})
        if (!t.root().findChild(part))
          problems.push_back("content/templates/" + s.showcase + ".json: the advert showcase has no \"" +
                             part + "\"");
    }
  } catch (const SetupError& e) {
    problems.push_back(e.what());
  } catch (const td::ContentError& e) {
    problems.push_back(e.what());
  }
  tearDownGame();
}

}  // namespace

ContentCheck checkContent(const std::string& contentDir) {
  ContentCheck out;
  ScratchDataDir data;
  GameSetup setup;
  setup.contentDir = contentDir;
  setup.dataDir = data.str();

  std::unique_ptr<td::World> walkWorld;
  try {
    walkWorld = makeGameWorld(setup);
  } catch (const SetupError& e) {
    out.problems.push_back(e.what());
    out.summary = "the build list cannot be read, so no scene was checked";
    return out;
  }
  int images = 0;
  walkWorld->service<td::ImageSizes>().setProvider(
      std::make_unique<CountingImageSizes>(walkWorld->content(), images));
  FieldWalk walk(*walkWorld, out.problems);
  // The main menu first: the levels are checked as the game enters them, after it.
  std::vector<td::SceneEntry> scenes = walkWorld->buildList();
  std::sort(scenes.begin(), scenes.end(),
            [](const td::SceneEntry& a, const td::SceneEntry& b) { return a.index < b.index; });
  const td::SceneEntry* menu = walkWorld->sceneByIndex(0);
  if (!menu) out.problems.push_back("content/build.json: no scene at build index 0, where the game starts");

  bool menuLoads = false;
  int notEntered = 0;
  for (const td::SceneEntry& entry : scenes) {
    const std::string file = "content/" + entry.file;
    nlohmann::json doc;
    try {
      doc = td::SceneLoader::readFile(*walkWorld, entry.file);
    } catch (const td::ContentError& e) {
      out.problems.push_back(e.what());
      continue;
    }
    if (!walk.scene(doc, file)) continue;  // the real load would only repeat the first of them

    // The scene as the game enters it: from a fresh start in the main menu, whose surviving objects
    // the levels meet. Without a menu that loads, a level would only report what the menu lacks.
    if (menu && entry.index != 0 && !menuLoads) {
      ++notEntered;
      continue;
    }
    try {
      auto world = makeGameWorld(setup);
      if (menu && entry.index != 0 && menuLoads) loadGameScene(*world, *menu);
      loadGameScene(*world, entry);
      if (entry.index == 0) menuLoads = true;
      world.reset();
    } catch (const SetupError& e) {
      out.problems.push_back(e.what());
    } catch (const std::exception& e) {
      out.problems.push_back(file + ": " + e.what());
    }
    tearDownGame();
  }
  walkWorld.reset();
  tearDownGame();
  checkAdverts(setup, out.problems);

  out.summary = std::to_string(scenes.size()) + " scenes, " + std::to_string(walk.templates()) +
                " templates placed in them, " + std::to_string(images) + " images: ";
  out.summary += out.problems.empty() ? "no problems"
                                      : std::to_string(out.problems.size()) +
                                            (out.problems.size() == 1 ? " problem" : " problems");
  if (notEntered > 0)
    out.summary +=
        " (" + std::to_string(notEntered) + (notEntered == 1 ? " scene" : " scenes") +
        " read field by field only: the main menu, which the game enters them from, does not load)";
  return out;
}
