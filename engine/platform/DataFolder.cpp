#include "engine/platform/DataFolder.h"

#include <SDL.h>
#include <cstdlib>

namespace qb {

std::string linuxDataFolder(const char* xdg, const char* home) {
  // An empty or relative XDG_DATA_HOME counts as unset (the base-directory rules say so).
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/quillbarrow";
  std::string h = home && home[0] ? home : ".";
  return h + "/.local/share/quillbarrow";
}

std::string dataFolderPath(const std::string& override) {
  if (!override.empty()) return override;
#if defined(__EMSCRIPTEN__)
  return "/persist/quillbarrow";  // the browser's storage, mounted there by the page (web/pre.js)
#elif defined(__linux__) && !defined(__ANDROID__)
  return linuxDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
#else
  char* p = SDL_GetPrefPath("quillbarrow", "quillbarrow");
  std::string out = p ? p : ".";
  SDL_free(p);
  while (out.size() > 1 && (out.back() == '/' || out.back() == '\\')) out.pop_back();
  return out;
#endif
}

}  // namespace qb

namespace qb {
namespace {
std::string& currentFolder() {
  static std::string f;
  return f;
}
}  // namespace
const std::string& persistentDataPath() { return currentFolder(); }
void setPersistentDataPath(std::string folder) { currentFolder() = std::move(folder); }
}  // namespace qb
