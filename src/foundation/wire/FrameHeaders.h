#pragma once
// Binary heads of every TCP link and of every client message. All fields
// are little-endian; the layouts below are exact (no padding besides the
// listed spare bytes). Read them from received bytes with LoadHead and
// write them with StoreHead (memcpy: received bytes need not be aligned).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace quarn {

static_assert(std::endian::native == std::endian::little, "wire heads are little-endian");

// Frame header of the gate link and of the cross-server link (20 bytes).
struct TMsgHeader {
  std::uint32_t dwCode = 0;          // RUNGATECODE
  std::int32_t nSocket = 0;          // the gate's number of the client connection
  std::int32_t wGSocketIdx = 0;      // the gate's index of it (32 bits despite the name)
  std::uint16_t wIdent = 0;          // GM_ ident
  std::uint16_t wUserListIndex = 0;  // server slot + 1, 0 when none announced
  std::int32_t nLength = 0;          // body bytes after the header
};

// Frame header of the database-server link (40 bytes).
struct TDBMsgHeader {
  std::uint32_t dwCode = 0;   // RUNGATECODE
  std::int32_t nRecog = 0;
  std::int32_t nIdent = 0;    // DB_ / DBR_ ident
  std::int32_t nParam = 0;
  std::uint64_t nTag = 0;     // senders pass a sign-extended 32-bit value
  std::int64_t nSeries = 0;   // senders pass a sign-extended 32-bit value
  std::int32_t nLength = 0;   // body bytes after the header
  std::uint8_t Spare[4]{};
};

// Frame header of the zone-interconnect link (56 bytes).
struct TQMsgHeader {
  std::uint32_t dwCode = 0;   // GATECODE
  std::uint8_t Spare1[4]{};
  std::int64_t nHandle = 0;
  std::uint16_t wIdent = 0;   // TQCM_ / TQSM_ ident
  std::uint8_t Spare2[2]{};
  std::int32_t nParam1 = 0;
  std::int32_t nParam2 = 0;
  std::uint8_t Spare3[4]{};
  std::int64_t nParam3 = 0;
  std::int64_t nParam4 = 0;
  std::int32_t nLength = 0;   // body bytes after the header
  std::uint8_t Spare4[4]{};
};

// Head of every client message, both directions (36 bytes).
struct TDefaultMessage {
  std::int32_t Recog = 0;
  std::int32_t Ident = 0;       // CM_ from the client, SM_ to it
  std::int32_t Param = 0;
  std::int32_t Tag = 0;
  std::int32_t Series = 0;
  std::int32_t nSessionID = 0;  // never set by the server
  std::int32_t nIsZlib = 0;     // 1: the body is zlib-packed
  std::int32_t nLength = 0;     // body bytes after the head
  std::int32_t nIndex = 0;      // never set by the server; forwarded unchanged
};

static_assert(sizeof(TMsgHeader) == 20);
static_assert(offsetof(TMsgHeader, nSocket) == 4 && offsetof(TMsgHeader, wGSocketIdx) == 8 &&
              offsetof(TMsgHeader, wIdent) == 12 && offsetof(TMsgHeader, wUserListIndex) == 14 &&
              offsetof(TMsgHeader, nLength) == 16);
static_assert(sizeof(TDBMsgHeader) == 40);
static_assert(offsetof(TDBMsgHeader, nRecog) == 4 && offsetof(TDBMsgHeader, nIdent) == 8 &&
              offsetof(TDBMsgHeader, nParam) == 12 && offsetof(TDBMsgHeader, nTag) == 16 &&
              offsetof(TDBMsgHeader, nSeries) == 24 && offsetof(TDBMsgHeader, nLength) == 32 &&
              offsetof(TDBMsgHeader, Spare) == 36);
static_assert(sizeof(TQMsgHeader) == 56);
static_assert(offsetof(TQMsgHeader, nHandle) == 8 && offsetof(TQMsgHeader, wIdent) == 16 &&
              offsetof(TQMsgHeader, nParam1) == 20 && offsetof(TQMsgHeader, nParam2) == 24 &&
              offsetof(TQMsgHeader, nParam3) == 32 && offsetof(TQMsgHeader, nParam4) == 40 &&
              offsetof(TQMsgHeader, nLength) == 48);
static_assert(sizeof(TDefaultMessage) == 36);
static_assert(offsetof(TDefaultMessage, Ident) == 4 && offsetof(TDefaultMessage, Series) == 16 &&
              offsetof(TDefaultMessage, nIsZlib) == 24 && offsetof(TDefaultMessage, nLength) == 28 &&
              offsetof(TDefaultMessage, nIndex) == 32);
static_assert(std::is_trivially_copyable_v<TMsgHeader> && std::is_trivially_copyable_v<TDBMsgHeader> &&
              std::is_trivially_copyable_v<TQMsgHeader> && std::is_trivially_copyable_v<TDefaultMessage>);

// Copies a head out of received bytes (the caller checked there are enough).
template <class THead>
THead LoadHead(const void* bytes) {
  THead h;
  std::memcpy(&h, bytes, sizeof(THead));
  return h;
}
// Copies a head into a send buffer.
template <class THead>
void StoreHead(void* bytes, const THead& h) {
  std::memcpy(bytes, &h, sizeof(THead));
}

}  // namespace quarn
