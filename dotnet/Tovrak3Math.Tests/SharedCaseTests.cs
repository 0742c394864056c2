using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Text;
using Xunit;

namespace Tovrak3Math.Tests
{
    // Every case of case_table/shared_cases.txt (exact bit patterns written
    // from the C reference) through the binding: results, verdicts and texts
    // bit for bit and byte for byte, in the table's own line form. The one
    // difference the binding makes: a check with a NaN or infinite argument
    // fails, whatever the C verdict.
    public class SharedCaseTests
    {
        public SharedCaseTests() => NativeLibraryFixture.EnsureLoaded();

        [Fact]
        public void EveryCaseOfTheTableGivesItsBits()
        {
            string table = Path.Combine(AppContext.BaseDirectory, "shared_cases.txt");
            var differences = new List<string>();
            int cases = 0;
            foreach (string line in File.ReadLines(table))
            {
                if (line.Length == 0 || line[0] == '#')
                {
                    continue;
                }
                ++cases;
                string want = BindingLine(line);
                string got = Run(line);
                if (got != want)
                {
                    differences.Add("want " + want + "\ngot  " + got);
                }
            }
            Assert.True(cases > 2500, $"{table} holds only {cases} cases");
            Assert.True(differences.Count == 0, string.Join("\n", differences.Take(20)));
        }

        // The line the binding's results give for the inputs of `line`.
        private static string Run(string line)
        {
            string[] f = Fields(line);
            switch (f[0])
            {
                case "translate":
                {
                    double[] result = new double[1];
                    MeasurementMath.Translate(Double(f[1]), new[] { Code(f[2]) }, result);
                    return $"translate {f[1]} {f[2]} {Hex(result[0])}";
                }
                case "translateFloat":
                {
                    float[] result = new float[1];
                    MeasurementMath.TranslateFloat(Single(f[1]), new[] { Code(f[2]) }, result);
                    return $"translateFloat {f[1]} {f[2]} {Hex(result[0])}";
                }
                case "abs":
                {
                    AbsCheck check = MeasurementMath.CheckAbs(Double(f[1]), Double(f[2]), Double(f[3]));
                    return $"abs {f[1]} {f[2]} {f[3]} {(check.Passed ? 0 : 1)} {Hex(check.Deviation)}";
                }
                case "proc":
                {
                    PercentCheck check = MeasurementMath.CheckPercent(Double(f[1]), Double(f[2]), Double(f[3]),
                                                                      Double(f[4]));
                    return $"proc {f[1]} {f[2]} {f[3]} {f[4]} {(check.Passed ? 0 : 1)} " +
                           $"\"{check.ToleranceText}\" \"{check.DeviationText}\"";
                }
                default:
                    throw new InvalidDataException("not a case line: " + line);
            }
        }

        // The table's line with the binding's verdict: 1 for a check with a
        // non-finite argument.
        private static string BindingLine(string line)
        {
            string[] f = Fields(line);
            int arguments = f[0] == "abs" ? 3 : f[0] == "proc" ? 4 : 0;
            bool finite = true;
            for (int i = 1; i <= arguments; ++i)
            {
                double value = Double(f[i]);
                finite &= !double.IsNaN(value) && !double.IsInfinity(value);
            }
            if (finite)
            {
                return line;
            }
            int verdictStart = 0;
            for (int i = 0; i <= arguments; ++i)
            {
                verdictStart = line.IndexOf(' ', verdictStart) + 1;
            }
            return line.Substring(0, verdictStart) + "1" + line.Substring(verdictStart + 1);
        }

        // Blank-separated fields; a quoted text (which holds blanks) is one field.
        private static string[] Fields(string line)
        {
            var fields = new List<string>();
            int i = 0;
            while (i < line.Length)
            {
                if (line[i] == '"')
                {
                    int end = line.IndexOf('"', i + 1);
                    if (end < 0)
                    {
                        throw new InvalidDataException("unterminated text: " + line);
                    }
                    fields.Add(line.Substring(i + 1, end - i - 1));
                    i = end + 2;
                }
                else
                {
                    int end = line.IndexOf(' ', i);
                    end = end < 0 ? line.Length : end;
                    fields.Add(line.Substring(i, end - i));
                    i = end + 1;
                }
            }
            return fields.ToArray();
        }

        private static double Double(string hex) =>
            BitConverter.Int64BitsToDouble(long.Parse(hex, NumberStyles.AllowHexSpecifier));

        private static float Single(string hex) =>
            BitConverter.Int32BitsToSingle(int.Parse(hex, NumberStyles.AllowHexSpecifier));

        private static ushort Code(string hex) => ushort.Parse(hex, NumberStyles.AllowHexSpecifier);

        private static string Hex(double value) => BitConverter.DoubleToInt64Bits(value).ToString("x16");

        private static string Hex(float value) => BitConverter.SingleToInt32Bits(value).ToString("x8");
    }
}
