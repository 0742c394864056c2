using System;
using System.Text;

namespace Tovrak3Math
{
    /// <summary>
    /// Measurement arithmetic of the native tovrak3_math library: converter code words to values, and the
    /// absolute and percent tolerance checks. Every result is the native library's, bit for bit; this class
    /// only passes arguments and reads results, and fails a check whose arguments are not all finite numbers.
    /// All members are thread-safe and allocate nothing but the two texts of <see cref="CheckPercent"/>.
    /// </summary>
    public static unsafe class MeasurementMath
    {
        // The library writes at most 9 characters and a terminating zero.
        private const int TextBufferSize = 10;

        /// <summary>
        /// Translates 14-bit converter code words into values in the unit of <paramref name="fullScale"/>:
        /// <c>fullScale * (k - 8192) / 8192</c> with <c>k = code &amp; 0x3FFF</c>, correctly rounded. Code 8192 is
        /// zero, code 0 is <c>-fullScale</c>; bits 14 and 15 are ignored.
        /// </summary>
        /// <param name="fullScale">the converter's full scale</param>
        /// <param name="codes">the code words</param>
        /// <param name="results">receives one value per code word; it may be longer than
        /// <paramref name="codes"/>, the rest stays untouched</param>
        /// <exception cref="ArgumentException"><paramref name="results"/> is shorter than
        /// <paramref name="codes"/></exception>
        public static void Translate(double fullScale, ReadOnlySpan<ushort> codes, Span<double> results)
        {
            RequireRoom(codes.Length, results.Length);
            // A span's length is an int, as is the library's count: every span is one call.
            fixed (ushort* codesPointer = codes)
            fixed (double* resultsPointer = results)
            {
                NativeMethods.TranslateResults(fullScale, codesPointer, resultsPointer, codes.Length);
            }
        }

        /// <summary>
        /// As <see cref="Translate"/>, in binary32: the full scale widened exactly, the product rounded once to
        /// float.
        /// </summary>
        /// <param name="fullScale">the converter's full scale</param>
        /// <param name="codes">the code words</param>
        /// <param name="results">receives one value per code word</param>
        /// <exception cref="ArgumentException"><paramref name="results"/> is shorter than
        /// <paramref name="codes"/></exception>
        public static void TranslateFloat(float fullScale, ReadOnlySpan<ushort> codes, Span<float> results)
        {
            RequireRoom(codes.Length, results.Length);
            fixed (ushort* codesPointer = codes)
            fixed (float* resultsPointer = results)
            {
                NativeMethods.TranslateResultsFloat(fullScale, codesPointer, resultsPointer, codes.Length);
            }
        }

        /// <summary>
        /// Judges <paramref name="measured"/> against <paramref name="reference"/> with an absolute tolerance:
        /// both rounded to seven significant digits, the tolerance widened by the factor 1.000000001. A NaN or
        /// infinite argument never passes (the C function passes what it cannot compare); the deviation is the
        /// library's all the same.
        /// </summary>
        /// <param name="measured">the measured value</param>
        /// <param name="reference">the expected value</param>
        /// <param name="tolerance">the largest difference that passes, in the values' unit</param>
        /// <returns>the verdict and the absolute difference of the rounded values</returns>
        public static AbsCheck CheckAbs(double measured, double reference, double tolerance)
        {
            double deviation;
            int failed = NativeMethods.CheckValueAbs(measured, reference, tolerance, &deviation);
            bool judged = IsFinite(measured) && IsFinite(reference) && IsFinite(tolerance);
            return new AbsCheck(failed == 0 && judged, deviation);
        }

        /// <summary>
        /// Judges <paramref name="measured"/> against <paramref name="reference"/> with a tolerance in percent
        /// of <paramref name="normValue"/>, at the resolution of the tolerance's two significant digits, and
        /// gives the tolerance and the deviation as right-aligned report texts. A NaN or infinite argument never
        /// passes (the C function passes some of them); the texts are the library's all the same.
        /// </summary>
        /// <param name="normValue">the value that 100 percent stands for</param>
        /// <param name="reference">the expected value</param>
        /// <param name="measured">the measured value</param>
        /// <param name="tolerance">the tolerance in percent</param>
        /// <returns>the verdict and the two report texts</returns>
        public static PercentCheck CheckPercent(double normValue, double reference, double measured, double tolerance)
        {
            byte* toleranceText = stackalloc byte[TextBufferSize];
            byte* deviationText = stackalloc byte[TextBufferSize];
            int failed = NativeMethods.CheckValueProc(normValue, reference, measured, tolerance, toleranceText,
                                                      deviationText);
            bool judged = IsFinite(normValue) && IsFinite(reference) && IsFinite(measured) && IsFinite(tolerance);
            return new PercentCheck(failed == 0 && judged, AsciiText(toleranceText), AsciiText(deviationText));
        }

        // double.IsFinite is not in netstandard2.0.
        private static bool IsFinite(double value) => !double.IsNaN(value) && !double.IsInfinity(value);

        private static void RequireRoom(int codes, int results)
        {
            if (results < codes)
            {
                throw new ArgumentException(
                    $"results holds {results} elements, fewer than the {codes} code words", nameof(results));
            }
        }

        // The library's zero-terminated text, which always ends within the buffer.
        private static string AsciiText(byte* text)
        {
            int length = 0;
            while (length < TextBufferSize && text[length] != 0)
            {
                ++length;
            }
            if (length == TextBufferSize)
            {
                throw new InvalidOperationException("the native library wrote a report text without its end");
            }
            return Encoding.ASCII.GetString(text, length);
        }
    }
}
