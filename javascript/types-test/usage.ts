// The declarations as a TypeScript user meets them: this file must compile
// (tsc --noEmit -p javascript/types-test), and the lines marked must not.
import {translate, translateFloat, checkAbs, checkPercent, checkAbsArrays, checkPercentArrays, crc32, version,
        LibraryError} from "tovrak3-math";
import {bind, identificationCrc} from "tovrak3-math/library.js";

const values: Float64Array = translate(10, new Uint16Array([0, 8192]));
const floats: Float32Array = translateFloat(10, [0, 8192]);
const abs: {passed: boolean; deviation: number} = checkAbs(1.1, 1.0, 0.1);
const percent: {passed: boolean; toleranceText: string; deviationText: string} = checkPercent(100, 50, 48, 1.5);
const absArrays: Uint8Array = checkAbsArrays(new Float64Array([1]), 1, [0.1]).passed;
const texts: string[] = checkPercentArrays(100, 1, new Float32Array([1]), 1).deviationText;
const identity: string = `${version} ${crc32}`;
const error: Error = new LibraryError("x");
declare const instance: WebAssembly.Instance;
const bound: typeof checkAbs = bind(instance).checkAbs;
const carried: string | null = identificationCrc(new Uint8Array(0));
// @ts-expect-error: the full scale is a number
translate("10", [1]);
// @ts-expect-error: checkAbs takes three numbers
checkAbs(1, 2);
// @ts-expect-error: passed is a boolean
const wrong: number = checkAbs(1, 1, 1).passed;
export {values, floats, abs, percent, absArrays, texts, identity, error, bound, carried, wrong};
