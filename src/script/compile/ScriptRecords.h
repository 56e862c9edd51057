#pragma once
// A compiled text script: labelled pages, each a list of blocks of
// conditions, actions, else-actions and texts, and the goods a merchant
// restocks. Filled by the script compiler, run by the interpreter.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FastDict.h"
#include "foundation/records/QuestRecords.h"
#include "monsters/npc/NpcGoods.h"

namespace quarn {

struct TScriptQuestInfo {
  std::uint16_t wFlag = 0;
  std::uint8_t btValue = 0;
  std::int32_t nRandRage = 0;
};

// One block of a page. Its conditions must all hold (boLabel false) or one
// of them suffices (boLabel true, opened by "#OR"); an empty list holds.
struct TSayingProcedure {
  std::vector<TQuestConditionInfo> ConditionList;
  std::vector<TQuestActionInfo> ActionList;
  std::string sSayMsg;
  std::vector<TQuestActionInfo> ElseActionList;
  std::string sElseSayMsg;
  bool boLabel = false;
};

// One page: its label (upper case) and its blocks in file order.
struct TSayingRecord {
  std::string sLabel;
  std::vector<std::unique_ptr<TSayingProcedure>> ProcedureList;
  bool boExtJmp = false;
};

class TScript {
 public:
  bool boQuest = false;
  std::array<TScriptQuestInfo, 10> QuestInfo{};
  std::int32_t nQuest = 0;
  // Page label (upper case) -> page; the pages are owned by the script.
  TFastDict<std::string, TSayingRecord*> RecordList;

  // Adds a page under its label; false (the page is dropped) when the
  // label is taken.
  bool AddRecord(std::unique_ptr<TSayingRecord> rec);
  // The page of an upper-case label, or nullptr.
  TSayingRecord* FindRecord(const std::string& sUpperLabel) const;
  std::size_t PageCount() const { return m_pages.size(); }

 private:
  std::vector<std::unique_ptr<TSayingRecord>> m_pages;
};


// Highest restock count of one article.
inline constexpr std::int32_t kMaxGoodsCount = 10000;
// Longest item name of a goods line, in GBK bytes.
inline constexpr std::size_t kGoodsNameBytes = 20;

}  // namespace quarn
