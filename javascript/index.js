// tovrak3-math: the library's measurement arithmetic for Node.js and
// browsers, bit for bit the native library's, from tovrak3_math.wasm beside
// this file. The module is compiled and instantiated once, when this file is
// first imported; every function is then synchronous.
import {bind, identificationCrc, LibraryError} from "./library.js";

const WASM_URL = new URL("./tovrak3_math.wasm", import.meta.url);

async function wasmBytes() {
    if (WASM_URL.protocol === "file:" && typeof process !== "undefined" && process.versions && process.versions.node) {
        const {readFile} = await import("node:fs/promises");
        return readFile(WASM_URL);
    }
    const response = await fetch(WASM_URL);
    if (!response.ok) {
        throw new LibraryError(`${WASM_URL}: cannot be loaded: HTTP ${response.status}`);
    }
    return new Uint8Array(await response.arrayBuffer());
}

const bytes = await wasmBytes();
const {instance} = await WebAssembly.instantiate(bytes, {});
const library = bind(instance);

/** The library's version and the CRC-32 of the .wasm file it runs. */
export const version = "1.0";
export const crc32 = identificationCrc(bytes);
export const {translate, translateFloat, checkAbs, checkPercent, checkAbsArrays, checkPercentArrays} = library;
export {LibraryError};
