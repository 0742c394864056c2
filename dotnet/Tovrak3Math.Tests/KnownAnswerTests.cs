using System;
using Xunit;

namespace Tovrak3Math.Tests
{
    // The README's examples, and the binding's own duties: the length check,
    // untouched elements, no allocation.
    public class KnownAnswerTests
    {
        public KnownAnswerTests() => NativeLibraryFixture.EnsureLoaded();

        [Fact]
        public void TranslatesTheReadmeCodes()
        {
            ushort[] codes = { 0x0000, 0x2000, 0x3FFF };
            double[] volts = new double[3];
            MeasurementMath.Translate(10.0, codes, volts);
            Assert.Equal(new[] { -10.0, 0.0, 9.998779296875 }, volts);

            float[] voltsFloat = new float[3];
            MeasurementMath.TranslateFloat(10.0f, codes, voltsFloat);
            Assert.Equal(new[] { -10.0f, 0.0f, 9.998779296875f }, voltsFloat);
        }

        [Theory]
        [InlineData(2.000001, 2.0, 0.0, false, 1.000000000139778e-06)]
        [InlineData(1.1, 1.0, 0.1, true, 0.10000000000000009)]
        public void ChecksAbsolute(double measured, double reference, double tolerance, bool passed, double deviation)
        {
            AbsCheck check = MeasurementMath.CheckAbs(measured, reference, tolerance);
            Assert.Equal(passed, check.Passed);
            Assert.Equal(BitConverter.DoubleToInt64Bits(deviation), BitConverter.DoubleToInt64Bits(check.Deviation));
        }

        [Fact]
        public void AbsoluteNaNDeviationIsTheQuietNaN()
        {
            AbsCheck check = MeasurementMath.CheckAbs(double.NaN, 1.0, 0.1);
            Assert.False(check.Passed);
            Assert.Equal(0x7FF8000000000000L, BitConverter.DoubleToInt64Bits(check.Deviation));
        }

        [Theory]
        [InlineData(100, 50, 51, 1.5, true, "   1.5", "    1.0")]
        [InlineData(100, 50, 48, 1.5, false, "   1.5", "  -2.0")]
        [InlineData(100, 0, 25.25, 25, true, "    25", "     25")]
        [InlineData(100, 0, 25.5, 25, false, "    25", "     26")]
        [InlineData(100, 0, 3.25, 0.5, false, "  0.50", "    3.3")]
        [InlineData(100, 0, 99.5, 25, false, "    25", ">100.0")]
        [InlineData(0, 1, 0.5, 1.5, false, "   1.5", "> -100.0")]
        [InlineData(100, 0, 0.00025, 0.00025, true, "0.00025", " 0.00025")]
        [InlineData(100, 0, 0.0000025, 0.00005, true, "5.0e-05", "2.5e-06")]
        [InlineData(100, 0, 0, 250, true, "2.5e+02", "      0")]
        public void ChecksPercent(double normValue, double reference, double measured, double tolerance, bool passed,
                                  string toleranceText, string deviationText)
        {
            PercentCheck check = MeasurementMath.CheckPercent(normValue, reference, measured, tolerance);
            Assert.Equal(passed, check.Passed);
            Assert.Equal(toleranceText, check.ToleranceText);
            Assert.Equal(deviationText, check.DeviationText);
        }

        [Fact]
        public void ResultsShorterThanCodesAreRefused()
        {
            ushort[] codes = new ushort[4];
            double[] results = { 7, 7, 7 };
            ArgumentException e = Assert.Throws<ArgumentException>(() => MeasurementMath.Translate(1.0, codes, results));
            Assert.Equal("results", e.ParamName);
            Assert.Equal(new double[] { 7, 7, 7 }, results);  // nothing written
            float[] resultsFloat = new float[3];
            Assert.Throws<ArgumentException>(() => MeasurementMath.TranslateFloat(1.0f, codes, resultsFloat));
        }

        [Fact]
        public void LongerResultsKeepTheirTailAndEmptyBlocksTouchNothing()
        {
            ushort[] codes = { 0x3000 };
            double[] results = { 7, 7 };
            MeasurementMath.Translate(2.0, codes, results);
            Assert.Equal(new double[] { 1, 7 }, results);
            float[] resultsFloat = { 7, 7 };
            MeasurementMath.TranslateFloat(2.0f, codes, resultsFloat);
            Assert.Equal(new float[] { 1, 7 }, resultsFloat);

            MeasurementMath.Translate(2.0, ReadOnlySpan<ushort>.Empty, Span<double>.Empty);
            MeasurementMath.TranslateFloat(2.0f, ReadOnlySpan<ushort>.Empty, Span<float>.Empty);
        }

        [Fact]
        public void TranslateAndAbsoluteCheckAllocateNothing()
        {
            ushort[] codes = new ushort[4096];
            double[] results = new double[4096];
            float[] resultsFloat = new float[4096];
            double sum = 0;
            // Once before measuring: the first call resolves the export.
            MeasurementMath.Translate(1.0, codes, results);
            MeasurementMath.TranslateFloat(1.0f, codes, resultsFloat);
            sum += MeasurementMath.CheckAbs(1.0, 1.0, 0.1).Deviation;
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 100; ++i)
            {
                MeasurementMath.Translate(1.0, codes, results);
                MeasurementMath.TranslateFloat(1.0f, codes, resultsFloat);
                sum += MeasurementMath.CheckAbs(i, 1.0, 0.1).Deviation;
            }
            Assert.Equal(0, GC.GetAllocatedBytesForCurrentThread() - before);
            Assert.True(sum > 0);
        }

        [Fact]
        public void PercentCheckAllocatesOnlyItsTwoTexts()
        {
            MeasurementMath.CheckPercent(100, 50, 48, 1.5);
            long before = GC.GetAllocatedBytesForCurrentThread();
            PercentCheck check = MeasurementMath.CheckPercent(100, 50, 48, 1.5);
            long allocated = GC.GetAllocatedBytesForCurrentThread() - before;
            long before2 = GC.GetAllocatedBytesForCurrentThread();
            string a = new string(' ', check.ToleranceText.Length);
            string b = new string(' ', check.DeviationText.Length);
            long twoStrings = GC.GetAllocatedBytesForCurrentThread() - before2;
            Assert.Equal(twoStrings, allocated);
            Assert.NotSame(a, b);
        }
    }
}
