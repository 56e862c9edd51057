#include "engine/console/ConsolePage.h"

namespace quarn {

const char* ConsolePageHtml() {
  return R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Quarn引擎</title>
<style>body{font-family:sans-serif;margin:1em}#log{background:#000;color:#0f0;height:60vh;overflow-y:scroll;
white-space:pre-wrap;font-family:monospace;padding:.5em}button{margin:2px}</style></head>
<body><h3 id="cap">Quarn引擎</h3><div id="st"></div><div id="menu"></div><div id="log"></div>
<script>
const tok=new URLSearchParams(location.search).get('token')||'';
history.replaceState(null,'',location.pathname);
const H={'Authorization':'Bearer '+tok};let since=0;
async function j(u,o){const r=await fetch(u,Object.assign({headers:H},o||{}));return r.json();}
async function status(){const s=await j('/api/status');document.getElementById('cap').textContent=s.caption;
document.getElementById('st').textContent='stage '+s.stage+' | memory '+s.memoryMB+' MB';}
async function log(){const l=await j('/api/log?since='+since);since=l.next;const e=document.getElementById('log');
for(const x of l.lines){e.appendChild(document.createTextNode(x+'\n'));}e.scrollTop=e.scrollHeight;}
async function run(c){let conf=false;if(c.confirm){conf=confirm(c.caption+'?');if(!conf)return;}
const r=await j('/api/command',{method:'POST',headers:Object.assign({'Content-Type':'application/json'},H),
body:JSON.stringify({command:c.id,confirm:conf})});alert(r.message);}
j('/api/menu').then(m=>{const d=document.getElementById('menu');for(const c of m){const b=document.createElement('button');
b.textContent=c.caption;b.onclick=()=>run(c);d.appendChild(b);}});
setInterval(()=>{status();log();},2000);status();log();
</script></body></html>)HTML";
}

}  // namespace quarn
