// Fuzzes the scripted-input reader. Whatever it accepts is written back line by line, the way
// the recorder writes, and read again: the recorder and the reader must agree event for event
// (a refusal of the written copy names no "fuzz.input", so it stops the fuzzer too).
#include <cstdio>
#include <cstdlib>

#include "engine/input/InputScript.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qb::fuzz::expectAcceptedOrRefused("fuzz.input", [&] {
    const qb::InputScript s = qb::InputScript::parse(qb::fuzz::bytes(data, size), "fuzz.input");
    std::string text = qb::InputScript::header(s.seed);
    for (const qb::ScriptedInputEvent& e : s.events) text += qb::InputScript::formatLine(e.frame, e.event);
    if (s.endFrame) text += qb::InputScript::formatLine(*s.endFrame, qb::InputEvent{qb::InputEvent::Kind::End, "", {}});
    const qb::InputScript back = qb::InputScript::parse(text, "the recorder's copy");
    bool same = back.seed == s.seed && back.endFrame == s.endFrame && back.events.size() == s.events.size();
    for (size_t i = 0; same && i < s.events.size(); ++i)
      same = back.events[i].frame == s.events[i].frame && back.events[i].event == s.events[i].event;
    if (!same) {
      std::fprintf(stderr, "written back, the script reads differently:\n%s\n", text.c_str());
      std::abort();
    }
  });
  return 0;
}
