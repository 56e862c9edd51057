// INC, DEC, MOD, DIV, MUL, PERCENT, the name-list routines and EXEACTION.
#include <cmath>
#include <limits>
#include <mutex>

#include "foundation/FileUtil.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptFileService.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace {

constexpr std::int32_t kCmdInc = 62;
constexpr std::int32_t kCmdDec = 63;
constexpr std::int32_t kCmdDiv = 65;
constexpr std::int32_t kCmdMul = 66;
constexpr std::int32_t kCmdPercent = 67;
constexpr std::int32_t kCmdMod = 779;

// The one value whose negation does not fit 64 bits, so dividing it by -1 overflows; ScriptMod and
// ScriptDiv test for that pair.
constexpr std::int64_t kMinInt64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kExpCap = 4294967295LL;
constexpr std::int64_t kLevelCap = 65535;

// Adds as unsigned, where overflow wraps by definition; in signed arithmetic it would be
// undefined. The largest value plus 1 becomes the smallest.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// INC's and DEC's amount: the number and the text of the second parameter,
// or of the variable it names. False: a variable number of no range (DEC
// reports it).
bool AmountOf(IScriptPlayer* player, const TQuestActionInfo& info, std::int64_t& number, std::string& text) {
  number = info.nParam2;
  text = info.sParam2;
  // Plain digits are taken literally before any lookup. A sign is not a digit, so "-5" goes on to
  // the name checks.
  if (AllDigits(info.sParam2)) return true;
  const int n = ScriptVarNo(info.sParam2);
  // A name of no variable is a text; a variable name of no range (G000 to
  // G099) reads nothing.
  if (n < 0 && GetValNameNo(info.sParam2) < 0) return true;
  if (ScriptVarReadInt(player, n, info.sParam2, number)) return true;
  if (ScriptVarReadText(player, n, info.sParam2, text)) return true;
  return false;
}

// Operand of MOD/DIV/MUL: the variable the text names (numbers above 0),
// else the literal.
std::int64_t Operand(IScriptPlayer* player, const std::string& s, std::int64_t literal) {
  const int n = ScriptVarNo(s);
  if (n <= 0) return literal;
  // Server integers are read before the player is looked at, so they work in a run without a
  // player; a player variable then reads as 0.
  if (VarKindOf(n) == TVarKind::ServerInt) return GetGlobalValByNo(n);
  IPlayerVarStore* v = player && player->IsValid() ? player->Vars() : nullptr;
  if (!v) return 0;
  std::int64_t out = 0;
  if (VarKindOf(n) == TVarKind::PlayerInt && ScriptVarReadInt(player, n, s, out)) return out;
  return 0;  // a text variable reads as 0
}

// Stores an arithmetic result by the target's number.
void StoreResult(IScriptPlayer* player, const std::string& target, std::int64_t value) {
  const int n = ScriptVarNo(target);
  switch (VarKindOf(n)) {
    case TVarKind::ServerInt:
    case TVarKind::PlayerInt: ScriptVarWriteInt(player, n, target, value); break;
    case TVarKind::ServerText:
    // A text variable gets the number in decimal. Since Operand reads a text variable as 0,
    // multiplying one by 5 in place leaves "0" in it.
    case TVarKind::PlayerText: ScriptVarWriteText(player, n, target, std::to_string(value)); break;
    default: break;
  }
}

using TIntOp = std::int64_t (*)(std::int64_t, std::int64_t);

// With a third parameter the first becomes op(second, third), otherwise op(first, second). For
// DIV, 7 and 2 as second and third store 3, while a target of 9 with only a second parameter of 2
// becomes 4.
void ApplyIntOp(IScriptPlayer* player, const TQuestActionInfo& info, TIntOp op) {
  const std::int64_t a = Operand(player, info.sParam2, info.nParam2);
  std::int64_t result;
  if (!info.sParam3.empty()) {
    result = op(a, Operand(player, info.sParam3, info.nParam3));
  } else {
    result = op(Operand(player, info.sParam1, info.nParam1), a);
  }
  StoreResult(player, info.sParam1, result);
}

std::int64_t PercentRound(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);
  if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2233720368547758e18) return kMinInt64;
  return static_cast<std::int64_t>(r);
}

}  // namespace

// A zero divisor gives 0 instead of a fault. The remainder takes the sign of the dividend: -7 by 3
// gives -1.
std::int64_t ScriptMod(std::int64_t a, std::int64_t b) {
  if (b == 0 || (a == kMinInt64 && b == -1)) return 0;
  return a % b;
}

std::int64_t ScriptDiv(std::int64_t a, std::int64_t b) {
  if (b == 0) return 0;
  // The true quotient, 2^63, does not fit, so the dividend comes back, as wrapping would give.
  // Other quotients are cut towards zero: -7 by 2 gives -3.
  if (a == kMinInt64 && b == -1) return a;
  return a / b;
}

std::int64_t ScriptMul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

std::int64_t ScriptPercent(std::int64_t a, std::int64_t b) {
  if (b == 0) return 0;
  // Divides before scaling, so no a * 100 can overflow. A double holds 53 bits, so very large
  // operands lose their low digits.
  return PercentRound(static_cast<double>(a) / static_cast<double>(b) * 100.0);
}

std::string LeftGbkBytes(const std::string& text, std::int64_t count) {
  if (count <= 0) return {};
  return std::string(CutGbk(text, static_cast<std::size_t>(count)));
}

// Positions count from 1 in GBK bytes, while the text is walked by UTF-8 characters. A character
// goes whole when its first byte lies from pos up to, not including, pos + count. In "A中B" the
// characters start at 1, 2 and 4, so pos 2 with count 1 leaves "AB", and pos 3 with count 1
// removes nothing.
std::string DeleteGbkBytes(const std::string& text, std::int64_t pos, std::int64_t count) {
  if (pos < 1 || count <= 0) return text;
  std::string out;
  std::int64_t at = 1;  // GBK byte position of the next character
  bool inText = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = std::min(Utf8CharLen(static_cast<unsigned char>(text[i])), text.size() - i);
    const std::string_view ch(text.data() + i, len);
    if (at >= pos && at < pos + count) {
      inText = true;
    } else {
      out.append(ch);
    }
    at += static_cast<std::int64_t>(GbkLength(ch));
    i += len;
  }
  return inText ? out : text;
}

// The target's kind decides the work: the integer read is tried first and fails for a text
// variable, which then gets the text appended. A target that neither read accepts is reported.
void IncEx(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.sParam1.empty() || info.sParam2.empty()) {
    ScriptActionError(npc, player, "", info, "INC");
    return;
  }
  // The three-parameter form is not supported: it changes nothing.
  if (!info.sParam3.empty()) {
    ScriptActionError(npc, player, "", info, "INC");
    return;
  }
  std::int64_t number = 0;
  std::string text;
  AmountOf(player, info, number, text);
  const int n = ScriptVarNo(info.sParam1);
  std::int64_t v = 0;
  std::string s;
  if (ScriptVarReadInt(player, n, info.sParam1, v)) {
    // An amount of zero or below changes nothing and is not reported: 10 with -3 stays 10, so INC
    // cannot subtract.
    if (number > 0) ScriptVarWriteInt(player, n, info.sParam1, WrapAdd(v, number));
  } else if (ScriptVarReadText(player, n, info.sParam1, s)) {
    ScriptVarWriteText(player, n, info.sParam1, s + text);
  } else {
    ScriptActionError(npc, player, "", info, "INC");
  }
}

void DecEx(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.sParam1.empty() || info.sParam2.empty()) {
    ScriptActionError(npc, player, "", info, "DEC");
    return;
  }
  const int n = ScriptVarNo(info.sParam1);
  // The three-parameter form cuts nParam3 bytes out of a text variable from position nParam2:
  // "abcdef" with 2 and 3 becomes "aef". An integer target is left alone without a report.
  if (!info.sParam3.empty()) {
    std::string s;
    if (n > 0 && ScriptVarReadText(player, n, info.sParam1, s))
      ScriptVarWriteText(player, n, info.sParam1, DeleteGbkBytes(s, info.nParam2, info.nParam3));
    return;
  }
  std::int64_t number = 0;
  std::string text;
  if (!AmountOf(player, info, number, text)) {
    ScriptActionError(npc, player, "", info, "DEC");
    return;
  }
  std::int64_t v = 0;
  std::string s;
  if (ScriptVarReadInt(player, n, info.sParam1, v)) {
    if (number > 0) ScriptVarWriteInt(player, n, info.sParam1, WrapAdd(v, ScriptMul(-1, number)));
  } else if (ScriptVarReadText(player, n, info.sParam1, s)) {
    ScriptVarWriteText(player, n, info.sParam1, DelStr(s, text));
  } else {
    ScriptActionError(npc, player, "", info, "DEC");
  }
}

void MODInteger(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  ApplyIntOp(player, info, &ScriptMod);
}
void DivInteger(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  ApplyIntOp(player, info, &ScriptDiv);
}
void MulInteger(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  ApplyIntOp(player, info, &ScriptMul);
}
// Takes both operands as the numbers in the action record; unlike MOD, DIV and MUL it looks up no
// operand names here, only the target's.
void PercnetInteger(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  StoreResult(player, info.sParam1, ScriptPercent(info.nParam2, info.nParam3));
}

std::string NpcListFileName(const TNormNpc& npc, const std::string& sListFileName) {
  const std::string& dir = npc.m_sPath;
  if (dir.empty()) return sListFileName;
  const char last = dir.back();
  return last == '\\' || last == '/' ? dir + sListFileName : dir + "\\" + sListFileName;
}

namespace {

// The list of a name-list file of the NPC's folder, freshly read, handed to
// fn under its lock; fn says whether the list changed (it is then saved).
// False when the name is refused.
template <typename Fn>
bool ChangeNpcList(TNormNpc& npc, const std::string& sListFileName, Fn&& fn) {
  std::shared_ptr<TScriptFileStore> store = ScriptFileStore();
  // Without a file store nothing is changed, yet the result is true; false is kept for a refused
  // name.
  if (!store) return true;
  const std::string name = NpcListFileName(npc, sListFileName);
  std::shared_ptr<TNpcIoList> list = store->GetNpcIoList(name);
  if (!list) return false;
  // Held over both the change and the save, so no other holder of this lock can alter the list in
  // between. Declared after `list`, it unlocks before the shared pointer lets go.
  std::lock_guard<TNpcIoList> g(*list);
  // A failed save is logged; the change stays in memory.
  if (fn(static_cast<std::vector<std::string>&>(*list))) store->SaveNpcIoList(name, *list);
  return true;
}

}  // namespace

bool AddList(TNormNpc& npc, const std::string& sHumName, const std::string& sListFileName) {
  return ChangeNpcList(npc, sListFileName, [&](std::vector<std::string>& lines) {
    lines.push_back(sHumName);
    return true;
  });
}

bool DelList(TNormNpc& npc, const std::string& sHumName, const std::string& sListFileName) {
  return ChangeNpcList(npc, sListFileName, [&](std::vector<std::string>& lines) {
    for (auto it = lines.begin(); it != lines.end(); ++it) {
      if (!SameTextAscii(TrimBlanks(*it), sHumName)) continue;
      // Only the first match goes, so a name added twice needs two calls. Returning at once also
      // avoids the iterator that erase has invalidated. With no match nothing is saved, but
      // DelList still returns true.
      lines.erase(it);
      return true;
    }
    return false;
  });
}

void ExeAction(TNormNpc& npc, IScriptPlayer* player, const std::string& sParam1, const std::string& sParam2,
               const std::string&, std::int64_t, std::int64_t, std::int64_t nParam3) {
  if (!player || !player->IsValid()) return;
  // A text that is no number gives -1, which matches none of the modes.
  const std::int64_t mode = StrToInt32Def(sParam2, -1);
  const std::int64_t amount = static_cast<std::uint32_t>(nParam3);
  // Mode 1's capped step.
  auto capped = [amount](std::int64_t cur, std::int64_t cap) {
    if (cur >= amount && cur - amount > cap - cur) return cap - cur;
    if (cur < amount && amount - cur > cap - amount) return cap - amount;
    return amount;
  };
  if (SameTextAscii(sParam1, "CHANGEEXP")) {
    const std::int64_t exp = player->Exp();
    if (mode == 0) {
      // Tests nParam3 itself, because amount is its low 32 bits and cannot show the sign: -1 would
      // be 4294967295.
      if (nParam3 >= 0) player->SetExp(amount);
    } else if (mode == 1) {
      player->SetExp(exp + capped(exp, kExpCap));
    } else if (mode == 2) {
      player->SetExp(exp > amount ? exp - amount : 0);
    }
    player->SysMsg("您当前经验点数为: " + std::to_string(player->Exp()) + "/" + std::to_string(player->MaxExp()));
  } else if (SameTextAscii(sParam1, "CHANGELEVEL")) {
    const std::int64_t level = player->Level();
    bool changed = true;
    if (mode == 0) {
      if (nParam3 >= 0) player->SetLevel(static_cast<std::uint16_t>(amount));
    } else if (mode == 1) {
      const auto step = static_cast<std::uint16_t>(capped(level, kLevelCap));
      player->SetLevel(static_cast<std::uint16_t>(level + step));
    } else if (mode == 2) {
      player->SetLevel(static_cast<std::uint16_t>(level > amount ? level - amount : 0));
    } else {
      changed = false;
    }
    // The level is read back from the player, so this must follow SetLevel; a new level of 40
    // passes 39.
    if (changed) player->HasLevelUp(static_cast<std::int32_t>(player->Level()) - 1);
    player->SysMsg("您当前等级为: " + std::to_string(player->Level()));
  } else if (SameTextAscii(sParam1, "KILL")) {
    // Mode 1 sets the first argument, mode 2 passes this NPC, mode 3 does both; with another mode
    // the player dies with neither.
    player->ScriptDie(mode == 1 || mode == 3, mode == 2 || mode == 3 ? &npc : nullptr);
  } else if (SameTextAscii(sParam1, "KICK")) {
    player->SetKickFlag(11);
  }
}

void RegisterVarArithmetic() {
  RegisterNpcAction(kCmdInc, &IncEx);
  RegisterNpcAction(kCmdDec, &DecEx);
  RegisterNpcAction(kCmdDiv, &DivInteger);
  RegisterNpcAction(kCmdMul, &MulInteger);
  RegisterNpcAction(kCmdPercent, &PercnetInteger);
  RegisterNpcAction(kCmdMod, &MODInteger);
}

}  // namespace quarn
