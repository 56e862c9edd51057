// The one page that draws every console form from its state: controls by
// kind, page controls as tabs, dialogs as overlays. It holds no form logic:
// each edit goes to the server, whose answer lists what changed.
#include "admin/console/AdminConsole.h"

namespace quarn {

const char* AdminFormPageHtml() {
  return R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>form</title>
<style>body{font-family:sans-serif;margin:.6em;font-size:13px}.tabs button{border:1px solid #888;background:#eee;margin:0 1px}
.tabs button.on{background:#fff;border-bottom-color:#fff;font-weight:bold}.page{border:1px solid #888;padding:.4em;margin-bottom:.3em}
fieldset{display:inline-block;vertical-align:top;margin:.2em}.ctl{margin:.2em .4em;display:inline-block}
#dlg{position:fixed;left:0;top:0;right:0;bottom:0;background:rgba(0,0,0,.3);display:none}
#dlg div{background:#fff;margin:15% auto;width:26em;padding:1em;border:1px solid #444}#bar{margin-bottom:.4em}
#msg{color:#b00}input[type=number]{width:6em}span.ctl{white-space:pre-line}</style></head>
<body><div id="bar"><b id="cap"></b> <button id="formClose">关闭</button> <span id="msg"></span></div>
<div id="root"></div><div id="dlg"><div><b id="dcap"></b><p id="dtext"></p><span id="dbtn"></span></div></div>
<script>
const q=new URLSearchParams(location.search);const formId=q.get('form')||'';const tok=q.get('token')||'';
if(tok)history.replaceState(null,'','/form?form='+encodeURIComponent(formId));
const H=Object.assign({'Content-Type':'application/json'},tok?{'Authorization':'Bearer '+tok}:{});
let lease='',ctl={},order=[],dialogs=[],dead=false;
const $=id=>document.getElementById(id);
function msg(t){$('msg').textContent=t||'';}
async function post(op,b){const r=await fetch('/api/form/'+op,{method:'POST',headers:H,credentials:'same-origin',
 body:JSON.stringify(Object.assign({form:formId,lease:lease},b||{}))});let j={};try{j=await r.json();}catch(e){}
 j.status=r.status;return j;}
function take(j){if(j.controls){ctl={};order=[];for(const c of j.controls){ctl[c.name]=c;order.push(c.name);}}
 if(j.changed)for(const c of j.changed)ctl[c.name]=c;if(j.dialogs)dialogs=j.dialogs;
 if(j.status==409&&j.void){dead=true;msg('此窗口已失效: '+j.error);}else if(j.status&&j.status!=200)msg(j.error||('HTTP '+j.status));else msg('');
 if(j.openForm)window.open('/form?form='+encodeURIComponent(j.openForm),'_blank');
 if(j.closed){dead=true;msg('已关闭');}draw();}
async function req(op,b){if(dead)return;take(await post(op,b));}
function kids(p){return order.filter(n=>ctl[n].parent==p);}
function el(t,a){const e=document.createElement(t);Object.assign(e,a||{});return e;}
function node(c){const off=dead||!c.enabled;let e;
 switch(c.kind){
 case 'pages':{e=el('div');const t=el('div',{className:'tabs'});c.items.forEach((p,i)=>{const b=el('button',{id:'c_'+c.name+'_'+i,
  textContent:(ctl[p]||{}).caption||p,className:i==c.value?'on':'',disabled:off});b.onclick=()=>req('page',{control:c.name,index:i});t.appendChild(b);});
  e.appendChild(t);const p=c.items[c.value];if(p&&ctl[p])e.appendChild(node(ctl[p]));return e;}
 case 'page':e=el('div',{className:'page',id:'c_'+c.name});for(const k of kids(c.name))if(ctl[k].kind!='page')e.appendChild(node(ctl[k]));return e;
 case 'group':e=el('fieldset',{id:'c_'+c.name});e.appendChild(el('legend',{textContent:c.caption}));for(const k of kids(c.name))e.appendChild(node(ctl[k]));break;
 case 'label':e=el('span',{className:'ctl',id:'c_'+c.name,textContent:c.caption});
  if(c.color!==undefined){e.style.background='#'+[c.color&255,(c.color>>8)&255,(c.color>>16)&255].map(x=>x.toString(16).padStart(2,'0')).join('');e.style.minWidth='2em';}break;
 case 'scrollbar':{e=el('span',{className:'ctl'});if(c.caption)e.appendChild(el('label',{textContent:c.caption+' '}));
  const i=el('input',{type:'range',id:'c_'+c.name,min:c.min,max:c.max,value:c.value,disabled:off});
  i.onchange=()=>req('change',{control:c.name,value:parseInt(i.value)});e.appendChild(i);break;}
 case 'spin':{e=el('span',{className:'ctl'});if(c.caption)e.appendChild(el('label',{textContent:c.caption+' '}));
  const i=el('input',{type:'text',id:'c_'+c.name,value:c.value,readOnly:!c.typable,disabled:off,size:7});
  i.onchange=()=>req('change',{control:c.name,value:i.value});e.appendChild(i);
  const dn=el('button',{id:'c_'+c.name+'_down',textContent:'▼',disabled:off}),up=el('button',{id:'c_'+c.name+'_up',textContent:'▲',disabled:off});
  dn.onclick=()=>req('change',{control:c.name,value:c.value-c.step});up.onclick=()=>req('change',{control:c.name,value:c.value+c.step});
  e.appendChild(dn);e.appendChild(up);break;}
 case 'check':case 'radio':{e=el('label',{className:'ctl'});const i=el('input',{type:c.kind=='check'?'checkbox':'radio',id:'c_'+c.name,checked:c.value,disabled:off});
  i.onchange=()=>req('change',{control:c.name,value:i.checked});e.appendChild(i);e.appendChild(document.createTextNode(c.caption));break;}
 case 'combo':case 'list':{e=el('span',{className:'ctl'});if(c.caption)e.appendChild(el('label',{textContent:c.caption+' '}));
  const s=el('select',{id:'c_'+c.name,disabled:off});if(c.kind=='list')s.size=6;if(c.value<0)s.appendChild(el('option',{value:-1,textContent:''}));
  c.items.forEach((t,i)=>s.appendChild(el('option',{value:i,textContent:t})));s.value=c.value;
  s.onchange=()=>req('change',{control:c.name,value:parseInt(s.value)});
  if(c.dblclick)s.ondblclick=()=>{const v=parseInt(s.value);if(v>=0)req('dblclick',{control:c.name,index:v});};e.appendChild(s);break;}
 case 'edit':{e=el('span',{className:'ctl'});if(c.caption)e.appendChild(el('label',{textContent:c.caption+' '}));
  const i=el('input',{type:'text',id:'c_'+c.name,value:c.text,disabled:off});i.onchange=()=>req('change',{control:c.name,value:i.value});e.appendChild(i);break;}
 case 'grid':{e=el('table',{id:'c_'+c.name,border:1});c.cells.forEach((row,r)=>{const tr=el('tr');
  if(r>0){if(r==c.row)tr.style.background='#cde';tr.onclick=()=>{if(!off&&r!=c.row)req('change',{control:c.name,row:r,select:true});};}
  row.forEach((v,k)=>{const td=el('td');
  if(r==0)td.textContent=v;else{const i=el('input',{value:v,disabled:off,size:8});i.onchange=()=>req('change',{control:c.name,row:r,col:k,value:i.value});td.appendChild(i);}
  tr.appendChild(td);});e.appendChild(tr);});break;}
 case 'button':e=el('button',{className:'ctl',id:'c_'+c.name,textContent:c.caption.replace('(&','(').replace(/&/g,''),disabled:off});
  e.onclick=()=>req('press',{control:c.name});break;
 default:e=el('span');}
 if(c.hint)e.title=c.hint;if(!c.visible)e.style.display='none';return e;}
function draw(){const r=$('root');r.innerHTML='';for(const n of kids(''))r.appendChild(node(ctl[n]));
 const d=dialogs[0];$('dlg').style.display=d?'block':'none';if(!d)return;$('dcap').textContent=d.caption;$('dtext').textContent=d.text;
 const b=$('dbtn');b.innerHTML='';const add=(t,yes,id)=>{const x=el('button',{textContent:t,id:id});x.onclick=()=>req('answer',{dialog:d.id,yes:yes});b.appendChild(x);};
 if(d.question){add('是(Y)',true,'dlgYes');add('否(N)',false,'dlgNo');}else add('确定',true,'dlgOk');}
async function open(takeOver){const j=await post('open',{takeOver:!!takeOver});
 if(j.status==409&&j.holder!==undefined){if(confirm('此窗口正由 '+j.holder+' 使用 ('+j.heldSeconds+' 秒). 接管?'))return open(true);dead=true;msg('未打开');return;}
 if(j.status!=200){msg(j.error||('HTTP '+j.status));return;}lease=j.lease;document.title=j.caption;$('cap').textContent=j.caption;take(j);
 if(j.timerMs)setInterval(()=>{if(!dead&&lease)req('state');},j.timerMs);
 document.body.dataset.ready='1';}
$('formClose').onclick=async()=>{if(!dead)await req('close');dead=true;draw();};
setInterval(()=>{if(!dead&&lease)req('state');},10000);
open(false);
</script></body></html>)HTML";
}

}  // namespace quarn
