#pragma once
// One entry of the sound table: a clip with its set-up volume, pitch and loop flag, the
// identifier callers name it by, and the playback channel made for it when the table is set up.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Handle.h"

namespace game {

struct Sound {
  std::string name;                    ///< label written to the debug log at each play
  qb::AudioClipRef clip;               ///< the recorded sound (a WAV path in data)
  float volume = 1.0f;                 ///< volume of the entry's source at set-up, 0 to 1
  float pitch = 1.0f;                  ///< pitch of the entry's source at set-up (1 normal)
  int id = 0;                          ///< identifier callers name the entry by
  bool loop = false;                   ///< the source repeats the clip
  qb::Handle<qb::AudioSource> source;  ///< made at set-up; empty before
};

}  // namespace game

namespace qb {

template <>
struct FieldTraits<game::Sound> {
  static std::string name() { return "sound"; }
  /// An object with "name", "clip", "volume", "pitch", "id" and "loop" ("//" keys are comments);
  /// "id" is required, the others keep their defaults when left out. Unknown keys are refused.
  static void read(const nlohmann::json& j, game::Sound& out, RefResolver& r) {
    if (!j.is_object()) throw FieldError("expected a sound entry object, got " + jsonKind(j));
    if (!j.contains("id")) throw FieldError("a sound entry needs an \"id\"");
    game::Sound s;
    for (const auto& [key, value] : j.items()) {
      if (key.rfind("//", 0) == 0) continue;
      try {
        if (key == "name") FieldTraits<std::string>::read(value, s.name, r);
        else if (key == "clip") FieldTraits<AudioClipRef>::read(value, s.clip, r);
        else if (key == "volume") FieldTraits<float>::read(value, s.volume, r);
        else if (key == "pitch") FieldTraits<float>::read(value, s.pitch, r);
        else if (key == "id") FieldTraits<int>::read(value, s.id, r);
        else if (key == "loop") FieldTraits<bool>::read(value, s.loop, r);
        else throw FieldError("is not a field of a sound entry");
      } catch (const FieldError& e) {
        throw FieldError("\"" + key + "\": " + e.what());
      }
    }
    out = std::move(s);
  }
};

}  // namespace qb
