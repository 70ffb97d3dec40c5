'use strict';
// The profiles of one component: one per distinct combination of its key fields, numbered
// in the order the graph builders ask for them (which the same inputs always repeat, so
// ids are stable from build to build). The first profile is the component's "Unknown".

const KEY_SEPARATOR = '\u0001';

class ProfileRegistry {
  // `base` is the first id; `key` the field names that make a profile distinct; `unknown`
  // the fields of the default profile, also the defaults of every other.
  constructor(name, base, key, unknown) {
    this.name = name;
    this.base = base;
    this.key = key;
    this.unknownFields = unknown;
    this.byKey = new Map();
    this.list = [];
    this.unknown = this.id(unknown);
  }

  // The id of the profile with these fields (missing ones take the unknown's), made on
  // first use.
  id(fields) {
    const full = { ...this.unknownFields, ...fields };
    const k = this.key.map((f) => (Array.isArray(full[f]) ? full[f].join('|') : full[f])).join(KEY_SEPARATOR);
    let p = this.byKey.get(k);
    if (!p) {
      p = { id: this.base + this.list.length, fields: full, component: this.name };
      this.byKey.set(k, p);
      this.list.push(p);
    }
    return p.id;
  }
}

module.exports = { ProfileRegistry };
