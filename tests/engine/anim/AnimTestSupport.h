/*
 * Lets a test drive frames and then compare which operations were called, in what order and when.
 * The operations all go through record, which stamps the world's time; ops() turns the list into
 * short strings.
 */
#pragma once
// A component that records the operations clip events and sequence markers call on it.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace qb::test {

class CallRecorder : public Component {
 public:
  struct Call {
    std::string op;
    std::string arg;
    double time;  // game time of the call
  };
  std::vector<Call> calls;

  void Footstep() { record("Footstep", ""); }
  void Hit(int n) { record("Hit", std::to_string(n)); }
  void Say(const std::string& s) { record("Say", s); }
  void Mark(float f) { record("Mark", std::to_string(f)); }
  void Done() { record("Done", ""); }

  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    // Hit(2) reads "Hit(2)", while a call with an empty argument is the bare name, so Say("")
    // reads "Say".
    for (auto& c : calls) out.push_back(c.arg.empty() ? c.op : c.op + "(" + c.arg + ")");
    return out;
  }
  // Clip events name operations by string, so these names must match the "call" values in test
  // data.
  static void registerClass() {
    ComponentRegistry::global()
        .add<CallRecorder>("CallRecorder")
        .op("Footstep", &CallRecorder::Footstep)
        .op("Hit", &CallRecorder::Hit)
        .op("Say", &CallRecorder::Say)
        .op("Mark", &CallRecorder::Mark)
        .op("Done", &CallRecorder::Done);
  }

 private:
  void record(const char* op, std::string arg) { calls.push_back({op, std::move(arg), world().now()}); }
};

}  // namespace qb::test
