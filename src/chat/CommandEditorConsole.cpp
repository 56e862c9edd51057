// The command editor on the local web console: its page and JSON
// endpoints, run on the console's main loop behind the token.
#include "chat/CommandEditorConsole.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "chat/CommandEditor.h"
#include "engine/console/ConsolePage.h"
#include "engine/console/ConsoleRoutes.h"
#include "foundation/Log.h"

namespace quarn {

namespace {

using json = nlohmann::json;

// The page's texts for the operator.
constexpr const char* kCmdLevelRange = "所需权限必须是 0 到 10 之间的整数";
constexpr const char* kCmdNoPage = "没有这一页命令 (页号 0 到 2)";
constexpr const char* kCmdSaved = "已保存到 Command.ini";
constexpr const char* kCmdChanged = "已修改 (已生效, 按保存写入 Command.ini)";
// The pages' captions, as the page's tabs show them.
constexpr const char* kCmdPageCaptions[TCommandTableEditor::kPages] = {"普通命令", "管理命令", "调试命令"};

TConsoleReply CmdEditorReply(int status, const json& j) {
  return {status, j.dump(-1, ' ', false, json::error_handler_t::replace)};
}

TConsoleReply CmdEditorRefused(int status, const std::string& who, const std::string& what, const std::string& why) {
  OutErrorLog("[GameCmd] " + who + " " + what + ": refused (" + why + ")");
  return CmdEditorReply(status, {{"ok", false}, {"error", why}});
}

json CmdEditorPageJson(const TCommandTableEditor& e, int page) {
  json rows = json::array();
  for (const auto& r : e.Grid(page)) rows.push_back({r.sWord, r.sLevels, r.sFormat, r.sDesc});
  return {{"page", page},
          {"rows", std::move(rows)},
          {"selected", e.Selected(page)},
          {"okEnabled", e.OkEnabled(page)},
          {"saveEnabled", e.SaveEnabled(page)},
          {"unsaved", e.Unsaved(page)}};
}

json CmdEditorStateJson(const TCommandTableEditor& e) {
  json pages = json::array();
  for (int p = 0; p < TCommandTableEditor::kPages; ++p) pages.push_back(CmdEditorPageJson(e, p));
  json header = json::array();
  for (const char* h : TCommandTableEditor::kHeader) header.push_back(h);
  return {{"ok", true}, {"header", header}, {"pages", pages}, {"unsaved", e.Unsaved()}};
}

// A whole number field of the body; false when missing or not whole.
bool CmdEditorInt(const json& j, const char* key, std::int64_t& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  out = it->get<std::int64_t>();
  return true;
}

const std::string& CmdEditorPage() {
  static const std::string page = std::string(R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>游戏命令设置</title>
<style>body{font:12px sans-serif}table{border-collapse:collapse}td,th{border:1px solid #999;padding:1px 4px}
tr.sel{background:#cde}.blue{color:#00f}#msg{color:#b00}#msg.ok{color:#070}#dirty{color:#b60}</style></head><body>
<h3>游戏命令设置 <span id="dirty"></span></h3>
<div id="tabs"></div><table id="grid"></table>
<fieldset><legend>命令设置</legend>
命令名称: <input id="word" size="14"> 所需权限: <input id="level" type="number" min="0" max="10" value="10">
<button id="ok" disabled>确定(O)</button> <button id="save">保存(S)</button> <span id="msg"></span><br>
命令功能: <span class="blue" id="desc"></span><br>命令格式: <span class="blue" id="fmt"></span></fieldset>
<script>
)HTML") + ConsoleTokenScript() + R"HTML(
const H={'Authorization':'Bearer '+tok,'Content-Type':'application/json'};
const caps=['普通命令','管理命令','调试命令'];let data=null,page=0,row=0;
// The unsaved mark: a change in force that no Save wrote (on any page), or
// a word or level typed and not taken by 确定.
function typed(){return !document.getElementById('ok').disabled;}
function dirty(){const u=data&&(data.unsaved||typed());document.getElementById('dirty').textContent=u?'● 有未保存的修改':'';return u;}
window.addEventListener('beforeunload',e=>{if(dirty()){e.preventDefault();e.returnValue='';}});
// What the server said of the last press: its message, or why it refused.
function say(r){const m=document.getElementById('msg');m.textContent=r.ok?(r.said||''):(r.error||'失败');m.className=r.ok?'ok':'';}
async function answer(p){const r=await p;let a={};try{a=await r.json();}catch(e){}if(a.ok===undefined)a.ok=r.ok;return a;}
async function load(open){const r=await fetch(open?'/api/gamecmd/open':'/api/gamecmd',open?{method:'POST',headers:H,body:'{}'}:{headers:H});
 const a=await r.json();if(r.status==401){document.getElementById('tabs').textContent=tokenText(a);return;}data=a;draw();}
function draw(){dirty();const t=document.getElementById('tabs');t.innerHTML='';
 caps.forEach((c,i)=>{const b=document.createElement('button');b.textContent=c;b.disabled=i==page;b.onclick=()=>{page=i;row=0;draw();};t.appendChild(b);});
 const g=document.getElementById('grid');g.innerHTML='<tr>'+data.header.map(h=>'<th>'+h+'</th>').join('')+'</tr>';
 data.pages[page].rows.forEach((r,i)=>{const tr=document.createElement('tr');if(i+1==row)tr.className='sel';
  r.forEach(c=>{const td=document.createElement('td');td.textContent=c;tr.appendChild(td);});
  tr.onclick=()=>{row=i+1;document.getElementById('word').value=r[0];document.getElementById('level').value=r[1].split('/')[0];
   document.getElementById('fmt').textContent=r[2];document.getElementById('desc').textContent=r[3];
   document.getElementById('ok').disabled=true;draw();};g.appendChild(tr);});}
for(const id of ['word','level'])document.getElementById(id).oninput=()=>{document.getElementById('ok').disabled=false;document.getElementById('save').disabled=false;say({ok:true});dirty();};
// An emptied or typed level goes as typed: the server says what it takes.
function levelOf(){const t=document.getElementById('level').value.trim();return /^-?\d+$/.test(t)?parseInt(t):t;}
document.getElementById('ok').onclick=async()=>{const r=await answer(fetch('/api/gamecmd/ok',{method:'POST',headers:H,
 body:JSON.stringify({page:page,row:row,word:document.getElementById('word').value,level:levelOf()})}));
 say(r);if(r.ok){document.getElementById('ok').disabled=true;load();}};
document.getElementById('save').onclick=async()=>{document.getElementById('save').disabled=true;
 const r=await answer(fetch('/api/gamecmd/save',{method:'POST',headers:H,body:JSON.stringify({page:page})}));say(r);
 if(!r.ok)document.getElementById('save').disabled=false;else load();};
load(true);
</script></body></html>
)HTML";
  return page;
}

}  // namespace

void RegisterCommandEditorConsoleRoutes() {
  // One editor behind the console (its main loop runs every request).
  auto editor = std::make_shared<TCommandTableEditor>();
  RegisterConsoleRoute({"GET", "/gamecmd",
                        [](const std::string&, const std::string&) {
                          return TConsoleReply{200, CmdEditorPage(), "text/html; charset=utf-8"};
                        },
                        true});
  // The main window's "选项" menu opens it.
  RegisterConsoleMenuEntry({"gamecmd", "游戏命令", "选项", "/gamecmd"});
  // The stop (and a settings reload) names the pages whose changes are in
  // force but not in Command.ini.
  RegisterConsoleLeaseVoider([weak = std::weak_ptr<TCommandTableEditor>(editor)](const std::string& why) {
    const auto e = weak.lock();
    if (!e) return;
    for (int page = 0; page < TCommandTableEditor::kPages; ++page)
      if (e->Unsaved(page)) {
        const std::string line = std::string("[GameCmd] 游戏命令 › ") + kCmdPageCaptions[page] +
                                 ": 修改已生效, 但没有保存到 Command.ini (" + why + ")";
        MainOutMessage(line);
        OutErrorLog(line);
      }
  });
  // A read changes nothing: only the page's opening (a POST) fills the
  // grids anew and drops a selection and typed values.
  RegisterConsoleRoute({"GET", "/api/gamecmd", [editor](const std::string&, const std::string&) {
                          return CmdEditorReply(200, CmdEditorStateJson(*editor));
                        }});
  RegisterConsoleRoute({"POST", "/api/gamecmd/open", [editor](const std::string&, const std::string&) {
                          editor->Open();
                          return CmdEditorReply(200, CmdEditorStateJson(*editor));
                        }});
  RegisterConsoleRoute({"POST", "/api/gamecmd/ok", [editor](const std::string& body, const std::string& who) {
                          const json j = json::parse(body, nullptr, false);
                          std::int64_t page = -1, row = 0, level = 0;
                          if (j.is_discarded() || !j.is_object() || !CmdEditorInt(j, "page", page) ||
                              !CmdEditorInt(j, "row", row) || !CmdEditorInt(j, "level", level) ||
                              !j.contains("word") || !j["word"].is_string())
                            return CmdEditorRefused(400, who, "command change",
                                                    j.is_object() && j.contains("level") && !j["level"].is_number_integer()
                                                        ? kCmdLevelRange
                                                        : "请求无效: 需要 {\"page\": 0-2, \"row\": n, \"word\": 文本, "
                                                          "\"level\": 0-10}");
                          if (page < 0 || page >= TCommandTableEditor::kPages)
                            return CmdEditorRefused(400, who, "command change", kCmdNoPage);
                          const int pg = static_cast<int>(page);
                          int count = 0;
                          TCommandTableEditor::PageRows(pg, count);
                          if (row < 1 || row > count)
                            return CmdEditorRefused(400, who, "command change",
                                                    "请先在表格中选择一个命令 (第 " + std::to_string(pg) + " 页没有第 " +
                                                        std::to_string(row) + " 行)");
                          if (level < 0 || level > TCommandTableEditor::kMaxLevel)
                            return CmdEditorRefused(400, who, "command change", kCmdLevelRange);
                          const std::string word = j["word"].get<std::string>();
                          editor->Select(pg, static_cast<int>(row));
                          const std::string before = editor->Word(pg);
                          editor->SetWord(pg, word);
                          editor->SetLevel(pg, static_cast<std::int32_t>(level));
                          const TCommandTableEditor::TResult r = editor->Ok(pg);
                          if (!r.ok) return CmdEditorRefused(400, who, "command change of " + before, r.sMessage);
                          const auto& now = editor->Grid(pg)[static_cast<std::size_t>(row - 1)];
                          OutDebugLog("[GameCmd] " + who + " set page " + std::to_string(pg) + " row " +
                                      std::to_string(row) + " (" + before + ") to " + now.sWord + " " +
                                      now.sLevels + ": done");
                          return CmdEditorReply(200, {{"ok", true},
                                                      {"said", kCmdChanged},
                                                      {"row", {now.sWord, now.sLevels, now.sFormat, now.sDesc}},
                                                      {"pageState", CmdEditorPageJson(*editor, pg)}});
                        }});
  RegisterConsoleRoute({"POST", "/api/gamecmd/save", [editor](const std::string& body, const std::string& who) {
                          const json j = json::parse(body, nullptr, false);
                          std::int64_t page = -1;
                          if (j.is_discarded() || !j.is_object() || !CmdEditorInt(j, "page", page))
                            return CmdEditorRefused(400, who, "command save", "请求无效: 需要 {\"page\": 0-2}");
                          if (page < 0 || page >= TCommandTableEditor::kPages)
                            return CmdEditorRefused(400, who, "command save", kCmdNoPage);
                          const bool ok = editor->Save(static_cast<int>(page));
                          OutDebugLog("[GameCmd] " + who + " saved page " + std::to_string(page) + " to Command.ini: " +
                                      (ok ? "done" : "failed"));
                          if (!ok)
                            return CmdEditorReply(500, {{"ok", false},
                                                        {"error", "游戏命令: 没有保存, Command.ini 未能写入 (见错误日志)"}});
                          return CmdEditorReply(200, {{"ok", true}, {"said", kCmdSaved}});
                        }});
}

}  // namespace quarn
