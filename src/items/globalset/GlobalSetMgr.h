#pragma once
// The global settings table (`G_GlobalSet`): the rows of
// Data\cfg_globalset.xls by vartype, each with an integer value, two
// integer parameters and a text. Loads and saves refresh the client copy
// "cfg_globalset". Readers never lock: every change publishes a whole new
// table; the replaced one is released later.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarn {

class TKRExcel;

struct TGlobalSetRec {
  std::int32_t Fid = 0;
  std::int64_t Fvartype = 0;
  std::int32_t Fvalue = 0;
  std::int32_t Fp1 = 0;
  std::int32_t Fp2 = 0;
  std::string Fps;
  std::string FDesc;
  std::int32_t FFlag = 0;  // 1: shown in the editor
};

class TGlobalSetMgr {
 public:
  TGlobalSetMgr();
  ~TGlobalSetMgr();
  TGlobalSetMgr(const TGlobalSetMgr&) = delete;
  TGlobalSetMgr& operator=(const TGlobalSetMgr&) = delete;

  // Rows scanned, or -1 when the file does not exist (the rows in use stay)
  // or cannot be read (logged).
  int LoadConfig();
  // Writes the current values into the file through `book` (the editor's
  // workbook); the previous file is kept as "<name>.bak". The workbook's
  // save result, or -1 when the file does not exist or cannot be read.
  int SaveConfig(TKRExcel& book);

  std::int32_t GetValueFromKey(std::int64_t avKey, std::int32_t avValueDef) const;
  std::string GetPSFromKey(std::int64_t avKey, const std::string& avStrDef) const;
  // A copy of the row; false when none (the later of two rows wins).
  bool GetRec(std::int64_t avVartype, TGlobalSetRec& out) const;
  // Copies of the rows whose FFlag is 1, in sheet order.
  std::vector<TGlobalSetRec> GetData() const;
  // Replaces rows by vartype (the editor's changes) and publishes the table.
  void ApplyRows(const std::vector<TGlobalSetRec>& changed);
  std::size_t Count() const;

 private:
  struct TTable {
    std::vector<TGlobalSetRec> rows;                  // sheet order
    std::unordered_map<std::int64_t, std::size_t> byType;  // the later row wins
  };
  const TGlobalSetRec* Find(std::int64_t vartype) const;
  void PublishTable(std::unique_ptr<TTable> t);

  std::atomic<const TTable*> m_cur{nullptr};
  std::unique_ptr<TTable> m_own;
  std::recursive_mutex m_writeMu;
};

TGlobalSetMgr* GlobalSet();
void SetGlobalSet(TGlobalSetMgr* g);

}  // namespace quarn
