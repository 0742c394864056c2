/** The library's version ("1.0"). */
export declare const version: string;
/** The CRC-32 carried by the identification text of the .wasm file this package runs ("12FA0CCF"). */
export declare const crc32: string;

/** Code words: a Uint16Array, or any array of whole numbers from 0 to 65535. */
export type CodeWords = Uint16Array | ArrayLike<number>;
/** One value for every element, or an array of them. */
export type Operand = number | Float64Array | Float32Array | number[];

/** fullScale * (k - 8192) / 8192 with k = code & 0x3FFF, correctly rounded, for each code word. */
export declare function translate(fullScale: number, codes: CodeWords): Float64Array;
/** As translate, in binary32: fullScale rounded to float32, each value rounded once to float32. */
export declare function translateFloat(fullScale: number, codes: CodeWords): Float32Array;

export interface AbsResult {
    /** False whenever an argument is a NaN or an infinity. */
    passed: boolean;
    /** The absolute difference of the two values rounded to seven significant digits. */
    deviation: number;
}
export interface PercentResult {
    /** False whenever an argument is a NaN or an infinity. */
    passed: boolean;
    /** The tolerance's right-aligned report text ("   1.5"). */
    toleranceText: string;
    /** The signed deviation's right-aligned report text, in percent ("  -2.0"). */
    deviationText: string;
}
export interface AbsArrays {
    /** 1 where the element passed, 0 where not. */
    passed: Uint8Array;
    deviation: Float64Array;
}
export interface PercentArrays {
    /** 1 where the element passed, 0 where not. */
    passed: Uint8Array;
    toleranceText: string[];
    deviationText: string[];
}

/** Judges measured against reference with an absolute tolerance, at seven significant digits. */
export declare function checkAbs(measured: number, reference: number, tolerance: number): AbsResult;
/** Judges measured against reference with a tolerance in percent of normValue. */
export declare function checkPercent(normValue: number, reference: number, measured: number, tolerance: number): PercentResult;
/** checkAbs for each element; arrays have one length, a number serves every element. */
export declare function checkAbsArrays(measured: Operand, reference: Operand, tolerance: Operand): AbsArrays;
/** checkPercent for each element; arrays have one length, a number serves every element. */
export declare function checkPercentArrays(normValue: Operand, reference: Operand, measured: Operand, tolerance: Operand): PercentArrays;

/** An instance of tovrak3_math.wasm that does not export what the package needs. */
export declare class LibraryError extends Error {}
