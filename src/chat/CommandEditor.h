#pragma once
// The command editor ("游戏命令设置") without a window: the command table
// on three pages (user, game master, debug commands), each a grid of four
// columns (word, "min/max" levels, usage format, description); a selected
// row's word and minimum level are edited, OK applies them to the table
// (published whole; the second level is never changed) and Save writes the
// page to Command.ini. The web console renders it (CommandEditorConsole).
//
// Threads: one editor is used from one thread at a time (the console's
// main loop); the table it edits is the published snapshot.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/GameCommand.h"

namespace quarn {

struct TCmdEditorRow {
  TGameCmd TGameCommand::*field;
  const char* sFormat;  // follows "@" and the word in the format column
  const char* sDesc;
};

class TCommandTableEditor {
 public:
  static constexpr int kPages = 3;  // 0 user, 1 game master, 2 debug
  static constexpr std::int32_t kMaxLevel = 10;
  static const char* const kHeader[4];
  static constexpr const char* kEmptyWord = "命令名称不能为空！！！";

  struct TGridRow {
    std::string sWord;    // column 0
    std::string sLevels;  // column 1: "min/max"
    std::string sFormat;  // column 2: "@" + word + format
    std::string sDesc;    // column 3
  };
  struct TResult {
    bool ok = false;
    std::string sMessage;  // the refusal shown ("" when done)
  };

  TCommandTableEditor();

  // Fills the three grids from the current table (the form's opening).
  void Open();
  // The row table of a page (nullptr and 0 rows for another page).
  static const TCmdEditorRow* PageRows(int page, int& count);
  // The grid of a page as last refreshed (row 1 of the grid is index 0).
  const std::vector<TGridRow>& Grid(int page) const { return m_pages[Page(page)].grid; }
  // Selects a grid row (1 = first command); false (nothing selected) for
  // the header row or a row outside the grid. OK is disabled either way.
  bool Select(int page, int row);
  // The editors' change: enables OK and Save.
  void SetWord(int page, const std::string& sWord);
  // False for a level outside 0 to 10 (the editor holds no other values).
  bool SetLevel(int page, std::int32_t nLevel);
  // OK: the trimmed word and the level go to the selected row's entry; an
  // empty word is refused. The page's grid is refreshed in every other case.
  TResult Ok(int page);
  // Save: writes the page to Command.ini; disables the page's Save.
  bool Save(int page);
  // True while the page holds a change OK put in force that no Save of the
  // page has written since (an opening keeps it; a load of Command.ini,
  // which publishes the file's table, ends it).
  bool Unsaved(int page) const;
  bool Unsaved() const;

  const std::string& Word(int page) const { return m_pages[Page(page)].sWord; }
  std::int32_t Level(int page) const { return m_pages[Page(page)].nLevel; }
  const std::string& FormatLabel(int page) const { return m_pages[Page(page)].sFormatLabel; }
  const std::string& DescLabel(int page) const { return m_pages[Page(page)].sDescLabel; }
  int Selected(int page) const { return m_pages[Page(page)].nSelected; }
  bool OkEnabled(int page) const { return m_pages[Page(page)].boOk; }
  bool SaveEnabled(int page) const { return m_pages[Page(page)].boSave; }

 private:
  struct TPage {
    std::vector<TGridRow> grid;
    int nSelected = 0;  // 0: the header row
    std::string sWord;
    std::int32_t nLevel = kMaxLevel;
    std::string sFormatLabel, sDescLabel;
    bool boOk = false, boSave = true;
  };
  static int Page(int page) { return page < 0 || page >= kPages ? 0 : page; }
  void Refresh(int page);

  std::array<TPage, kPages> m_pages;
  std::array<bool, kPages> m_changed{};
  // The table the last OK published (a later one came from the file).
  std::weak_ptr<const TGameCommand> m_published;
};

}  // namespace quarn
