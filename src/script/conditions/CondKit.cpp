/*
 * Turns the parameters of script conditions into values and runs the tests that conditions share.
 * A parameter is read as a literal or through the script variables; one that gives no value ends
 * as false, a default or the text itself, depending on the helper. The list helpers get a shared
 * list from the file store and hold its lock while they read or change it, so the lines stay put
 * during the work.
 */
#include "script/conditions/CondKit.h"

#include <charconv>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "foundation/Log.h"
#include "foundation/FileUtil.h"
#include "foundation/TextCoding.h"
#include "foundation/files/ScriptFiles.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "player/PlayObject.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/ScriptFileService.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

TPlayObject* CondPlayer(IScriptPlayer* p) {
  if (!LiveScriptPlayer(p)) return nullptr;
  IWorldPlayer* w = p->WorldPlayer();
  return w ? w->AsPlayObject() : nullptr;
}

bool CmpUnsigned(char op, std::uint64_t balance, std::int64_t operand, bool atLeastOnOther) {
  // Decided before the cast, which would wrap a negative operand to a huge number: balance 5
  // against -1 with '>' is true here, but would be false against 18446744073709551615.
  if (operand < 0) {
    switch (op) {
      case '<': case '=': return false;
      case '>': case '?': return true;
      default: return atLeastOnOther;
    }
  }
  const auto b = static_cast<std::uint64_t>(operand);
  switch (op) {
    case '<': return balance < b;
    case '=': return balance == b;
    case '>': return balance > b;
    case '?': return balance >= b;
    default: return atLeastOnOther && balance >= b;
  }
}

bool CondNumberOrVar(IScriptPlayer* p, const std::string& text, std::int64_t& out) {
  // -1 stands for "not a number", so a negative literal is also tried as a variable name. out is
  // written even when the result is false: "-5" that names no variable leaves -5 there.
  std::int64_t v = Str_ToInt(text, -1);
  if (v < 0) {
    std::int32_t var = 0;
    if (ConditionOfGetValValue(p, text, var)) v = var;
  }
  out = v;
  return v >= 0;
}

std::string CondTextOrVar(IScriptPlayer* p, const std::string& text) {
  std::string v;
  return ConditionOfGetValValue(p, text, v) ? v : text;
}

std::string CondAnyVarText(IScriptPlayer* p, const std::string& text) {
  if (text.empty()) return text;
  const int n = ScriptVarNo(text);
  if (n < 0) return text;
  std::int64_t i = 0;
  // The integer read comes first and the text read second; a variable that neither can read falls
  // back to its name as written.
  if (ScriptVarReadInt(p, n, text, i)) return std::to_string(i);
  std::string s;
  if (ScriptVarReadText(p, n, text, s)) return s;
  return text;
}

std::int64_t CondInt64(std::string_view text, std::int64_t def) {
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars takes no leading '+', so it is skipped here. "+12" gives 12, while "12a" (not read
  // to its end), a lone "+" and a number beyond 64 bits give def.
  if (b != e && *b == '+') ++b;
  std::int64_t v = 0;
  auto r = std::from_chars(b, e, v);
  if (b == e || r.ec != std::errc() || r.ptr != e) return def;
  return v;
}

void CondStoreInt(IScriptPlayer* p, const std::string& name, std::int64_t value) {
  if (name.empty()) return;
  const int n = ScriptVarNo(name);
  if (n >= 0) ScriptVarWriteInt(p, n, name, value);
}

namespace {
char CondFoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool CondContainsNoCase(std::string_view text, std::string_view part) {
  // An empty part is never contained, unlike with std::string::find. The size test also covers a
  // part longer than the text.
  if (part.empty() || part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < part.size() && CondFoldAscii(text[i + k]) == CondFoldAscii(part[k])) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

bool CondSameNoCase(std::string_view a, std::string_view b) { return SameTextAscii(a, b); }

bool CondFirstThree(std::string_view text, std::string_view word) {
  if (text.size() < 3 || word.size() < 3) return false;
  return SameTextAscii(text.substr(0, 3), word.substr(0, 3));
}

std::int64_t CondGbkLength(std::string_view text) { return static_cast<std::int64_t>(GbkLength(text)); }

bool CondWithList(const std::string& name, const std::function<void(std::vector<std::string>&)>& fn) {
  std::shared_ptr<TScriptFileStore> store = ScriptFileStore();
  if (!store) return false;
  std::shared_ptr<TNpcIoList> list = store->GetNpcIoList(name);
  if (!list) return false;
  std::lock_guard<TNpcIoList> g(*list);
  fn(static_cast<std::vector<std::string>&>(*list));
  return true;
}

namespace {
struct TCondListIndex {
  std::mutex mu;
  // Weak, so the index can tell that the store now hands out another list object without keeping
  // the old one alive.
  std::weak_ptr<TNpcIoList> list;
  std::uint64_t generation = 0;
  std::size_t size = 0;
  std::unordered_set<std::string> keys;
};
}  // namespace

bool CondListHasNoCase(const std::string& name, std::string_view key) {
  std::shared_ptr<TScriptFileStore> store = ScriptFileStore();
  if (!store) return false;
  std::uint64_t generation = 0;
  std::shared_ptr<TNpcIoList> list = store->GetNpcIoList(name, generation);
  if (!list) return false;
  static std::mutex cacheMu;
  static std::unordered_map<std::string, std::shared_ptr<TCondListIndex>> cache;
  std::shared_ptr<TCondListIndex> idx;
  {
    std::lock_guard<std::mutex> g(cacheMu);
    auto& slot = cache[name];
    if (!slot) slot = std::make_shared<TCondListIndex>();
    idx = slot;
  }
  // cacheMu is already released, so building one index does not hold up look-ups of other names.
  // The list is locked before its index; code that takes both must keep this order.
  std::lock_guard<TNpcIoList> g(*list);
  std::lock_guard<std::mutex> gi(idx->mu);
  // A change in memory (a line added or removed by a script) alters the size.
  if (idx->list.lock() != list || idx->generation != generation || idx->size != list->size()) {
    idx->keys.clear();
    // Lines are trimmed and lower-cased, but the key below is only lower-cased, so a caller must
    // pass it without outer blanks.
    for (const std::string& l : *list) idx->keys.insert(LowerAscii(TrimBlanks(l)));
    idx->list = list;
    idx->generation = generation;
    idx->size = list->size();
  }
  return idx->keys.count(LowerAscii(key)) != 0;
}

bool CondChangeList(const std::string& name, const std::function<bool(std::vector<std::string>&)>& fn) {
  std::shared_ptr<TScriptFileStore> store = ScriptFileStore();
  if (!store) return false;
  std::shared_ptr<TNpcIoList> list = store->GetNpcIoList(name);
  if (!list) return false;
  std::lock_guard<TNpcIoList> g(*list);
  // The save replaces the file whole (a failure is logged, the change stays
  // in memory).
  if (fn(static_cast<std::vector<std::string>&>(*list))) store->SaveNpcIoList(name, *list);
  // Tells that the list was found and fn ran, not that anything was changed or saved.
  return true;
}

bool CondListNameOk(TNormNpc& npc, IScriptPlayer* p, const TQuestConditionInfo& info, const std::string& name,
                    const std::string& relative, const char* word) {
  bool bad = name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
  // Walks the folders of the name as it lies under the root: ".." may go
  // up, never above the root.
  int depth = 0;
  std::size_t start = 0;
  while (!bad && start <= relative.size()) {
    std::size_t end = relative.find_first_of("/\\", start);
    if (end == std::string::npos) end = relative.size();
    const std::string_view part(relative.data() + start, end - start);
    // "a/../b" runs through depths 1, 0, 1 and passes; "a/../../b" reaches -1 and is refused, even
    // though a later folder would raise the depth again. Empty parts and "." leave the depth
    // alone.
    if (part == "..") bad = --depth < 0;
    else if (!part.empty() && part != ".") ++depth;
    start = end + 1;
  }
  if (bad) ScriptConditionError(npc, p, info, word);
  return !bad;
}

void CondMissing(const char* what) {
  static std::mutex mu;
  static std::set<std::string> seen;
  {
    std::lock_guard<std::mutex> g(mu);
    // The text itself is the key, so each subject is logged once per process, whichever thread
    // comes first.
    if (!seen.insert(what).second) return;
  }
  OutErrorLog(std::string("[脚本] condition read not installed, its tests are false: ") + what);
}

}  // namespace quarn
