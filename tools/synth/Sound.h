#pragma once
// What a sound table describes, after parsing: one effect, one music track or one ambient loop.
// Everything is plain data; Render.h turns it into samples.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qb::synth {

/// Output sample rate of every rendered sound, samples per second.
constexpr int kSampleRate = 44100;

enum class Wave { Square, Triangle, Saw, Sine, Noise };

/// One synthesizer voice: oscillator, pitch motion, envelope, filters, modulation and level.
/// A filter cutoff of 0 means that filter is off.
struct VoiceParams {
  Wave wave = Wave::Square;
  float duty = 0.5f;           ///< square pulse width, 0..1 of a cycle
  float dutySweep = 0.0f;      ///< change of the pulse width, per second
  float freq = 440.0f;         ///< base pitch, Hz (noise: 32 new values per cycle)
  float slide = 0.0f;          ///< pitch slide, semitones per second
  float slideAccel = 0.0f;     ///< change of the slide, semitones per second squared
  std::vector<float> arp;      ///< pitch steps, semitones, each lasting arpStep; the last one holds
  float arpStep = 0.05f;       ///< seconds per arpeggio step
  float vibrato = 0.0f;        ///< vibrato depth, semitones
  float vibratoRate = 5.0f;    ///< vibrato speed, Hz
  float vibratoDelay = 0.0f;   ///< seconds for the vibrato to fade in
  float attack = 0.005f;       ///< seconds from silence to full level
  float decay = 0.1f;          ///< seconds from full level down to the sustain level
  float sustain = 0.5f;        ///< level held while the note is on, 0..1
  float hold = 0.0f;           ///< effect voices: seconds held at the sustain level
  float release = 0.1f;        ///< seconds from the held level to silence
  float lowpass = 0.0f;        ///< low-pass cutoff, Hz
  float lowpassSweep = 0.0f;   ///< low-pass cutoff motion, octaves per second
  float resonance = 0.0f;      ///< low-pass resonance, 0..0.95
  float highpass = 0.0f;       ///< high-pass cutoff, Hz
  float highpassSweep = 0.0f;  ///< high-pass cutoff motion, octaves per second
  float bandpass = 0.0f;       ///< band-pass centre, Hz
  float bandpassSweep = 0.0f;  ///< band-pass centre motion, octaves per second
  float q = 2.0f;              ///< band-pass sharpness (centre / bandwidth)
  float drive = 0.0f;          ///< saturation before the filters; 0 is clean
  float volume = 1.0f;         ///< linear level, 0..1
  float lfoRate = 0.5f;        ///< the voice's sine modulator, Hz
  float ampLfo = 0.0f;         ///< level dip by the modulator, 0..1
  float cutoffLfo = 0.0f;      ///< filter swing by the modulator, octaves
  float pitchLfo = 0.0f;       ///< pitch swing by the modulator, semitones
  float wanderRate = 0.5f;     ///< the voice's smooth random modulator, new targets per second
  float ampWander = 0.0f;      ///< level dip by the random modulator, 0..1
  float cutoffWander = 0.0f;   ///< filter swing by the random modulator, octaves
  float pitchWander = 0.0f;    ///< pitch swing by the random modulator, semitones
};

/// A feedback echo after a layer: wet level, delay and feedback.
struct EchoParams {
  float mix = 0.0f;        ///< wet level, 0..1; 0 is off
  float time = 0.25f;      ///< delay, seconds
  float feedback = 0.35f;  ///< share of each repeat fed back, 0..0.9
};

/// Where a value came from, for error messages.
struct SourcePos {
  int line = 0;
  int col = 0;
};

/// A layer of an effect: a voice that starts `delay` seconds into the sound.
struct EffectVoice {
  VoiceParams voice;
  EchoParams echo;
  float delay = 0.0f;  ///< seconds
};

struct Instrument {
  std::string name;
  VoiceParams voice;
  SourcePos pos;
};

struct Channel {
  std::string name;
  std::string instrument;
  int instrumentIndex = -1;
  float volume = 1.0f;     ///< linear level of the channel, 0..2
  float transpose = 0.0f;  ///< semitones added to every note
  EchoParams echo;
  float echoSteps = 0.0f;  ///< echo delay in steps; overrides echo.time when set
  SourcePos pos;
};

/// One step of one channel in a block.
struct Step {
  enum class Kind { Hold, Off, Trigger, Notes };
  Kind kind = Kind::Hold;
  std::vector<float> notes;  ///< MIDI note numbers (69 = A4 = 440 Hz)
  float velocity = 1.0f;     ///< 0..1
};

struct Block {
  std::string name;
  int steps = 0;
  std::map<int, std::vector<Step>> lanes;  ///< by channel index
  SourcePos pos;
};

/// One entry of the order list: blocks played together, each with its transposition.
struct OrderEntry {
  struct Part {
    int block = -1;
    float transpose = 0.0f;
  };
  std::vector<Part> parts;
  SourcePos pos;
};

struct Song {
  float tempo = 100.0f;  ///< beats per minute
  int stepsPerBeat = 4;
  float swing = 0.0f;  ///< delay of every odd step, share of a step, 0..0.5
  std::vector<Instrument> instruments;
  std::vector<Channel> channels;
  std::vector<Block> blocks;
  std::vector<OrderEntry> order;
};

/// A continuous layer of an ambient loop: one voice sounding for the whole loop.
struct BedLayer {
  VoiceParams voice;
  EchoParams echo;
};

/// A layer of scattered one-shot sounds (drips, chirps) in an ambient loop.
struct EventLayer {
  VoiceParams voice;
  EchoParams echo;
  float intervalMin = 1.0f;   ///< seconds between events, lower end
  float intervalMax = 2.0f;   ///< seconds between events, upper end
  int burstMin = 1;           ///< notes per event, lower end
  int burstMax = 1;           ///< notes per event, upper end
  float burstGap = 0.1f;      ///< seconds between the notes of one event
  float burstSlide = 0.0f;    ///< semitones added per note within an event
  float pitchSpread = 0.0f;   ///< random pitch offset per event, +- semitones
  float volumeSpread = 0.0f;  ///< random level drop per event, 0..1
};

struct Ambience {
  float length = 32.0f;  ///< seconds in one loop
  float xfade = 2.0f;    ///< seconds over which continuous layers cross into the loop start
  std::vector<BedLayer> beds;
  std::vector<EventLayer> events;
};

enum class Kind { Effect, Music, Ambient };

/// A whole parsed sound table.
struct SoundDef {
  std::string file;  ///< the table's path, for messages
  Kind kind = Kind::Effect;
  /// `id none`: a sound a scene plays through its own source (a cutscene's), outside the table.
  static constexpr int kNoId = 1000;
  int id = 0;
  SourcePos idPos;  ///< where the id was given
  std::string what;
  std::uint64_t seed = 1;
  float level = 0.0f;  ///< loudness target, dBFS (see Render.h for how it is measured)
  std::vector<EffectVoice> voices;
  Song song;
  Ambience ambience;
};

/// True for the sounds the game plays on repeat (music and ambience).
inline bool isLoop(Kind k) { return k != Kind::Effect; }

}  // namespace qb::synth
