#include "foundation/records/MsgQueueRecords.h"

#include "foundation/TextCoding.h"

namespace quarn {

void ToProcessMessage(const TSendMessage& in, TProcessMessage& out) {
  out.wIdent = in.wIdent;
  out.wParam = in.wParam;
  out.nParam1 = in.nParam1;
  out.nParam2 = in.nParam2;
  out.nParam3 = in.nParam3;
  out.nParam4 = in.nParam4;
  out.dwDeliveryTime = in.dwDeliveryTime;
  out.BaseObject = in.BaseObject;
  out.boLateDelivery = in.boLateDelivery;
  out.boKuafuLink = in.boKuafuLink;
  out.sMsg = Utf8ToGbk(in.sMsg);
}

}  // namespace quarn
