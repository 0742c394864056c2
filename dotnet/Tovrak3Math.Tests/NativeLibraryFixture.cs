using System;
using System.Reflection;
using System.Runtime.InteropServices;
using Tovrak3Math;

namespace Tovrak3Math.Tests
{
    // Loads the library file named by TOVRAK3_MATH_LIBRARY for the binding,
    // and hands out its exports as plain cdecl function pointers: the
    // reference that the binding's results are compared with goes through
    // none of the binding's declarations.
    public static unsafe class NativeLibraryFixture
    {
        private static readonly Lazy<IntPtr> Handle = new Lazy<IntPtr>(Load);

        public static IntPtr Library => Handle.Value;

        public static delegate* unmanaged[Cdecl]<double, ushort*, double*, int, void> TranslateResults =>
            (delegate* unmanaged[Cdecl]<double, ushort*, double*, int, void>)Export("tovrak3Math_translateResults");

        public static delegate* unmanaged[Cdecl]<float, ushort*, float*, int, void> TranslateResultsFloat =>
            (delegate* unmanaged[Cdecl]<float, ushort*, float*, int, void>)Export("tovrak3Math_translateResultsFloat");

        public static delegate* unmanaged[Cdecl]<double, double, double, double*, int> CheckValueAbs =>
            (delegate* unmanaged[Cdecl]<double, double, double, double*, int>)Export("tovrak3Math_povCheckValueAbs");

        public static delegate* unmanaged[Cdecl]<double, double, double, double, byte*, byte*, int> CheckValueProc =>
            (delegate* unmanaged[Cdecl]<double, double, double, double, byte*, byte*, int>)Export(
                "tovrak3Math_povCheckValueProc");

        // Called by every test class first, so that the binding resolves to the same file.
        public static void EnsureLoaded() => _ = Library;

        private static IntPtr Export(string name) => NativeLibrary.GetExport(Library, name);

        private static IntPtr Load()
        {
            string? path = Environment.GetEnvironmentVariable("TOVRAK3_MATH_LIBRARY");
            if (string.IsNullOrEmpty(path))
            {
                throw new InvalidOperationException(
                    "TOVRAK3_MATH_LIBRARY is not set: name the native library file to test");
            }
            IntPtr handle = NativeLibrary.Load(path);
            NativeLibrary.SetDllImportResolver(typeof(MeasurementMath).Assembly,
                (string name, Assembly assembly, DllImportSearchPath? searchPath) =>
                    name == "tovrak3_math" ? handle : IntPtr.Zero);
            return handle;
        }
    }
}
