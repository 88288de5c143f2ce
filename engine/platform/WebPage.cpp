/*
 * Passes the game's requests to the JavaScript object window.qbPage in a browser build; other
 * builds get empty bodies or fixed results, so callers need no platform test. Calls to the page
 * first test that qbPage exists and otherwise do nothing or report 0. Frames take one more step:
 * toCanvasBytes reorders them into a buffer kept between calls, and the page receives its address.
 */
#include "engine/platform/WebPage.h"

#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
// EM_ASM names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#endif

namespace qb {

void toCanvasBytes(const std::uint32_t* pixels, int width, int height, int pitch, std::uint32_t* out) {
  for (int y = 0; y < height; ++y) {
    // The pitch counts bytes, so the row step is taken on a byte pointer. Source rows may carry
    // padding at their end, while the output rows follow each other directly.
    const auto* s = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(pixels) +
                                                           static_cast<long>(y) * pitch);
    std::uint32_t* d = out + static_cast<long>(y) * width;
    // Red and blue trade places; a plain loop the compiler turns into vector code.
    for (int x = 0; x < width; ++x) {
      // For example 0xFF112233 becomes 0xFF332211: green 0x22 stays, red 0x11 moves to the low
      // byte and blue 0x33 up to bits 16 to 23. The source alpha is dropped for 0xFF.
      const std::uint32_t p = s[x];
      d[x] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
  }
}

#ifdef __EMSCRIPTEN__
void pagePresent(const std::uint32_t* pixels, int width, int height, int pitch) {
  // Kept between frames: the page keeps a picture over these very bytes of the program's memory.
  static std::vector<std::uint32_t> canvasBytes;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Filled anew only when the pixel count changes, so the address stays the same from frame to
  // frame. A turn from 640x360 to 360x640 keeps the buffer, so the page needs width and height
  // with each call.
  if (canvasBytes.size() != n) canvasBytes.assign(n, 0);
  toCanvasBytes(pixels, width, height, pitch, canvasBytes.data());
  EM_ASM(
      {
        if (window.qbPage) window.qbPage.present($0, $1, $2);
      },
      canvasBytes.data(), width, height);
}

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

// The frame number crosses into JavaScript as a double, which holds whole numbers exactly up to 2
// to the 53rd.
void pageFrameDrawn(long long frame, double gameSeconds, bool paused, double workMs, int scene) {
  EM_ASM(
      {
        if (window.qbPage) window.qbPage.frameDrawn($0, $1, $2, $3, $4);
      },
      static_cast<double>(frame), gameSeconds, paused ? 1 : 0, workMs, scene);
}

bool pageSoundPending(const std::string& path) {
  return EM_ASM_INT(
             {
               return window.qbPage && window.qbPage.soundPending
                          ? (window.qbPage.soundPending(UTF8ToString($0)) ? 1 : 0)
                          : 0;
             },
             path.c_str()) != 0;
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

void pageShowSavedDataButton(bool on) {
  EM_ASM(
      {
        if (window.qbPage && window.qbPage.showSavedDataButton) window.qbPage.showSavedDataButton(!!$0);
      },
      on ? 1 : 0);
}

void pageOpenSavedData() {
  EM_ASM({
    if (window.qbPage && window.qbPage.openSavedData) window.qbPage.openSavedData();
  });
}

void onPageVisibility(std::function<void(bool hidden)> fn) {
  // The browser callback is a plain function pointer and can capture nothing, so the handler lives
  // in a static. A second call replaces the first handler, and an empty function turns
  // notification off.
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
void pagePresent(const std::uint32_t*, int, int, int) {}
bool pageSoundPending(const std::string&) { return false; }
void pageStopped(int) {}
void pageFullscreen(bool) {}
void pageOpenSavedData() {}
void pageShowSavedDataButton(bool) {}
void onPageVisibility(std::function<void(bool)>) {}
#endif

}  // namespace qb
