#pragma once
// The list editors of the console: the online message list ("onlinemsg")
// and the server list editor ("viewlist": items that cannot be taken off,
// the administrator list, the user commands and the client image files).
// Each edits a list of the running server; the lists are swapped whole (or
// changed under their own lock), so world-thread readers stay safe.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "admin/form/AdminForm.h"

namespace quarn {

class TUserEngine;
class TLockedStringList;
class TSideLists;
struct TServiceParts;

// The lists that an editor changed in force and whose file no Save has
// written since. Held beside the lists (one set for the running server),
// not by an editor's opening: a new opening still shows them unsaved, and
// the stop names them whether or not a form is open.
struct TLiveListMarks {
  std::atomic<bool> adminList{false};   // AdminList.txt
  std::atomic<bool> userCmds{false};    // UserCmd.txt
  std::atomic<bool> skillPower{false};  // the skill power file
  std::atomic<bool> pickUp{false};      // QuarnPickUpList.txt
};

// Where the online message form keeps its list and its log prefix.
struct TOnlineMsgSeams {
  std::function<std::string()> listFile;   // the path of MsgList.txt
  std::function<std::string()> msgPrefix;  // the prefix of the log lines
};

// Where the server list editor finds the lists it edits (each may answer
// nullptr while the server has none; the page then stays empty).
struct TViewListSeams {
  std::function<std::string()> envirDir;
  std::function<TSideLists*()> sideLists;
  std::function<TUserEngine*()> users;
  std::function<TLockedStringList*()> userCmds;
  std::function<TLockedStringList*()> wilImages;
  // The item definitions: name and definition index, any order.
  std::function<std::vector<std::pair<std::string, std::int32_t>>()> items;
  // The unsaved marks of the lists changed in force (null: the form's own).
  std::shared_ptr<TLiveListMarks> marks;
};

inline constexpr std::size_t kMsgHistoryMax = 20;
inline constexpr std::size_t kMsgLogMaxLines = 80;
inline constexpr std::size_t kAdminNameChars = 50;
inline constexpr std::size_t kAdminIPChars = 15;
inline constexpr std::int32_t kUserCmdMaxNo = 10000000;

// The message for a typed text holding a control character, a line break
// or a tab (such a text would break the list file's lines).
inline constexpr const char* kListTextControlChars = "输入的内容不能含有控制字符(换行、制表符)！！！";

// True when the text holds a control character (below 0x20 or 0x7F).
bool HasControlChars(const std::string& s);

std::unique_ptr<IAdminForm> MakeOnlineMsgForm(TOnlineMsgSeams seams);
// The global settings editor "表修改工具" over `editor` (nullptr before the
// service start: the grid stays empty and 保存 answers 503).
class TGlobalSetEditor;
std::unique_ptr<IAdminForm> MakeGlobalSetForm(std::function<TGlobalSetEditor*()> editor);
std::unique_ptr<IAdminForm> MakeViewListForm(TViewListSeams seams);

// The seams of the running server (settings store, user engine, registries).
// The marks of the running server's lists.
std::shared_ptr<TLiveListMarks> ServerListMarks();
// Logs every list that `marks` holds unsaved (the stop, a settings reload).
void LogUnsavedLists(const TLiveListMarks& marks, const std::string& why);
TOnlineMsgSeams ServerOnlineMsgSeams();
TViewListSeams ServerViewListSeams(TServiceParts& parts);

// Registers the list editors and the global settings editor (a new model
// at every opening).
void RegisterListForms(TServiceParts& parts);

}  // namespace quarn

namespace quarn {

class TSkillPowerItem;
class TPickUpList;

// One item definition as the second list editor shows it.
struct TListItemDef {
  std::string name;
  std::int32_t idx = 0;
  std::int32_t stdMode = 0;
};

// Where the skill power and pick-up list editor finds its tables.
struct TViewList2Seams {
  // Every item definition, from the last index to the first.
  std::function<std::vector<TListItemDef>()> items;
  // The magics: id and name, in the magic list's order.
  std::function<std::vector<std::pair<std::int32_t, std::string>>()> magics;
  std::function<TSkillPowerItem*()> skillPower;
  std::function<const TPickUpList*()> pickUp;                     // the published list
  std::function<void(std::unique_ptr<TPickUpList>)> publishPickUp;  // publishes a new list
  std::function<std::string()> pickUpPath;
  std::function<void(const TPickUpList&)> reloadClient;  // rebuilds the clients' copy
  // The unsaved marks of the lists changed in force (null: the form's own).
  std::shared_ptr<TLiveListMarks> marks;
};

// The pick-up category of an item class ("其他" for a class of no other).
const char* PickUpCategory(std::int32_t stdMode);

std::unique_ptr<IAdminForm> MakeViewList2Form(TViewList2Seams seams);
TViewList2Seams ServerViewList2Seams();

}  // namespace quarn
