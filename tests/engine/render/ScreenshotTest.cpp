// Screenshots for the app loop (every Nth frame, the last frame), their errors, the windowed
// path (with SDL's dummy video driver) and the one-line error when no display can be opened.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

using Screenshots = RenderScene;

// Frames count from 1 and the number goes in before the extension, padded to six digits. With an
// interval of 3 and seven ticks, frames 3 and 6 get their own files, while frame 7 is written to
// the plain path only by finishScreenshots.
TEST_F(Screenshots, EveryNthFrameIsNumberedAndTheLastFrameGoesToThePath) {
  auto& sr = sprite("test/square", Vec3(-2.0f, 0.0f, 0.0f));
  const std::string path = dir + "/run.png";
  render->setScreenshots(path, 3);
  for (int i = 0; i < 7; ++i) {
    // Index 6 is the seventh tick, after numbered frame 6 has been taken. A final picture with the
    // sprite on the right can therefore only come from frame 7.
    if (i == 6) sr.transform().setPosition(Vec3(2.0f, 0.0f, 0.0f));
    world.tick(1.0f / 60.0f);
  }
  EXPECT_TRUE(fs::exists(dir + "/run-000003.png"));
  EXPECT_TRUE(fs::exists(dir + "/run-000006.png"));
  EXPECT_FALSE(fs::exists(dir + "/run-000001.png"));
  EXPECT_FALSE(fs::exists(dir + "/run-000007.png"));
  EXPECT_FALSE(fs::exists(path)) << "the last frame is only known at the end";
  std::string err;
  ASSERT_TRUE(render->finishScreenshots(&err)) << err;
  const Shot last = loadPng(path);
  EXPECT_EQ(last.at(px(2.0f), py(0.0f)), kWhite) << "the last frame, with the sprite moved";
  EXPECT_EQ(last.at(px(-2.0f), py(0.0f)), kBlack);
  const Shot third = loadPng(dir + "/run-000003.png");
  EXPECT_EQ(third.at(px(-2.0f), py(0.0f)), kWhite);
}

TEST_F(Screenshots, FailuresNameTheFile) {
  std::string err;
  const std::string bad = dir + "/no/such/folder/shot.png";
  // One frame is drawn first, so the path is what makes the save fail. The missing folders are not
  // created either.
  world.tick(1.0f / 60.0f);
  EXPECT_FALSE(render->saveScreenshot(bad, &err));
  EXPECT_NE(err.find(bad), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(bad));

  // This renderer is never added to its world or ticked, so it has no picture to write when the
  // run finishes.
  World fresh;
  auto r = RenderSystem::create(fresh, RenderOptions{true, 64, 64, "t"}, &err);
  r->setScreenshots(dir + "/never.png", 0);
  EXPECT_FALSE(r->finishScreenshots(&err)) << "no frame was drawn";
  EXPECT_NE(err.find("never.png"), std::string::npos) << err;
  r->setScreenshots("", 0);
  EXPECT_TRUE(r->finishScreenshots(&err)) << "nothing asked for, nothing to do";
}

// Picks SDL's video driver for one scope, at override priority so that an environment setting
// can't win. Declare it before the renderer: SDL reads the hint when video starts, and locals are
// destroyed in reverse order, so the choice outlives the window.
class VideoDriver {
 public:
  explicit VideoDriver(const char* name) { SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE); }
  ~VideoDriver() { SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "", SDL_HINT_OVERRIDE); }
};

TEST(Window, NoDisplayGivesOneLineThatNamesHeadless) {
  VideoDriver driver("no-such-video-driver");
  World world;
  std::string err;
  auto r = RenderSystem::create(world, RenderOptions{false, 320, 180, "t"}, &err);
  EXPECT_FALSE(r);
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), std::string::npos) << err;
}

TEST(Window, DrawsPresentsTogglesFullscreenAndTakesScreenshots) {
  VideoDriver driver("dummy");
  World world;
  std::string err;
  auto r = RenderSystem::create(world, RenderOptions{false, 320, 180, "t"}, &err);
  ASSERT_TRUE(r) << err;
  EXPECT_FALSE(r->headless());
  addTestAtlas();
  // The settings are shared by the whole process, so a copy is kept here and put back on the last
  // line.
  const RenderSettings saved = RenderSettings::get();
  RenderSettings s = saved;
  s.canvasHeight = 180;
  RenderSettings::set(s);
  world.addSubsystem(r.get());
  auto& cam = world.createObject("Camera").addComponent<Camera>();
  cam.viewHeight = 4.5f;
  world.createObject("Sprite").addComponent<SpriteRenderer>().setSprite("test/square");
  const std::string dir = makeTempDir("window");
  r->setScreenshots(dir + "/window.png", 2);
  runFrames(world, 3);

  // The pushed event waits in SDL's queue until the next tick handles it, which is why each check
  // follows a tick.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F11;
  SDL_PushEvent(&e);
  world.tick(1.0f / 60.0f);
  EXPECT_TRUE(r->fullscreen()) << "F11 toggles fullscreen";
  // SDL_PushEvent copies the event, so the struct can be reused. Its type is still SDL_KEYDOWN and
  // only the key and modifier change.
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&e);
  world.tick(1.0f / 60.0f);
  EXPECT_FALSE(r->fullscreen()) << "Alt+Enter toggles it back";

  ASSERT_TRUE(r->finishScreenshots(&err)) << err;
  const Shot shot = loadPng(dir + "/window.png");
  ASSERT_GT(shot.w, 0);
  EXPECT_EQ(shot.at(shot.w / 2, shot.h / 2), kWhite);
  EXPECT_TRUE(fs::exists(dir + "/window-000002.png"));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  world.tick(1.0f / 60.0f);
  EXPECT_TRUE(world.quitRequested()) << "closing the window ends the run";
  // The world was given a plain pointer and is destroyed after the renderer, so it has to let go
  // of it here.
  world.removeSubsystem(r.get());
  RenderSettings::set(saved);
}

}  // namespace
}  // namespace qb::test
