#pragma once
// What a paralysed player may do, the attack-mode mask, guards and pets,
// freezing and the protections against monsters' skills.
#include <cstdint>
#include <string>

namespace quarn {

// The options the login sends to the client; the state-control keys fill
// these members.
struct TClientConf {
  std::uint8_t btDieColor = 5;
  bool boParalyCanRun = false;
  bool boParalyCanWalk = false;
  bool boParalyCanHit = false;
  bool boParalyCanSpell = false;
  std::int32_t nAttackMode = 4095;  // bit k allows attack mode k
  std::uint16_t wParalyParam = 5;   // the buff that stands for paralysis
};

struct TCfgStateControlFields {
  TClientConf ClientConf;
  bool boShowScriptActionMsg = true;
  bool boGuardCanAttackSlave = false;
  bool boPlayerBDBuff = false;
  bool bAntiMonSp = true;
};

}  // namespace quarn
