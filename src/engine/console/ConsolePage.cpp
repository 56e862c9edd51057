/*
 * Holds the web console as fixed text: one HTML page whose script does its work in the browser
 * through the server's /api paths. The token script runs first, and its token goes out as a Bearer
 * header with each request. With a token, the page asks for the status and the log at once and
 * then every two seconds; without one it shows how to get it and starts no timer. An answer of 401
 * sets gone and ends the polling for good, since a restarted server needs a new token and thus a
 * newly opened page.
 */
#include "engine/console/ConsolePage.h"

namespace quarn {

// Defines tok and tokenText for the script it is put in front of. A token in the query is kept in
// sessionStorage, so a reload still has it, and is then taken out of the address while other
// parameters stay: "?token=ab&x=1" becomes "?x=1". If the storage throws, a token from the query
// still serves this one load.
const char* ConsoleTokenScript() {
  return R"JS(const tok=(()=>{const q=new URLSearchParams(location.search);let t=q.get('token')||'';
 try{if(t)sessionStorage.setItem('quarnConsoleToken',t);else t=sessionStorage.getItem('quarnConsoleToken')||'';}catch(e){}
 if(q.has('token')){q.delete('token');const s=q.toString();history.replaceState(null,'',location.pathname+(s?'?'+s:''));}
 return t;})();
function tokenText(a){const f=a&&a.tokenFile?a.tokenFile:'ConsoleToken.txt';
 return (tok?'服务器已重新启动或令牌已失效, 需要新的令牌. ':'控制台需要令牌. ')+'服务器每次启动时把新令牌写入 '+f+
  ' (只有服务器的用户可读), 请打开 '+location.origin+'/?token=<令牌>';}
)JS";
}

// The menu is drawn in the main window's menus, in their order; a group
// "控制 › 重新加载" is a submenu of "控制". A page opens in a tab of its own,
// which starts with this tab's token.
const std::string& ConsolePageHtml() {
  // Joined once, on the first call. In the script, since moves on only when a log answer arrives,
  // so the pulls are chained, and a changed cleared value empties the view before the new lines
  // are added. Log lines go in as text nodes, so markup in them is shown and not run. group()
  // makes a parent before its submenu, and a top menu that holds nothing but its legend is removed
  // at the end.
  static const std::string page = std::string(R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Quarn引擎</title>
<style>body{font-family:sans-serif;margin:1em}#log{background:#000;color:#0f0;height:60vh;overflow-y:scroll;
white-space:pre-wrap;font-family:monospace;padding:.5em}button{margin:2px}#links span{margin-right:1.5em}
.up{color:#070}.down{color:#b00}#gone{color:#b00;font-weight:bold}fieldset{display:inline-block;vertical-align:top;margin:.2em}</style></head>
<body><h3 id="cap">Quarn引擎</h3><div id="gone"></div><div id="st"></div><div id="links"></div>
<div id="menu"></div><div id="log"></div>
<script>
)HTML") + ConsoleTokenScript() + R"HTML(
const H=tok?{'Authorization':'Bearer '+tok}:{};let since=0,cleared=null,gone=false,timer=0;
const $=id=>document.getElementById(id);
// A refused token ends the polls: the page says why and what to do.
// What the status line showed belongs to the run that gave the token.
function lost(a){if(gone)return;gone=true;clearInterval(timer);$('gone').textContent=tokenText(a);$('st').textContent='';$('links').textContent='';}
async function j(u,o){const r=await fetch(u,Object.assign({headers:H},o||{}));let a={};try{a=await r.json();}catch(e){}
 if(r.status==401){lost(a);throw new Error(tokenText(a));}return a;}
// The server's stage as the status line says it.
const STAGES={created:'已创建',loading:'正在加载数据',started:'已启动',serving:'运行中','ended-early':'启动未完成',closing:'正在停止',stopped:'已停止'};
function mark(up,t){const s=document.createElement('span');s.className=up?'up':'down';s.textContent=t+(up?': 正常':': 断开');return s;}
// An answer without a status (a failed request) and no answer at all (the
// server stopped or starting again) are said in the console's language.
async function status(){const s=await j('/api/status');if(gone)return;
if(!s.stage){$('st').textContent='状态: 服务器没有给出状态';$('links').textContent='';return;}
$('cap').textContent=s.caption;
$('st').textContent='状态: '+(STAGES[s.stage]||s.stage)+' | 内存 '+s.memoryMB+' MB';
const l=s.links,d=$('links');d.innerHTML='';if(!l)return;
d.appendChild(mark(l.gateListening,'网关监听 '+l.gateAddr+' ('+l.gates+' 个网关)'));
d.appendChild(mark(l.databaseServer,'数据库服务器'));d.appendChild(mark(l.sessionServer,'登录服务器'));
const o=document.createElement('span');o.textContent='在线 '+l.online+' (最高 '+l.highOnline+')';d.appendChild(o);
const a=document.createElement('div');a.textContent=l.peerText||'';d.appendChild(a);}
// One log request at a time: two at once would both add the same lines.
let logs=Promise.resolve();function log(){logs=logs.then(pull,pull);return logs;}
async function pull(){const l=await j('/api/log?since='+since);since=l.next;const e=$('log');
if(l.cleared!==cleared){e.textContent='';cleared=l.cleared;}
for(const x of l.lines){e.appendChild(document.createTextNode(x+'\n'));}e.scrollTop=e.scrollHeight;}
async function run(c){if(gone)return;if(c.page){window.open(c.page,'_blank');return;}let conf=false;
if(c.confirm){conf=confirm(c.caption+'?');if(!conf)return;}
const r=await j('/api/command',{method:'POST',headers:Object.assign({'Content-Type':'application/json'},H),
body:JSON.stringify({command:c.id,confirm:conf})});log();alert((r.ok?'':'失败: ')+r.message);}
const MENUS=['控制','查看','选项','管理','工具','帮助'];
j('/api/menu').then(m=>{const d=$('menu'),box={};
 const group=g=>{if(box[g])return box[g];const p=g.split(' › ');const f=document.createElement('fieldset');f.id='menu_'+g;
  const l=document.createElement('legend');l.textContent=p[p.length-1];f.appendChild(l);
  (p.length>1?group(p.slice(0,-1).join(' › ')):d).appendChild(f);return box[g]=f;};
 for(const g of MENUS)group(g);
 for(const c of m){const b=document.createElement('button');b.id='cmd_'+c.id;b.textContent=c.caption;b.onclick=()=>run(c);
  group(c.menu||'控制').appendChild(b);}
 for(const g of MENUS)if(box[g].childElementCount<2)box[g].remove();}).catch(()=>{});
function tick(){status().catch(()=>{if(!gone){$('st').textContent='状态: 无法连接服务器 (已停止或正在重新启动)';$('links').textContent='';}});
log().catch(()=>{});}
if(!tok)lost(null);else{timer=setInterval(tick,2000);tick();}
</script></body></html>)HTML";
  // The reference stays valid until the program's static objects are destroyed, so a caller need
  // not copy the page to send it.
  return page;
}

}  // namespace quarn
