#pragma once
// Entry points of the wire-format fuzz targets. The libFuzzer programs in
// fuzz/ call them, and a normal test replays the seed corpus under
// tests/fixtures/fuzz/<target>/ through them, so every build checks the
// corpus. Each returns normally for any input; a crash, a sanitizer report
// or a failed check (abort) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/FrameSplitter.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/TestMsgObjs.h"

namespace quarn::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// Feeds the input in chunks whose sizes come from the first byte, through
// a gate-frame splitter and a database-frame splitter.
inline void FrameSplitterTarget(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::size_t chunk = 1 + data[0] % 64;
  ++data;
  --size;
  TFrameSplitter gate(TFrameFormat::Gate(), 512, "fuzz gate");
  TFrameSplitter db(TFrameFormat::DB(), 4096, "fuzz db");
  std::size_t seen = 0;
  for (std::size_t i = 0; i < size; i += chunk) {
    std::size_t n = size - i < chunk ? size - i : chunk;
    for (TFrameSplitter* s : {&gate, &db}) {
      s->Feed(data + i, n);
      TFrame f;
      while (s->Next(f)) {
        Check(f.BodyLen <= s->MaxBody());
        std::uint32_t code;
        std::memcpy(&code, f.Header, 4);
        Check(code == s->Format().Code);
        // Touch every body byte so that a bad view is caught.
        for (std::size_t k = 0; k < f.BodyLen; ++k) seen += f.Body[k];
      }
    }
  }
  Check(gate.Frames() * sizeof(TMsgHeader) <= size);
  (void)seen;
}

// Decodes the input as coded text into a buffer sized by the first byte,
// and checks that coding the input's bytes decodes back to them.
inline void SixBitDecodeTarget(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::size_t cap = data[0];
  ++data;
  --size;
  const char* text = reinterpret_cast<const char*>(data);
  std::string out(cap ? cap : 1, '\0');
  std::size_t n = Decode6BitBuf(text, out.data(), size, cap);
  Check(cap == 0 ? n == 0 : n < cap);
  (void)DeCodeString(std::string_view(text, size));

  if (size < kSixBitBufSize / 2) {
    std::string coded = EncodeBuffer(data, size);
    Check(coded.size() == SixBitEncodedLen(size));
    Check(DecodeBytes(coded) == std::string(text, size));
    // A coding cut to a small buffer never runs past it.
    std::string small(cap ? cap : 1, '\x7F');
    std::size_t m = Encode6BitBuf(data, small.data(), size, cap);
    Check(cap < 2 ? m == 0 : m < cap && small[m] == '\0');
  }
}

// Reads the input as a serialised form of a class chosen by the first
// byte; whatever was read must serialise again and read back the same.
inline void MsgObjReaderTarget(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const int which = data[0] % 5;
  ++data;
  --size;
  std::unique_ptr<TMsgObj> obj;
  switch (which) {
    case 0: obj = std::make_unique<TTestMsg>(); break;
    case 1: obj = std::make_unique<THumanDBExtObj>(); break;
    case 2: obj = std::make_unique<TMoneyList>(); break;
    case 3: obj = std::make_unique<TDelaySkillObj>(); break;
    default: obj = std::make_unique<TItemExtAbilObj>(); break;
  }
  obj->Initiailize();
  TMsgReadResult r = obj->Read(data, size);
  Check(r.Consumed <= size);
  try {
    (void)obj->ToStr();
  } catch (const std::logic_error&) {
    // The diagnostic text refuses classes that hold UTF-16 texts or arrays.
  }
  std::string form = obj->ToBytes();
  std::unique_ptr<TMsgObj> again = obj->GetClass().Create();
  again->Initiailize();
  TMsgReadResult r2 = again->Read(form.data(), form.size());
  Check(r2.Ok());
  Check(again->ToBytes() == form);
  (void)obj->ReadString(std::string_view(reinterpret_cast<const char*>(data), size), true);
}

}  // namespace quarn::fuzz
