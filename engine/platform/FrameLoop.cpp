#include "engine/platform/FrameLoop.h"

#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace qb {

#ifdef __EMSCRIPTEN__
namespace {
struct BrowserLoop {
  std::function<bool()> frame;
  std::function<int()> finish;
};

void browserFrame(void* arg) {
  auto* loop = static_cast<BrowserLoop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  const std::unique_ptr<BrowserLoop> done(loop);
  done->finish();
}
}  // namespace

int runFrameLoop(std::function<bool()> frame, std::function<int()> finish) {
  auto* loop = new BrowserLoop{std::move(frame), std::move(finish)};
  // 0 frames per second: the browser's animation frames drive it; never returns (the stack is
  // unwound, which is why the loop and everything it uses sit on the heap).
  emscripten_set_main_loop_arg(&browserFrame, loop, 0, 1);
  return 0;
}

void setFrameLoopRate(int framesPerSecond) {
  emscripten_set_main_loop_timing(EM_TIMING_RAF, framesPerSecond == 30 ? 2 : 1);
}
#else
int runFrameLoop(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

void setFrameLoopRate(int) {}
#endif

}  // namespace qb
