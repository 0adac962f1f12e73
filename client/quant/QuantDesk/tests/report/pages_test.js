// Runs the report pages of a folder under node over a small recording DOM:
// the scripts the page names load by relative name, the data file arrives
// as a script element, timers run when the test says. Checks what each page
// drew from the data files the writers made beside it:
//   node pages_test.js <folder> <hostile text> <contract text>
// Exit status 0 when every check held; each failure is printed.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [folder, hostile, contract] = process.argv.slice(2);
let failures = 0;
function check(ok, what) {
  if (!ok) {
    ++failures;
    console.log('FAIL ' + what);
  }
}

// ---- The recording DOM ----
class Node {
  constructor(doc, name, ns) {
    this.ownerDocument = doc;
    this.nodeName = name.toUpperCase();
    this.localName = name.toLowerCase();
    this.namespaceURI = ns || null;
    this.attributes = {};
    this.childNodes = [];
    this.parentNode = null;
    this.text = '';
    this.clientWidth = 700;
    this.clientHeight = 440;
    doc.made.push(this);
  }
  get firstChild() { return this.childNodes[0] || null; }
  appendChild(child) {
    if (child.parentNode) child.parentNode.removeChild(child);
    child.parentNode = this;
    this.childNodes.push(child);
    this.ownerDocument.attached(child);
    return child;
  }
  removeChild(child) {
    const at = this.childNodes.indexOf(child);
    if (at < 0) throw new Error('not a child');
    this.childNodes.splice(at, 1);
    child.parentNode = null;
    return child;
  }
  setAttribute(key, value) { this.attributes[key] = String(value); }
  getAttribute(key) { return key in this.attributes ? this.attributes[key] : null; }
  get textContent() {
    if (this.nodeName === '#TEXT') return this.text;
    return this.childNodes.map((c) => c.textContent).join('');
  }
  set textContent(value) {
    this.childNodes = [];
    const t = new Node(this.ownerDocument, '#text');
    t.text = String(value);
    t.parentNode = this;
    this.childNodes.push(t);
  }
  set innerHTML(value) { this.ownerDocument.markup.push(String(value)); }
  set outerHTML(value) { this.ownerDocument.markup.push(String(value)); }
  insertAdjacentHTML(where, value) { this.ownerDocument.markup.push(String(value)); }
  all() { return [this].concat(...this.childNodes.map((c) => c.all())); }
}

function makeDocument(base) {
  const doc = {made: [], markup: [], pending: [], loaded: []};
  doc.createElement = (name) => new Node(doc, name);
  doc.createElementNS = (ns, name) => new Node(doc, name, ns);
  doc.createTextNode = (text) => {
    const t = new Node(doc, '#text');
    t.text = String(text);
    return t;
  };
  doc.write = (value) => doc.markup.push(String(value));
  // A script element given a source loads later, as in a browser.
  doc.attached = (node) => {
    if (node.localName === 'script' && node.getAttribute('src')) doc.pending.push(node);
  };
  doc.documentElement = new Node(doc, 'html');
  doc.head = doc.documentElement.appendChild(new Node(doc, 'head'));
  doc.body = doc.documentElement.appendChild(new Node(doc, 'body'));
  doc.getElementById = (id) => doc.documentElement.all().find((n) => n.getAttribute('id') === id) || null;
  doc.base = base;
  return doc;
}

function loadPage(dir, page) {
  const html = fs.readFileSync(path.join(dir, page), 'utf8');
  const doc = makeDocument(dir);
  const alerts = [];
  const intervals = [];
  const context = {
    document: doc, window: null, alert: (m) => alerts.push(m), console,
    setInterval: (fn) => intervals.push(fn), clearInterval: () => {}, setTimeout: (fn) => intervals.push(fn),
    JSON, Math, Number, String, Object, Array, isFinite,
  };
  context.window = context;
  vm.createContext(context);
  const sources = [...html.matchAll(/<script src="([^"]+)"><\/script>/g)].map((m) => m[1]);
  check(JSON.stringify(sources) === JSON.stringify(['jquery.min.js', 'echarts-en.common.js']),
        page + ' loads jquery.min.js and echarts-en.common.js by relative name: ' + sources);
  for (const s of sources) check(fs.existsSync(path.join(dir, s)), page + ': ' + s + ' lies beside it');
  const title = html.match(/<title>([^<]*)<\/title>/);
  doc.title = title ? title[1] : '';
  const body = html.slice(html.indexOf('<body>'));
  vm.runInContext(fs.readFileSync(path.join(dir, 'echarts-en.common.js'), 'utf8'), context);
  for (const m of body.matchAll(/<script>([\s\S]*?)<\/script>/g)) vm.runInContext(m[1], context);
  const page_ = {doc, alerts, context,
    // Loads the scripts the page added (data files) and returns their sources.
    pump() {
      const done = [];
      while (doc.pending.length) {
        const node = doc.pending.shift();
        const src = node.getAttribute('src');
        done.push(src);
        const file = path.join(dir, src.split('?')[0]);
        if (fs.existsSync(file)) vm.runInContext(fs.readFileSync(file, 'utf8'), context);
      }
      return done;
    },
    tick() { intervals.forEach((fn) => fn()); },
    texts() { return doc.made.filter((n) => n.nodeName === '#TEXT' && n.parentNode).map((n) => n.text); },
    elements(name) { return doc.documentElement.all().filter((n) => n.localName === name); },
  };
  page_.pump();
  return page_;
}

function noMarkup(page, name) {
  check(page.doc.markup.length === 0, name + ' set no markup: ' + page.doc.markup.join(' | '));
  check(page.doc.made.every((n) => n.localName !== 'img'), name + ' made no img element');
  check(page.alerts.length === 0, name + ' raised no alert');
}

// ---- The equity page: one path with the file's points, redrawn on change ----
{
  const page = loadPage(folder, 'EquityCurve.html');
  const doc = JSON.parse(fs.readFileSync(path.join(folder, 'EquityCurve.json'), 'utf8').slice(8, -1));
  let paths = page.elements('path');
  check(paths.length === 1, 'EquityCurve.html draws one path, not ' + paths.length);
  check(paths.length && paths[0].getAttribute('data-points') === String(doc.Dynamic.length),
        'the path has the file\'s ' + doc.Dynamic.length + ' points');
  check(paths.length && (paths[0].getAttribute('d').match(/[ML]/g) || []).length === doc.Dynamic.length,
        'the path steps once per point');
  // The file is rewritten: the next load redraws without a page reload.
  const more = Object.assign({}, doc, {Time: doc.Time.concat([doc.Time[doc.Time.length - 1] + 100]),
                                       Dynamic: doc.Dynamic.concat([doc.Dynamic[0] + 7])});
  fs.writeFileSync(path.join(folder, 'EquityCurve.json'), 'getJson(' + JSON.stringify(more) + ')');
  page.tick();
  const loads = page.pump();
  check(loads.length === 1 && /^EquityCurve\.json\?/.test(loads[0]), 'the data file loads again: ' + loads);
  paths = page.elements('path');
  check(paths.length === 1 && paths[0].getAttribute('data-points') === String(more.Dynamic.length),
        'the open page redrew with the new point');
  const scripts = page.elements('script').filter((s) => /json/.test(s.getAttribute('src') || ''));
  check(scripts.length === 1, 'the previous data script was removed: ' + scripts.length + ' left');
  // The same data again draws nothing new.
  const before = page.doc.made.length;
  page.tick();
  page.pump();
  check(page.doc.made.length === before + 1, 'an unchanged file is not drawn again');
  noMarkup(page, 'EquityCurve.html');
}

// ---- Every page with data shows the outside texts as text ----
const pages = {
  'ReporInfo.html': 'row names, contracts and run texts',
  'StageStatis.html': 'stage dates',
  'OrderInfo.html': 'contract, trade and order types',
  'CombEquityCurve.html': null,
  'CombReporInfo.html': 'row names and the contract list',
  'CombStageStatis.html': 'stage dates',
};
for (const [name, what] of Object.entries(pages)) {
  const page = loadPage(folder, name);
  noMarkup(page, name);
  if (what) check(page.texts().some((t) => t.indexOf(hostile) >= 0), name + ' shows its ' + what + ' as text');
  if (name === 'CombEquityCurve.html') check(page.elements('path').length >= 2, name + ' draws a path per series');
  if (name === 'OrderInfo.html')
    check(page.texts().indexOf(contract) >= 0, name + ' shows a contract holding a quote, a backslash and U+2028');
}
{
  const page = loadPage(folder, 'CombOrderInfo.html');
  noMarkup(page, 'CombOrderInfo.html');
}

process.exit(failures ? 1 : 0);
