/*
 * Loads the render settings from JSON and hands one shared copy to the rest of the engine. A get()
 * reads the file only while nothing is settled, and reload() reads it on demand. Both pass the
 * text to parse(), which fills a fresh RenderSettings through small typed readers and hands it
 * over only if no problem was noted. So a file with one bad value changes nothing, and keys left
 * out keep their built-in values. There is no locking around the shared copy.
 */
#include "engine/render/RenderSettings.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/render/Atlas.h"

namespace qb {
namespace {

using Json = nlohmann::json;

const char* kSettingsFile = "settings/render.json";

// Reads typed values from one JSON object. A missing key leaves the output as it was; a value of
// the wrong type also notes a problem. It refers to the JSON without owning it, so the parsed
// document must outlive it.
struct Reader {
  const Json& j;
  std::string where;
  std::string problem;

  const Json* at(const char* key) const {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  }
  // Keeps the first problem only; later ones are dropped. A bad canvasHeight gives: source
  // (screen): "canvasHeight" must be a whole number from 32 to 4096.
  void fail(const std::string& key, const std::string& what) {
    if (problem.empty()) problem = where + ": \"" + key + "\" " + what;
  }
  void num(const char* key, float& out) {
    if (auto* v = at(key)) {
      if (v->is_number()) out = v->get<float>();
      else fail(key, "must be a number");
    }
  }
  void integer(const char* key, int& out, int lo, int hi) {
    if (auto* v = at(key)) {
      // The range is checked as long long before narrowing: 4294967328 would otherwise wrap to 32
      // as an int and pass. A value written 360.0 is refused, since the JSON library holds it as a
      // float.
      if (v->is_number_integer() && v->get<long long>() >= lo && v->get<long long>() <= hi) out = v->get<int>();
      else fail(key, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
  }
  void flag(const char* key, bool& out) {
    if (auto* v = at(key)) {
      if (v->is_boolean()) out = v->get<bool>();
      else fail(key, "must be true or false");
    }
  }
  void text(const char* key, std::string& out) {
    if (auto* v = at(key)) {
      if (v->is_string()) out = v->get<std::string>();
      else fail(key, "must be a string");
    }
  }
  // Returns true for a missing key too, with `out` untouched. On a bad element the earlier ones
  // are already written, so callers must discard the output after a failure.
  bool floats(const char* key, float* out, size_t n) {
    if (auto* v = at(key)) {
      if (!v->is_array() || v->size() != n) {
        fail(key, "must be an array of " + std::to_string(n) + " numbers");
        return false;
      }
      for (size_t i = 0; i < n; ++i) {
        if (!(*v)[i].is_number()) {
          fail(key, "must hold numbers only");
          return false;
        }
        out[i] = (*v)[i].get<float>();
      }
    }
    return true;
  }
  void size(const char* key, int& w, int& h) {
    // Works on a copy, so width and height change together or not at all. Fractions are cut off:
    // [640.9, 360] gives 640 x 360.
    float f[2] = {static_cast<float>(w), static_cast<float>(h)};
    if (at(key) && floats(key, f, 2)) {
      if (f[0] < 16 || f[1] < 16 || f[0] > 16384 || f[1] > 16384) fail(key, "must be a size from 16 to 16384 pixels");
      else {
        w = static_cast<int>(f[0]);
        h = static_cast<int>(f[1]);
      }
    }
  }
  void color(const char* key, Color& out) {
    if (auto* v = at(key)) {
      if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
        // Alpha starts at 1, so [1, 0.5, 0] is read as opaque.
        float f[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v->size(); ++i) {
          if (!(*v)[i].is_number()) return fail(key, "must hold numbers only");
          f[i] = (*v)[i].get<float>();
        }
        out = Color(f[0], f[1], f[2], f[3]);
      } else {
        fail(key, "must be [r, g, b] or [r, g, b, a]");
      }
    }
  }
  Reader sub(const char* key) {
    // Static because the returned Reader keeps a reference to it. With an absent or mistyped
    // section each lookup then finds nothing and the defaults stay.
    static const Json empty = Json::object();
    const Json* v = at(key);
    if (v && !v->is_object()) fail(key, "must be an object");
    return Reader{v && v->is_object() ? *v : empty, where + " (" + key + ")", ""};
  }
  // A section's problem is held in its own Reader and is lost unless the parent takes it.
  void take(const Reader& r) {
    if (problem.empty()) problem = r.problem;
  }
};

struct Current {
  RenderSettings settings;
  bool settled = false;  // read from the file, or set explicitly
  // The asset roots at the last attempt. While they are unchanged, a missing file is not looked
  // for again on each get().
  std::vector<std::string> triedRoots;
};

Current& current() {
  static Current c;
  return c;
}

void readIfNeeded(Current& c) {
  // With no roots yet, the list stored below is {""}, which differs from the empty roots() and so
  // allows another try at the next call.
  if (c.settled || (!c.triedRoots.empty() && c.triedRoots == assets::roots())) return;
  c.triedRoots = assets::roots();
  if (c.triedRoots.empty()) c.triedRoots.push_back("");  // no roots yet: try again once there are
  auto text = assets::readText(kSettingsFile);
  if (!text) return;  // built-in defaults until the file turns up
  // Settled before parsing, so a bad file is logged once and not parsed again on every get().
  c.settled = true;
  RenderSettings d;
  const std::string err = RenderSettings::parse(*text, assets::resolve(kSettingsFile), d);
  if (err.empty()) c.settings = d;
  else log::error(err, "; using the built-in render settings");
}

}  // namespace

// The reference is to the shared copy: a later set() or reload() changes what it shows, and can
// invalidate pointers into its lists.
const RenderSettings& RenderSettings::get() {
  Current& c = current();
  readIfNeeded(c);
  return c.settings;
}

void RenderSettings::set(const RenderSettings& s) {
  current().settings = s;
  // Stops a later get() from replacing these values with the file's.
  current().settled = true;
}

std::string RenderSettings::reload() {
  Current& c = current();
  // Settled even when the file is missing, so get() will not look for it afterwards. A missing
  // file resets to the built-in values, while a bad one leaves the current settings.
  c.settled = true;
  RenderSettings d;
  auto text = assets::readText(kSettingsFile);
  if (!text) {
    c.settings = d;
    return std::string(kSettingsFile) + ": not found in the asset folders; using the built-in render settings";
  }
  std::string err = parse(*text, assets::resolve(kSettingsFile), d);
  if (err.empty()) c.settings = d;
  else log::error(err, "; keeping the render settings in use");
  return err;
}

std::string RenderSettings::parse(const std::string& text, const std::string& source, RenderSettings& out) {
  Json j;
  try {
    j = parseJson(text);
  } catch (const std::exception& e) {
    return source + ": not valid JSON (" + e.what() + ")";
  }
  if (!j.is_object()) return source + ": expected a JSON object at the top";
  // Starts from the built-in values, not from what `out` holds, so a key removed from the file
  // goes back to its default on reload.
  RenderSettings s;
  Reader r{j, source, ""};

  Reader screen = r.sub("screen");
  screen.size("windowSize", s.windowWidth, s.windowHeight);
  screen.size("headlessSize", s.headlessWidth, s.headlessHeight);
  screen.integer("canvasHeight", s.canvasHeight, 32, 4096);
  screen.flag("integerScaling", s.integerScaling);
  screen.floats("safeAreaInsets", s.safeInsets, 4);
  r.take(screen);

  if (auto* layers = r.at("sortingLayers")) {
    if (!layers->is_array() || layers->empty()) {
      r.fail("sortingLayers", "must be a non-empty array of {\"name\": ..., \"lit\": ...}");
    } else {
      // A list in the file replaces the built-in layers entirely. Its order matters: the index
      // becomes the draw order, later layers on top.
      s.sortingLayers.clear();
      for (auto& l : *layers) {
        if (!l.is_object() || !l.contains("name") || !l["name"].is_string()) {
          r.fail("sortingLayers", "entries need a \"name\" string");
          break;
        }
        SortingLayerInfo info{l["name"].get<std::string>(), true};
        if (l.contains("lit")) {
          if (!l["lit"].is_boolean()) {
            r.fail("sortingLayers", "\"lit\" must be true or false");
            break;
          }
          info.lit = l["lit"].get<bool>();
        }
        // Compares with the layers before this one, since layerIndex() could only ever find the
        // first of two equal names.
        for (auto& e : s.sortingLayers)
          if (e.name == info.name) r.fail("sortingLayers", "names the layer \"" + info.name + "\" twice");
        s.sortingLayers.push_back(info);
      }
      bool hasDefault = false;
      for (auto& e : s.sortingLayers) hasDefault |= e.name == "Default";
      if (!hasDefault) r.fail("sortingLayers", "must include the layer \"Default\"");
    }
  }

  Reader cam = r.sub("camera");
  cam.num("viewHeight", s.cameraViewHeight);
  cam.num("smoothTime", s.cameraSmoothTime);
  r.take(cam);
  // Checks the final value, so the default passes when the key is absent. An earlier problem still
  // wins over this one.
  if (s.cameraViewHeight <= 0.0f) r.fail("camera", "viewHeight must be above 0");

  Reader zoom = r.sub("followZoom");
  zoom.num("closeWidth", s.zoomCloseWidth);
  zoom.num("wideWidth", s.zoomWideWidth);
  zoom.num("closeHeight", s.zoomCloseHeight);
  zoom.num("wideHeight", s.zoomWideHeight);
  zoom.num("smoothTime", s.zoomSmoothTime);
  r.take(zoom);
  if (s.zoomCloseHeight <= 0.0f || s.zoomWideHeight <= 0.0f) r.fail("followZoom", "view heights must be above 0");

  Reader shake = r.sub("shake");
  // Writes two floats starting at x, which relies on y following it directly in Vec2.
  shake.floats("positionInfluence", &s.shakePositionInfluence.x, 2);
  shake.num("rotationInfluence", s.shakeRotationInfluence);
  shake.num("frequency", s.shakeFrequency);
  r.take(shake);

  Reader fade = r.sub("sceneFade");
  fade.num("out", s.sceneFadeOut);
  fade.num("in", s.sceneFadeIn);
  fade.color("color", s.sceneFadeColor);
  r.take(fade);
  // Zero is allowed here, unlike the view heights: it skips that half of the fade.
  if (!(s.sceneFadeOut >= 0.0f) || !(s.sceneFadeIn >= 0.0f))
    r.fail("sceneFade", "fade times must be 0 or more seconds");

  Reader dis = r.sub("dissolve");
  dis.num("edgeWidth", s.dissolveEdgeWidth);
  dis.color("edgeColor", s.dissolveEdgeColor);
  dis.num("noiseScale", s.dissolveNoiseScale);
  r.take(dis);
  if (s.dissolveNoiseScale <= 0.0f) r.fail("dissolve", "noiseScale must be above 0");

  Reader font = r.sub("font");
  if (auto* sheets = font.at("sheets")) {
    if (!sheets->is_array()) {
      font.fail("sheets", "must be an array of {\"sprite\": \"atlas/name\", \"chars\": \"...\"}");
    } else {
      s.fontSheets.clear();
      for (auto& e : *sheets) {
        if (!e.is_object() || !e.contains("sprite") || !e["sprite"].is_string() || !e.contains("chars") ||
            !e["chars"].is_string()) {
          font.fail("sheets", "entries need \"sprite\" and \"chars\" strings");
          break;
        }
        s.fontSheets.push_back({e["sprite"].get<std::string>(), e["chars"].get<std::string>()});
      }
    }
  }
  if (auto* icons = font.at("icons")) {
    if (!icons->is_object()) {
      font.fail("icons", "must be an object of \"name\": \"atlas/name\"");
    } else {
      s.fontIcons.clear();
      for (auto it = icons->begin(); it != icons->end(); ++it) {
        // Names starting with "//" serve as comments, and are skipped before the value's type is
        // checked.
        if (it.key().rfind("//", 0) == 0) continue;
        if (!it.value().is_string() || it.key().empty()) {
          font.fail("icons", "entries need a name and an \"atlas/name\" string");
          break;
        }
        s.fontIcons.emplace_back(it.key(), it.value().get<std::string>());
      }
    }
  }
  font.integer("spaceAdvance", s.fontSpaceAdvance, 0, 64);
  font.integer("letterSpacing", s.fontLetterSpacing, 0, 16);
  font.integer("lineSpacing", s.fontLineSpacing, 0, 64);
  r.take(font);

  // The only gate before `out` is written; half-filled lists from the loops above are dropped with
  // `s` here.
  if (!r.problem.empty()) return r.problem;
  out = s;
  return "";
}

// Notes "Default" while searching, so an unknown name needs no second pass. Without a "Default"
// layer, possible through set(), the fallback is index 0.
int RenderSettings::layerIndex(const std::string& name) const {
  int def = 0;
  for (size_t i = 0; i < sortingLayers.size(); ++i) {
    if (sortingLayers[i].name == name) return static_cast<int>(i);
    if (sortingLayers[i].name == "Default") def = static_cast<int>(i);
  }
  AtlasLibrary::warnOnce("layer:" + name,
                         "unknown sorting layer \"" + name + "\" (see " + kSettingsFile + "); drawn on \"Default\"");
  return def;
}

}  // namespace qb
