#pragma once
// The way every frame to a client leaves the server: the gate table
// (gate/RunSocket.h) implements it; the start-up installs it.
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

class IGateOutput {
 public:
  virtual ~IGateOutput() = default;
  // Takes the frame for gate slot GateIdx (0..31); false, and the frame
  // dropped, for a slot out of range or an empty frame.
  virtual bool AddGateBuffer(int GateIdx, std::string&& frame) = 0;
  // As AddGateBuffer for a frame the caller keeps (its bytes are copied).
  virtual bool AddGateBytes(int GateIdx, std::string_view frame) {
    return AddGateBuffer(GateIdx, std::string(frame));
  }
  // Closes the user of a gate slot's socket (its player leaves).
  virtual void CloseUser(int /*GateIdx*/, std::int32_t /*nSocket*/) {}
};

IGateOutput* GateOutput();
void SetGateOutput(IGateOutput* out);

}  // namespace quarn
