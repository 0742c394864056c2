using System;
using System.Threading.Tasks;
using Xunit;

namespace Tovrak3Math.Tests
{
    // All 65,536 code words at full scales of every kind, through the binding
    // and through the export called directly (a cdecl function pointer, none
    // of the binding's declarations): the same bits. For finite full scales
    // the value is also formed here, in one rounding.
    public unsafe class CodeWordTests
    {
        private static readonly double[] FullScales =
        {
            10.0, 1.0, -5.0, 0.1, 3.3, 1e-300, 5e-324, -0.0, 1.7976931348623157e308, 1e30,
            double.PositiveInfinity, double.NegativeInfinity, double.NaN,
            BitConverter.Int64BitsToDouble(0x7FF0000000000001),   // a signalling NaN
            BitConverter.Int64BitsToDouble(unchecked((long)0xFFF4000000000123)),
        };

        private static readonly ushort[] AllCodes = MakeAllCodes();

        public CodeWordTests() => NativeLibraryFixture.EnsureLoaded();

        private static ushort[] MakeAllCodes()
        {
            var codes = new ushort[65536];
            for (int i = 0; i < codes.Length; ++i)
            {
                codes[i] = (ushort)i;
            }
            return codes;
        }

        [Fact]
        public void Binary64()
        {
            var viaBinding = new double[AllCodes.Length];
            var viaExport = new double[AllCodes.Length];
            foreach (double fullScale in FullScales)
            {
                MeasurementMath.Translate(fullScale, AllCodes, viaBinding);
                fixed (ushort* codes = AllCodes)
                fixed (double* results = viaExport)
                {
                    NativeLibraryFixture.TranslateResults(fullScale, codes, results, AllCodes.Length);
                }
                for (int i = 0; i < AllCodes.Length; ++i)
                {
                    long got = BitConverter.DoubleToInt64Bits(viaBinding[i]);
                    Assert.True(got == BitConverter.DoubleToInt64Bits(viaExport[i]),
                                $"full scale {fullScale:R}, code {i:x4}: {got:x16} against {viaExport[i]:R}");
                    if (double.IsFinite(fullScale) && fullScale * 8192 < double.MaxValue && Math.Abs(fullScale) > 1e-290)
                    {
                        double formed = fullScale * ((i & 0x3FFF) - 8192) / 8192;  // the product's one rounding
                        Assert.True(got == BitConverter.DoubleToInt64Bits(formed),
                                    $"full scale {fullScale:R}, code {i:x4}: {viaBinding[i]:R}, formed {formed:R}");
                    }
                }
            }
        }

        [Fact]
        public void Binary32()
        {
            var viaBinding = new float[AllCodes.Length];
            var viaExport = new float[AllCodes.Length];
            foreach (double wide in FullScales)
            {
                float fullScale = (float)wide;
                MeasurementMath.TranslateFloat(fullScale, AllCodes, viaBinding);
                fixed (ushort* codes = AllCodes)
                fixed (float* results = viaExport)
                {
                    NativeLibraryFixture.TranslateResultsFloat(fullScale, codes, results, AllCodes.Length);
                }
                for (int i = 0; i < AllCodes.Length; ++i)
                {
                    int got = BitConverter.SingleToInt32Bits(viaBinding[i]);
                    Assert.True(got == BitConverter.SingleToInt32Bits(viaExport[i]),
                                $"full scale {fullScale:R}, code {i:x4}: {got:x8} against {viaExport[i]:R}");
                    if (float.IsFinite(fullScale))
                    {
                        // Exact in binary64 (24 + 14 bits), then one rounding to binary32.
                        float formed = (float)((double)fullScale * ((i & 0x3FFF) - 8192) / 8192);
                        Assert.True(got == BitConverter.SingleToInt32Bits(formed),
                                    $"full scale {fullScale:R}, code {i:x4}: {viaBinding[i]:R}, formed {formed:R}");
                    }
                }
            }
        }

        [Fact]
        public void ChecksAgreeWithTheExportAcrossThreads()
        {
            // Draws of values near one another, so that both verdicts and many texts occur.
            Parallel.For(0, 4, worker =>
            {
                var random = new Random(1234 + worker);
                byte* toleranceText = stackalloc byte[10];
                byte* deviationText = stackalloc byte[10];
                for (int n = 0; n < 20000; ++n)
                {
                    double reference = (random.NextDouble() - 0.5) * Math.Pow(10, random.Next(-8, 8));
                    double measured = reference * (1 + (random.NextDouble() - 0.5) * Math.Pow(10, random.Next(-9, 1)));
                    double tolerance = Math.Pow(10, random.Next(-7, 4)) * random.Next(0, 100) / 10;
                    double normValue = Math.Abs(reference) * random.Next(1, 10);

                    AbsCheck abs = MeasurementMath.CheckAbs(measured, reference, tolerance);
                    double deviation;
                    int failed = NativeLibraryFixture.CheckValueAbs(measured, reference, tolerance, &deviation);
                    Assert.Equal(failed == 0, abs.Passed);
                    Assert.Equal(BitConverter.DoubleToInt64Bits(deviation), BitConverter.DoubleToInt64Bits(abs.Deviation));

                    PercentCheck percent = MeasurementMath.CheckPercent(normValue, reference, measured, tolerance);
                    failed = NativeLibraryFixture.CheckValueProc(normValue, reference, measured, tolerance,
                                                                 toleranceText, deviationText);
                    Assert.Equal(failed == 0, percent.Passed);
                    Assert.Equal(new string((sbyte*)toleranceText), percent.ToleranceText);
                    Assert.Equal(new string((sbyte*)deviationText), percent.DeviationText);
                }
            });
        }
    }
}
