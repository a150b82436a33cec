// The sum a picture's calls make: the same calls give the same number, and a change of any argument, of the
// order or of the count gives another, however many calls come before (the words are folded in blocks).
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "analyser/PictureSignature.h"

namespace {

using SignatureCalls = std::function<void(PictureSignature&)>;

// The signature is new on each call, so the result depends only on how many lines lead and on what
// calls adds; two results can be compared only when their leading counts match.
uint64_t SumOfCalls(int leadingLines, const SignatureCalls& calls) {
  PictureSignature signature(nullptr, 600);
  // The horizontal positions follow i, so no two leading lines are alike: the first runs from 0 to
  // 1, the fourth from 3 to 4.
  for (int i = 0; i < leadingLines; ++i) signature.Line(Color(255, 1, 2, 3), static_cast<float>(i), 5.0f, i + 1.0f, 6.0f, true);
  calls(signature);
  return signature.Value();
}

TEST(PictureSignatureSum, EveryChangeOfTheCallsChangesTheSum) {
  const Color grey(255, 90, 90, 90);
  const struct {
    const char* what;
    SignatureCalls calls;
  } variants[] = {
      {"a line", [&](PictureSignature& s) { s.Line(grey, 1.0f, 2.0f, 3.0f, 4.0f, true); }},
      {"not antialiased", [&](PictureSignature& s) { s.Line(grey, 1.0f, 2.0f, 3.0f, 4.0f, false); }},
      {"another end", [&](PictureSignature& s) { s.Line(grey, 1.0f, 2.0f, 3.0f, 4.5f, true); }},
      {"ends swapped", [&](PictureSignature& s) { s.Line(grey, 3.0f, 4.0f, 1.0f, 2.0f, true); }},
      {"another alpha", [&](PictureSignature& s) { s.Line(Color(254, 90, 90, 90), 1.0f, 2.0f, 3.0f, 4.0f, true); }},
      {"another blue", [&](PictureSignature& s) { s.Line(Color(255, 90, 90, 91), 1.0f, 2.0f, 3.0f, 4.0f, true); }},
      {"a thick line", [&](PictureSignature& s) { s.ThickLine(grey, 1.0f, 2.0f, 3.0f, 4.0f, 2.0f); }},
      {"a thicker line", [&](PictureSignature& s) { s.ThickLine(grey, 1.0f, 2.0f, 3.0f, 4.0f, 2.5f); }},
      {"a clipped thick line", [&](PictureSignature& s) {
         const Rect clip(2, 0, 10, 10);
         s.ThickLine(grey, 1.0f, 2.0f, 3.0f, 4.0f, 2.0f, &clip);
       }},
      {"another clip", [&](PictureSignature& s) {
         // Same line and thickness as the variant before; only the last value of the clip differs,
         // 9 for 10, so the clip itself has to enter the sum.
         const Rect clip(2, 0, 10, 9);
         s.ThickLine(grey, 1.0f, 2.0f, 3.0f, 4.0f, 2.0f, &clip);
       }},
      {"two lines", [&](PictureSignature& s) {
         s.Line(grey, 1.0f, 2.0f, 3.0f, 4.0f, true);
         s.Line(grey, 5.0f, 2.0f, 3.0f, 4.0f, true);
       }},
      {"the two the other way round", [&](PictureSignature& s) {
         // The same two calls as above in reverse; a sum that merely added up a number per call
         // would not tell them apart.
         s.Line(grey, 5.0f, 2.0f, 3.0f, 4.0f, true);
         s.Line(grey, 1.0f, 2.0f, 3.0f, 4.0f, true);
       }},
      {"a fill", [&](PictureSignature& s) { s.FillRect(grey, Rect(1, 2, 3, 4), nullptr); }},
      {"noted rows", [&](PictureSignature& s) {
         const int rows[3] = {7, 8, 9};
         s.Note(rows, sizeof rows);
       }},
      {"other noted rows", [&](PictureSignature& s) {
         // Just the last of the three values differs, so a Note that dropped the tail of its bytes
         // would be caught here.
         const int rows[3] = {7, 8, 10};
         s.Note(rows, sizeof rows);
       }},
      {"nothing", [](PictureSignature&) {}},
  };
  // Before the variants, none, a few, and enough lines for the variant to fall on a block's edge.
  for (const int leading : {0, 3, 12, 13, 100}) {
    SCOPED_TRACE(leading);
    // A new set for each leading count, so a variant is compared only with those that follow the
    // same lines.
    std::set<uint64_t> sums;
    for (const auto& v : variants) {
      const uint64_t sum = SumOfCalls(leading, v.calls);
      EXPECT_EQ(sum, SumOfCalls(leading, v.calls)) << v.what;
      // insert reports false when the number is already there, which checks each variant against
      // all those before it.
      EXPECT_TRUE(sums.insert(sum).second) << v.what << " sums as another variant";
    }
  }
  // The set never compares different leading counts, so the bare count of lines is checked here.
  EXPECT_NE(SumOfCalls(12, [](PictureSignature&) {}), SumOfCalls(13, [](PictureSignature&) {}));
}

}  // namespace
