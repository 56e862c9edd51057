/*
 * Keeps the list of engine function names as an immutable object behind one atomic pointer.
 * InitLuaFunc builds a complete new list aside, starting from a copy of the one in force, and then
 * publishes it, so the two readers take no lock and see either no list or a finished one.
 * RegistFuncNames serves callers that need the order and the repeats, IsRegistFunc those that ask
 * about one name. After FreeRegistFuncList both answer as they did before the first build.
 */
#include "script/npc/RegistFunc.h"

#include <atomic>
#include <memory>
#include <unordered_set>

#include "foundation/FileUtil.h"
#include "script/Published.h"

namespace quarn {

namespace {

// The order here is the order RegistFuncNames returns, and a repeated name stays repeated there.
// New entries may be written in mixed case, as InitLuaFunc lowers each one on its way into the
// list.
constexpr const char* kRegistFuncNames[] = {
    "include", "say", "setplaydef", "getplaydef", "getsysvar", "setsysvar", "iniplayvar", "setplayvar",
    "getplayvar", "inisysvar", "setsysvarex", "getsysvarex", "gethumability", "changehumability",
    "changehumabilityex", "giveitem", "takeitem", "linkpickupitem", "linkbodyitem", "getiteminfo",
    "getstditeminfo", "getstditematt", "sendluamsg", "getitemaddvalue", "setitemaddvalue", "refreshitem",
    "getitemcustomabil", "setitemcustomabil", "recalcabilitys", "confertitle", "deprivetitle", "setontimer",
    "setofftimer", "setontimerex", "setofftimerex", "querymoney", "changemoney", "changeexp", "changelevel",
    "genmon", "sendmsg", "killmonsters", "changemode", "setmonmaster", "getiteminfobyindex", "takeonitem",
    "takeoffitem", "getplayerbyname", "getplayerbyid", "getskillinfo", "addskill", "delskill",
    "addgroupmember", "delgroupmember", "creategroup", "guilddelmember", "guildaddmember", "buildguild",
    "addtocastlewarlist", "addmirrormap", "delmirrormap", "mirrormaptime", "checkmirrormap", "mapeffect",
    "delmapeffect", "throwitem", "sendmail", "getmonbyuserid", "healthspellchanged", "sendrefluamsg",
    "grobalinfo", "realive", "mapmove", "changehumnewvalue", "setchatprefix", "makeposion", "getslavebyindex",
    "getusebonuspoint", "setusebonuspoint", "getplayerlst", "release_print", "setquavitembox", "seticon",
    "getmonbaseinfo", "killmonbyobj", "navigation", "navigationex", "newpicktask", "newchangetask",
    "newcompletetask", "newdeletetask", "tasktopshow", "checkrangemoncount", "createsprite",
    "checkspritelevel", "releasesprite", "pickupitems", "stoppickupitems", "getbaseinfo", "setbaseinfo",
    "openhyperlink", "changeitemshape", "changedresseffect", "delaygoto", "cleardelaygoto",
    "delitembymakeindex", "delaymsggoto", "monitems", "getgmlevel", "setgmlevel", "delnojobskill",
    "clearskill", "setskillinfo", "skilllevel", "eatitem", "setmagicpower", "setmagicdefpower", "openstorage",
    "changestorage", "rangeharm", "changemobability", "startautoplaygame", "getcurrnpc", "setranklevelname",
    "changenamecolor", "guildnoticemsg", "sendcentermsg", "setflagstatus", "getflagstatus", "checktitle",
    "gettitlelist", "gettitlelistinfo", "getguildmembercount", "getgroupmember", "addattackkorvathall",
    "addtocastlewarlistex", "clearitemmap", "tdummy", "playsound", "setthrowitemly", "setthrowitemly2",
    "setcustomitemprogressbar", "getcustomitemprogressbar", "setbagcount", "drillhole", "getdrillhole",
    "socketableitem", "getsocketableitem", "giveonitem", "castleidentity", "castleinfo", "stop",
    "sendattackeff", "createnpc", "delnpc", "getenvirfilelist", "changeslavelevel", "opennpcshow",
    "opennpcshowex", "navigation", "killmobappoint", "stopautoattack", "setnpceffect", "delnpceffect",
    "setattackefftype", "setenvirontimer", "setenvirofftimer", "gethumnewvalue", "showprogressbardlg",
    "playeffect", "clearplayeffect", "dartmap", "darttime", "selectbagitems", "getstorageitems",
    "filterglobalmsg", "sendtopchatboardmsg", "sendmovemsg", "sendcustommsg", "sendmsgnew", "senddelaymsg",
    "addbutton", "delbutton", "getbagitems", "humanhp", "getobjectinmap", "setsuckdamage", "setmaxsuckdamage",
    "releasemagic", "changespeed", "sorthumvar", "humvarrank", "checknewitemvalue", "setnewitemvalue",
    "clearhumcustvar", "clearglobalcustvar", "clearguildcustvar", "pullpay", "changeattackmode",
    "setattackmode", "getattackmode", "gettcount64", "refreshlooks", "getnpcbyindex", "getbindmoney",
    "consumebindmoney", "messagebox", "close", "readini", "writeini", "delinisection", "deliniitem",
    "readinibycache", "writeinibycache", "delinisectionbycache", "deliniitembycache", "gotonow", "newreadcsv",
    "newdqcsv", "getgjcsv", "gethlcsv", "getcsvbyhl", "getmonrefresh", "map", "powerrate", "viewplayer",
    "regnpcmsg", "useupgpoint", "checkupgpoint", "kfbackcall", "bfbackcall", "checkkuafuserver", "checkkuafu",
    "checkkuafuconnect", "kuafuusergohome", "synzvar", "checkbadwords", "callscript", "callscriptex",
    "guildopenstorage", "getluastack2", "enter_ok", "enter_fail", "dismissguild", "changecustomitemtextcolor",
    "changecustomitemtext", "getcustomitemtextcolor", "getcustomitemtext", "getcustompropertypos",
    "changecustomitemabil", "changecustomitemvalue", "clearitemcustomabil", "json2tbl", "tbl2json",
    "killedprotect", "kick", "allowpaimai", "notallowshow", "checkcolormask", "getcolormask", "setcolormask",
    "getmapguildnumber", "getmapguildname", "gethaircolor", "mapbossinfo", "getglobalmongenrate",
    "setglobalmongenrate", "getglobalmondroprate", "setglobalmondroprate", "getcustomitemprogressbarvalue",
    "getitembymakeindex", "callcheckscriptex", "movenpc", "addbuff", "delbuff", "hasbuff", "getallbuffid",
    "getstdbuffinfo", "getbuffinfo", "buffchange", "getbagitemcount", "getconst", "getbagblank",
    "openwebsite", "setskilldeccd", "getskilldqcd", "getskillcscd", "checkhumanstate", "parsetext",
    "isemptyinmap", "logact", "recallself", "getskillname", "getskillindex", "sellbagitem",
};

// Both members are filled together from the same lowered text. Once published, an object of this
// type is not changed, which is what lets the readers go without a lock.
struct TRegistFuncList {
  // In table order with repeats kept, so it can hold more entries than the set below.
  std::vector<std::string> names;
  // The same names once each, for a lookup that does not walk the vector. Its keys are lower case,
  // so a query has to be lowered first.
  std::unordered_set<std::string> lower;
};

// What the readers load. Null means that there is no list, which is a normal state and not an
// error.
std::atomic<const TRegistFuncList*> g_lstRegistFunc{nullptr};
// The owning side of the pointer above: publishing and freeing go through it, while the readers
// touch only the atomic.
TPublished<TRegistFuncList, const TRegistFuncList> g_registOwned(g_lstRegistFunc);
// Held for the whole build, so two calls of InitLuaFunc cannot copy the same old list and lose one
// another's names.
std::mutex g_registInitMu;

}  // namespace

// A second call without a free in between appends the table again: names doubles in length, while
// lower keeps its size because a set ignores repeats.
void InitLuaFunc() {
  std::lock_guard<std::mutex> g(g_registInitMu);
  auto list = std::make_unique<TRegistFuncList>();
  // Copied rather than extended in place, as a reader may be walking the old list at this moment.
  if (const TRegistFuncList* old = g_lstRegistFunc.load(std::memory_order_acquire)) *list = *old;
  for (const char* n : kRegistFuncNames) {
    list->names.push_back(LowerAscii(n));
    // Takes the text just lowered from the vector, so the two members cannot differ in spelling.
    list->lower.insert(list->names.back());
  }
  // Has to come last: from here on readers can reach the list.
  g_registOwned.Publish(std::move(list));
}

// Returns a copy, so the caller keeps no pointer into a list that may later be replaced or freed.
std::vector<std::string> RegistFuncNames() {
  const TRegistFuncList* l = g_lstRegistFunc.load(std::memory_order_acquire);
  return l ? l->names : std::vector<std::string>{};
}

bool IsRegistFunc(std::string_view sName) {
  const TRegistFuncList* l = g_lstRegistFunc.load(std::memory_order_acquire);
  // The query is lowered to match the stored keys: "SendMsg" becomes "sendmsg" and is found. With
  // no list, every name gives false.
  return l && l->lower.count(LowerAscii(sName)) != 0;
}

void FreeRegistFuncList() { g_registOwned.Free(); }

}  // namespace quarn
