// The library's four C exports as P/Invoke declarations: cdecl (what the
// Windows x86 DLL uses; the only convention elsewhere), blittable types only
// (pointers, double, float, int), so that no marshalling code runs and the
// stack holds exactly what the C header declares.
using System.Runtime.InteropServices;
#if NET7_0_OR_GREATER
using System.Runtime.CompilerServices;
#endif

namespace Tovrak3Math
{
    internal static unsafe partial class NativeMethods
    {
        // tovrak3_math.dll on Windows, libtovrak3_math.so on Linux: the .NET
        // host adds prefix and suffix, and finds the file in the package's
        // runtimes/<rid>/native/ folder or beside the application.
        internal const string Library = "tovrak3_math";

#if NET7_0_OR_GREATER
        [LibraryImport(Library, EntryPoint = "tovrak3Math_translateResults")]
        [UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial void TranslateResults(double fullScale, ushort* codes, double* results, int count);

        [LibraryImport(Library, EntryPoint = "tovrak3Math_translateResultsFloat")]
        [UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial void TranslateResultsFloat(float fullScale, ushort* codes, float* results, int count);

        [LibraryImport(Library, EntryPoint = "tovrak3Math_povCheckValueAbs")]
        [UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial int CheckValueAbs(double measured, double reference, double tolerance,
                                                  double* deviationOut);

        [LibraryImport(Library, EntryPoint = "tovrak3Math_povCheckValueProc")]
        [UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial int CheckValueProc(double normValue, double reference, double measured,
                                                   double tolerance, byte* toleranceText, byte* deviationText);
#else
        [DllImport(Library, EntryPoint = "tovrak3Math_translateResults", CallingConvention = CallingConvention.Cdecl,
                   ExactSpelling = true)]
        internal static extern void TranslateResults(double fullScale, ushort* codes, double* results, int count);

        [DllImport(Library, EntryPoint = "tovrak3Math_translateResultsFloat",
                   CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern void TranslateResultsFloat(float fullScale, ushort* codes, float* results, int count);

        [DllImport(Library, EntryPoint = "tovrak3Math_povCheckValueAbs", CallingConvention = CallingConvention.Cdecl,
                   ExactSpelling = true)]
        internal static extern int CheckValueAbs(double measured, double reference, double tolerance,
                                                 double* deviationOut);

        [DllImport(Library, EntryPoint = "tovrak3Math_povCheckValueProc", CallingConvention = CallingConvention.Cdecl,
                   ExactSpelling = true)]
        internal static extern int CheckValueProc(double normValue, double reference, double measured,
                                                  double tolerance, byte* toleranceText, byte* deviationText);
#endif
    }
}
