// Sources played through the loopback device: what comes out, at what level and rate, and how
// the voice pool, pausing and removal behave. Everything runs on the game clock (1/60 s frames,
// 735 output frames each at 44100 Hz), so the numbers are exact up to the resampler.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RegisterAudio.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestSupport.h"

namespace qb {
namespace {

constexpr int kRate = 44100;
constexpr float kFrame = 1.0f / 60.0f;

// A 16-bit mono sine at 22050 Hz.
PcmData sine(double hz, double seconds, double amplitude = 0.5) {
  PcmData pcm;
  pcm.channels = 1;
  pcm.sampleRate = 22050;
  pcm.bitsPerSample = 16;
  const int n = static_cast<int>(std::lround(seconds * pcm.sampleRate));
  for (int i = 0; i < n; ++i) {
    const auto v =
        static_cast<std::int16_t>(std::lround(32767.0 * amplitude * std::sin(2.0 * kPi * hz * i / pcm.sampleRate)));
    pcm.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF));
    pcm.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
  }
  return pcm;
}

// What one stretch of rendered output sounds like (left channel).
struct Heard {
  double rms = 0.0;      // over the audible part
  double seconds = 0.0;  // from the first to the last audible frame
  double hz = 0.0;       // from rising zero crossings
  int first = -1, last = -1;
};

Heard listen(const std::vector<float>& stereo) {
  Heard h;
  const int frames = static_cast<int>(stereo.size() / 2);
  for (int i = 0; i < frames; ++i)
    if (std::fabs(stereo[2 * static_cast<size_t>(i)]) > 1e-4f) {
      if (h.first < 0) h.first = i;
      h.last = i;
    }
  if (h.first < 0) return h;
  double sum = 0.0;
  int rising = 0, firstRise = -1, lastRise = -1;
  for (int i = h.first; i <= h.last; ++i) {
    const float v = stereo[2 * static_cast<size_t>(i)];
    sum += static_cast<double>(v) * v;
    if (i > h.first && stereo[2 * static_cast<size_t>(i - 1)] < 0.0f && v >= 0.0f) {
      if (firstRise < 0) firstRise = i;
      lastRise = i;
      ++rising;
    }
  }
  h.rms = std::sqrt(sum / (h.last - h.first + 1));
  h.seconds = static_cast<double>(h.last - h.first + 1) / kRate;
  if (rising > 1) h.hz = (rising - 1) / (static_cast<double>(lastRise - firstRise) / kRate);
  return h;
}

class AudioPlayback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerAudioComponents(ComponentRegistry::global()); }
  void SetUp() override {
    dir = test::makeTempDir("audio");
    assets::setRoots({dir});
    AudioClip::clearCache();
    std::filesystem::create_directories(dir + "/sounds");
    writeClip("sounds/tone.wav", sine(441.0, 0.5));
  }
  void TearDown() override {
    if (audio) world.removeSubsystem(audio.get());
    AudioClip::clearCache();
    assets::setRoots(assets::defaultRoots(""));
  }
  void writeClip(const std::string& path, const PcmData& pcm) {
    std::ofstream(dir + "/" + path, std::ios::binary) << encodeWav(pcm);
  }
  AudioSystem& start(int voices = 8, AudioMode mode = AudioMode::Loopback) {
    AudioConfig cfg;
    cfg.mode = mode;
    cfg.voices = voices;
    cfg.loopbackRate = kRate;
    cfg.captureLoopback = true;
    audio = std::make_unique<AudioSystem>(world, cfg);
    world.addSubsystem(audio.get());
    return *audio;
  }
  AudioSource& source(const std::string& clip = "sounds/tone.wav") {
    auto& s = world.createObject("speaker").addComponent<AudioSource>();
    s.setClip(clip);
    return s;
  }
  // Plays one source alone from silence to silence and says what came out.
  Heard playAlone(AudioSource& s, double seconds = 0.7) {
    audio->takeCaptured();
    s.play();
    test::runSeconds(world, seconds, kFrame);
    return listen(audio->takeCaptured());
  }

  std::string dir;
  World world;
  std::unique_ptr<AudioSystem> audio;
};

TEST_F(AudioPlayback, VolumeScalesTheLevelAndPitchShortensTheClip) {
  start();
  AudioSource& reference = source();
  const Heard plain = playAlone(reference);
  ASSERT_GT(plain.rms, 0.05);
  EXPECT_NEAR(plain.seconds, 0.5, 0.002);
  EXPECT_NEAR(plain.hz, 441.0, 2.0);

  AudioSource& shifted = source();
  shifted.setVolume(0.5f);
  shifted.setPitch(1.2f);
  const Heard heard = playAlone(shifted);
  EXPECT_NEAR(heard.rms / plain.rms, 0.5, 0.01);
  EXPECT_NEAR(heard.seconds, 0.5 / 1.2, 0.002);
  EXPECT_NEAR(heard.hz, 441.0 * 1.2, 2.5);
  EXPECT_FALSE(shifted.isPlaying());
}

TEST_F(AudioPlayback, MasterVolumeAndLiveVolumeChangesApplyAtOnce) {
  start();
  AudioSource& s = source();
  const Heard full = playAlone(s);
  audio->setMasterVolume(0.25f);
  EXPECT_NEAR(playAlone(s).rms / full.rms, 0.25, 0.01);
  audio->setMasterVolume(1.0f);

  // A slider moved while the sound plays: the rest of the clip follows.
  audio->takeCaptured();
  s.play();
  test::runFrames(world, 12, kFrame);  // 0.2 s at full volume
  s.setVolume(0.5f);
  test::runSeconds(world, 0.5, kFrame);
  const auto out = audio->takeCaptured();
  const size_t split = 12 * 735 * 2;
  const Heard before = listen({out.begin(), out.begin() + static_cast<std::ptrdiff_t>(split)});
  const Heard after = listen({out.begin() + static_cast<std::ptrdiff_t>(split) + 2 * 256, out.end()});
  EXPECT_NEAR(after.rms / before.rms, 0.5, 0.02);
}

TEST_F(AudioPlayback, PlayingAgainRestartsAndLoopsRunUntilStopped) {
  start();
  AudioSource& s = source();
  audio->takeCaptured();
  s.play();
  test::runFrames(world, 15, kFrame);  // a quarter second in
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.25, 0.02);
  s.play();
  EXPECT_NEAR(s.time(), 0.0, 1e-3);
  test::runSeconds(world, 0.8, kFrame);
  EXPECT_NEAR(listen(audio->takeCaptured()).seconds, 0.25 + 0.5, 0.003);
  EXPECT_FALSE(s.isPlaying());

  s.setLoop(true);
  s.play();
  test::runSeconds(world, 1.3, kFrame);
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  test::runFrames(world, 3, kFrame);
  const Heard looped = listen(audio->takeCaptured());
  EXPECT_NEAR(looped.seconds, 1.3, 0.02);
  EXPECT_LT(looped.last, static_cast<int>(1.32 * kRate));
}

TEST_F(AudioPlayback, MoreSourcesThanVoicesAllKeepTime) {
  start(/*voices=*/2);
  ASSERT_EQ(audio->voiceCount(), 2);
  writeClip("sounds/long.wav", sine(441.0, 1.0));
  std::vector<AudioSource*> shorts;
  for (int i = 0; i < 4; ++i) shorts.push_back(&source());
  AudioSource& music = source("sounds/long.wav");
  music.setLoop(true);
  music.play();
  for (auto* s : shorts) s->play();
  EXPECT_EQ(audio->playingCount(), 5);
  EXPECT_EQ(audio->voicesInUse(), 2);
  for (auto* s : shorts) EXPECT_TRUE(s->isPlaying());

  // The unvoiced ones still end on time; the loop takes a voice back once they are done.
  test::runSeconds(world, 0.55, kFrame);
  for (auto* s : shorts) EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(audio->voicesInUse(), 1);
  EXPECT_NEAR(music.time(), 0.55, 0.02);  // resumed where its own clock stood
  audio->takeCaptured();
  test::runFrames(world, 6, kFrame);
  EXPECT_GT(listen(audio->takeCaptured()).rms, 0.05);
}

TEST_F(AudioPlayback, AnImportantSourceKeepsItsVoice) {
  start(/*voices=*/1);
  AudioSource& music = source();
  music.setPriority(0);
  music.setLoop(true);
  music.play();
  AudioSource& effect = source();
  effect.play();
  EXPECT_EQ(audio->voicesInUse(), 1);
  EXPECT_TRUE(effect.isPlaying());  // waits without a voice
  test::runFrames(world, 2, kFrame);
  EXPECT_GT(music.time(), 0.02);  // the loop was never interrupted
  music.setPriority(200);         // now the effect outranks it and takes the voice
  test::runFrames(world, 1, kFrame);
  EXPECT_NEAR(effect.time(), 3 * kFrame, 0.005);
}

TEST_F(AudioPlayback, RemovalAndDeactivationSilenceASource) {
  start(/*voices=*/2);
  AudioSource& a = source();
  AudioSource& b = source();
  a.setLoop(true);
  b.setLoop(true);
  a.play();
  b.play();
  a.gameObject().setActive(false);
  EXPECT_FALSE(a.isPlaying());
  world.destroy(&b.gameObject());
  test::runFrames(world, 1, kFrame);
  EXPECT_EQ(audio->voicesInUse(), 0);
  EXPECT_EQ(audio->playingCount(), 0);
  audio->takeCaptured();
  test::runFrames(world, 2, kFrame);
  EXPECT_LT(listen(audio->takeCaptured()).first, 0);
}

TEST_F(AudioPlayback, TheBackgroundPausesTheSoundAPauseMenuDoesNot) {
  start();
  AudioSource& s = source();
  s.play();
  test::runFrames(world, 6, kFrame);
  const double at = s.time();
  world.setPaused(true, World::PauseFocus);
  test::runFrames(world, 60, kFrame);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), at, 1e-6);
  world.setPaused(false, World::PauseFocus);
  test::runSeconds(world, 0.5 - at - 0.05, kFrame);
  EXPECT_TRUE(s.isPlaying());
  test::runFrames(world, 6, kFrame);
  EXPECT_FALSE(s.isPlaying());

  // With the game clock stopped by a menu, a button's click still sounds and ends on time.
  world.setPaused(true, World::PauseGame);
  audio->takeCaptured();
  s.play();
  test::runFrames(world, 36, kFrame);  // the game clock stands still; the sound runs on real time
  EXPECT_NEAR(listen(audio->takeCaptured()).seconds, 0.5, 0.002);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioPlayback, WithoutADeviceSourcesRunSilentlyOnTheClock) {
  log::setCapture(true);
  log::takeCaptured();
  const int problemsBefore = log::problemCount();
  AudioConfig cfg;
  cfg.mode = AudioMode::Device;
  cfg.deviceName = "no such audio device";
  audio = std::make_unique<AudioSystem>(world, cfg);
  world.addSubsystem(audio.get());
  EXPECT_EQ(audio->mode(), AudioMode::Silent);
  AudioSource& s = source();
  s.setPitch(2.0f);
  s.play();
  EXPECT_TRUE(s.isPlaying());
  test::runSeconds(world, 0.2, kFrame);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.4, 0.02);
  test::runSeconds(world, 0.1, kFrame);
  EXPECT_FALSE(s.isPlaying());
  const std::string lines = log::takeCaptured();
  log::setCapture(false);
  EXPECT_EQ(log::problemCount() - problemsBefore, 1) << lines;
  EXPECT_NE(lines.find("[warning]"), std::string::npos) << lines;
  EXPECT_NE(lines.find("no such audio device"), std::string::npos) << lines;
}

TEST_F(AudioPlayback, ABrokenClipLeavesItsSourceSilent) {
  start();
  std::ofstream(dir + "/sounds/bad.wav", std::ios::binary) << "RIFF";
  AudioSource& s = source("sounds/bad.wav");
  s.play();
  EXPECT_FALSE(s.isPlaying());
  audio->takeCaptured();
  test::runFrames(world, 3, kFrame);
  EXPECT_LT(listen(audio->takeCaptured()).first, 0);
}

TEST_F(AudioPlayback, FieldsFromDataAndPlayOnAwake) {
  start();
  const Json node = Json::parse(R"({
    "name": "Ambience",
    "components": [ { "type": "AudioSource", "clip": "sounds/tone.wav", "volume": 0.5,
                      "pitch": 1.2, "loop": true, "playOnAwake": true } ] })");
  GameObject* go = world.createFromNode(node, "test scene");
  ASSERT_NE(go, nullptr);
  auto* s = go->getComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->volume(), 0.5f);
  EXPECT_FLOAT_EQ(s->pitch(), 1.2f);
  EXPECT_TRUE(s->loop());
  ASSERT_NE(s->clip(), nullptr);
  EXPECT_EQ(s->clip()->name(), "sounds/tone.wav");
  EXPECT_TRUE(s->callOperation("stopSound"));
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

// A looping track streamed from its file sounds exactly like the same track held in memory,
// across several loop seams, and falls silent at once when a scene change removes its source.
TEST_F(AudioPlayback, AStreamedTrackLoopsLikeTheWholeClipAndStopsOnASceneChange) {
  writeClip("sounds/track.wav", sine(441.0, 0.9));  // 19,845 frames: seams fall inside buffers
  std::ofstream(dir + "/empty.json") << R"({"name": "empty", "objects": []})";
  world.sceneList().set({"empty.json"});
  start();
  const std::uint64_t saved = AudioClip::streamAbove();
  auto render = [&](std::uint64_t streamAbove, bool* streamed) {
    AudioClip::setStreamAbove(streamAbove);
    AudioClip::clearCache();
    AudioSource& s = source("sounds/track.wav");
    *streamed = s.clip() && s.clip()->streamed();
    s.setLoop(true);
    audio->takeCaptured();
    s.play();
    test::runSeconds(world, 3.0, kFrame);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), std::fmod(3.0, 0.9), 0.03);
    return audio->takeCaptured();
  };
  bool wholeStreamed = true, streamStreamed = false;
  const std::vector<float> whole = render(1u << 30, &wholeStreamed);
  world.loadScene(0);
  test::runFrames(world, 1, kFrame);
  EXPECT_EQ(audio->voicesInUse(), 0);
  const std::vector<float> streamed = render(1000, &streamStreamed);
  EXPECT_FALSE(wholeStreamed);
  EXPECT_TRUE(streamStreamed);
  ASSERT_EQ(whole.size(), streamed.size());
  size_t differ = 0;
  for (size_t i = 0; i < whole.size(); ++i) differ += std::fabs(whole[i] - streamed[i]) > 1e-6f;
  EXPECT_EQ(differ, 0u) << "the streamed loop differs from the clip in memory";
  EXPECT_GT(listen(streamed).rms, 0.1);

  world.loadScene(0);  // the source goes with the scene
  test::runFrames(world, 1, kFrame);
  EXPECT_EQ(audio->voicesInUse(), 0);
  EXPECT_EQ(audio->playingCount(), 0);
  audio->takeCaptured();
  test::runFrames(world, 3, kFrame);
  EXPECT_LT(listen(audio->takeCaptured()).first, 0) << "nothing sounds after the scene change";
  AudioClip::setStreamAbove(saved);
}

// A headless start touches nothing of the user's audio setup. The user's configuration files are
// FIFOs here (opening one to read would block, and an alarm ends the run) and the sound server
// is a socket that records a connection. Run in a fresh copy of this program, so the library
// starts inside the test.
TEST(AudioHeadlessStart, TheLoopbackDeviceReadsNoUserConfigurationAndCallsNoSoundServer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string home = test::makeTempDir("audio-home");
  std::filesystem::create_directories(home + "/.config");
  ASSERT_EQ(::mkfifo((home + "/.alsoftrc").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((home + "/.config/alsoft.conf").c_str(), 0600), 0);
  const std::string sock = home + "/pulse-native";
  const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(server, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(server, 4), 0);
  EXPECT_EXIT(
      {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + sock).c_str(), 1);
        ::unsetenv("ALSOFT_DRIVERS");
        ::alarm(10);
        World world;
        AudioConfig cfg;
        cfg.mode = AudioMode::Loopback;
        AudioSystem audio(world, cfg);
        std::_Exit(audio.mode() == AudioMode::Loopback && std::string(std::getenv("HOME")) == home ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_LT(::accept(server, nullptr, nullptr), 0) << "nothing connected to the sound server";
  ::close(server);
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

// A page renders its sounds while the game runs: a clip still being prepared is no failure. A
// loop started meanwhile (from data, or by path) is heard once its file is there; a one-shot
// played meanwhile is missed, and plays at the next ask once the file is there.
TEST_F(AudioPlayback, ClipsStillBeingPreparedPlayOnceTheyAreThere) {
  std::set<std::string> preparing = {"sounds/later_loop.wav", "sounds/later_shot.wav"};
  AudioClip::setPendingCheck([&](const std::string& path) { return preparing.count(path) > 0; });
  struct Unset {
    ~Unset() { AudioClip::setPendingCheck(nullptr); }
  } unset;
  start();
  const Json node = Json::parse(R"({
    "name": "Ambience",
    "components": [ { "type": "AudioSource", "clip": "sounds/later_loop.wav", "loop": true,
                      "playOnAwake": true } ] })");
  GameObject* go = world.createFromNode(node, "test scene");
  ASSERT_NE(go, nullptr);
  AudioSource& loop = *go->getComponent<AudioSource>();
  AudioSource& shot = source("sounds/later_shot.wav");
  EXPECT_TRUE(loop.isPlaying());  // waiting, unheard
  shot.play();
  EXPECT_FALSE(shot.isPlaying());
  audio->takeCaptured();
  test::runSeconds(world, 0.5, kFrame);
  EXPECT_LT(listen(audio->takeCaptured()).first, 0);

  // The files arrive: the loop starts within the next looks, the one-shot at its next play.
  writeClip("sounds/later_loop.wav", sine(441.0, 0.3));
  writeClip("sounds/later_shot.wav", sine(882.0, 0.2));
  preparing.clear();
  test::runSeconds(world, 0.5, kFrame);
  ASSERT_NE(loop.clip(), nullptr);
  EXPECT_TRUE(loop.isPlaying());
  const Heard looped = listen(audio->takeCaptured());
  EXPECT_GT(looped.rms, 0.05);
  EXPECT_NEAR(looped.hz, 441.0, 3.0);
  loop.stop();
  EXPECT_NEAR(playAlone(shot).seconds, 0.2, 0.003);

  // A file that never comes after all is an ordinary failure: silent, the loop stops waiting.
  preparing = {"sounds/never.wav"};
  AudioSource& never = source("sounds/never.wav");
  never.setLoop(true);
  never.play();
  EXPECT_TRUE(never.isPlaying());
  preparing.clear();
  test::runSeconds(world, 0.5, kFrame);
  EXPECT_FALSE(never.isPlaying());
}

}  // namespace
}  // namespace qb
