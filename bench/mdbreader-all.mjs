// The mdb-reader peer: reads every row of one table with every column, as its users do.
//   node mdbreader-all.mjs FILE TABLE   -> prints the number of rows read
import { readFileSync } from "node:fs";
import MDBReader from "../tests/node/node_modules/mdb-reader/lib/node/index.js";

const [file, table] = process.argv.slice(2);
const rows = new MDBReader(readFileSync(file)).getTable(table).getData();
console.log(rows.length);
