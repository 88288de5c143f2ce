// synth: renders the game's sound tables into WAV files and writes the sound index.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/synth/Analyze.h"
#include "tools/synth/Index.h"
#include "tools/synth/Parser.h"
#include "tools/synth/Render.h"
#include "tools/synth/Store.h"
#include "tools/synth/Wav.h"

namespace {

// Returns 2, so a calling script can tell a wrong command line from a failed job, which returns 1.
int usage() {
  std::cerr << "usage:\n"
               "  synth render TABLE.snd OUT.wav      render one sound table\n"
               "  synth index OUT.json TABLE.snd...   check the tables as a set, write the index\n"
               "  synth --analyze FILE.wav...         length, peak, RMS and loop seam of WAV files\n";
  return 2;
}

// The temporary file sits beside the target, so the rename stays within one directory and readers
// see either the old text or the new.
void writeText(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error(path + ": cannot create the file");
    f << text;
    // Closed before the test so that a failed final flush is reported while the old target is
    // still in place.
    f.close();
    if (!f) {
      std::remove(tmp.c_str());
      throw std::runtime_error(path + ": cannot write the file");
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw std::runtime_error(path + ": cannot replace the file");
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qb::synth;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  try {
    if (args[0] == "render") {
      if (args.size() != 3) return usage();
      // A loop that clicks where it comes round is a broken asset: renderFile stops the build.
      renderFile(args[1], args[2]);
      return 0;
    }
    if (args[0] == "index") {
      if (args.size() < 3) return usage();
      std::vector<SoundDef> defs;
      // Every table is loaded and the index text built before the output is opened, so one bad
      // table leaves the existing index as it was.
      for (size_t i = 2; i < args.size(); ++i) defs.push_back(loadSound(args[i]));
      writeText(args[1], buildIndex(defs).dump(2) + "\n");
      return 0;
    }
    if (args[0] == "--analyze" || args[0] == "analyze") {
      if (args.size() < 2) return usage();
      for (size_t i = 1; i < args.size(); ++i) {
        // A file that cannot be read ends the run through the catch below; files after it are not
        // analyzed.
        WavData w = readWav(args[i]);
        std::cout << describe(args[i], analyze(w.samples, w.sampleRate));
        // The note appears for anything other than mono at kSampleRate, which includes sounds
        // stored at a halved rate.
        if (w.sampleRate != kSampleRate || w.channels != 1)
          std::cout << " [" << w.sampleRate << " Hz, " << w.channels << " channel(s)]";
        std::cout << "\n";
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  // Reached only for an unknown command, since the known ones return inside the try block and
  // failures return from the catch.
  return usage();
}
