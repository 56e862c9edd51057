#pragma once
// The request records that producers hand to the web workers. A producer
// fills one and posts it; from then on the worker owns it. Texts are UTF-8
// (the worker converts where a wire form needs GBK).
#include <cstdint>
#include <string>

namespace quarn {

// A post for the queued post workers (2006, 2008, 2011, 2013, 2016) or
// a check for the account-check worker (1010).
struct TPostMsg {
  bool boJson = false;   // the body goes out as application/json
  std::string sUrl;
  std::string sParam1;   // most kinds: the finished body once queued
  std::string sParam2;   // "999" marks a trade state callback
  std::string sParam3, sParam4;
  std::int32_t nParam1 = 0;
  std::int32_t nParam2 = 0;
};

// A script's request with headers (2015).
struct THttpMsg {
  std::string sUrl;
  bool boPost = false;   // POST when set, else GET
  std::string sParam;    // the body
  std::string sHead;     // a JSON object: one header per member
  std::int32_t nNPCIdx = 0;
};

// One piece of a client's anti-cheat data (2002).
struct TThreadMsg163 {
  void* nPlayer = nullptr;          // the sending player (checked for liveness before use)
  std::int32_t nIdx = 0;            // the piece's number, from 1
  std::int32_t nTotalLength = 0;    // bytes of the whole data
  std::int32_t nEnd = 0;            // 1 on the last piece
  std::int32_t nLstIndex = 0;       // the player's slot
  std::string sParam;               // the piece (GBK bytes)
};

}  // namespace quarn
