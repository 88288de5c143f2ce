/*
 * Renders a table at its kind's stored rate and refuses a loop whose ends do not meet; writing to
 * disk goes through the same path, so a loop that fails the check throws before the WAV is
 * touched.
 */
#include "tools/synth/Store.h"

#include <cstdio>

#include "tools/synth/Analyze.h"
#include "tools/synth/Parser.h"
#include "tools/synth/Render.h"
#include "tools/synth/Wav.h"

namespace qb::synth {

StoredSound renderStored(const SoundDef& def) {
  StoredSound out;
  out.samples = render(def);
  out.sampleRate = storedSampleRate(def.kind);
  // The halving comes before the seam check, so the check judges the very samples that get stored.
  if (out.sampleRate != kSampleRate) out.samples = halveRate(out.samples, isLoop(def.kind));
  if (isLoop(def.kind)) {
    const Analysis a = analyze(out.samples, out.sampleRate);
    if (!a.seamless()) {
      char buf[160];
      std::snprintf(buf, sizeof buf,
                    "the loop jumps by %.5f where it comes round (typical step %.5f, %.5f around the seam)", a.seamStep,
                    a.typicalStep, a.nearSeamStep);
      throw SynthError(def.file, 1, 1, buf);
    }
  }
  return out;
}

void renderFile(const std::string& tablePath, const std::string& wavPath) {
  const StoredSound s = renderStored(loadSound(tablePath));
  writeWav(wavPath, s.samples, s.sampleRate);
}

}  // namespace qb::synth
