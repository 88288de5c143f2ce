#include "engine/platform/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
// EM_ASM names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#endif

namespace qb {

#ifdef __EMSCRIPTEN__
// The page's side of these lives in web/pre.js (window.qbPage).
void pageSafeInsets(float out[4]) {
  for (int k = 0; k < 4; ++k)
    out[k] = static_cast<float>(EM_ASM_DOUBLE({ return window.qbPage ? window.qbPage.safeInset($0) : 0; }, k));
}

void syncPageStorage() {
  EM_ASM({
    if (window.qbPage) window.qbPage.syncStorage();
  });
}

void pageFrameDrawn(long long frame, double gameSeconds, bool paused, double workMs, int scene) {
  EM_ASM(
      {
        if (window.qbPage) window.qbPage.frameDrawn($0, $1, $2, $3, $4);
      },
      static_cast<double>(frame), gameSeconds, paused ? 1 : 0, workMs, scene);
}

void pageStopped(int exitCode) {
  EM_ASM(
      {
        if (window.qbPage) window.qbPage.stopped($0);
      },
      exitCode);
}

void pageFullscreen(bool on) {
  EM_ASM(
      {
        if (window.qbPage && window.qbPage.setFullscreen) window.qbPage.setFullscreen(!!$0);
      },
      on ? 1 : 0);
}

void pageOpenSavedData() {
  EM_ASM({
    if (window.qbPage && window.qbPage.openSavedData) window.qbPage.openSavedData();
  });
}

void onPageVisibility(std::function<void(bool hidden)> fn) {
  static std::function<void(bool)> handler;
  handler = std::move(fn);
  emscripten_set_visibilitychange_callback(nullptr, false,
                                           [](int, const EmscriptenVisibilityChangeEvent* e, void*) -> EM_BOOL {
                                             if (handler) handler(e->hidden != 0);
                                             return false;
                                           });
}
#else
void pageSafeInsets(float out[4]) {
  for (int k = 0; k < 4; ++k) out[k] = 0.0f;
}
void syncPageStorage() {}
void pageFrameDrawn(long long, double, bool, double, int) {}
void pageStopped(int) {}
void pageFullscreen(bool) {}
void pageOpenSavedData() {}
void onPageVisibility(std::function<void(bool)>) {}
#endif

}  // namespace qb
