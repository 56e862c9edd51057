/*
 * Turns items into the JSON texts sent to the client, reads an item's extension block back from
 * its JSON form, and derives display texts such as the item's source. One writer, ItemObjectText,
 * builds the client object by hand for each member order, and nests the extension as a JSON text
 * inside a JSON string. Extended attributes come from the installed view host; with none installed
 * that member is an empty text. ExtToJson and JsonItemExt2Bin have to agree on names and array
 * positions.
 */
#include "foundation/records/ItemViews.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/KuaFuStores.h"
#include "foundation/records/TimeType.h"
#include "foundation/records/UserItem.h"

namespace quarn {

using ojson = nlohmann::ordered_json;

namespace {

std::atomic<IItemViewHost*> g_ViewHost{nullptr};

std::string Dump(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// Writes only the parts that hold something. JsonItemExt2Bin reads these arrays by position, so a
// new element belongs at the end of its array and in both routines.
ojson ExtToJson(const TUserItemExtData& x) {
  ojson j = ojson::object();
  bool anySocket = false;
  for (std::size_t i = 0; i < TUserItemExtData::kSocketCount; ++i) anySocket |= x.Socket(i) > 0;
  // One filled socket brings out the whole array, zeros included, because a socket is known only
  // by its place in it.
  if (anySocket) {
    ojson s = ojson::array();
    for (std::size_t i = 0; i < TUserItemExtData::kSocketCount; ++i) s.push_back(x.Socket(i));
    j["Sockets"] = std::move(s);
  }
  for (std::size_t b = 0; b < TUserItemExtData::kBarCount; ++b) {
    TItemBar bar = x.Bar(b);
    // A closed bar is still written when it has a maximum, so its name and numbers are kept; only
    // a closed bar without one is left out.
    if (!bar.Open() && bar.wMax == 0) continue;
    j["LH" + std::to_string(b)] = ojson::array({bar.Open() ? 1 : 0, bar.Name, bar.btColor,
                                                bar.btImgCount, bar.Type(), bar.wCur, bar.wMax,
                                                bar.wLv});
  }
  if (x.UpgradeCount() != 0) j["U"] = x.UpgradeCount();
  TItemSrcRec src = x.Src();
  // A time of 0 means that no source was recorded, even if texts are present.
  if (src.Time != 0)
    j["ItmSrc"] = ojson::array({src.sMapDesc, src.sDropChrName, src.sChrName, src.Time, src.DropType});
  return j;
}

// Tells whether ExtToJson would give an empty object, without building any JSON. Its tests mirror
// the conditions there; a part added to one and not the other would be dropped from the client's
// text or cost a needless build.
bool ExtIsEmpty(const TUserItemExtData& x) {
  static constexpr std::uint8_t kZero[TUserItemExtData::kSize] = {};
  if (std::memcmp(x.btExtendInfo, kZero, sizeof kZero) == 0) return true;  // the usual case
  for (std::size_t i = 0; i < TUserItemExtData::kSocketCount; ++i)
    if (x.Socket(i) > 0) return false;
  for (std::size_t b = 0; b < TUserItemExtData::kBarCount; ++b) {
    const TItemBar bar = x.Bar(b);
    if (bar.Open() || bar.wMax != 0) return false;
  }
  return x.UpgradeCount() == 0 && x.Src().Time == 0;
}

// The one place that fills a source record, used both for a new source and for one read from JSON.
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

std::string BinItemExt2JsonEx(const TUserItem& item) {
  if (ExtIsEmpty(item.extdt)) return "{}";
  return Dump(ExtToJson(item.extdt));
}

namespace {

// A JSON string as the JSON writer above writes it: ASCII texts directly,
// anything else through the writer itself (invalid UTF-8 replaced).
void AppendJsonText(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char c : text)
    if (c >= 0x80) {
      out += Dump(ojson(std::string(text)));
      return;
    }
  out += '"';
  std::size_t plain = 0;  // start of the run not yet written
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Ordinary characters are only counted here and copied as a run when an escape or the end is
    // met. For a"b the run a goes out, then the escaped quote, and b follows after the loop.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The remaining control characters are below 0x20, so two hex digits are enough: 0x1f ends
        // in 001f.
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

void AppendInt(std::string& out, std::int64_t v) {
  // The longest 64-bit value, the smallest negative one, takes 20 characters, so the conversion
  // cannot run out of room.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void AppendValueArray(std::string& out, const TSDList& list) {
  out += '[';
  bool first = true;
  for (const auto& e : list) {
    // Entries of another type and zero values are left out. The comma therefore depends on what
    // has been written, not on the position in the list.
    const auto* v = dynamic_cast<const TExIntValObj*>(e.get());
    if (!v || v->Value == 0) continue;
    if (!first) out += ',';
    first = false;
    out += "{\"Id\":";
    AppendInt(out, v->ID);
    out += ",\"Value\":";
    AppendInt(out, v->Value);
    out += '}';
  }
  out += ']';
}

// The members of an item's client object, values as JSON texts.
enum TItemMember {
  // These numbers index kMemberKey, so both lists must keep the same order. The order of output is
  // set only by the two tables below; imMemberCount stays last because it sizes all three.
  imMakeIndex, imIndex, imDura, imDuraMax, imCount, imState, imSMakeIndex, imValues, imWhere, imOverlap,
  imAddValues, imExtendInfo, imExAbil, imBindInfo, imColorMask, imMemberCount
};
// Each member's name as written before its value.
constexpr std::string_view kMemberKey[imMemberCount] = {
    "\"makeindex\":", "\"Index\":",    "\"dura\":",      "\"duramax\":",    "\"Count\":",
    "\"State\":",     "\"SMakeIndex\":", "\"values\":",    "\"where\":",      "\"overlap\":",
    "\"AddValues\":", "\"ExtendInfo\":", "\"ExAbil\":",    "\"BindInfo\":",   "\"ColorMask\":"};
// The client's order, and the order of the names (as a writer that keeps
// its members sorted by name gives them).
constexpr TItemMember kClientOrder[imMemberCount] = {
    imMakeIndex, imIndex, imDura, imDuraMax, imCount, imState, imSMakeIndex, imValues, imWhere, imOverlap,
    imAddValues, imExtendInfo, imExAbil, imBindInfo, imColorMask};
// Sorted by byte value, so names with a capital come before those in lower case: "State" stands
// before "dura".
constexpr TItemMember kNameOrder[imMemberCount] = {
    imAddValues, imBindInfo, imColorMask, imCount, imExAbil, imExtendInfo, imIndex, imSMakeIndex,
    imState, imDura, imDuraMax, imMakeIndex, imOverlap, imValues, imWhere};

std::string ItemObjectText(const TUserItem& item, const std::string& userId, const TItemMember (&order)[imMemberCount]) {
  std::string exAbil;
  if (IItemViewHost* host = g_ViewHost.load()) {
    // On a cross server the text is looked up by user and make index; elsewhere the host builds it
    // from the item itself.
    if (host->IsCrossServer())
      exAbil = host->CrossServerExAbil(TKuaFuAbil::Key(userId, static_cast<std::int32_t>(item.GetMakeIndex())));
    else
      exAbil = host->ExAbilToStr(item);
  }
  std::string out;
  out.reserve(320 + item.GetsMakeIndex().size() + exAbil.size());
  out += '{';
  for (TItemMember m : order) {
    // The opening brace is the first character, so a longer text means that a member already
    // stands before this one.
    if (out.size() > 1) out += ',';
    out += kMemberKey[m];
    switch (m) {
      case imMakeIndex: AppendInt(out, item.GetMakeIndex()); break;
      case imIndex: AppendInt(out, item.GetwIndex()); break;
      case imDura: AppendInt(out, item.GetDura()); break;
      case imDuraMax: AppendInt(out, item.DuraMax); break;
      case imCount: out += '1'; break;
      case imState: out += "\"|0|1|2|3|4|5|6|7|8|\""; break;
      case imSMakeIndex: AppendJsonText(out, item.GetsMakeIndex()); break;
      case imValues: AppendValueArray(out, item.FExIntValueList); break;
      case imWhere: AppendInt(out, item.btWhere); break;
      case imOverlap: AppendInt(out, item.GetnOverLap()); break;
      case imAddValues: AppendValueArray(out, item.FExAddValueList); break;
      // The extension goes in as a quoted string, not as an object, so a reader has to parse it a
      // second time. An item without one carries the string {}.
      case imExtendInfo: AppendJsonText(out, BinItemExt2JsonEx(item)); break;
      case imExAbil: AppendJsonText(out, exAbil); break;
      case imBindInfo: AppendJsonText(out, item.FsBindName); break;
      case imColorMask: AppendJsonText(out, item.FColorMask); break;
      case imMemberCount: break;
    }
  }
  out += '}';
  return out;
}

}  // namespace

std::string UserItemToClient(const TUserItem& item, const std::string& userId) {
  return ItemObjectText(item, userId, kClientOrder);
}

std::string UserItemToClientByName(const TUserItem& item, const std::string& userId) {
  return ItemObjectText(item, userId, kNameOrder);
}

// The array brackets are there even though it holds a single item.
std::string UserItemToClientEx(const TUserItem& item, const std::string& userId) {
  return "[" + UserItemToClient(item, userId) + "]";
}

// Replaces the item's block with what its JSON text describes, the reverse of ExtToJson. It
// returns false and changes nothing when there is no item index, no usable text or a malformed
// part.
bool JsonItemExt2Bin(TUserItem& item) {
  std::string_view text = item.extdt.sExtendInfo();
  // The shortest text that can hold a member is longer than two characters, so an empty object
  // stops here.
  if (item.GetwIndex() == 0 || text.size() < 3) return false;
  ojson j = ojson::parse(GbkToUtf8(text), nullptr, false);
  if (!j.is_object()) return false;
  bool any = false;
  // At least one known member is required; an object with only foreign names would otherwise wipe
  // the block with an empty one.
  for (const char* k : {"U", "ItmSrc", "Sockets", "LH0", "LH1", "LH2"}) any |= j.contains(k);
  if (!any) return false;
  try {
    // built aside: a malformed form leaves the item's block as it was
    TUserItemExtData x;
    x.Clear();
    // Members that are missing keep the cleared state and are not taken over from the item's old
    // block.
    x.SetUpgradeCount(j.contains("U") ? j["U"].get<std::uint8_t>() : 0);
    for (std::size_t b = 0; b < TUserItemExtData::kBarCount; ++b) {
      std::string key = "LH" + std::to_string(b);
      if (!j.contains(key)) continue;
      const ojson& a = j[key];
      TItemBar bar;
      // The top bit marks an open bar and the type is combined with it below: open with type 2
      // gives 0x82.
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
    // Assigned only after every step that can throw on a wrong type or a short array.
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

// Tells whether an item carries any value of its own beyond a few that do not count. Among those
// skipped are 15, the pending weapon upgrade, and 19, the custom name mark. Of the additional
// values only 3 to 6 are tested, so a binding in additional value 1 has no effect.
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

// Keeps what stands before the first digit or hyphen: "Deer3-A" gives "Deer", and a name that
// starts with a digit gives an empty text.
std::string FilterShowName(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i)
    if ((name[i] >= '0' && name[i] <= '9') || name[i] == '-') return std::string(name.substr(0, i));
  return std::string(name);
}

// Takes digits off the end only, unlike FilterShowName: "A1B23" gives "A1B", and a text of digits
// alone becomes empty.
std::string CutNumber(std::string_view text) {
  while (!text.empty() && text.back() >= '0' && text.back() <= '9') text.remove_suffix(1);
  return std::string(text);
}

std::string GetItemSourceDesc(std::int32_t dropType) {
  static const char* const kDesc[] = {"未知",     "GM制造",   "Npc制造", "商铺购买", "NPC商铺购买",
                                      "怪物爆出", "系统给与", "挖矿",    "挖肉",     "宝箱"};
  // The bound is the number of entries above and has to grow with them. Type 0 has a text of its
  // own, while numbers outside the table give an empty one.
  if (dropType < 0 || dropType >= 10) return std::string();
  return kDesc[dropType];
}

// Gives one part of the item's recorded source as display text, chosen by kind; a null item or an
// unknown kind gives an empty text.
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
