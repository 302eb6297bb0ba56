// Prints what the independent reader mdb-reader sees in a Jet file, as one JSON document:
//   node dump.mjs FILE            -> {"tables": {NAME: {"columns": [...], "rowCount": N, "rows": [[...]]}}}
//   node dump.mjs FILE --names    -> {"tables": [...], "system": [...]} (table names only)
//   node dump.mjs FILE --info     -> {"creationDate": ..., "password": ..., "sortOrder": {...},
//                                     "tables": {NAME: {"columns": [{name, type, size, fixedLength,
//                                     nullable, autoLong}], "rowCount": N}}} (system tables included)
// Values: null, booleans, numbers, strings; dates as "YYYY-MM-DDTHH:MM:SS.mmm" (UTC, the stored
// day and time); binary values as hex strings. Options: --table NAME (only that table, which
// may be a system table).
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const args = process.argv.slice(2);
const file = args[0];
const only = args.includes("--table") ? args[args.indexOf("--table") + 1] : null;
const reader = new MDBReader(readFileSync(file));

if (args.includes("--names")) {
  console.log(JSON.stringify({
    tables: reader.getTableNames({ normalTables: true, systemTables: false, linkedTables: false }),
    system: reader.getTableNames({ normalTables: false, systemTables: true, linkedTables: false }),
  }));
  process.exit(0);
}

if (args.includes("--info")) {
  const date = reader.getCreationDate();
  const info = {
    creationDate: date ? date.toISOString().replace("Z", "") : null,
    password: reader.getPassword(),
    sortOrder: reader.getDefaultSortOrder(),
    tables: {},
  };
  for (const name of reader.getTableNames({ normalTables: true, systemTables: true })) {
    const table = reader.getTable(name);
    info.tables[name] = {
      columns: table.getColumns().map((c) => ({
        name: c.name, type: c.type, size: c.size ?? null,
        fixedLength: c.fixedLength, nullable: c.nullable, autoLong: c.autoLong,
      })),
      rowCount: table.rowCount,
    };
  }
  console.log(JSON.stringify(info));
  process.exit(0);
}

const out = { tables: {} };
// --table may also name a system table (MSysQueries, MSysObjects) to see its rows.
for (const name of only ? [only] : reader.getTableNames()) {
  const table = reader.getTable(name);
  const columns = table.getColumns().map((c) => ({ name: c.name, type: c.type, size: c.size ?? null }));
  const rows = table.getData().map((row) => columns.map((c) => {
    const v = row[c.name];
    if (v === null || v === undefined) return null;
    if (v instanceof Date) return v.toISOString().replace("Z", "");
    if (Buffer.isBuffer(v)) return v.toString("hex");
    if (typeof v === "bigint") return v.toString();
    return v;
  }));
  out.tables[name] = { columns, rowCount: table.rowCount, rows };
}
console.log(JSON.stringify(out));
