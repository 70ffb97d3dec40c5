'use strict';
// The demo page's script: runs the high-entropy-values snippet the data gave for this
// browser (it stores the values in a cookie), waits for the cookie, then asks the server
// to detect again; that request carries the cookie and the client hints the first
// response asked for through Accept-CH. Plain DOM, no library.
(function () {
  var config = JSON.parse(document.getElementById('qvx-config').textContent);
  var section = document.getElementById('refined');
  var status = document.getElementById('refined-status');

  function text(tag, content, cls) {
    var el = document.createElement(tag);
    el.textContent = content;
    if (cls) el.className = cls;
    return el;
  }

  function shown(v) {
    if (v === null || v === undefined) return null;
    return Array.isArray(v) ? v.join(', ') : String(v);
  }

  function row(table, name, key, value) {
    var tr = document.createElement('tr');
    tr.appendChild(text('th', name));
    var td = value === null ? text('td', 'no value', 'none') : text('td', value);
    td.setAttribute('data-property', key);
    tr.appendChild(td);
    table.appendChild(tr);
  }

  function render(data) {
    var table = document.createElement('table');
    Object.keys(data.values).forEach(function (k) { row(table, k, k, shown(data.values[k])); });
    row(table, 'Device id', 'deviceId', data.deviceId);
    row(table, 'Match method', 'method', data.method);
    var holder = document.getElementById('refined-table');
    holder.textContent = '';
    holder.appendChild(table);
    var ev = document.getElementById('refined-evidence');
    ev.textContent = '';
    ev.appendChild(text('h3', 'Evidence of this request'));
    var list = document.createElement('ul');
    list.className = 'evidence';
    Object.keys(data.evidence.hints).forEach(function (h) {
      list.appendChild(text('li', h + ': ' + data.evidence.hints[h]));
    });
    if (data.evidence.highEntropy) list.appendChild(text('li', 'cookie ' + config.cookie + ': ' + JSON.stringify(data.evidence.highEntropy)));
    if (!list.childNodes.length) ev.appendChild(text('p', 'No client hints and no high-entropy values: this browser sends none.', 'none'));
    else ev.appendChild(list);
    var hints = Object.keys(data.evidence.hints).length;
    status.textContent = 'Detected again with ' + hints + ' client hint header' + (hints === 1 ? '' : 's')
      + (data.evidence.highEntropy ? ' and the high-entropy values.' : ' and no high-entropy values.');
    section.setAttribute('data-state', 'done');
  }

  function refine() {
    fetch('/api/detect', { cache: 'no-store', credentials: 'same-origin' })
      .then(function (r) { if (!r.ok) throw new Error('status ' + r.status); return r.json(); })
      .then(render)
      .catch(function (e) { status.textContent = 'The second detection failed: ' + e.message; section.setAttribute('data-state', 'failed'); });
  }

  function hasCookie() {
    return document.cookie.split(';').some(function (c) { return c.trim().indexOf(config.cookie + '=') === 0; });
  }

  if (!config.snippet) { refine(); return; }
  try {
    // The snippet is a property value of the data file this server loaded.
    new Function(config.snippet)();
  } catch (e) {
    status.textContent = 'The high-entropy values snippet failed: ' + e.message;
  }
  var waited = 0;
  (function poll() {
    if (hasCookie() || waited >= 3000) { refine(); return; }
    waited += 50;
    setTimeout(poll, 50);
  }());
}());
