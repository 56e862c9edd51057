#pragma once
// The custom magic editor's model: every magic definition as the four rows
// that describe it in the data folder's sheets, joined by the magic id:
//   cfg_magic.xls          TMagicTable      (the server's magic table)
//   cfg_magicinfo.xls      TMagicInfoTable  (the client's view)
//   cfg_magiccustom.xls    TMagicCustomTable (custom magics only)
//   cfg_skill_present.xls  TSkillTable chain (the effect groups)
// It hands out new magic and effect-group ids, copies magics, and loads and
// writes the sheets. It is the editor's own copy: the running world never
// sees it; the server reads the sheets only when the operator reloads them
// (menu reload-magicdb, reload-custommagic).
//
// Use (main loop only, no locks; the console's forms):
//   TMagicDataManager& m = *MagicData();
//   if (!m.LoadMagicData()) show m.Messages();     // a failed load keeps the old model
//   TMagicData* d = m.TryGetMagicData(1201);        // or: new TMagicData, m.NewMagicID(),
//                                                   //     m.Add(std::move(d)), m.NewSkillGroup(*d)
//   edit d->Magic / d->MagicInfo / d->MagicCustom / d->SkillGroup;
//   d->bMod = true;   (or d->bDelete = true)
//   if (!m.SaveMagicData(d)) show m.Messages();     // a deleted magic is freed on success
//
// Sheets: the first worksheet; rows from the top; a blank column A ends the
// table, "//" rows are skipped, the key is the integer of column A (0 when
// it is none). Columns are data (MagicColumns() etc.). A save writes every
// sheet it needs or none: each sheet goes to a temporary file and all are
// put in place only once every one was written. Before a sheet's first
// write of the run it is copied once to "<file>.bak" (never over an older
// one). Messages (missing, unreadable or locked file, bad row) are logged
// and kept in Messages() until the next operation.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The editor's own names (the live tables of the engine use some of the
// same names for other types).
namespace quarn::magicedit {

// The cfg_magic.xls row.
struct TMagicTable {
  std::int32_t MagID = 0;
  std::string MagName;
  std::int32_t EffectType = 0;
  std::int32_t Effect = 0;
  std::int32_t Spell = 0;
  std::int64_t Power = 0;
  std::int64_t Maxpower = 0;
  std::int64_t DefSpell = 0;
  std::int64_t DefPower = 0;
  std::int64_t DefMaxPower = 0;
  std::uint8_t Job = 0;  // 99: every job
  std::int32_t Need[10] = {};   // [j - 1]: level needed for skill level j (1..10)
  std::int32_t Train[10] = {};  // [j - 1]: training points of skill level j
  std::int32_t Delay = 0;
  std::int32_t SkillCD = 0;
  std::string QSkill;
  std::int32_t ActRange = 0;
  std::string ActRate;
  std::uint8_t Descr = 0;
  std::string DelayShowHP;  // "delay#distance", the server's delay column
  std::string Formula;      // the power formula
  // Not saved: no column carries them (they last until the next load).
  std::int32_t ActID = 0;
  std::uint8_t SpellPointType = 0;
  std::uint8_t IgnBuffType = 0;

  bool operator==(const TMagicTable&) const = default;
};

// The cfg_magicinfo.xls row (columns A..Y in field order).
struct TMagicInfoTable {
  std::int32_t MagID = 0;
  std::int32_t SkillGroup = 0;  // the head effect group, normally the magic id
  std::string MagName;
  std::uint8_t Job = 0;
  std::string Desc;
  std::uint8_t priority = 0;
  std::uint8_t Magtype = 0;
  std::int32_t icon = 0;
  std::uint8_t launchmode = 0;
  std::uint8_t launchmode_pc = 0;
  std::uint8_t action = 0;
  std::int32_t autoMinDis = 0;
  std::int32_t minDis = 0;
  std::int32_t maxDis = 0;
  std::uint8_t bestPos = 0;
  std::uint8_t isline = 0;
  std::uint8_t locktarget = 0;
  std::uint8_t isonoff = 0;
  std::uint8_t addition = 0;
  std::int32_t maxDis_pc = 0;
  std::int32_t skilltype = 0;
  std::int32_t magiclock = 0;
  std::uint8_t replace = 0;
  std::string HeroMagicName;
  std::int32_t forceDis = 0;

  bool operator==(const TMagicInfoTable&) const = default;
};

// The cfg_magiccustom.xls row. The parameter texts are kept as the sheet
// holds them (their inner formats belong to the editor pages and to the
// server's custom magic loader).
struct TMagicCustomTable {
  std::int32_t MagID = 0;
  std::string MagName;
  std::uint8_t CMType = 0;
  std::uint8_t ComputeAttr = 0;
  std::uint8_t TargetType = 0;
  std::uint8_t RealHarm = 0;
  std::string ItemCond;
  std::uint8_t EveryEffect = 0;
  std::string Tip;
  std::string SingleParam, RangeParam, LineParam, ArcParam, MapEvent, PoisonParam, EffectParam, SuckParam,
      PushParam, RevivalParam, BlueBloodParam, SpaceMoveParam, DuranceParam, RecallParam, ShieldParam, AttrParam,
      BuffParam;
  std::string UseLimit;
  std::uint8_t Warrior = 0;
  std::int32_t AttRangeID = 0;
  // Column AE. Column AD is the hint players see and is never written here.
  std::uint8_t AttPowerType = 0;

  bool operator==(const TMagicCustomTable&) const = default;
};

// One effect group (a cfg_skill_present.xls row).
struct TSkillTable {
  std::int32_t id = 0;
  std::string name;
  std::uint8_t jobtype = 0;
  std::int32_t launchID = 0;
  std::int32_t flyID = 0;
  std::int32_t hitID = 0;
  std::uint8_t launchDir = 0;
  std::uint8_t flyDir = 0;
  std::uint8_t hitDir = 0;
  std::int32_t delaytime = 0;
  std::int32_t flyDelayTime = 0;
  std::int32_t hitDelayTime = 0;
  std::int32_t pos = 0;
  std::int32_t Apprtype = 0;
  std::uint8_t hitPos = 0;
  std::int32_t flySpeed = 0;
  std::uint8_t needTarget = 0;
  std::int32_t linkSkill = 0;  // the next group's id; -1 ends a written chain
  std::uint8_t skillgensui = 0;
  bool bMod = false;     // unused by the model
  bool bDelete = false;  // set by the editor: the next save removes its row and drops it

  bool operator==(const TSkillTable&) const = default;
};

// One magic: its four rows. A magic's groups form a chain, the head first:
// the head's id is the magic id, further groups magic id * 100 + n.
class TMagicData {
 public:
  std::int32_t iMagicID = 0;
  bool bSys = false;  // a default magic (id up to 1200): never deleted, no custom row written
  TMagicTable Magic;
  TMagicInfoTable MagicInfo;
  TMagicCustomTable MagicCustom;
  std::vector<std::unique_ptr<TSkillTable>> SkillGroup;  // chain order, head first
  bool bMod = false;     // edited: SaveMagicData writes it
  bool bDelete = false;  // SaveMagicData deletes its rows and frees it

  // A deep copy under a new id (flags clear), not put into the model:
  // Magic.MagID, MagicInfo.MagID/SkillGroup, MagicCustom.MagID become the
  // new id; the groups get ids from the model (new id, new id*100+1, ...).
  // Copied linkSkill values name the source's groups until written.
  // Null when the model hands out no head group id (then nothing is kept).
  std::unique_ptr<TMagicData> CopyMagic(std::int32_t iNewMagicID, class TMagicDataManager& model) const;
};

// A message the editor shows: its text and caption.
struct TMagicDataMessage {
  std::string text;
  std::string caption;
};

struct TMagicBookCache;

class TMagicDataManager {
 public:
  TMagicDataManager();
  ~TMagicDataManager();
  TMagicDataManager(const TMagicDataManager&) = delete;
  TMagicDataManager& operator=(const TMagicDataManager&) = delete;

  std::vector<std::unique_ptr<TMagicData>> MagicDataList;  // load order; new magics at the end
  std::set<std::int32_t> SkillGroupUsed;                    // group ids known to be taken (only grows)
  std::int32_t m_iMaxMagicID = kFirstMaxMagicID;            // highest magic id seen (only grows)
  static constexpr std::int32_t kFirstMaxMagicID = 1200;
  // Ids below this are default magics. Custom magics are numbered from
  // kFirstMaxMagicID + 1 (the first new id, 1201), as the server's custom
  // magic engine takes every id above 1200: a saved new magic must load
  // back as a custom one, or its custom row would be hidden and never
  // written again.
  static constexpr std::int32_t kFirstCustomID = kFirstMaxMagicID + 1;
  // cfg_magiccustom.xls rows below this key are not read.
  static constexpr std::int32_t kFirstCustomRowKey = 1000;

  // Each sheet's backup copy was made during this run.
  bool m_bBackupMagic = false;
  bool m_bBackupMagicInfo = false;
  bool m_bBackupMagicCustom = false;
  bool m_bBackupSkillPresent = false;

  // Frees every magic; SkillGroupUsed and m_iMaxMagicID keep their values.
  void Clear() { MagicDataList.clear(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(MagicDataList.size()); }
  // The first magic with that id; null when none.
  TMagicData* TryGetMagicData(std::int32_t iMagicId) const;
  // Appends a magic the editor made (new or copied); returns it.
  TMagicData* Add(std::unique_ptr<TMagicData> magic);

  // From m_iMaxMagicID + 1 up: the first id held by no magic and not in
  // SkillGroupUsed. Changes nothing.
  std::int32_t NewMagicID() const;
  // A free group id for the magic, recorded in SkillGroupUsed; -1 when
  // none. bFirst: the magic id itself (-1 when taken); otherwise the first
  // magic id * 100 + n (n = 1, 2, ...) not taken.
  std::int32_t NewSkillGroupID(std::int32_t iMagicID, bool bFirst);
  // A new group appended to the magic (name and job from Magic, job 99
  // gives 3, linkSkill 0); null when no id is free.
  TSkillTable* NewSkillGroup(TMagicData& magic);

  // Reads the four sheets in order (magic, info, custom, groups) into a new
  // model and puts it in place when all four read; on the first failure
  // the previous model stays and the reason is in Messages().
  bool LoadMagicData();
  // Writes one magic marked bMod (rows updated in place or appended) or
  // bDelete (its rows deleted, then the magic leaves the model and is
  // freed). Groups marked bDelete lose their rows and leave the magic's
  // list on success (the chain is rebuilt without them). False, with
  // nothing written, when it is neither, or when a sheet is missing,
  // unreadable or cannot be written.
  bool SaveMagicData(TMagicData* magic);

  const std::vector<TMagicDataMessage>& Messages() const { return m_messages; }
  void ClearMessages() { m_messages.clear(); }
  // Adds a message (logged) to Messages().
  void ShowMessage(std::string text, std::string caption);

 private:
  std::vector<TMagicDataMessage> m_messages;
  // The workbooks as this model last read or wrote them, each with the
  // identity its file had then: a save takes one whose file is unchanged
  // instead of reading the file again.
  std::unique_ptr<TMagicBookCache> m_books;
};

// The program's model, made at process start (null before and after).
TMagicDataManager* MagicData();
void CreateMagicData();
void FreeMagicData();

// The sheets' files in the environment's data folder.
inline constexpr const char* kMagicSheet = "cfg_magic.xls";
inline constexpr const char* kMagicInfoSheet = "cfg_magicinfo.xls";
inline constexpr const char* kMagicCustomSheet = "cfg_magiccustom.xls";
inline constexpr const char* kSkillPresentSheet = "cfg_skill_present.xls";

// One sheet column (1-based: A is 1) and the record field it carries.
enum class TMagicCellKind : std::uint8_t { Int32, Int64, UInt8, Text };
template <class T>
struct TMagicColumn {
  int col;
  const char* name;
  TMagicCellKind kind;
  void* (*field)(T&);
};
// The columns read and written, column A (the key) first. Columns of
// cfg_magiccustom.xls: A and B are written from Magic (MagID, MagName).
const std::vector<TMagicColumn<TMagicTable>>& MagicColumns();
const std::vector<TMagicColumn<TMagicInfoTable>>& MagicInfoColumns();
const std::vector<TMagicColumn<TMagicCustomTable>>& MagicCustomColumns();
const std::vector<TMagicColumn<TSkillTable>>& SkillPresentColumns();

}  // namespace quarn::magicedit
