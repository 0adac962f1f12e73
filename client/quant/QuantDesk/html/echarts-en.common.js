/* The back-test report pages' drawing: line charts as SVG and tables, and
 * the loader of the pages' data files.
 *
 * A data file is the script "getJson(<document>)". KReport.watch(name, draw)
 * loads it by relative name, hands the document to draw, and loads it again
 * every 2 s (a new script element with a changing query, the previous one
 * removed); draw runs again only when the document changed. So a page opened
 * once follows every new answer without a reload.
 *
 * Every text from a data file goes in through textContent, never as markup. */
(function (global) {
  'use strict';
  var SVG = 'http://www.w3.org/2000/svg';
  var COLOURS = ['#2f6fd0', '#d9534f', '#3c9d5d', '#e08a1e', '#8e5bc8', '#1aa3a3', '#7a7a7a', '#c2417a'];

  function element(name, attributes, parent, ns) {
    var e = ns ? document.createElementNS(ns, name) : document.createElement(name);
    for (var key in attributes) {
      if (Object.prototype.hasOwnProperty.call(attributes, key)) e.setAttribute(key, String(attributes[key]));
    }
    if (parent) parent.appendChild(e);
    return e;
  }

  function svgNode(name, attributes, parent) { return element(name, attributes, parent, SVG); }

  function text(value) { return value === null || value === undefined ? '' : String(value); }

  function clear(target) {
    while (target.firstChild) target.removeChild(target.firstChild);
  }

  function numbers(list) {
    var out = [];
    for (var i = 0; list && i < list.length; ++i) {
      var v = Number(list[i]);
      out.push(isFinite(v) ? v : 0);
    }
    return out;
  }

  // About five round steps between low and high.
  function ticks(low, high) {
    if (!(high > low)) high = low + 1;
    var raw = (high - low) / 5, power = Math.pow(10, Math.floor(Math.log(raw) / Math.LN10));
    var steps = [1, 2, 5, 10], step = 10 * power;
    for (var i = 0; i < steps.length; ++i) {
      if (steps[i] * power >= raw) { step = steps[i] * power; break; }
    }
    var out = [];
    for (var v = Math.ceil(low / step) * step; v <= high + step / 1e6; v += step) out.push(v);
    return out;
  }

  // yyyymmddHHMMSS as "yyyy-mm-dd HH:MM".
  function timeText(value) {
    var t = text(value);
    if (t.length < 12) return t;
    return t.substr(0, 4) + '-' + t.substr(4, 2) + '-' + t.substr(6, 2) + ' ' + t.substr(8, 2) + ':' + t.substr(10, 2);
  }

  function label(parent, x, y, value, anchor, colour) {
    var t = svgNode('text', {x: x, y: y, 'text-anchor': anchor || 'middle', 'font-size': 12,
                             fill: colour || '#444'}, parent);
    t.textContent = text(value);
    return t;
  }

  // A line chart: option.times (x labels), option.series [{name, values}].
  // One path per series; a legend when there is more than one.
  function lineChart(target, option) {
    clear(target);
    var series = (option && option.series) || [];
    var times = (option && option.times) || [];
    var width = target.clientWidth || 700, height = target.clientHeight || 440;
    var svg = svgNode('svg', {width: width, height: height, viewBox: '0 0 ' + width + ' ' + height}, target);
    var all = [], lists = [];
    for (var s = 0; s < series.length; ++s) {
      lists.push(numbers(series[s].values));
      all = all.concat(lists[s]);
    }
    if (all.length === 0) {
      label(svg, width / 2, height / 2, option && option.empty, 'middle');
      return svg;
    }
    var left = 80, right = width - 20, top = series.length > 1 ? 40 : 20, bottom = height - 40;
    var low = Math.min.apply(null, all), high = Math.max.apply(null, all);
    if (!(high > low)) { low -= 1; high += 1; }
    var count = 0;
    for (var c = 0; c < lists.length; ++c) count = Math.max(count, lists[c].length);
    var x = function (i) { return count > 1 ? left + (right - left) * i / (count - 1) : (left + right) / 2; };
    var y = function (v) { return bottom - (v - low) / (high - low) * (bottom - top); };

    var axes = svgNode('g', {'class': 'axes'}, svg);
    svgNode('line', {x1: left, y1: bottom, x2: right, y2: bottom, stroke: '#999'}, axes);
    svgNode('line', {x1: left, y1: top, x2: left, y2: bottom, stroke: '#999'}, axes);
    var marks = ticks(low, high);
    for (var k = 0; k < marks.length; ++k) {
      if (marks[k] < low || marks[k] > high) continue;
      svgNode('line', {x1: left, y1: y(marks[k]), x2: right, y2: y(marks[k]), stroke: '#eee'}, axes);
      label(axes, left - 6, y(marks[k]) + 4, Math.round(marks[k] * 100) / 100, 'end');
    }
    var labels = Math.min(5, times.length);
    for (var j = 0; j < labels; ++j) {
      var at = labels > 1 ? Math.round(j * (times.length - 1) / (labels - 1)) : 0;
      label(axes, x(at), bottom + 18, timeText(times[at]), j === 0 ? 'start' : j === labels - 1 ? 'end' : 'middle');
    }
    for (var p = 0; p < lists.length; ++p) {
      var list = lists[p];
      if (list.length === 0) continue;
      var d = '';
      for (var i = 0; i < list.length; ++i) d += (i ? ' L' : 'M') + x(i).toFixed(1) + ' ' + y(list[i]).toFixed(1);
      var path = svgNode('path', {d: d, fill: 'none', stroke: COLOURS[p % COLOURS.length], 'stroke-width': 1.5,
                                  'class': 'series'}, svg);
      path.setAttribute('data-points', String(list.length));
      if (series.length > 1) {
        var lx = left + p * 110;
        svgNode('rect', {x: lx, y: 12, width: 14, height: 8, fill: COLOURS[p % COLOURS.length]}, svg);
        label(svg, lx + 18, 20, series[p].name, 'start');
      }
    }
    return svg;
  }

  // A table: columns [{title, key}], rows of objects; every cell a text.
  function table(target, columns, rows, empty) {
    clear(target);
    var t = element('table', {'class': 'report'}, target);
    var head = element('tr', {}, element('thead', {}, t));
    for (var c = 0; c < columns.length; ++c) element('th', {}, head).textContent = text(columns[c].title);
    var body = element('tbody', {}, t);
    for (var r = 0; rows && r < rows.length; ++r) {
      var tr = element('tr', {}, body);
      for (var k = 0; k < columns.length; ++k) {
        var row = rows[r] || {};
        element('td', {}, tr).textContent = text(row[columns[k].key]);
      }
    }
    if (!rows || rows.length === 0) {
      var cell = element('td', {colspan: columns.length, 'class': 'empty'}, element('tr', {}, body));
      cell.textContent = text(empty);
    }
    return t;
  }

  // Loads the data file now and every 2 s; draw(document) when it changed.
  function watch(name, draw) {
    var last = null, current = null, serial = 0;
    global.getJson = function (doc) {
      var seen = JSON.stringify(doc === undefined ? null : doc);
      if (seen === last) return;
      last = seen;
      draw(doc === undefined ? null : doc);
    };
    function load() {
      var script = document.createElement('script');
      script.setAttribute('src', name + '?r=' + (++serial));
      var previous = current;
      current = script;
      document.head.appendChild(script);
      if (previous && previous.parentNode) previous.parentNode.removeChild(previous);
    }
    load();
    return setInterval(load, 2000);
  }

  // ---- The pages ----

  var STYLE = [
    'body { margin: 0; padding: 8px; font: 13px "Microsoft YaHei", "Noto Sans CJK SC", sans-serif; color: #333; }',
    'h1 { font-size: 15px; margin: 4px 0 8px; }',
    '.chart { width: 100%; height: 460px; }',
    'table.report { border-collapse: collapse; width: 100%; }',
    'table.report th, table.report td { border: 1px solid #ddd; padding: 3px 6px; text-align: right; white-space: nowrap; }',
    'table.report th { background: #f3f5f8; text-align: center; }',
    'table.report td:first-child { text-align: left; }',
    'td.empty { text-align: center !important; color: #888; }',
    '.kinds button { margin-right: 4px; }',
    '.kinds button.on { font-weight: bold; }'
  ].join('\n');
  var EMPTY = '暂无数据';

  // The page's frame: its style, its title as heading, and a part of the
  // given class below it.
  function frame(partClass) {
    var style = element('style', {}, document.head);
    style.textContent = STYLE;
    element('h1', {}, document.body).textContent = text(document.title);
    return element('div', {'class': partClass}, document.body);
  }

  function equityPage(name) {
    var chart = frame('chart');
    watch(name, function (doc) {
      doc = doc || {};
      lineChart(chart, {times: doc.Time || [], empty: EMPTY, series: [{name: '', values: doc.Dynamic || []}]});
    });
  }

  function combEquityPage(name) {
    var chart = frame('chart');
    watch(name, function (doc) {
      doc = doc || {};
      var series = [], names = doc.NameList || [], lists = doc.DataList || [];
      for (var i = 0; i < lists.length; ++i) series.push({name: names[i], values: lists[i]});
      lineChart(chart, {times: doc.Time || [], empty: EMPTY, series: series});
    });
  }

  function rowsPage(name) {
    var part = frame('rows');
    watch(name, function (doc) {
      table(part, [{title: '项目', key: 'name'}, {title: '数值', key: 'value'}], doc || [], EMPTY);
    });
  }

  function ordersPage(name, columns) {
    var part = frame('orders');
    watch(name, function (doc) { table(part, columns, doc || [], EMPTY); });
  }

  var STAGE_COLUMNS = [
    {title: '阶段', key: 'Date'}, {title: '权益', key: 'Equity'}, {title: '净利润', key: 'NetProfit'},
    {title: '收益率', key: 'YieldRate'}, {title: '胜率', key: 'WinRate'}, {title: '平均盈亏比', key: 'AvgWinLose'},
    {title: '增长速度', key: 'IncSpeed'}, {title: '交易次数', key: 'TradeTimes'}, {title: '盈利次数', key: 'WinTimes'},
    {title: '亏损次数', key: 'LoseTimes'}, {title: '持平次数', key: 'EventTimes'}, {title: '总盈利', key: 'TotalWin'},
    {title: '总亏损', key: 'TotalLose'}];
  var STAGE_KINDS = ['年度', '季度', '月度', '周', '日'];

  // The stage rows of one kind at a time (years ... days), a button a kind.
  function stagesPage(name) {
    var columns = STAGE_COLUMNS, kindNames = STAGE_KINDS;
    var bar = frame('kinds'), part = element('div', {'class': 'stages'}, document.body);
    var rows = [], kind = null;
    function show() {
      var picked = [];
      for (var i = 0; i < rows.length; ++i) if (rows[i] && rows[i].type === kind) picked.push(rows[i]);
      table(part, columns, picked, EMPTY);
      for (var b = 0; b < bar.childNodes.length; ++b) {
        var button = bar.childNodes[b];
        button.setAttribute('class', button.getAttribute('data-kind') === String(kind) ? 'on' : '');
      }
    }
    watch(name, function (doc) {
      rows = doc || [];
      var kinds = [];
      for (var i = 0; i < rows.length; ++i) if (rows[i] && kinds.indexOf(rows[i].type) < 0) kinds.push(rows[i].type);
      kinds.sort(function (a, b) { return a - b; });
      if (kinds.indexOf(kind) < 0) kind = kinds.length ? kinds[0] : null;
      clear(bar);
      kinds.forEach(function (k) {
        var button = element('button', {'data-kind': String(k)}, bar);
        button.textContent = kindNames[k] !== undefined ? kindNames[k] : String(k);
        button.onclick = function () { kind = k; show(); };
      });
      show();
    });
  }

  function notePage(note) {
    frame('note').textContent = text(note);
  }

  global.KReport = {lineChart: lineChart, table: table, watch: watch, timeText: timeText, equityPage: equityPage,
                    combEquityPage: combEquityPage, rowsPage: rowsPage, ordersPage: ordersPage,
                    stagesPage: stagesPage, notePage: notePage};
})(this);
