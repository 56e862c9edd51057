#pragma once
// A binary record to a queue owner's own client, built in its frame: the
// frame the buffer form of TMsgManage::SendSocket sends (the head's length
// is the record's, uncoded, not packed), made first so that the caller can
// write fields of its own over the record's bytes before it goes out.
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/wire/FrameHeaders.h"

namespace quarn {

class TMsgManage;

// The frame of head and bytes for q's client; empty when there is nobody
// to send it to. *bodyAt: where the record's bytes start in it.
std::string OwnRecordFrame(TMsgManage& q, TDefaultMessage head, std::string_view bytes, std::size_t* bodyAt);

// Hands a frame made by OwnRecordFrame to the owner's gate.
void SendOwnRecordFrame(TMsgManage& q, std::string&& frame);

// As OwnRecordFrame, the frame written over frame (its room kept: a sender
// of many records reuses one buffer); false, and frame left as it was,
// when there is nobody to send it to.
bool OwnRecordFrameInto(TMsgManage& q, TDefaultMessage head, std::string_view bytes, std::string& frame,
                        std::size_t* bodyAt);

// Hands a copy of a frame made by OwnRecordFrameInto to the owner's gate.
void SendOwnRecordBytes(TMsgManage& q, std::string_view frame);

}  // namespace quarn
