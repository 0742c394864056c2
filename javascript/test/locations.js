// Where the tests find the package (a folder holding index.js and
// tovrak3_math.wasm: TOVRAK3_MATH_PACKAGE, default build/npm/package) and the
// shared case table.
import {pathToFileURL} from "node:url";
import {resolve} from "node:path";

const root = new URL("../../", import.meta.url);
const configured = process.env.TOVRAK3_MATH_PACKAGE;
export const packageDir = configured ? pathToFileURL(resolve(configured) + "/") : new URL("build/npm/package/", root);
export const tablePath = new URL("case_table/shared_cases.txt", root);
