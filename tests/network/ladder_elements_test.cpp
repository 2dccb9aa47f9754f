/*
 * Checks what elementOf reports for each component index against the ladders of ladder.h, first
 * gathering each choice's ladder into a map from index to expected element.
 */
#include "network/ladder_elements.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/network/ladder.h"

namespace network {
namespace {

using testing::Kind;

// The default would also take kNotch, so the caller must split a notch into its three parts first.
ElementKind kindOf(Kind kind) {
  switch (kind) {
    case Kind::kR:
      return ElementKind::kResistor;
    case Kind::kL:
      return ElementKind::kInductor;
    default:
      return ElementKind::kCapacitor;
  }
}

// Every k of every choice against the tests' own ladder: same kind, same place in the ladder,
// and nothing beyond the choice's component count.
TEST(LadderElements, AgreeWithTheIndependentLadder) {
  for (int choice = 0; choice < kChoiceCount; ++choice) {
    SCOPED_TRACE(::testing::Message() << "choice " << choice);
    std::map<int, Element> expected;
    // ladderOf leaves out the load k0; choice 0 expects nothing at all.
    if (choice > 0) expected[0] = {ElementKind::kResistor, Placement::kLoad};
    for (const testing::Element& e : testing::ladderOf(choice)) {
      if (e.kind == Kind::kNotch) {
        expected[1] = {ElementKind::kResistor, Placement::kParallelGroup};
        expected[2] = {ElementKind::kCapacitor, Placement::kParallelGroup};
        expected[3] = {ElementKind::kInductor, Placement::kParallelGroup};
      } else {
        expected[e.k] = {kindOf(e.kind), e.series ? Placement::kSeries : Placement::kShunt};
      }
    }
    // The map counts distinct indices: choice 5 gives k0, k2 and k1, so 3.
    EXPECT_EQ(static_cast<int>(expected.size()), componentCountOf(choice));
    // Runs one past either end of the slots; indices absent from the map must give a default
    // Element.
    for (int k = -1; k <= kComponentSlots; ++k) {
      const auto found = expected.find(k);
      const Element want = found == expected.end() ? Element{} : found->second;
      const Element got = elementOf(choice, k);
      EXPECT_EQ(got.kind, want.kind) << "k" << k;
      EXPECT_EQ(got.placement, want.placement) << "k" << k;
    }
  }
  // Index 1 is used by every choice from 1 to 13, so only the choice can make these empty.
  for (int unknown : {-1, 14, 99}) EXPECT_EQ(elementOf(unknown, 1), Element{}) << unknown;
}

}  // namespace
}  // namespace network
