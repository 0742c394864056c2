namespace Tovrak3Math
{
    /// <summary>The result of <see cref="MeasurementMath.CheckPercent"/>.</summary>
    public readonly struct PercentCheck
    {
        /// <summary>Makes a result; <see cref="MeasurementMath.CheckPercent"/> is where results come from.</summary>
        /// <param name="passed">the verdict</param>
        /// <param name="toleranceText">the tolerance's report text</param>
        /// <param name="deviationText">the deviation's report text</param>
        public PercentCheck(bool passed, string toleranceText, string deviationText)
        {
            Passed = passed;
            ToleranceText = toleranceText;
            DeviationText = deviationText;
        }

        /// <summary>
        /// True when the deviation, at the tolerance's resolution, does not exceed the tolerance; false whenever an
        /// argument is NaN or infinite.
        /// </summary>
        public bool Passed { get; }

        /// <summary>The tolerance as a right-aligned report text, leading blanks included: <c>"   1.5"</c>.</summary>
        public string ToleranceText { get; }

        /// <summary>The signed deviation in percent as a right-aligned report text: <c>"  -2.0"</c>.</summary>
        public string DeviationText { get; }

        /// <inheritdoc/>
        public override string ToString() => (Passed ? "pass" : "fail") + ", tolerance \"" + ToleranceText +
                                             "\", deviation \"" + DeviationText + "\"";
    }
}
