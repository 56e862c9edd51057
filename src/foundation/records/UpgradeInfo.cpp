/*
 * Serialises an upgrade record whose date-time travels as text. dtTime is the lasting value;
 * F8Time is scratch that is filled just before the base class walks the properties and emptied
 * afterwards. Because that scratch is mutable, writing or copying from a const record still
 * changes it, so one record must not be serialised by two threads at once.
 */
#include "foundation/records/UpgradeInfo.h"

#include "foundation/Log.h"

namespace quarn {

// _8Time is bound to the scratch text and not to dtTime, so any new path that walks these
// properties has to fill F8Time first.
QUARN_MSG_CLASS_IMPL(TUpgradeInfo, 3, MsgPropW<&TUpgradeInfo::sUserName>("_1Name"),
                     MsgProp<&TUpgradeInfo::UpdItemObj>("_2UserItem"),
                     MsgProp<&TUpgradeInfo::btDc>("_3DC"), MsgProp<&TUpgradeInfo::btSc>("_4SC"),
                     MsgProp<&TUpgradeInfo::btMc>("_5MC"), MsgProp<&TUpgradeInfo::btDura>("_6Dura"),
                     MsgProp<&TUpgradeInfo::n2C>("_7_2C"), MsgPropW<&TUpgradeInfo::F8Time>("_8Time"),
                     MsgProp<&TUpgradeInfo::dwGetBackTick>("_9TakeTick"),
                     MsgProp<&TUpgradeInfo::n3C>("_10_3C"), MsgProp<&TUpgradeInfo::nType>("_11Type"),
                     MsgProp<&TUpgradeInfo::nQuality>("_12Quality"),
                     MsgProp<&TUpgradeInfo::nNewDura>("_13NewDura"))

void RegisterUpgradeMsgClass() { TUpgradeInfo::StaticClass(); }

std::string TUpgradeInfo::GetUpgTime() const {
  return dtTime == 0 ? std::string() : DateTimeToText(dtTime);
}

bool TUpgradeInfo::SetUpgTime(std::string_view text) {
  if (text.empty()) {
    dtTime = 0;
    return true;
  }
  TDateTime t;
  if (!TextToDateTime(text, t)) return false;
  dtTime = t;
  return true;
}

void TUpgradeInfo::Assign(const TMsgObj& src) {
  if (&src == this) return;
  if (const auto* u = dynamic_cast<const TUpgradeInfo*>(&src)) u->F8Time = u->GetUpgTime();
  TMsgObj::Assign(src);
  // dtTime is copied as a number instead of being parsed back from the text, which holds whole
  // seconds and would drop the fraction.
  if (const auto* u = dynamic_cast<const TUpgradeInfo*>(&src)) {
    dtTime = u->dtTime;
    u->F8Time.clear();
  }
  F8Time.clear();
}

void TUpgradeInfo::WriteForm(TMsgBuffer& buf, bool keepPosition) const {
  F8Time = GetUpgTime();
  TMsgObj::WriteForm(buf, keepPosition);
  F8Time.clear();
}

std::size_t TUpgradeInfo::ReadForm(const std::uint8_t* buf, std::size_t len, TMsgReadCtx& ctx) {
  static const std::string kNotRead(1, '\x01');
  // The marker tells a form that ended early, which leaves dtTime alone, from one that carried an
  // empty text, which sets it to 0.
  F8Time = kNotRead;  // a short form may end before the text
  std::size_t n = TMsgObj::ReadForm(buf, len, ctx);
  if (F8Time != kNotRead && !SetUpgTime(F8Time))
    ctx.Fail(TMsgReadStatus::Bad, "TUpgradeInfo _8Time is not a date-time: " + F8Time);
  F8Time.clear();
  return n;
}

}  // namespace quarn
