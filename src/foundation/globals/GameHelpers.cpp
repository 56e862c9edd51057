#include "foundation/globals/GameHelpers.h"

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/SixBitCoding.h"

namespace quarn {
namespace {

bool OneOf(int v, std::initializer_list<int> list) {
  for (int x : list)
    if (x == v) return true;
  return false;
}

}  // namespace

bool CheckUserItems(int nIndex, int nStdMode, std::string_view sCustomEntry) {
  switch (nIndex) {
    case 0: return OneOf(nStdMode, {10, 11});                 // U_DRESS
    case 1: return OneOf(nStdMode, {5, 6});                   // U_WEAPON
    case 2: return OneOf(nStdMode, {29, 30});                 // U_RIGHTHAND
    case 3: return OneOf(nStdMode, {19, 20, 21});             // U_NECKLACE
    case 4: return nStdMode == 15;                            // U_HELMET
    case 5: return OneOf(nStdMode, {24, 25, 26});             // U_ARMRINGR
    // U_ARMRINGL also takes amulets and powders (25): the spells read their
    // reagents there first and a hero or dummy re-arms it from the bag.
    case 6: return OneOf(nStdMode, {24, 25, 26});             // U_ARMRINGL
    case 7: case 8: return OneOf(nStdMode, {22, 23});         // U_RINGR, U_RINGL
    case 9: return OneOf(nStdMode, {25, 51, 90, 96});         // U_BUJUK
    case 10: return OneOf(nStdMode, {54, 64});                // U_BELT
    case 11: return OneOf(nStdMode, {52, 62});                // U_BOOTS
    case 12: return OneOf(nStdMode, {7, 53, 63});             // U_CHARM
    case 13: return nStdMode == 16;                           // U_DOULI
    case 14: return nStdMode == 65;                           // U_DRUM
    case 15: return nStdMode == 28;                           // U_HORSE
    case 16: return nStdMode == 48;                           // U_DUNPAI
    case 17: return OneOf(nStdMode, {66, 67});                // U_FDRESS
    case 18: return OneOf(nStdMode, {68, 69});                // U_FWEAPON
    case 19: return nStdMode == 71;                           // U_FDOULI
    case 20: return OneOf(nStdMode, {75, 76, 77});            // U_FRIGHTHAND
    case 21: return nStdMode == 78;                           // U_FHELMET
    case 22: case 23: return OneOf(nStdMode, {79, 80});       // U_FARMRINGR, U_FARMRINGL
    case 24: case 25: return OneOf(nStdMode, {81, 82});       // U_FRINGR, U_FRINGL
    case 26: return nStdMode == 83;                           // U_FNECKLACE
    case 27: return OneOf(nStdMode, {84, 85});                // U_FCHARM
    case 28: return OneOf(nStdMode, {86, 87});                // U_FBELT
    case 29: return OneOf(nStdMode, {88, 89});                // U_FBOOTS
    case 42: return nStdMode == 90;                           // U_FHORSE
    case 43: return nStdMode == 91;                           // U_FBUJUK
    case 44: return nStdMode == 92;                           // U_FDRUM
    case 45: return nStdMode == 93;                           // U_FDUNPAI
    case 46: return nStdMode == 94;                           // U_FMIANJING
    case 47: case 48: return nStdMode == 112;                 // U_FTERINGL, U_FTERINGR
    case 55: return nStdMode == 50;                           // U_FACE
    case 60: return nStdMode == 60;                           // U_SPEQUIP
    case 61: return nStdMode == 61;                           // U_HORSEEFF
    default: break;
  }
  if (nIndex >= 30 && nIndex <= 41) return nStdMode == nIndex + 70;  // U_GODBLESS1..12
  if (nIndex >= 71 && nIndex <= 150) {
    if (sCustomEntry.empty()) return false;
    std::string hay = "," + std::string(sCustomEntry) + ",";
    return hay.find("," + std::to_string(nStdMode) + ",") != std::string::npos;
  }
  return false;
}

bool CheckGuildName(std::string_view name) {
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < '0') return false;
    // '@' would make the name a dialog label where a page shows it.
    if (c == '\\' || c == ':' || c == '<' || c == '|' || c == '?' || c == '>' || c == '@') return false;
  }
  return true;
}

std::string GetjobName(int nJob) {
  switch (nJob) {
    case 0: return "战士";
    case 1: return "法师";
    case 2: return "道士";
    case 3: return "刺客";
    default: return {};
  }
}

std::int32_t GetRGB(std::uint8_t index) {
  const TColorEntry& e = ColorTable[index];
  return static_cast<std::int32_t>(e.rgbRed) | (static_cast<std::int32_t>(e.rgbGreen) << 8) |
         (static_cast<std::int32_t>(e.rgbBlue) << 16);
}

std::int32_t GetRGB(std::string_view colorText) {
  if (colorText.empty()) return 0;
  if (colorText.front() == '#') colorText.remove_prefix(1);
  return HexToInt(colorText);
}

std::int32_t HexToInt(std::string_view text) {
  std::uint32_t v = 0;
  for (char ch : text) {
    int d;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else if (ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else
      break;
    if (v > 0x0FFFFFFFu) break;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return static_cast<std::int32_t>(v);
}

std::int32_t GetHeroLevelBagSize(int nLevel) {
  if (nLevel >= 0 && nLevel <= 10) return 10;
  if (nLevel >= 11 && nLevel <= 20) return 20;
  if (nLevel >= 21 && nLevel <= 30) return 30;
  if (nLevel >= 31 && nLevel <= 40) return 35;
  return 40;
}

bool IsKuafumsg(std::uint16_t wIdent, IKuafuMsgPlayer* player) {
  switch (wIdent) {
    case 3011:  // CM_WALK
    case 3013:  // CM_RUN
    case 3035:  // CM_HORSERUN
      if (player && player->IsTransparentAndHidden()) player->ExpireTransparency();
      return true;
    case 82:     // CM_QUERYUSERSTATE
    case 1005:   // CM_CHANGEATTACKMODE
    case 1010:   // CM_CLICKNPC
    case 1011:   // CM_MERCHANTDLGSELECT
    case 1020:   // CM_CREATEGROUP
    case 1021:   // CM_ADDGROUPMEMBER
    case 1022:   // CM_DELGROUPMEMBER
    case 1076:   // CM_QUERYPLAYERINFO
    case 1082:   // CM_TRANSFERCAPTAIN
    case 1083:   // CM_JOINGROUP
    case 1084:   // CM_LEAVEGROUP
    case 1085:   // CM_GETJOINLIST
    case 1130:   // CM_CHANGESLAVEMODE
    case 3010:   // CM_TURN
    case 3014:   // CM_HIT
    case 3017:   // CM_SPELL
    case 3030:   // CM_SAY
    case 3199:   // CM_CLICKNEWBUTTON
    case 5012:   // CM_MINIMAPINFO
    case 5016:   // CM_PICKRANGITEMS
    case 5158:   // CM_GROUPINVITE
    case 5159:   // CM_AGREEGROUPINVITE
    case 5162:   // CM_GETMEMINFO
    case 5263:   // CM_KBGROUPFOR
    case 5278:   // CM_PLAYSETUP
    case 5283:   // CM_STOPAUTOPLAY
    case 10013:  // the value of RM_USERNAME
      return true;
    default:
      return false;
  }
}

namespace {
std::mutex g_wilMu;
std::string g_WilImageText;  // guarded by g_wilMu
TTextEncoding g_wilEncoding = TTextEncoding::Gbk;
}  // namespace

std::int32_t LoadWilImage(const std::filesystem::path& envirDir) {
  if (!g_WilImageList) return -1;
  std::vector<std::string> lines;
  TTextEncoding enc = TTextEncoding::Gbk;
  // A missing file leaves the list as it is; an unreadable one is logged.
  if (LoadTextLines(FileInFolder(envirDir.string(), "WilImageList.txt"), lines, &enc) != TTextLoad::Ok) return -1;
  std::lock_guard<std::mutex> g(g_wilMu);
  g_wilEncoding = enc;
  auto n = static_cast<std::int32_t>(lines.size());
  g_WilImageList->Assign(std::move(lines));
  return n;
}

std::string WilImageText() {
  std::lock_guard<std::mutex> g(g_wilMu);
  return g_WilImageText;
}

bool SaveWilImageList(const std::filesystem::path& envirDir) {
  if (!g_WilImageList) return false;
  const std::vector<std::string> lines = g_WilImageList->Lines();
  std::string joined;
  for (const std::string& l : lines) joined += l + "|";
  std::string coded = EncodeString(joined);
  std::lock_guard<std::mutex> g(g_wilMu);
  g_WilImageText = std::move(coded);
  return SaveTextLines(FileInFolder(envirDir.string(), "WilImageList.txt"), lines, g_wilEncoding);
}

}  // namespace quarn
