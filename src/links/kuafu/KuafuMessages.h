#pragma once
// The trip's messages in the player's queue (40000-40100): one dispatch
// table (OperateKuafuMsg), the same on the home server and on the cross
// server, and the state records they carry (the trip's start record, the
// ability record, buffs, item extras, one raw field).
//
// Only an entry the cross-server link queued acts (on a home server the
// receive worker, on the cross server a home server's relayed message of
// the player): any other copy is dropped, logged once per player, so that
// gold, experience, balances and script labels stay closed to clients.
//
// Threads: every handler runs on the player's world thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

class TPlayObject;
struct TProcessMessage;

// A stack of this many pieces or more picked up on the cross server is
// refused (logged).
inline constexpr std::int64_t kKuafuPickMaxCount = 100000;
// 40032 without a number: the HP the player comes back with.
inline constexpr std::int64_t kKuafuReAliveDefaultHp = 14;
// The trip's start record (TKuafuInfoRecord) and the most item-extras
// records one 40038 carries.
inline constexpr std::size_t kKuafuInfoRecordBytes = 18008;
inline constexpr std::size_t kKuafuItemAdvMaxRecords = 151;
// "@KFLOGIN" runs this long after the start record came.
inline constexpr std::int64_t kKuafuLoginLabelDelayMs = 1000;

// Handles one queued message of the family; false always (the dispatch's
// result). Untagged entries are dropped.
bool OperateKuafuMsg(TPlayObject& p, TProcessMessage& msg);

// The idents of the family that have a handler (for the table's test).
bool KuafuMsgHandled(std::int32_t wIdent);

// Registers the family's rows, the visitor's "@KFLOGIN" step, the
// cross server's clearing of a leaving visitor's item extras and the
// start record's builder. Once per process, before the world threads run.
void InstallKuafuMessageRows();

// ---- the trip's start record (40015) ----
// The record's 18,008 bytes for a player (home server).
std::string BuildKuafuInfoRecord(TPlayObject& p);
// Applies a record's bytes (cross server); false when it is not
// kKuafuInfoRecordBytes long (nothing changed).
bool ApplyKuafuInfoRecord(TPlayObject& p, std::string_view raw);
// GetKuafuAbil: the record zlib-compressed in the 6-bit coding, and the
// compressed length.
bool GetKuafuAbil(TPlayObject& p, std::string& sCoded, std::int32_t& nZipLen);

// ---- item extras (40038) ----
// The home server's item extras of a player (worn and bag items with
// extras, at most kKuafuItemAdvMaxRecords) as 40038's body: compressed,
// 6-bit coded; nZipLen the compressed length. False when there are none.
bool GetKuafuItemAdvAbil(TPlayObject& p, std::string& sCoded, std::int32_t& nZipLen);

}  // namespace quarn
