#pragma once
// The gate monster (race 227): a timed portal of the spawn list. While it
// stands, every player within 3 cells is moved to its target, or, with the
// QF switch of its spawn entry, handed once per visit to the script label
// "@GateMonMove<idx>". It announces its opening and closing to every player
// (SM_GATEOPENCLOSE and a chat line) and in the key/value store (not
// saved), then becomes a ghost; the spawn list brings it back.
#include <cstdint>
#include <string>
#include <vector>

#include "monsters/MonGenInfo.h"
#include "world/creature/AnimalObject.h"

namespace quarn {

class TGateMon : public TAnimalObject, public IGateMonster {
 public:
  static constexpr std::int32_t kRace = 227;
  static constexpr std::int32_t kMoveRange = 3;        // cells on both axes
  static constexpr std::int32_t kStoreApp = 3;         // key/value application
  static constexpr std::int32_t kMoveKind = 1100;      // SpaceMove's kind

  struct TWaitRec {
    std::int32_t nWaitFlag = 0;
    std::string sWaitPlayer;  // the player's m_sUserID
  };

  explicit TGateMon(std::int32_t nRace = kRace);
  void Run() override;
  void SetGateMonUseQF(bool on) override { tvbGateMonUseQF = on; }
  void MovePlayer();
  // Parses "map#x#y#minutes"; false (target and time at their defaults)
  // unless it splits into exactly four items.
  bool ParseGateParams(const std::string& sParams);
  // The body of SM_GATEOPENCLOSE.
  std::string GateJson(bool open) const;
  // The closing chat line: name, ":关闭,下次开启时间:", hh:mm:ss local.
  std::string ClosingLine() const;

  std::string tvTarMapName;
  std::int32_t tvTarX = 0, tvTarY = 0;
  std::int32_t tvLast = 0;          // seconds open
  std::int32_t tvNextGateOpen = 0;  // Unix seconds
  std::uint32_t FCreateSec = 0;
  bool FInit = false;
  std::int32_t FWaitFlag = 0;
  std::vector<TWaitRec> FWaitList;
  bool tvbGateMonUseQF = false;

 private:
  void Opened();
};

}  // namespace quarn
