// The group-buff client table ("cfg_groupbuff") and the buff sheet
// ("cfg_buff.xls") into the buff definitions.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/BuffRecords.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/SheetCells.h"
#include "script/loaders/SideLoaders.h"

namespace quarn {

namespace {

// Refreshes buff data in two independent steps under the load lock. First the group bonuses in the
// configuration become a small JSON table stored for clients; an exception there is logged and the
// second step still runs. Then the rows of the buff sheet are gathered by id into private copies,
// and PublishBuffInfos receives them together at the end. A malformed attribute raises an error
// with its row before that point, so a half-read sheet does not replace the definitions in use.
constexpr const char* kGroupBuffLabel = "cfg_groupbuff";
constexpr const char* kGroupBuffVersion = "9527";

// The integers among the pieces (others skipped).
std::vector<std::int32_t> BuffIntPieces(const std::string& cell, std::string_view dividers) {
  std::vector<std::int32_t> out;
  // Pieces that are not numbers drop out without leaving a gap, so the result says nothing about a
  // piece's position in the cell.
  for (const std::string& p : SplitPieces(cell, dividers))
    if (std::optional<std::int64_t> v = ParseInt64(p)) out.push_back(static_cast<std::int32_t>(*v));
  return out;
}

void BuffAutoFrom(TBuffAuto& a, const std::string& cell) {
  // A blank cell leaves the record as it was, including values copied from the definition already
  // in use.
  if (cell.empty()) return;
  std::string rest;
  // Each call takes one field and leaves the remainder in rest. Fields 50, 1000, 2 and 1 give
  // value 50, interval 1000, type 2 and auto close on.
  a.iValue = IntOr(FirstField(cell, rest), 0);
  a.iInterval = static_cast<std::uint32_t>(IntOr(FirstField(rest, rest), 0));
  a.iType = static_cast<std::uint8_t>(IntOr(FirstField(rest, rest), 0));
  a.bAutoClose = IntOr(rest, 0) == 1;
}

}  // namespace

void TFrmDB::LoadBuff() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  try {
    const TGameConfig& c = *g_DataConfig.Get();
    // Each row pairs a group size with its two configured bonuses. For size 3 with 10 and 20, the
    // entry is {"GroupIdx":3,"GroupExp":10,"GroupHp":20}.
    const std::int32_t groups[4][3] = {{3, c.nGroupExp3Cnt, c.nGroupHpAdd3Cnt},
                                       {6, c.nGroupExp6Cnt, c.nGroupHpAdd6Cnt},
                                       {9, c.nGroupExp9Cnt, c.nGroupHpAdd9Cnt},
                                       {11, c.nGroupExp11Cnt, c.nGroupHpAdd11Cnt}};
    std::string arr = "[";
    for (const auto& gr : groups) {
      // The text starts as a single bracket, so a length above 1 means an entry is already there
      // and a comma is due.
      if (arr.size() > 1) arr += ',';
      arr += "{\"GroupIdx\":" + std::to_string(gr[0]) + ",\"GroupExp\":" + std::to_string(gr[1]) +
             ",\"GroupHp\":" + std::to_string(gr[2]) + "}";
    }
    arr += ']';
    const std::string copy = ClientCopyText(kGroupBuffLabel, kGroupBuffVersion, arr);
    StoreTableVersion(kGroupBuffLabel, kGroupBuffVersion, &copy);
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[FrmDB] LoadBuff: the group-buff table: ") + e.what());
  }

  TSheetTable t;
  // Without the sheet the published definitions stay as they are, though the group table above has
  // already been handled.
  if (!OpenDataTable("cfg_buff.xls", t, false)) return;
  const TXlsSheet& s = t.Sheet();
  std::map<std::int32_t, std::shared_ptr<TBuffInfo>> work;
  // The map sorts by id, so this list keeps the order in which ids first appear in the sheet.
  std::vector<std::int32_t> order;
  ScanTableRows(s, [&](int r) {
    auto str = [&](int col) { return s.GetAsString(col, r); };
    auto num = [&](int col) { return s.GetAsInteger(col, r); };
    const std::int32_t id = num(0);
    // A repeated id finds the same slot: the later row writes over the earlier one and the buff is
    // published once.
    std::shared_ptr<TBuffInfo>& slot = work[id];
    if (!slot) {
      order.push_back(id);
      std::shared_ptr<const TBuffInfo> cur = FindBuffInfo(id);
      // Works on a copy, since the published object is shared and const. Starting from it keeps
      // the values of fields that a row leaves unset.
      slot = cur ? std::make_shared<TBuffInfo>(*cur) : std::make_shared<TBuffInfo>();
    }
    TBuffInfo& d = *slot;
    // Entries are appended below, so those from the copy or from an earlier row with the same id
    // must go first.
    d.AttList.clear();
    d.iBuffId = id;
    d.sName = str(1);
    d.sNoItem = str(6);
    d.sNoSkill = str(7);
    d.nDisAction = static_cast<std::uint16_t>(num(8));
    for (const std::string& entry : SplitPieces(str(11), "|")) {
      std::string rest, ignored;
      const std::string sId = FirstField(entry, rest);
      const std::string sValue = FirstField(rest, ignored);
      TAddAbilInfo a;
      try {
        // Unlike the other cells, which fall back to defaults, a bad number here stops the load
        // with its row named.
        a.btID = static_cast<std::int32_t>(StrictInt(sId));
        a.nValue = static_cast<std::int32_t>(StrictInt(sValue));
      } catch (const std::invalid_argument& e) {
        throw std::runtime_error(t.Where(r, e.what()));
      }
      a.btJob = 3;
      d.AttList.push_back(std::move(a));
    }
    if (const std::string cell = str(12); !cell.empty()) {
      std::string rest;
      d.ttBuffTimeType.iTime = ParseInt64(FirstField(cell, rest)).value_or(0);
      d.ttBuffTimeType.iTimeUnit = static_cast<std::uint8_t>(IntOr(FirstField(rest, rest), 0));
      d.ttBuffTimeType.iSaveType = static_cast<std::uint8_t>(IntOr(FirstField(rest, rest), 0));
    }
    d.iGroup = static_cast<std::uint16_t>(num(13));
    d.iPriority = static_cast<std::uint16_t>(num(14));
    // At least one layer is kept, so a blank or zero cell still gives 1.
    d.iMaxOverLap = static_cast<std::uint16_t>(std::max(1, num(15)));
    {
      std::string rest;
      d.iOverLapTimeType = static_cast<std::uint8_t>(IntOr(FirstField(str(16), rest), 2));
      d.iOverLapAttType = static_cast<std::uint8_t>(IntOr(rest, 0));
    }
    d.aReplaceGroup = BuffIntPieces(str(17), ",#");
    d.aOffsetGroup = BuffIntPieces(str(18), ",#");
    d.aIgnoreGroup = BuffIntPieces(str(19), ",#");
    d.bListenTrigger = static_cast<std::uint8_t>(num(20));
    {
      std::string rest;
      const std::int32_t tick = IntOr(FirstField(str(21), rest), 0);
      // The tick and the script name are set together or not at all; a tick below 100 or a missing
      // name leaves both unchanged.
      if (tick > 99 && !rest.empty()) {
        d.iScriptTick = tick;
        d.sScriptName = rest;
      }
    }
    {
      std::string rest;
      const std::string cell = str(22);
      d.ebNextBuff.iAct = static_cast<std::uint8_t>(IntOr(FirstField(cell, rest), 0));
      d.ebNextBuff.iActObject = static_cast<std::uint8_t>(IntOr(FirstField(rest, rest), 0));
      d.ebNextBuff.iRate = static_cast<std::uint16_t>(IntOr(FirstField(rest, rest), 0));
    }
    d.ebNextBuff.iNextbuffAct = 0;
    if (const std::string cell = str(23); !cell.empty()) {
      std::string_view div = "|";
      // The divider also sets the action: 5|7 gives 1 with the list 5 and 7, while 5&7 gives 0
      // with the same list. A lone 5 gives 0 and one entry.
      if (cell.find('|') != std::string::npos)
        d.ebNextBuff.iNextbuffAct = 1;
      else if (cell.find('&') != std::string::npos)
        div = "&";
      else
        div = std::string_view();
      d.ebNextBuff.iEnableBuff =
          div.empty() ? BuffIntPieces(cell, "\x01") : BuffIntPieces(cell, div);  // no divider: the whole text
    }
    d.ebNextBuff.iUseObject = static_cast<std::uint8_t>(num(24));
    d.bSendToClient = num(25) == 1;
    BuffAutoFrom(d.baHPAuto, str(26));
    BuffAutoFrom(d.baMPAuto, str(27));
  });
  // Nothing is published unless the whole sheet read.
  std::vector<std::shared_ptr<const TBuffInfo>> infos;
  infos.reserve(order.size());
  // Each id is in the list once, so no slot is moved from twice.
  for (std::int32_t id : order) infos.push_back(std::move(work[id]));
  PublishBuffInfos(infos);
}

}  // namespace quarn
