#include "foundation/records/ItemViews.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/records/TimeType.h"
#include "foundation/records/UserItem.h"

namespace quarn {

using ojson = nlohmann::ordered_json;

namespace {

std::atomic<IItemViewHost*> g_ViewHost{nullptr};

std::string Dump(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }

ojson ValueArray(const TSDList& list) {
  ojson arr = ojson::array();
  for (const auto& e : list) {
    const auto* v = dynamic_cast<const TExIntValObj*>(e.get());
    if (!v || v->Value == 0) continue;
    ojson o;
    o["Id"] = v->ID;
    o["Value"] = v->Value;
    arr.push_back(std::move(o));
  }
  return arr;
}

ojson ExtToJson(const TUserItemExtData& x) {
  ojson j = ojson::object();
  bool anySocket = false;
  for (std::size_t i = 0; i < TUserItemExtData::kSocketCount; ++i) anySocket |= x.Socket(i) > 0;
  if (anySocket) {
    ojson s = ojson::array();
    for (std::size_t i = 0; i < TUserItemExtData::kSocketCount; ++i) s.push_back(x.Socket(i));
    j["Sockets"] = std::move(s);
  }
  for (std::size_t b = 0; b < TUserItemExtData::kBarCount; ++b) {
    TItemBar bar = x.Bar(b);
    if (!bar.Open() && bar.wMax == 0) continue;
    j["LH" + std::to_string(b)] = ojson::array({bar.Open() ? 1 : 0, bar.Name, bar.btColor,
                                                bar.btImgCount, bar.Type(), bar.wCur, bar.wMax,
                                                bar.wLv});
  }
  if (x.UpgradeCount() != 0) j["U"] = x.UpgradeCount();
  TItemSrcRec src = x.Src();
  if (src.Time != 0)
    j["ItmSrc"] = ojson::array({src.sMapDesc, src.sDropChrName, src.sChrName, src.Time, src.DropType});
  return j;
}

void StoreSrc(TUserItemExtData& x, std::string_view mapDesc, std::string_view dropper,
              std::string_view chrName, std::int32_t time, std::int32_t dropType) {
  TItemSrcRec s;
  s.sMapDesc = mapDesc;
  s.sDropChrName = dropper;
  s.sChrName = chrName;
  s.Time = time;
  s.DropType = static_cast<std::uint8_t>(dropType);
  x.SetSrc(s);  // cuts each text to 30 bytes on a character boundary
}

}  // namespace

void SetItemViewHost(IItemViewHost* host) { g_ViewHost.store(host); }

std::string BinItemExt2JsonEx(const TUserItem& item) { return Dump(ExtToJson(item.extdt)); }

std::string UserItemToClient(const TUserItem& item, const std::string& userId) {
  ojson j;
  j["makeindex"] = item.GetMakeIndex();
  j["Index"] = item.GetwIndex();
  j["dura"] = item.GetDura();
  j["duramax"] = item.DuraMax;
  j["Count"] = 1;
  j["State"] = "|0|1|2|3|4|5|6|7|8|";
  j["SMakeIndex"] = item.GetsMakeIndex();
  j["values"] = ValueArray(item.FExIntValueList);
  j["where"] = item.btWhere;
  j["overlap"] = item.GetnOverLap();
  j["AddValues"] = ValueArray(item.FExAddValueList);
  j["ExtendInfo"] = BinItemExt2JsonEx(item);
  std::string exAbil;
  if (IItemViewHost* host = g_ViewHost.load()) {
    if (host->IsCrossServer())
      exAbil = host->CrossServerExAbil(userId + "_" + std::to_string(item.GetMakeIndex()));
    else
      exAbil = host->ExAbilToStr(item);
  }
  j["ExAbil"] = exAbil;
  j["BindInfo"] = item.FsBindName;
  j["ColorMask"] = item.FColorMask;
  return Dump(j);
}

std::string UserItemToClientEx(const TUserItem& item, const std::string& userId) {
  return "[" + UserItemToClient(item, userId) + "]";
}

bool JsonItemExt2Bin(TUserItem& item) {
  std::string_view text = item.extdt.sExtendInfo();
  if (item.GetwIndex() == 0 || text.size() < 3) return false;
  ojson j = ojson::parse(GbkToUtf8(text), nullptr, false);
  if (!j.is_object()) return false;
  bool any = false;
  for (const char* k : {"U", "ItmSrc", "Sockets", "LH0", "LH1", "LH2"}) any |= j.contains(k);
  if (!any) return false;
  try {
    // built aside: a malformed form leaves the item's block as it was
    TUserItemExtData x;
    x.Clear();
    x.SetUpgradeCount(j.contains("U") ? j["U"].get<std::uint8_t>() : 0);
    for (std::size_t b = 0; b < TUserItemExtData::kBarCount; ++b) {
      std::string key = "LH" + std::to_string(b);
      if (!j.contains(key)) continue;
      const ojson& a = j[key];
      TItemBar bar;
      if (a.at(0).get<int>() == 1) bar.btOpenAndType = 0x80;
      bar.Name = a.at(1).get<std::string>();
      bar.btColor = a.at(2).get<std::uint8_t>();
      bar.btImgCount = a.at(3).get<std::uint8_t>();
      bar.btOpenAndType |= a.at(4).get<std::uint8_t>();
      bar.wCur = a.at(5).get<std::uint16_t>();
      bar.wMax = a.at(6).get<std::uint16_t>();
      bar.wLv = a.at(7).get<std::uint16_t>();
      x.SetBar(b, bar);  // the name is cut to 28 bytes
    }
    if (j.contains("Sockets")) {
      const ojson& s = j["Sockets"];
      for (std::size_t i = 0; i < TUserItemExtData::kSocketCount; ++i)
        x.SetSocket(i, s.at(i).get<std::int32_t>());
    }
    if (j.contains("ItmSrc")) {
      const ojson& s = j["ItmSrc"];
      StoreSrc(x, s.at(0).get<std::string>(), s.at(1).get<std::string>(),
               s.at(2).get<std::string>(), s.at(3).get<std::int32_t>(), s.at(4).get<std::int32_t>());
    }
    item.extdt = x;
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("Quarn 异常 JsonItemExt2Bin Sql：%s ", GbkToUtf8(text).c_str()) + e.what());
    return false;
  }
  return true;
}

void AddSrcToItem(TUserItem& item, std::string_view mapDesc, std::string_view dropperName,
                  std::string_view chrName, std::int32_t time, std::int32_t dropType) {
  StoreSrc(item.extdt, mapDesc, dropperName, chrName, time, dropType);
}

bool IsJpItem(const TUserItem* item) {
  if (!item) return false;
  for (int k = 0; k <= 111; ++k) {
    if (k == 15 || k == 19 || k == 33 || k == 36 || k == 37 || k == 39) continue;
    if (item->GetValue(k) != 0) return true;
  }
  for (int k = 3; k <= 6; ++k)
    if (item->GetAddValue(k) != 0) return true;
  return false;
}

std::string FilterShowName(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i)
    if ((name[i] >= '0' && name[i] <= '9') || name[i] == '-') return std::string(name.substr(0, i));
  return std::string(name);
}

std::string CutNumber(std::string_view text) {
  while (!text.empty() && text.back() >= '0' && text.back() <= '9') text.remove_suffix(1);
  return std::string(text);
}

std::string GetItemSourceDesc(std::int32_t dropType) {
  static const char* const kDesc[] = {"未知",     "GM制造",   "Npc制造", "商铺购买", "NPC商铺购买",
                                      "怪物爆出", "系统给与", "挖矿",    "挖肉",     "宝箱"};
  if (dropType < 0 || dropType >= 10) return std::string();
  return kDesc[dropType];
}

std::string GetExtendToItem(const TUserItem* item, std::int32_t kind) {
  if (!item) return std::string();
  TItemSrcRec s = item->extdt.Src();
  switch (kind) {
    case 0: return s.sMapDesc;
    case 1: return GetItemSourceDesc(s.DropType);
    case 2: return s.sDropChrName;
    case 3: return DateTimeToText(UnixToDateTime(s.Time));
    default: return std::string();
  }
}

}  // namespace quarn
