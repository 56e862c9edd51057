// The one page that draws every console form from its state: controls by
// kind, page controls as tabs, dialogs as overlays. It holds no form logic:
// each edit goes to the server, whose answer lists what changed.
//
// What the operator is doing wins over what the server last said: a redraw
// updates the page in place (a control keeps its element, so the one being
// typed in keeps its focus and its text), nothing is redrawn while a
// pointer is down, and requests leave one at a time in the order they were
// made, so a press made right after typing goes behind the change that the
// typing's end sent. A typed value is sent when the box is left or Enter is
// pressed, never on a redraw.
#include "admin/console/AdminConsole.h"
#include "engine/console/ConsolePage.h"

namespace quarn {

const std::string& AdminFormPageHtml() {
  static const std::string page = std::string(R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>form</title>
<style>body{font-family:sans-serif;margin:.6em;font-size:13px}.tabs button{border:1px solid #888;background:#eee;margin:0 1px}
.tabs button.on{background:#fff;border-bottom-color:#fff;font-weight:bold}.page{border:1px solid #888;padding:.4em;margin-bottom:.3em}
fieldset{display:inline-block;vertical-align:top;margin:.2em}.ctl{margin:.2em .4em;display:inline-block}
button[aria-disabled=true]{color:#999;cursor:default}
#dlg{position:fixed;left:0;top:0;right:0;bottom:0;background:rgba(0,0,0,.3);display:none}
#dlg>div{background:#fff;margin:15% auto;width:26em;padding:1em;border:1px solid #444}#bar{margin-bottom:.4em}
#hint{position:fixed;display:none;border:1px solid #444;padding:2px 4px;max-width:30em;white-space:pre-line;z-index:9;pointer-events:none}
#msg{color:#b00}#msg.ok{color:#070}#dirty{color:#b60}input[type=number]{width:6em}span.ctl{white-space:pre-line}tr.cur{background:#cde}</style></head>
<body><div id="bar"><b id="cap"></b> <button id="formClose">关闭</button> <span id="dirty"></span> <span id="msg"></span></div>
<div id="root"></div><div id="dlg"><div><b id="dcap"></b><p id="dtext"></p><span id="dbtn"></span></div></div><div id="hint"></div>
<script>
)HTML") + ConsoleTokenScript() + R"HTML(
const formId=new URLSearchParams(location.search).get('form')||'';
const H=Object.assign({'Content-Type':'application/json'},tok?{'Authorization':'Bearer '+tok}:{});
let lease='',ctl={},order=[],dialogs=[],dead=false,unsaved=false,hintColor='#ffffe1';
let fresh=new Set(),chain=Promise.resolve(),pending=0,down=false,redraw=false,shownDialog=0,msgByPoll=false;
const $=id=>document.getElementById(id);
function msg(t,ok){$('msg').textContent=t||'';$('msg').className=ok?'ok':'';msgByPoll=false;}
async function post(op,b){const r=await fetch('/api/form/'+op,{method:'POST',headers:H,
 body:JSON.stringify(Object.assign({form:formId,lease:lease},b||{}))});let j={};try{j=await r.json();}catch(e){}
 j.status=r.status;return j;}
// What the server said stays until the operator's next edit or press: a
// poll's answer clears only what a poll said.
function take(j,op){if(j.controls){ctl={};order=[];for(const c of j.controls){ctl[c.name]=c;order.push(c.name);}}
 if(j.changed)for(const c of j.changed){ctl[c.name]=c;fresh.add(c.name);}if(j.dialogs)dialogs=j.dialogs;
 if(j.unsaved!==undefined)unsaved=j.unsaved;if(j.hintColor)hintColor=j.hintColor;
 const poll=op=='state'||op=='alive';
 if(j.status==401){dead=true;msg(tokenText(j));}
 else if(j.status==409&&j.void){dead=true;msg('此窗口已失效: '+(j.error||'请重新打开'));}
 else if(j.status&&j.status!=200){msg(j.error||('HTTP '+j.status));msgByPoll=poll;}
 else if(j.said)msg(j.said,true);
 else if(!poll&&op!='page'&&op!='answer'||poll&&msgByPoll)msg('');
 if(j.openForm)window.open('/form?form='+encodeURIComponent(j.openForm),'_blank');
 // A closing button's answer keeps what its handler said (OK's "已保存").
 if(j.closed){dead=true;msg(j.said?j.said+', 窗口已关闭':'已关闭',!!j.said);}draw();}
// Requests leave one at a time, in order. A task gives its request when its
// turn comes (null: nothing to send any more).
function queue(task){pending++;chain=chain.then(async()=>{try{if(dead)return;const r=task();if(r)take(await post(r[0],r[1]),r[0]);}
 catch(e){msg(String(e));}finally{pending--;}});return chain;}
function req(op,b){return queue(()=>[op,b]);}
function usable(n){for(let c=ctl[n];c;c=c.parent?ctl[c.parent]:null)if(!c.enabled||!c.visible)return false;return !!ctl[n];}
// A press waits for what was sent before it, then goes when its control is
// usable by then (a Save that the change before it enabled).
function act(n,mk){return queue(()=>usable(n)?mk(ctl[n]):null);}
function kids(p){return order.filter(n=>ctl[n].parent==p);}
function el(t,a){const e=document.createElement(t);Object.assign(e,a||{});return e;}
function btn(id,text,off,run){const b=el('button',{id:id,textContent:text});b.setAttribute('aria-disabled',off?'true':'false');
 b.onclick=()=>{if(!dead)run();};return b;}
// A box the operator types in: its value goes when the box is left or Enter
// is pressed, once per text. _srv: the server's value it shows; _sent: the
// text last sent (or shown).
// A memo (a.memo) keeps its line breaks: Enter starts a new line there, and
// Ctrl+Enter sends it.
// A digits-only box (a.digits) takes no other character as typed.
function box(name,value,a,send){const memo=a.memo,digits=a.digits;delete a.memo;delete a.digits;
 const i=memo?el('textarea',Object.assign({id:'c_'+name,value:value,rows:4,cols:48},a)):el('input',Object.assign({type:'text',id:'c_'+name,value:value},a));
 i._srv=i._sent=String(value);i._force=fresh.has(name);
 const commit=function(){if(this.value===this._sent)return;this._sent=this.value;send(this.value);};
 i.onchange=commit;i.onkeydown=function(e){if(e.key=='Enter'&&(!memo||e.ctrlKey))commit.call(this);};
 if(digits){i.inputMode='numeric';i.oninput=function(){const d=this.value.replace(/[^0-9]/g,'');if(d!==this.value)this.value=d;};}return i;}
// A control on a hidden or disabled page or group is drawn disabled too.
function node(c){const off=dead||!usable(c.name);let e;
 switch(c.kind){
 // A hidden page has no tab and shows nothing.
 case 'pages':{e=el('div',{id:'w_'+c.name});const t=el('div',{className:'tabs'});c.items.forEach((p,i)=>{if(!ctl[p]||!ctl[p].visible)return;
  const b=btn('c_'+c.name+'_'+i,ctl[p].caption||p,off,()=>act(c.name,()=>['page',{control:c.name,index:i}]));b.className=i==c.value?'on':'';t.appendChild(b);});
  e.appendChild(t);const p=c.items[c.value];if(p&&ctl[p]&&ctl[p].visible)e.appendChild(node(ctl[p]));if(!c.visible)e.style.display='none';return e;}
 case 'page':e=el('div',{className:'page',id:'c_'+c.name});for(const k of kids(c.name))if(ctl[k].kind!='page')e.appendChild(node(ctl[k]));return e;
 case 'group':e=el('fieldset',{id:'c_'+c.name});e.appendChild(el('legend',{textContent:c.caption}));for(const k of kids(c.name))e.appendChild(node(ctl[k]));break;
 case 'label':e=el('span',{className:'ctl',id:'c_'+c.name,textContent:c.caption});
  if(c.color!==undefined){e.style.background='#'+[c.color&255,(c.color>>8)&255,(c.color>>16)&255].map(x=>x.toString(16).padStart(2,'0')).join('');e.style.minWidth='2em';}break;
 case 'scrollbar':{e=el('span',{className:'ctl',id:'w_'+c.name});if(c.caption)e.appendChild(el('label',{textContent:c.caption+' '}));
  const i=el('input',{type:'range',id:'c_'+c.name,min:c.min,max:c.max,value:c.value,disabled:off});
  i.onchange=function(){req('change',{control:c.name,value:parseInt(this.value)});};e.appendChild(i);break;}
 case 'spin':{e=el('span',{className:'ctl',id:'w_'+c.name});if(c.caption)e.appendChild(el('label',{textContent:c.caption+' '}));
  e.appendChild(box(c.name,c.value,{readOnly:!c.typable,disabled:off,size:7,digits:!!c.digitsOnly},v=>req('change',{control:c.name,value:v})));
  const step=d=>act(c.name,s=>['change',{control:s.name,value:s.value+d*s.step}]);
  e.appendChild(btn('c_'+c.name+'_down','▼',off,()=>step(-1)));e.appendChild(btn('c_'+c.name+'_up','▲',off,()=>step(1)));break;}
 case 'check':case 'radio':{e=el('label',{className:'ctl',id:'w_'+c.name});const i=el('input',{type:c.kind=='check'?'checkbox':'radio',id:'c_'+c.name,checked:c.value,disabled:off});
  i.onchange=function(){req('change',{control:c.name,value:this.checked});};e.appendChild(i);e.appendChild(document.createTextNode(c.caption));break;}
 case 'combo':case 'list':{e=el('span',{className:'ctl',id:'w_'+c.name});if(c.caption)e.appendChild(el('label',{textContent:c.caption+' '}));
  const s=el('select',{id:'c_'+c.name,disabled:off});if(c.kind=='list')s.size=6;if(c.value<0)s.appendChild(el('option',{value:-1,textContent:''}));
  c.items.forEach((t,i)=>s.appendChild(el('option',{value:i,textContent:t})));s.value=c.value;
  s.onchange=function(){req('change',{control:c.name,value:parseInt(this.value)});};
  if(c.dblclick)s.ondblclick=function(){const v=parseInt(this.value);if(v>=0)req('dblclick',{control:c.name,index:v});};e.appendChild(s);break;}
 case 'edit':{e=el('span',{className:'ctl',id:'w_'+c.name});if(c.caption)e.appendChild(el('label',{textContent:c.caption+' '}));
  e.appendChild(box(c.name,c.text,{disabled:off,memo:!!c.multiLine,digits:!!c.digitsOnly},v=>req('change',{control:c.name,value:v})));break;}
 case 'grid':{e=el('table',{id:'c_'+c.name,border:1});c.cells.forEach((row,r)=>{const tr=el('tr',{id:'c_'+c.name+'_'+r});
  if(r>0){if(r==c.row)tr.className='cur';tr.onclick=()=>{if(!off)act(c.name,g=>r!=g.row?['change',{control:c.name,row:r,select:true}]:null);};
   if(c.dblclick)tr.ondblclick=()=>{if(!off)req('dblclick',{control:c.name,row:r});};}
  row.forEach((v,k)=>{const td=el('td');
  if(r==0||c.readOnly)td.textContent=v;else td.appendChild(box(c.name+'_'+r+'_'+k,v,{disabled:off,size:8},x=>req('change',{control:c.name,row:r,col:k,value:x})));
  tr.appendChild(td);});e.appendChild(tr);});break;}
 case 'button':e=btn('c_'+c.name,c.caption.replace('(&','(').replace(/&/g,''),off,()=>act(c.name,()=>['press',{control:c.name}]));e.className='ctl';break;
 default:e=el('span');}
 if(c.hint)e.dataset.hint=c.hint;if(!c.visible)e.style.display='none';return e;}
// Makes `o` look like `n` and keeps `o`'s elements where they match: the
// focused control stays the same element, and a box keeps the text the
// operator typed and has not sent yet.
function same(a,b){return a.nodeType==b.nodeType&&a.nodeName==b.nodeName&&(a.id||'')==(b.id||'');}
function morph(o,n){
 if(o.nodeType!=1){if(o.nodeValue!==n.nodeValue)o.nodeValue=n.nodeValue;return;}
 for(const a of [...o.attributes])if(!n.hasAttribute(a.name))o.removeAttribute(a.name);
 for(const a of n.attributes)if(o.getAttribute(a.name)!==a.value)o.setAttribute(a.name,a.value);
 for(const h of ['onclick','onchange','onkeydown','ondblclick'])if(o[h]!==n[h])o[h]=n[h];
 const nk=[...n.childNodes];let at=0;
 for(const c of nk){const cur=o.childNodes[at];
  if(cur&&same(cur,c))morph(cur,c);
  else{let m=null;if(c.id)for(let x=cur;x;x=x.nextSibling)if(same(x,c)){m=x;break;}
   if(m){o.insertBefore(m,cur);morph(m,c);}else o.insertBefore(c,cur||null);}
  at++;}
 while(o.childNodes.length>nk.length)o.removeChild(o.lastChild);
 // A box takes the server's new value unless it holds text not sent yet.
 const text=()=>{if(o.value===o._sent&&(n._srv!==o._srv||n._force)){if(o.value!==n.value)o.value=n.value;o._srv=o._sent=n._srv;}};
 if(o.tagName=='INPUT'){
  if(o.type=='checkbox'||o.type=='radio'){if(o.checked!==n.checked)o.checked=n.checked;}
  else if(o.type=='range'){if(o.value!==n.value)o.value=n.value;}
  else text();}
 else if(o.tagName=='TEXTAREA')text();
 else if(o.tagName=='SELECT'&&o.value!==n.value)o.value=n.value;}
// The unsaved mark: edits in force that no Save wrote, or a box holding
// text not sent (or refused).
function dirty(){$('dirty').textContent=!dead&&lease&&(unsaved||typing())?'● 有未保存的修改':'';}
document.addEventListener('input',()=>dirty(),true);
function draw(){dirty();if(down){redraw=true;return;}
 const r=el('div',{id:'root'});for(const n of kids(''))r.appendChild(node(ctl[n]));morph($('root'),r);fresh.clear();
 const d=dialogs[0];$('dlg').style.display=d?'block':'none';if(!d){shownDialog=0;return;}
 $('dcap').textContent=d.caption;$('dtext').textContent=d.text;const b=el('span',{id:'dbtn'});
 const add=(t,yes,id)=>{const x=el('button',{textContent:t,id:id});x.onclick=()=>answer(d,yes);b.appendChild(x);};
 if(d.question){add('是(Y)',true,'dlgYes');add('否(N)',false,'dlgNo');}else add('确定',true,'dlgOk');morph($('dbtn'),b);
 if(shownDialog!=d.id){shownDialog=d.id;const f=$('dbtn').firstChild;if(f)f.focus();}}
// The control a dialog names: a control, or "<grid>:<row>:<col>" (that
// cell of the grid).
function focusOn(f){if(!f)return;const m=/^(.+):(\d+):(\d+)$/.exec(f);
 const e=m&&ctl[m[1]]&&ctl[m[1]].kind=='grid'?$('c_'+m[1]+'_'+m[2]+'_'+m[3]):$('c_'+f);
 if(!e)return;e.focus();if(e.select)e.select();}
function answer(d,yes){queue(()=>dialogs.some(x=>x.id==d.id)?['answer',{dialog:d.id,yes:yes}]:null)
 .then(()=>{if(!d.question&&!dialogs.length)focusOn(d.focus);});}
// No redraw while a pointer is down: the press ends on the element it
// began on; what came in meanwhile is drawn after it.
document.addEventListener('pointerdown',()=>{down=true;},true);
function lifted(){if(!down)return;down=false;if(redraw){redraw=false;setTimeout(draw,0);}}
document.addEventListener('pointerup',lifted,true);document.addEventListener('pointercancel',lifted,true);
document.addEventListener('mousemove',e=>{if(!e.buttons)lifted();},true);
// Hints, in the console's hint colour.
document.addEventListener('mouseover',e=>{const t=e.target.closest&&e.target.closest('[data-hint]');const h=$('hint');
 if(!t){h.style.display='none';return;}h.textContent=t.dataset.hint;h.style.background=hintColor;
 h.style.left=(e.clientX+12)+'px';h.style.top=(e.clientY+16)+'px';h.style.display='block';});
// Text in a box that is not the server's value (typed, or refused) is an
// unsaved edit too.
function typing(){return [...document.querySelectorAll('#root input[type=text],#root textarea')].some(i=>i.value!==i._srv);}
window.addEventListener('beforeunload',e=>{if(!dead&&lease&&(unsaved||typing())){e.preventDefault();e.returnValue='';}});
function poll(){if(!dead&&lease&&!pending)req('state');}
// A tab of this browser that opens this form tells the others at once: the
// one whose lease it took asks for its state and learns that it is void.
// A tab the operator comes back to asks too.
let tabs=null;try{tabs=new BroadcastChannel('quarnForms');tabs.onmessage=e=>{const d=e.data||{};
 if(d.form===formId&&d.lease!==lease&&!dead&&lease)req('state');};}catch(e){}
document.addEventListener('visibilitychange',()=>{if(!document.hidden)poll();});window.addEventListener('focus',poll);
// The lease's heartbeat comes from a worker, whose timer a background tab
// does not slow down the way it slows the page's own.
function heartbeat(){try{const w=new Worker('/form/beat.js');w.onmessage=()=>{document.body.dataset.beat='1';
 if(!dead&&lease)post('alive').then(j=>{if(j.status==409&&j.void)take(j,'alive');});};}catch(e){}}
// This browser's id: a page it opens again (or reloads) takes its own
// lease over without asking.
function browserId(){let b='';try{b=localStorage.getItem('quarnFormBrowser')||'';if(!/^[0-9a-f]{32}$/.test(b)){
 b=[...crypto.getRandomValues(new Uint8Array(16))].map(x=>x.toString(16).padStart(2,'0')).join('');localStorage.setItem('quarnFormBrowser',b);}}catch(e){}return b;}
// Not named open: a script's top-level function of that name would be
// window.open, which the sub-form buttons need.
async function openForm(takeOver){const j=await post('open',{takeOver:!!takeOver,browser:browserId()});
 if(j.status==409&&j.holder!==undefined){if(confirm('此窗口正由另一个浏览器 ('+j.holder+') 使用, 已 '+j.heldSeconds+' 秒. 接管?'))return openForm(true);dead=true;msg('未打开');return;}
 if(j.status==401){dead=true;msg(tokenText(j));return;}
 if(j.status!=200){msg(j.error||('HTTP '+j.status));return;}lease=j.lease;document.title=j.caption;$('cap').textContent=j.caption;take(j,'open');
 if(tabs)tabs.postMessage({form:formId,lease:lease});
 if(j.timerMs)setInterval(poll,j.timerMs);heartbeat();
 document.body.dataset.ready='1';}
$('formClose').onclick=()=>{if(!dead)req('close').then(()=>{dead=true;draw();});};
setInterval(poll,10000);
if(tok)openForm(false);else{dead=true;msg(tokenText(null));}
</script></body></html>)HTML";
  return page;
}

const char* AdminFormBeatJs() {
  // Ticks at once, then every 15 s (a lease lapses after 60 s).
  return "postMessage(0);setInterval(function(){postMessage(0);},15000);\n";
}

}  // namespace quarn
