#pragma once
// An item left with an upgrade NPC (serialisable, class 3).
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/records/TimeType.h"
#include "foundation/records/UserItem.h"

namespace quarn {

class TUpgradeInfo : public TMsgObj {
  QUARN_MSG_CLASS(TUpgradeInfo, TMsgObj)
  std::string sUserName;              // _1Name
  TMsgObjPtr<TUserItem> UpdItemObj;   // _2UserItem, owned
  std::uint8_t btDc = 0;              // _3DC
  std::uint8_t btSc = 0;              // _4SC
  std::uint8_t btMc = 0;              // _5MC
  std::uint8_t btDura = 0;            // _6Dura
  std::int32_t n2C = 0;               // _7_2C
  TDateTime dtTime = 0;               // the upgrade time; _8Time is its text
  std::uint64_t dwGetBackTick = 0;    // _9TakeTick
  std::int32_t n3C = 0;               // _10_3C
  std::uint8_t nType = 0;             // _11Type
  std::uint16_t nQuality = 0;         // _12Quality
  std::int32_t nNewDura = 0;          // _13NewDura

  // dtTime as text; empty when 0.
  std::string GetUpgTime() const;
  // Parses the text into dtTime; false (dtTime unchanged) when it is not a
  // date-time. An empty text sets 0.
  bool SetUpgTime(std::string_view text);

  void Assign(const TMsgObj& src) override;
  std::size_t ReadForm(const std::uint8_t* buf, std::size_t len, TMsgReadCtx& ctx) override;

  mutable std::string F8Time;  // the _8Time text while serialised

 protected:
  void WriteForm(TMsgBuffer& buf, bool keepPosition) const override;
};

void RegisterUpgradeMsgClass();

}  // namespace quarn
