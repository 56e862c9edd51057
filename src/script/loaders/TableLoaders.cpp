// The level, task, mail, cross-server value and quiz tables.
#include <stdexcept>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/mail/MailList.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/wire/HUtil32.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/LoaderTables.h"
#include "script/loaders/SheetCells.h"
#include "world/settings/WorldSettings.h"

namespace quarn {

namespace {

// Exactly `n` strict integers split at "#" (a missing part fails).
void StrictTriple(const std::string& cell, std::int32_t (&out)[3]) {
  // GetValidStr3 puts the text before the first separator into part and returns what follows it,
  // so "10#20#30" fills out with 10, 20 and 30 in turn.
  std::string rest = cell, part;
  for (int i = 0; i < 3; ++i) {
    rest = GetValidStr3(rest, part, "#");
    out[i] = static_cast<std::int32_t>(StrictInt(part));
  }
}

// The pieces of a delimited list cell: "|" and blanks separate, double
// quotes group.
std::vector<std::string> DelimitedPieces(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // For example, 1#2|"a b" gives two pieces, 1#2 and a b: the quoted one keeps its blank, which
  // would otherwise end it.
  while (i < s.size()) {
    while (i < s.size() && (s[i] == '|' || static_cast<unsigned char>(s[i]) <= ' ')) ++i;
    if (i >= s.size()) break;
    std::string piece;
    if (s[i] == '"') {
      ++i;
      while (i < s.size() && s[i] != '"') piece += s[i++];
      // Steps over the closing quote. A cell that ends inside quotes has none to skip, and the
      // text read so far becomes the piece.
      if (i < s.size()) ++i;
    } else {
      while (i < s.size() && s[i] != '|' && static_cast<unsigned char>(s[i]) > ' ') piece += s[i++];
    }
    // An empty pair of quotes still yields an empty piece, while a run of separators yields
    // nothing because the skip above swallows it.
    out.push_back(std::move(piece));
  }
  return out;
}

}  // namespace

// Rows are gathered in local lists first; the config and the shared level tables are touched only
// after the whole scan. Unlike the other loaders here, which return -1, this one throws when its
// sheet cannot be opened.
int TFrmDB::LoadLevelInfo() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_level.xls", t, false)) throw std::runtime_error("---> 文件：" + t.sPath + " 不存在！");
  const TXlsSheet& s = t.Sheet();
  auto list = std::make_shared<TLevelList>();
  std::vector<std::pair<std::int32_t, std::int64_t>> exps;
  int rows = ScanTableRows(s, [&](int r) {
    try {
      TAbilLevelRow row;
      row.nLevel = s.GetAsInteger(0, r);
      row.nExp = s.GetAsInt64(1, r);
      std::string rest = s.GetAsString(2, r), entry;
      // The cell holds entries of job, id and value: 1#2#30|3#4#50 gives job 1, id 2, value 30,
      // then job 3, id 4, value 50. Entries left empty by a doubled bar are skipped, but a part
      // that is no integer fails the row.
      while (!rest.empty()) {
        rest = GetValidStr3(rest, entry, "|");
        if (entry.empty()) continue;
        TAddAbilInfo a;
        std::string part, e = GetValidStr3(entry, part, "#");
        a.btJob = static_cast<std::int32_t>(StrictInt(part));
        e = GetValidStr3(e, part, "#");
        a.btID = static_cast<std::int32_t>(StrictInt(part));
        GetValidStr3(e, part, "#");
        a.nValue = StrictInt(part);
        row.attList.push_back(std::move(a));
      }
      StrictTriple(s.GetAsString(3, r), row.Arrweight);
      StrictTriple(s.GetAsString(4, r), row.ArrWearWeight);
      StrictTriple(s.GetAsString(5, r), row.ArrHandWeight);
      // The range test guards the index into dwNeedExps below. A row outside the range sets no
      // experience there but still joins the level list. If a level occurs twice, the later row's
      // value wins, since exps is applied in row order.
      if (row.nLevel >= 1 && row.nLevel <= kMaxExpLevel) exps.emplace_back(row.nLevel, row.nExp);
      list->m_Rows.push_back(std::move(row));
    } catch (const std::invalid_argument& e) {
      // Adds the sheet position to a number error, so that the message leads to the cell's row.
      throw std::runtime_error(t.Where(r, e.what()));
    }
  });
  // All levels are written in one Modify call instead of one per row. With no usable level the
  // config is not modified at all.
  if (!exps.empty())
    g_DataConfig.Modify([&](TGameConfig& c) {
      for (const auto& [lv, exp] : exps) c.dwNeedExps[static_cast<std::size_t>(lv)] = static_cast<std::uint64_t>(exp);
    });
  // Both receivers below get the same read-only table, so they cannot disagree about a level. The
  // list must not be written to from here on. Publishing takes pub first, because the move into
  // Swap empties it.
  std::shared_ptr<const TLevelList> pub = list;
  PublishLoadedLevelTable(pub);
  LoaderTables().LevelList.Swap(std::move(pub));
  return rows;
}

int TFrmDB::LoadNewTaskConfig() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_newtask.xls", t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  auto list = std::make_shared<std::vector<TNewTaskInfo>>();
  int rows = ScanTableRows(s, [&](int r) {
    TNewTaskInfo n;
    n.ID = s.GetAsInteger(0, r);
    n.TaskTitle = s.GetAsString(1, r);
    n.pickinfo = s.GetAsString(2, r);
    n.haveinfo = s.GetAsString(3, r);
    n.Completeinfo = s.GetAsString(4, r);
    // Each piece is status, id, X and Y. For example, 1#20#5#6|0#21 gives the effects 1, 20, 5, 6
    // and 0, 21, 0, 0: missing parts become 0 and do not fail the load, unlike the strict numbers
    // of the level table.
    for (const std::string& piece : DelimitedPieces(s.GetAsString(5, r))) {
      TTaskEffect e;
      std::string part, rest = GetValidStr3(piece, part, "#");
      e.Effect_Status = IntOr(part, 0);
      rest = GetValidStr3(rest, part, "#");
      e.Effect_Id = IntOr(part, 0);
      rest = GetValidStr3(rest, part, "#");
      e.Effect_X = IntOr(part, 0);
      GetValidStr3(rest, part, "#");
      e.Effect_Y = IntOr(part, 0);
      n.TaskEffect.push_back(e);
    }
    n.ShowOrder = IntOr(s.GetAsString(6, r), 0);
    list->push_back(std::move(n));
  });
  // The players' task messages read the same table through the records.
  PublishNewTaskInfoList(std::make_shared<const TNewTaskInfoList>(*list));
  // The records were given their own copy of the rows above. That copy has to come before this
  // move, which empties list.
  LoaderTables().NewTaskInfoList.Swap(std::move(list));
  return rows;
}

int TFrmDB::LoadMailInfo() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_mail.xls", t, false)) return -1;
  // The list lives in the user engine's mail service, so without an engine there is nowhere to put
  // it and the rows are not read.
  TUserEngineServices* svc = m_links.Services ? m_links.Services() : nullptr;
  if (!svc) {
    OutErrorLog("[FrmDB] LoadMailInfo: the user engine does not exist; the configured mails are not loaded");
    return -1;
  }
  const TXlsSheet& s = t.Sheet();
  auto list = std::make_shared<TMailList>();
  ScanTableRows(s, [&](int r) {
    auto m = std::make_unique<TMailConfig>();
    m->nID = s.GetAsInteger(0, r);
    m->sSendName = s.GetAsString(1, r);
    m->sLable = s.GetAsString(2, r);
    m->sItemList = s.GetAsString(3, r);
    m->sMemo = s.GetAsString(4, r);
    list->Add(std::move(m));
  });
  // The count is taken while list is still owned here; after the move below it could not be asked.
  int n = static_cast<int>(list->Count());
  // The old list is fetched before it is replaced and then handed to DelayReleaseTable, so this
  // function does not simply drop it on return.
  std::shared_ptr<const TMailList> old = svc->Mail.MailList();
  svc->Mail.SetMailList(std::move(list));
  if (old) DelayReleaseTable(std::move(old));
  return n;
}

int TFrmDB::LoadKuaFuVal() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_kuafuval.xls", t, false)) return -1;
  if (!g_KuaFuVal) return -1;
  const TXlsSheet& s = t.Sheet();
  // Reads a fixed block of 51 rows, so blank rows inside it do not end the read. Column 1 is added
  // with 2 and column 2 with 1, and either cell may be empty on its own. Values go straight into
  // the live object; no new table is built and swapped in.
  for (int r = 2; r <= 52; ++r) {
    std::string a = s.GetAsString(1, r), b = s.GetAsString(2, r);
    if (!a.empty()) g_KuaFuVal->AddVal(a, 2);
    if (!b.empty()) g_KuaFuVal->AddVal(b, 1);
  }
  return static_cast<int>(g_KuaFuVal->NameCount());
}

int TFrmDB::LoadAntiRobotQuestion() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  // A missing sheet keeps the questions in use.
  if (!OpenDataTable("cfg_AntiRobotQuestion.xls", t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  auto list = std::make_shared<std::vector<TAntiRobotNode>>();
  ScanTableRows(s, [&](int r) {
    TAntiRobotNode n;
    // An index or answer that is no integer loads as -1 and the row is kept.
    n.nIdx = IntOr(s.GetAsString(0, r), -1);
    n.sQuestionName = s.GetAsString(1, r);
    // Columns 2 to 5 fill the four sQuestion texts, which is why the answer is read from column 6.
    for (int i = 0; i < 4; ++i) n.sQuestion[i] = s.GetAsString(2 + i, r);
    n.nAnswer = IntOr(s.GetAsString(6, r), -1);
    n.sBak = s.GetAsString(7, r);
    list->push_back(std::move(n));
  });
  int n = static_cast<int>(list->size());
  LoaderTables().AntiRobotQuestion.Swap(std::move(list));
  return n;
}

}  // namespace quarn
