/*
 * Keeps the break-defence rules in a slot vector with a hash index by key, and turns them into the
 * lines of their text file. Lookups go through the index to a slot, so adding and removing must
 * keep the two in step. FindSkillDecAcDun reads the published table and hands the caller a copy of
 * one rule. Saving formats the slots and passes them on with the test that tells entry lines from
 * notes.
 */
#include "magic/skillcfg/SkillSideTables.h"

#include <string_view>

#include "config/ConfigStore.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/ProgramDir.h"

namespace quarn {

namespace {
constexpr const char* kSkillDecAcDunFile = "SkillDecACDun.txt";
// The reader's field separators: a line of nothing else names no entry.
constexpr const char* kSkillDecAcDunSeparators = " /,\t";
}  // namespace

const TSkillDecACDunInfo* TSkillDecAcDunList::Find(const std::string& key) const {
  auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : &m_slots[it->second].info;
}

// The pointer leads into the slot vector: an Add may move the vector's storage and a Remove may
// refill the slot, so don't hold it across either.
TSkillDecACDunInfo* TSkillDecAcDunList::Find(const std::string& key) {
  auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : &m_slots[it->second].info;
}

bool TSkillDecAcDunList::Add(std::string key, TSkillDecACDunInfo info) {
  if (m_index.count(key)) return false;
  // The size before the push is the position the new slot will get, so this line has to come
  // first.
  m_index.emplace(key, m_slots.size());
  m_slots.push_back({std::move(key), std::move(info)});
  return true;
}

bool TSkillDecAcDunList::Remove(const std::string& key) {
  auto it = m_index.find(key);
  if (it == m_index.end()) return false;
  const std::size_t freed = it->second;
  m_index.erase(it);
  // Slots A, B, C without A become C, B, and C is indexed at 0. The last slot skips this, since it
  // would be moved onto itself and indexed again after its removal.
  if (freed + 1 != m_slots.size()) {
    m_slots[freed] = std::move(m_slots.back());
    m_index[m_slots[freed].key] = freed;
  }
  m_slots.pop_back();
  return true;
}

TSkillSideTables& SkillSideTables() {
  static TSkillSideTables t;
  return t;
}

bool FindSkillDecAcDun(const std::string& sSkillName, TSkillDecACDunInfo& rule) {
  auto t = SkillSideTables().SkillDecAcDunList.Get();
  const TSkillDecACDunInfo* d = t->Find(sSkillName);
  // A rule that is listed but switched off counts as absent, and `rule` keeps what the caller had
  // in it.
  if (!d || !d->bUse) return false;
  rule = *d;
  return true;
}

std::string SkillDecAcDunPath() {
  const TGameConfig* c = g_DataConfig.Get();
  const std::string envir = ProgramPath(c ? c->sEnvirDir : std::string(".\\Envir\\")).string();
  return FileInFolder(FolderPath(envir), kSkillDecAcDunFile);
}

std::vector<std::string> SkillDecAcDunLines(const TSkillDecAcDunList& list) {
  std::vector<std::string> lines;
  lines.reserve(list.size());
  const auto& slots = list.Slots();
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
    const TSkillDecACDunInfo& d = it->info;
    lines.push_back(it->key + "," + (d.bUse ? "1" : "0") + "," + std::to_string(d.nPlayAcRate) + "," +
                    std::to_string(d.nMonAcRate) + "," + std::to_string(d.nHeroAcRate) + "," +
                    std::to_string(d.nPlayDunRate) + "," + std::to_string(d.nMonDunRate) + "," +
                    std::to_string(d.nHeroDunRate));
  }
  return lines;
}

bool IsSkillDecAcDunRecordLine(const std::string& line) {
  const std::string_view t = TrimBlanks(line);
  return !t.empty() && t.front() != ';' && t.find_first_not_of(kSkillDecAcDunSeparators) != std::string_view::npos;
}

bool SaveSkillDecAcDunFile(const TSkillDecAcDunList& list) {
  // Written back in the encoding it was read in; its comment lines (the
  // column titles the loader writes into a new file among them) stay.
  return SaveListKeepingNotes(SkillDecAcDunPath(), IsSkillDecAcDunRecordLine, SkillDecAcDunLines(list),
                              TTextEncoding::Gbk);
}

}  // namespace quarn
