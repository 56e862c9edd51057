/*
 * Answers small questions about items and applies pending weapon upgrades, reading item
 * definitions and level rows through one process-wide host pointer. SetItemHelperHost has to run
 * before names or weapon levels are asked for; until then they give an empty text or false. The
 * host is not owned here, so it must outlive its use. The make-index JSON routines need no host.
 */
#include "foundation/records/ItemHelpers.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/records/UserItem.h"

namespace quarn {

namespace {
std::atomic<IItemHelperHost*> g_Host{nullptr};
}

void SetItemHelperHost(IItemHelperHost* host) { g_Host.store(host); }

bool CheckIsBindItemByNUm(std::int64_t nBindNum) { return (nBindNum & 0xFFF) != 0; }

bool CheckIsBindItem(const TUserItem* item) {
  return item && CheckIsBindItemByNUm(item->GetAddValue(1));
}

std::string GetItemName(const TUserItem& item) {
  IItemHelperHost* h = g_Host.load();
  if (!h) return std::string();
  if (item.GetValue(19) == 1) {
    std::string custom = h->GetCustomItemName(item);
    if (!custom.empty()) return custom;
  }
  TStdItemFacts f;
  return h->GetStdItem(item.GetwIndex(), f) ? f.Name : std::string();
}

void DisPoseUserItem(std::unique_ptr<TUserItem>& item, bool avNeedMakeIndex) {
  if (!item) return;
  // Without a host the item is still freed; its make index is just not handed back.
  if (avNeedMakeIndex)
    if (IItemHelperHost* h = g_Host.load()) h->ReturnMakeIndex(*item);
  item.reset();
}

bool GetWeaponLv(std::int32_t avItemId, std::int32_t avLevelIdx, TWeaponLv& out) {
  IItemHelperHost* h = g_Host.load();
  TStdItemFacts f;
  if (!h || !h->GetStdItem(avItemId, f)) return false;
  std::string lv = std::to_string(avLevelIdx);
  // Level 3 on an item of step 2 looks for "3-2" first and then for "3-0".
  return h->FindWeaponLv(lv + "-" + std::to_string(f.nEquipStep), out) ||
         h->FindWeaponLv(lv + "-0", out);
}

bool CheckWeaponUpgradeStatus(TUserItem& item) {
  const auto pending = static_cast<std::uint32_t>(item.GetValue(15));
  item.SetValue(15, 0);
  if (pending == 1) return false;
  // The low half is the kind and the high half the amount: 0x00030001 adds 3 to value 87, or to
  // 109 when value 112 is not zero. A pending 0 is kind 0, which changes nothing and still returns
  // true.
  const std::int32_t kind = static_cast<std::int32_t>(pending & 0xFFFF);
  const std::int32_t amount = static_cast<std::int32_t>(pending >> 16);
  const bool alt = item.GetValue(112) != 0;
  auto add = [&](std::int32_t key, std::int32_t altKey) {
    std::int32_t k = alt ? altKey : key;
    item.SetValue(k, item.GetValue(k) + amount);
  };
  switch (kind) {
    case 1: add(87, 109); break;
    case 2: add(88, 110); break;
    case 3: add(89, 111); break;
    case 4:
      add(88, 110);
      add(89, 111);
      break;
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: {
      auto v17 = static_cast<std::uint32_t>(item.GetValue(17));
      // Value 17 keeps a running total in its high half and the latest kind less 4 in its low
      // half: 0x00020003 with a pending 0x00010006 becomes 0x00030002.
      std::uint32_t total = (v17 >> 16) + static_cast<std::uint32_t>(amount);
      item.SetValue(17, static_cast<std::int32_t>((total << 16) |
                                                  static_cast<std::uint32_t>(kind - 4)));
      break;
    }
    default: break;
  }
  return true;
}

std::string JsonGetsMakeIndex(std::string_view avJsonStr) {
  if (avJsonStr.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::string(avJsonStr);
  // Parsing with exceptions off turns bad text into a discarded value, which then fails the object
  // test.
  auto j = nlohmann::json::parse(avJsonStr, nullptr, false);
  if (!j.is_object()) {
    OutErrorLogF("make-index text is not a JSON object (%zu bytes), dropped", avJsonStr.size());
    return std::string();
  }
  auto it = j.find("SMakeIndex");
  if (it == j.end()) return std::string();
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return std::string();
}

std::string sMakeIndexToJsonStr(std::string_view sMakeIndex) {
  nlohmann::json j;
  j["SMakeIndex"] = std::string(sMakeIndex);
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quarn
