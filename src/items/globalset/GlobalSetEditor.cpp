/*
 * Turns the flagged settings rows into a grid of texts and takes an edited grid back in two
 * phases. LoadGrid and Save share one column order, the one Headers() names. Save compares each
 * grid row with the running record, gathers those that differ, then hands them to the table
 * manager in one call before asking it to write the workbook.
 */
#include "items/globalset/GlobalSetEditor.h"

#include "foundation/Log.h"
#include "foundation/wire/HUtil32.h"
#include "items/globalset/GlobalSetMgr.h"

namespace quarn {

namespace {

// A whole 32-bit number (optional sign, decimal digits, blanks around).
bool WholeNumber(const std::string& text, std::int32_t& out) {
  std::size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  std::string t = text.substr(a, b - a);
  std::size_t digits = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  // Ten digits are enough for 2147483647 and keep the 64-bit conversion from overflowing.
  // "2147483648" passes here and fails the range test below.
  if (t.size() <= digits || t.size() - digits > 10 || !IsStringNumber(std::string_view(t).substr(digits))) return false;
  std::int64_t v = Str_ToInt64(t, 0);
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

std::string Cell(const std::vector<std::string>& row, std::size_t i) { return i < row.size() ? row[i] : std::string(); }

}  // namespace

const std::vector<std::string>& TGlobalSetEditor::Headers() {
  static const std::vector<std::string> h{"参数标号", "参数描述", "参数值(Value)", "参数值(P1)", "参数值(P2)", "参数值(PS)"};
  return h;
}

std::vector<std::vector<std::string>> TGlobalSetEditor::LoadGrid() const {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : m_mgr.GetData())
    out.push_back({std::to_string(r.Fvartype), r.FDesc, std::to_string(r.Fvalue), std::to_string(r.Fp1),
                   std::to_string(r.Fp2), r.Fps});
  return out;
}

TGlobalSetEditResult TGlobalSetEditor::Save(const std::vector<std::vector<std::string>>& grid) {
  TGlobalSetEditResult res;
  std::vector<TGlobalSetRec> changed;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const auto& row = grid[i];
    std::int32_t key = Str_ToInt(Cell(row, 0), 0);
    TGlobalSetRec rec;
    if (key == 0 || !m_mgr.GetRec(key, rec) || rec.FFlag != 1) continue;
    // The comparison is by text, so "05" against a stored 5 counts as an edit and is applied as 5.
    if (Cell(row, 1) == rec.FDesc && Cell(row, 2) == std::to_string(rec.Fvalue) &&
        Cell(row, 3) == std::to_string(rec.Fp1) && Cell(row, 4) == std::to_string(rec.Fp2) && Cell(row, 5) == rec.Fps)
      continue;
    std::int32_t nums[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
      if (!WholeNumber(Cell(row, static_cast<std::size_t>(2 + c)), nums[c])) {
        res.message = StrFormat("第%zu行(参数标号 %d)的%s不是整数，未保存任何修改。", i + 1, key,
                                Headers()[static_cast<std::size_t>(2 + c)].c_str());
        return res;
      }
    // rec is a copy from GetRec, so Fid, Fvartype and FFlag keep their running values.
    rec.FDesc = Cell(row, 1);
    rec.Fvalue = nums[0];
    rec.Fp1 = nums[1];
    rec.Fp2 = nums[2];
    rec.Fps = Cell(row, 5);
    changed.push_back(std::move(rec));
  }
  if (changed.empty()) return res;
  // Must come before SaveConfig, which takes the values it writes from the published table. When
  // the write fails, the new values stay in use: changed is true, saved false.
  m_mgr.ApplyRows(changed);
  res.changed = true;
  int rc = m_mgr.SaveConfig(m_book);
  res.saved = rc >= 0;
  res.message = res.saved ? std::string(kGlobalSetSaved) +
                                "（只写回数值和文字，表格格式与公式不保留；原文件另存为 cfg_globalset.xls.bak）"
                          : kGlobalSetSaveFailed;
  return res;
}

}  // namespace quarn
