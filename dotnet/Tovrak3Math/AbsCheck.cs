namespace Tovrak3Math
{
    /// <summary>The result of <see cref="MeasurementMath.CheckAbs"/>.</summary>
    public readonly struct AbsCheck
    {
        /// <summary>Makes a result; <see cref="MeasurementMath.CheckAbs"/> is where results come from.</summary>
        /// <param name="passed">the verdict</param>
        /// <param name="deviation">the absolute difference of the rounded values</param>
        public AbsCheck(bool passed, double deviation)
        {
            Passed = passed;
            Deviation = deviation;
        }

        /// <summary>
        /// True when the rounded values differ by no more than the widened tolerance; false whenever a value or
        /// the tolerance is NaN or infinite.
        /// </summary>
        public bool Passed { get; }

        /// <summary>
        /// The absolute difference of the two values rounded to seven significant digits, whatever the verdict;
        /// a NaN deviation is always the quiet NaN 7FF8000000000000.
        /// </summary>
        public double Deviation { get; }

        /// <inheritdoc/>
        public override string ToString() => (Passed ? "pass" : "fail") + ", deviation " + Deviation.ToString("R",
            System.Globalization.CultureInfo.InvariantCulture);
    }
}
