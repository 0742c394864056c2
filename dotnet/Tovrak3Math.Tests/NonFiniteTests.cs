using System;
using System.Collections.Generic;
using System.Text;
using Xunit;

namespace Tovrak3Math.Tests
{
    // A check with a NaN or an infinite argument never passes in the binding,
    // whichever verdict the C function gives (it passes what an unordered
    // comparison cannot judge); the deviation and the texts stay the C
    // function's, bit for bit and byte for byte. Each argument position in
    // turn, with each of NaN, +inf and -inf, in calls that pass when finite.
    public unsafe class NonFiniteTests
    {
        public NonFiniteTests() => NativeLibraryFixture.EnsureLoaded();

        private static readonly double[] NonFinite = { double.NaN, double.PositiveInfinity, double.NegativeInfinity };

        // measured, reference, tolerance: passes.
        private static readonly double[] AbsBase = { 5.0, 5.0, 1.0 };

        // normValue, reference, measured, tolerance: passes with "   1.5" and "    1.0".
        private static readonly double[] PercentBase = { 100.0, 50.0, 51.0, 1.5 };

        public static IEnumerable<object[]> AbsCases() => Cases(AbsBase);

        public static IEnumerable<object[]> PercentCases() => Cases(PercentBase);

        private static IEnumerable<object[]> Cases(double[] finite)
        {
            for (int position = 0; position < finite.Length; ++position)
            {
                foreach (double value in NonFinite)
                {
                    double[] arguments = (double[])finite.Clone();
                    arguments[position] = value;
                    yield return new object[] { arguments };
                }
            }
        }

        [Fact]
        public void TheFiniteCallsPass()
        {
            Assert.True(MeasurementMath.CheckAbs(AbsBase[0], AbsBase[1], AbsBase[2]).Passed);
            Assert.True(MeasurementMath.CheckPercent(PercentBase[0], PercentBase[1], PercentBase[2], PercentBase[3])
                            .Passed);
            // Finite extremes are judged as the library judges them.
            Assert.True(MeasurementMath.CheckAbs(double.MaxValue, double.MaxValue, 0.0).Passed);
            Assert.True(MeasurementMath.CheckPercent(double.Epsilon, 0.0, 0.0, 0.0).Passed);
        }

        [Theory]
        [MemberData(nameof(AbsCases))]
        public void AbsoluteCheckFailsWithTheLibrarysDeviation(double[] a)
        {
            double nativeDeviation;
            int nativeVerdict = NativeLibraryFixture.CheckValueAbs(a[0], a[1], a[2], &nativeDeviation);
            AbsCheck check = MeasurementMath.CheckAbs(a[0], a[1], a[2]);
            Assert.False(check.Passed, $"CheckAbs({a[0]}, {a[1]}, {a[2]}) passed (C verdict {nativeVerdict})");
            Assert.Equal(BitConverter.DoubleToInt64Bits(nativeDeviation),
                         BitConverter.DoubleToInt64Bits(check.Deviation));
        }

        [Theory]
        [MemberData(nameof(PercentCases))]
        public void PercentCheckFailsWithTheLibrarysTexts(double[] a)
        {
            byte* toleranceText = stackalloc byte[10];
            byte* deviationText = stackalloc byte[10];
            int nativeVerdict = NativeLibraryFixture.CheckValueProc(a[0], a[1], a[2], a[3], toleranceText,
                                                                    deviationText);
            PercentCheck check = MeasurementMath.CheckPercent(a[0], a[1], a[2], a[3]);
            Assert.False(check.Passed,
                         $"CheckPercent({a[0]}, {a[1]}, {a[2]}, {a[3]}) passed (C verdict {nativeVerdict})");
            Assert.Equal(Text(toleranceText), check.ToleranceText);
            Assert.Equal(Text(deviationText), check.DeviationText);
        }

        // Calls that the C function passes: the binding's rule is what fails them.
        [Theory]
        [InlineData(double.NaN, 1.0, 0.1)]
        [InlineData(5.0, 1.0, double.NaN)]
        [InlineData(double.PositiveInfinity, double.PositiveInfinity, 0.0)]
        [InlineData(1.0, 1.0, double.PositiveInfinity)]
        public void AbsoluteCallsThatTheCFunctionPassesFail(double measured, double reference, double tolerance)
        {
            double deviation;
            Assert.Equal(0, NativeLibraryFixture.CheckValueAbs(measured, reference, tolerance, &deviation));
            Assert.False(MeasurementMath.CheckAbs(measured, reference, tolerance).Passed);
        }

        [Theory]
        [InlineData(100.0, 50.0, 50.0, double.PositiveInfinity)]
        [InlineData(double.PositiveInfinity, 50.0, 51.0, 1.5)]
        [InlineData(double.NegativeInfinity, 50.0, 51.0, 1.5)]
        public void PercentCallsThatTheCFunctionPassesFail(double normValue, double reference, double measured,
                                                            double tolerance)
        {
            Assert.Equal(0, NativeLibraryFixture.CheckValueProc(normValue, reference, measured, tolerance, null, null));
            Assert.False(MeasurementMath.CheckPercent(normValue, reference, measured, tolerance).Passed);
        }

        private static string Text(byte* text)
        {
            int length = 0;
            while (text[length] != 0)
            {
                ++length;
            }
            return Encoding.ASCII.GetString(text, length);
        }
    }
}
