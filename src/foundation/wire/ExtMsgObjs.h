#pragma once
// The extension objects behind a character record and a pet record. Their
// top-level form is packed ("QRN3ZIP" + zlib).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/ZipMsgObj.h"

namespace quarn {

// 4
class THumanDBExtObj : public TZipMsgObj {
  QUARN_MSG_CLASS(THumanDBExtObj, TZipMsgObj)
  THumanDBExtObj() : BVal(100), JVal(500) {}
  TSDList BagItems;
  TSDList StoreItems;
  TSDList AllUseItems;
  TSDList MagicList;                  // TSaveUserMagicObj
  TMsgObjPtr<TUpgradeObj> UpgradeObj;
  std::int32_t HighGold = 0;
  TSDList sMakeIndexList;             // TSaveMakeIndexObj
  std::int32_t SuckDamageLimit = 0;
  std::int64_t Version = 0;
  std::vector<std::int64_t> BVal;
  std::vector<std::int32_t> JVal;
  std::string AttrJson;               // UTF-16 on the wire
};

// 26
class TPetDBExtObj : public TZipMsgObj {
  QUARN_MSG_CLASS(TPetDBExtObj, TZipMsgObj)
  TSDList EquipList;                  // TIntValObj
  std::string VarStr;                 // UTF-16 on the wire
};

}  // namespace quarn
