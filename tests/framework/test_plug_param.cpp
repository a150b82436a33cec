/*
 * Checks how a PlugParam converts between normalised and real values, how it limits what is
 * stored, and how it turns values into text. Make builds a parameter of the wanted kind from one
 * set of arguments, and the tables run it through shapes, rounding and out-of-range input.
 * FromNormalized and ToNormalized convert without storing, while Set and SetNormalized change the
 * value that Value returns.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "framework/PlugParam.h"

namespace {

enum class Kind { kBool, kInt, kEnum, kDouble };

// Arguments a kind has no use for are ignored: step and shape count for doubles only, and a bool
// takes just its default. An enum is built from its number of entries, so a maximum of 6 gives
// seven entries, 0 to 6.
PlugParam Make(Kind kind, double minValue, double maxValue, double step, double shape, double defaultValue = 0.0) {
  PlugParam param;
  switch (kind) {
    case Kind::kBool: param.InitBool("p", defaultValue != 0.0); break;
    case Kind::kInt: param.InitInt("p", static_cast<int>(defaultValue), static_cast<int>(minValue), static_cast<int>(maxValue)); break;
    case Kind::kEnum: param.InitEnum("p", static_cast<int>(defaultValue), static_cast<int>(maxValue) + 1); break;
    case Kind::kDouble: param.InitDouble("p", defaultValue, minValue, maxValue, step, "", "", shape); break;
  }
  return param;
}

struct NormCase {
  const char* what;
  Kind kind;
  double minValue, maxValue, step, shape;
  double normalized;
  double expected;
};

// Normalised to real: min + (max - min) * n^shape; int, enum and bool values round to the step, doubles do not.
const NormCase kNormCases[] = {
    {"frequency bottom", Kind::kDouble, 10, 47999, 0.01, 6, 0.0, 10.0},
    {"frequency top", Kind::kDouble, 10, 47999, 0.01, 6, 1.0, 47999.0},
    {"frequency half: shape 6", Kind::kDouble, 10, 47999, 0.01, 6, 0.5, 10.0 + 47989.0 / 64.0},
    {"quality shape 4", Kind::kDouble, 0.01, 1000, 0.01, 4, 0.5, 0.01 + 999.99 / 16.0},
    {"double is not rounded to its step", Kind::kDouble, 0, 1, 0.1, 1, 0.333, 0.333},
    {"int midpoint", Kind::kInt, 320, 5120, 1, 1, 0.5, 2720.0},
    {"int rounds", Kind::kInt, 0, 10, 1, 1, 0.26, 3.0},
    {"signed int centre", Kind::kInt, -255, 255, 1, 1, 0.5, 0.0},
    {"enum rounds down", Kind::kEnum, 0, 6, 1, 1, 0.58, 3.0},
    {"enum rounds up", Kind::kEnum, 0, 6, 1, 1, 0.59, 4.0},
    {"bool below half", Kind::kBool, 0, 1, 1, 1, 0.49, 0.0},
    {"bool at half", Kind::kBool, 0, 1, 1, 1, 0.5, 1.0},
    {"normalised above 1 clamps", Kind::kDouble, -60, 36, 0.01, 1, 1.5, 36.0},
    {"normalised below 0 clamps", Kind::kInt, 1, 20, 1, 1, -0.5, 1.0},
    {"normalised NaN counts as 0", Kind::kDouble, -6, 6, 0.1, 1, std::numeric_limits<double>::quiet_NaN(), -6.0},
};

// Steps round to the nearest value: 0.26 of 0 to 10 is 2.6 and gives 3, while for the seven-entry
// enum 0.58 gives 3.48 and so 3, and 0.59 gives 3.54 and so 4. The conversion is tested alone and
// then through the stored value, and both must agree.
TEST(PlugParamTest, NormalisedToRealFollowsShapeAndStep) {
  for (const NormCase& c : kNormCases) {
    PlugParam param = Make(c.kind, c.minValue, c.maxValue, c.step, c.shape);
    EXPECT_NEAR(param.FromNormalized(c.normalized), c.expected, 1e-9) << c.what;
    param.SetNormalized(c.normalized);
    EXPECT_NEAR(param.Value(), c.expected, 1e-9) << c.what;
  }
}

// The inverse is ((value - min) / (max - min))^(1 / shape). For 10 + 47989 / 64 the fraction is
// 1/64, whose sixth root is 0.5.
TEST(PlugParamTest, RealToNormalisedInvertsTheShape) {
  const struct {
    double minValue, maxValue, shape, value, expected;
  } cases[] = {
      {10, 47999, 6, 10.0 + 47989.0 / 64.0, 0.5},
      {0.01, 1000, 4, 0.01 + 999.99 / 16.0, 0.5},
      {-60, 36, 1, 0.0, 60.0 / 96.0},
      {10, 47999, 6, 5.0, 0.0},      // below the range: clamped first
      {10, 47999, 6, 1e9, 1.0},      // above the range
  };
  for (const auto& c : cases) {
    const PlugParam param = Make(Kind::kDouble, c.minValue, c.maxValue, 0.01, c.shape);
    EXPECT_NEAR(param.ToNormalized(c.value), c.expected, 1e-12) << c.value;
  }
  // Round trip through a shaped range keeps the value.
  const PlugParam frequency = Make(Kind::kDouble, 10, 47999, 0.01, 6);
  for (double v : {10.0, 20.0, 440.0, 1000.0, 18109.028, 47999.0}) {
    // The tolerance scales with the value, since an absolute 1e-9 would be too strict near 47999.
    EXPECT_NEAR(frequency.FromNormalized(frequency.ToNormalized(v)), v, 1e-9 * v);
  }
}

TEST(PlugParamTest, SetClampsAndReplacesNaNWithTheDefault) {
  PlugParam gain = Make(Kind::kDouble, -90, 6, 0.1, 1, -3.0);
  gain.Set(1e9);
  EXPECT_EQ(gain.Value(), 6.0);
  // Infinity is limited like any other number, but NaN has no place in the range and falls back to
  // the default, here -3.
  gain.Set(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(gain.Value(), -90.0);
  gain.Set(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(gain.Value(), -3.0);
  PlugParam order = Make(Kind::kInt, 1, 20, 1, 1, 1);
  // An int parameter rounds to the nearest step when set directly as well, so 7.6 is stored as 8.
  order.Set(7.6);
  EXPECT_EQ(order.Value(), 8.0);
  EXPECT_EQ(order.Int(), 8);
}

// With limits 5 and 1 and a step of 0.5, the minimum is kept and the maximum becomes 5 + 0.5 =
// 5.5, so the range never has zero or negative width.
TEST(PlugParamTest, MaximumBelowMinimumIsRaisedByOneStep) {
  const PlugParam param = Make(Kind::kDouble, 5, 1, 0.5, 1);
  EXPECT_EQ(param.GetMin(), 5.0);
  EXPECT_EQ(param.GetMax(), 5.5);
}

TEST(PlugParamTest, DisplayUsesStepPrecisionTextsAndNegation) {
  // The precision is the number of decimals in the step: 0.001 gives three, so 0.5 reads "0.500".
  // The value -3.25 is exact in binary, and the tie rounds to the even digit, giving "-3.2".
  const struct {
    double step;
    double value;
    int precision;
    const char* text;
  } cases[] = {{0.1, -3.25, 1, "-3.2"}, {0.01, 440.0, 2, "440.00"}, {1.0, 12.0, 0, "12"}, {0.001, 0.5, 3, "0.500"}};
  for (const auto& c : cases) {
    const PlugParam param = Make(Kind::kDouble, -100, 1000, c.step, 1);
    EXPECT_EQ(param.DisplayPrecision(), c.precision) << c.step;
    EXPECT_EQ(param.GetDisplayForHost(c.value), c.text) << c.step;
  }
  PlugParam mode;
  mode.InitEnum("Mode", 0, 3);
  mode.SetDisplayText(0, "ZERO");
  mode.SetDisplayText(1, "ONE");
  mode.SetDisplayText(2, "TWO");
  EXPECT_EQ(mode.GetDisplayForHost(2.0), "TWO");
  double value = -1;
  // Looks up a text and writes its value through the pointer; the return value tells whether the
  // text was found.
  EXPECT_TRUE(mode.MapDisplayText("ONE", &value));
  EXPECT_EQ(value, 1.0);
  EXPECT_FALSE(mode.MapDisplayText("one", &value));  // exact match only
  PlugParam negated = Make(Kind::kDouble, -60, 0, 0.1, 1);
  // Negation affects the text alone: the value passed in stays -12.5 and is shown as "12.5".
  negated.SetDisplayNegated(true);
  EXPECT_EQ(negated.GetDisplayForHost(-12.5), "12.5");
}

TEST(PlugParamTest, BoolHasOffOnAndNamesAreCut) {
  PlugParam flag;
  flag.InitBool("A name that is far longer than thirty-one characters", true);
  // A longer name is cut to 31 characters, not refused.
  EXPECT_EQ(std::string(flag.GetNameForHost()).size(), 31u);
  EXPECT_STREQ(flag.GetDisplayText(0), "off");
  EXPECT_STREQ(flag.GetDisplayText(1), "on");
  EXPECT_EQ(flag.Value(), 1.0);
}

}  // namespace
