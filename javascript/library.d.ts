import type {translate, translateFloat, checkAbs, checkPercent, checkAbsArrays, checkPercentArrays} from "./index.js";
export {LibraryError} from "./index.js";

/** The package's functions, bound to an instance of tovrak3_math.wasm (for hosts that load the module themselves, such as a Web Worker). */
export declare function bind(instance: WebAssembly.Instance): {
    translate: typeof translate;
    translateFloat: typeof translateFloat;
    checkAbs: typeof checkAbs;
    checkPercent: typeof checkPercent;
    checkAbsArrays: typeof checkAbsArrays;
    checkPercentArrays: typeof checkPercentArrays;
};
/** The CRC-32 the identification text in a module's bytes carries, or null. */
export declare function identificationCrc(bytes: Uint8Array | ArrayBuffer): string | null;
