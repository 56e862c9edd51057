#pragma once
// The editing model of the two monster sheets, Data\cfg_monster.xls (the
// monsters) and Data\cfg_monattack.xls (their attacks): both sheets loaded
// into lists of plain records, look-ups by id, the attack picker's text,
// and one changed, new or deleted record written back into its sheet, the
// file kept once as "<name>.bak" before the first save of the process.
// The server's own monster table is loaded by the data loaders, not here.
//
// What the editor's dialog boxes said becomes logged results: every
// message is written to the log and kept in Messages() until the next
// operation starts. Runs on the main thread (the web console's forms).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "items/sheet/KRExcel.h"

namespace quarn {

// One row of cfg_monster.xls; the fields in column order (1 to 27).
struct TMonsterData {
  std::int32_t Idx = 0;
  std::string Name;
  std::int32_t Race = 0;
  std::int32_t RaceImg = 0;
  std::int32_t Appr = 0;
  std::int32_t Lvl = 0;
  std::int32_t Undead = 0;
  std::int32_t CoolEye = 0;
  std::int32_t Exp = 0;
  std::string Attribute;
  std::int32_t SPEED = 0;
  std::int32_t HIT = 0;
  std::int32_t WALK_SPD = 0;
  std::int32_t WALKSTEP = 0;
  std::int32_t WALKWAIT = 0;
  std::int32_t ATTACK_SPD = 0;
  std::string Desc;
  std::int32_t Color = 0;
  std::int32_t RehealthCd = 0;
  std::int32_t MonType = 0;
  std::int32_t ViewRange = 0;
  std::int32_t DropType = 0;
  std::int32_t Through = 0;
  std::int32_t boIsBoss = 0;
  std::int32_t GuardRange = 0;
  std::string sMonParam1;
  std::string Custommonster;
  bool bMod = false;     // changed or new: to be written
  bool bDelete = false;  // to be deleted from the sheet and the list
};

// One row of cfg_monattack.xls; the fields in column order (1 to 20).
struct TMonAttackData {
  std::int32_t nID = 0;
  std::string Presenteffect;
  std::string sCondition;
  std::int32_t nType = 0;
  std::int32_t nFlag = 0;
  std::int32_t nTargetType = 0;
  std::int32_t nMutilEff = 0;
  std::int32_t nDistance = 0;
  std::string sRange;
  std::string sPower;
  std::int32_t nRealHarm = 0;
  std::string sPoison;
  std::string sEffect;
  std::string sSuck;
  std::string sPush;
  std::string sRecall;
  std::string sAttr;
  std::string sBuff;
  std::string sDesc;
  std::string sDetailDesc;
  bool bMod = false;
  bool bDelete = false;
};

// One sheet column of a record: its header name and either an integer or
// a text field.
template <class T>
struct TSheetColumn {
  const char* name;
  std::int32_t T::*num;  // null for a text column
  std::string T::*text;  // null for a number column
};
const std::vector<TSheetColumn<TMonsterData>>& MonsterColumns();
const std::vector<TSheetColumn<TMonAttackData>>& MonAttackColumns();

// A message the editor shows: its text and caption.
struct TMonDataMessage {
  std::string text;
  std::string caption;
};

class TMonsterDataManager {
 public:
  TMonsterDataManager();
  ~TMonsterDataManager();
  TMonsterDataManager(const TMonsterDataManager&) = delete;
  TMonsterDataManager& operator=(const TMonsterDataManager&) = delete;

  std::vector<std::unique_ptr<TMonsterData>> MonsterList;
  std::vector<std::unique_ptr<TMonAttackData>> MonAttackList;

  // The backups of the two files have been made.
  bool m_bBackupMon = false;
  bool m_bBackupMonAttack = false;

  // Clear, LoadMon, and LoadMonAttack when that succeeded.
  bool LoadMonData();
  bool LoadMon();
  bool LoadMonAttack();
  // Writes one record into its sheet (false when nothing was written); a
  // deleted record leaves its list and is freed.
  bool SaveMon(TMonsterData* record);
  bool SaveMonAttack(TMonAttackData* record);

  TMonsterData* GetMonster(std::int32_t idx) const;
  TMonAttackData* GetMonAttack(std::int32_t id) const;
  std::int32_t GetMonMaxIdx() const;
  std::int32_t GetMAttackMaxID() const;
  // "id.desc" of the listed attacks joined by ","; every attack with empty
  // ids, else those whose id, wrapped in the separator, occurs in the
  // wrapped ids.
  std::string GetMonAttackList(std::string_view ids, std::string_view separator) const;
  // Another monster record has exactly this record's name.
  bool CheckName(const TMonsterData* record) const;
  void Clear();
  static int CompareMon(const TMonsterData& a, const TMonsterData& b);

  // The messages of the last operation (oldest first).
  const std::vector<TMonDataMessage>& Messages() const { return m_messages; }
  void ClearMessages() { m_messages.clear(); }

 private:
  void ShowMessage(std::string text, std::string caption);

  TKRExcel m_book;  // the editor's own workbook
  std::vector<TMonDataMessage> m_messages;
};

// The program's model (null while none exists), made at process start and
// freed at its end.
TMonsterDataManager* MonData();
void CreateMonData();
void FreeMonData();

// The files of the two sheets under the environment's data folder.
inline constexpr const char* kMonsterSheet = "cfg_monster.xls";
inline constexpr const char* kMonAttackSheet = "cfg_monattack.xls";

}  // namespace quarn
