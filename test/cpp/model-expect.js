'use strict';
// Prints what a data file written from a model must hold, as canonical lines that
// records_test.cpp compares with what the core reads back from the written file.
// Works from the model alone (names, ids, orders), never from the written bytes.
const fs = require('fs');
const path = require('path');
const { valueTypeCode } = require(path.join(__dirname, '../../tools/lib/values'));

const model = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const out = [];
const byteOrder = (a, b) => Buffer.compare(Buffer.from(a, 'utf8'), Buffer.from(b, 'utf8'));
const text = (v) => (v === undefined || v === null ? '-' : String(v));
const nameOf = (v) => (typeof v === 'object' ? v.name : String(v));
const headerName = (n) => (Array.isArray(n) ? n.join('+') : n);

model.components.forEach((c, i) => {
  out.push(`component ${i} id=${c.id} name=${c.name} default=${c.defaultProfile} ` +
    `headers=${(c.headers || []).map((h) => headerName(h.name)).join('|')}`);
});

// Every property's values: those listed on the property and those its profiles use.
const values = new Map(model.properties.map((p) => [p.name, new Map()]));
for (const p of model.properties) {
  for (const v of p.values || []) values.get(p.name).set(nameOf(v), typeof v === 'object' ? v : {});
}
for (const profile of model.profiles) {
  for (const [property, v] of Object.entries(profile.values || {})) {
    for (const one of Array.isArray(v) ? v : [v]) {
      if (!values.get(property).has(String(one))) values.get(property).set(String(one), {});
    }
  }
}
const flags = ['isMandatory', 'isList', 'showValues', 'isObsolete', 'show'];
for (const p of model.properties) {
  out.push(`property ${p.name} component=${p.component} type=${valueTypeCode(p.valueType, p.name)} ` +
    `flags=${flags.filter((f) => p[f]).join(',')} order=${p.displayOrder || 0} default=${text(p.default)} ` +
    `description=${text(p.description)} category=${text(p.category)} url=${text(p.url)} ` +
    `maps=${(p.maps || []).join(',')}`);
  for (const name of [...values.get(p.name).keys()].sort(byteOrder)) {
    const v = values.get(p.name).get(name);
    out.push(`value ${p.name} ${name} description=${text(v.description)} url=${text(v.url)}`);
  }
}

const propertyOrder = new Map(model.properties.map((p, i) => [p.name, i]));
for (const profile of [...model.profiles].sort((a, b) => a.id - b.id)) {
  const pairs = [];
  for (const [property, v] of Object.entries(profile.values || {})) {
    for (const one of Array.isArray(v) ? v : [v]) pairs.push([property, String(one)]);
  }
  pairs.sort((a, b) => (propertyOrder.get(a[0]) - propertyOrder.get(b[0])) || byteOrder(a[1], b[1]));
  out.push(`profile ${profile.id} component=${profile.component} ${pairs.map((p) => p.join('=')).join(';')}`);
}
process.stdout.write(out.join('\n') + '\n');
