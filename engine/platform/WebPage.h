#pragma once
// What the game asks of the page it runs in, when it runs in a browser: the phone's safe-area
// insets, the browser's storage, the loading screen. On a desktop these do nothing.

#include <cstdint>
#include <functional>
#include <string>

namespace qb {

/// Whether this build runs in a browser page (one thread there, storage synced by hand).
#ifdef __EMSCRIPTEN__
inline constexpr bool kInBrowser = true;
#else
inline constexpr bool kInBrowser = false;
#endif
/// Whether this build may start threads (a page without cross-origin isolation cannot).
inline constexpr bool kThreads = !kInBrowser;

/// The page's safe-area insets (notches, rounded corners) in output pixels: left, top, right,
/// bottom. Zero on a desktop.
void pageSafeInsets(float out[4]);
/// Copies the files written since the last call into the browser's persistent storage (the data
/// folder lives in memory there). Repeated calls while one copy runs are folded into one more.
void syncPageStorage();
/// Tells the page that a frame the player can act on has been drawn (the loading screen goes),
/// with the frame count, the game time in seconds, whether the game is paused, what the frame
/// cost in milliseconds and the scene's build index.
void pageFrameDrawn(long long frame, double gameSeconds, bool paused, double workMs, int scene);
/// Tells the page that the game has stopped (a run with an end: --frames, --seconds, a script).
void pageStopped(int exitCode);
/// Asks the page for fullscreen and a landscape lock (now if the player has just touched or
/// pressed something, else at the next gesture), or leaves fullscreen.
void pageFullscreen(bool on);
/// Opens the page's own panel of exported and imported files (the save, replays) over the game.
/// Nothing on a desktop.
void pageOpenSavedData();
/// Shows or hides the page's own "Saved data" button (while the settings show). Nothing on a
/// desktop.
void pageShowSavedDataButton(bool on);
/// Shows a frame of 0xAARRGGBB pixels (`pitch` in bytes) on the page's canvas: its bytes are
/// reordered for the canvas once, in the program, and handed over without a copy in between.
/// Nothing on a desktop, which shows frames through SDL.
void pagePresent(const std::uint32_t* pixels, int width, int height, int pitch);
/// Writes 0xAARRGGBB pixels (`pitch` in bytes) as the canvas's bytes R, G, B, A (0xAABBGGRR on
/// a little-endian machine), opaque: `out` holds width x height pixels, rows packed.
void toCanvasBytes(const std::uint32_t* pixels, int width, int height, int pitch, std::uint32_t* out);
/// Whether the page is still preparing a sound file (a WAV path; the page renders its sounds
/// while the game already runs): it is not there yet but will be. Always false on a desktop.
bool pageSoundPending(const std::string& path);
/// Calls `fn(hidden)` when the page is hidden or shown again, at that moment (a hidden page gets
/// no frames, so the window events that say so would wait until it is shown).
void onPageVisibility(std::function<void(bool hidden)> fn);

}  // namespace qb
