#include "engine/console/ConsolePage.h"

namespace quarn {

// The token arrives once in the query; the answer sets the console's
// session cookie, so the page drops the token from the address and later
// requests (and a reload of the page) carry the cookie.
const char* ConsolePageHtml() {
  return R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Quarn引擎</title>
<style>body{font-family:sans-serif;margin:1em}#log{background:#000;color:#0f0;height:60vh;overflow-y:scroll;
white-space:pre-wrap;font-family:monospace;padding:.5em}button{margin:2px}#links span{margin-right:1.5em}
.up{color:#070}.down{color:#b00}#pages a{margin-right:1em}</style></head>
<body><h3 id="cap">Quarn引擎</h3><div id="st"></div><div id="links"></div>
<div id="pages">Pages: <a href="/gamecmd">game commands (/gamecmd)</a></div><div id="menu"></div><div id="log"></div>
<script>
const tok=new URLSearchParams(location.search).get('token')||'';
history.replaceState(null,'',location.pathname);
const H=tok?{'Authorization':'Bearer '+tok}:{};let since=0,cleared=null;
async function j(u,o){const r=await fetch(u,Object.assign({headers:H,credentials:'same-origin'},o||{}));return r.json();}
function mark(up,t){const s=document.createElement('span');s.className=up?'up':'down';s.textContent=t+(up?': up':': down');return s;}
async function status(){const s=await j('/api/status');document.getElementById('cap').textContent=s.caption;
document.getElementById('st').textContent='stage '+s.stage+' | memory '+s.memoryMB+' MB';
const l=s.links,d=document.getElementById('links');d.innerHTML='';if(!l)return;
d.appendChild(mark(l.gateListening,'gate listener '+l.gateAddr+' ('+l.gates+' gateways)'));
d.appendChild(mark(l.databaseServer,'database server'));d.appendChild(mark(l.sessionServer,'session server'));
const o=document.createElement('span');o.textContent='online '+l.online+' (highest '+l.highOnline+')';d.appendChild(o);
const a=document.createElement('div');a.textContent=l.peerAddrs;d.appendChild(a);}
// One log request at a time: two at once would both add the same lines.
let logs=Promise.resolve();function log(){logs=logs.then(pull,pull);return logs;}
async function pull(){const l=await j('/api/log?since='+since);since=l.next;const e=document.getElementById('log');
if(l.cleared!==cleared){e.textContent='';cleared=l.cleared;}
for(const x of l.lines){e.appendChild(document.createTextNode(x+'\n'));}e.scrollTop=e.scrollHeight;}
async function run(c){if(c.page){window.open(c.page,'_blank');return;}let conf=false;if(c.confirm){conf=confirm(c.caption+'?');if(!conf)return;}
const r=await j('/api/command',{method:'POST',headers:Object.assign({'Content-Type':'application/json'},H),
body:JSON.stringify({command:c.id,confirm:conf})});log();alert((r.ok?'':'FAILED: ')+r.message);}
j('/api/menu').then(m=>{const d=document.getElementById('menu');for(const c of m){const b=document.createElement('button');
b.id='cmd_'+c.id;b.textContent=c.caption;b.onclick=()=>run(c);d.appendChild(b);}});
j('/api/pages').then(p=>{const d=document.getElementById('pages');for(const u of p){if(u=='/gamecmd'||u=='/form')continue;
const a=document.createElement('a');a.href=u;a.textContent=u;d.appendChild(a);}});
setInterval(()=>{status();log();},2000);status();log();
</script></body></html>)HTML";
}

}  // namespace quarn
