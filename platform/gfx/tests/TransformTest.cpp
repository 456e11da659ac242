/*
 * Pins down the conventions of AffineTransform and Transform3D: which way positive angles turn, in
 * which order combined steps act, and what a 3D transform becomes in the plane. Order checks use
 * points that land elsewhere if the steps are swapped. Two comparison helpers allow for rounding
 * in sines and cosines, while exact equality is kept for values that should pass through
 * unchanged.
 */
#include <gtest/gtest.h>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Transform3D.h"
#include "platform/gfx/tests/GfxTestSupport.h"

namespace platform {
namespace {

using gfxtest::kPi;

// Translations get a wider tolerance than the other fields, since rounding error grows with the
// size of the numbers.
void expectNear(const AffineTransform& actual, const AffineTransform& expected) {
  EXPECT_NEAR(actual.a, expected.a, 1e-5) << actual.description();
  EXPECT_NEAR(actual.b, expected.b, 1e-5) << actual.description();
  EXPECT_NEAR(actual.c, expected.c, 1e-5) << actual.description();
  EXPECT_NEAR(actual.d, expected.d, 1e-5) << actual.description();
  EXPECT_NEAR(actual.tx, expected.tx, 1e-4) << actual.description();
  EXPECT_NEAR(actual.ty, expected.ty, 1e-4) << actual.description();
}

// The type of the actual value selects the overload, so expected values can be written as plain
// braces in both.
void expectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5) << actual.description();
  EXPECT_NEAR(actual.y, expected.y, 1e-5) << actual.description();
}

TEST(AffineTransformTest, RotationTurnsTheXAxisTowardsTheYAxis) {
  expectNear(AffineTransform::rotation(kPi / 2).apply(Point{1, 0}), {0, 1});
  // The second axis tells a rotation from a mere swap of x and y, which would give (1, 0).
  expectNear(AffineTransform::rotation(kPi / 2).apply(Point{0, 1}), {-1, 0});
}

TEST(AffineTransformTest, OrderOfConcatenationAndOfTheStepForms) {
  const AffineTransform translate = AffineTransform::translation(10, 0);
  const AffineTransform scale = AffineTransform::scale(2, 3);
  // concatenating: this first, then the argument.
  expectNear(translate.concatenating(scale).apply(Point{1, 1}), {22, 3});
  // Scaling first gives (2, 3), then (12, 3); translating first, as above, gives (11, 1), then
  // (22, 3).
  expectNear(scale.concatenating(translate).apply(Point{1, 1}), {12, 3});
  // The step forms put the new step first.
  expectNear(translate.scaledBy(2, 3).apply(Point{1, 1}), {12, 3});
  expectNear(scale.translatedBy(10, 0).apply(Point{1, 1}), {22, 3});
  // The rotation takes (1, 0) to (0, 1) before the move. The other order would turn (11, 0) into
  // (0, 11).
  expectNear(translate.rotatedBy(kPi / 2).apply(Point{1, 0}), {10, 1});
  // Sizes ignore the translation.
  EXPECT_EQ(translate.scaledBy(2, 3).apply(Size{1, 1}), (Size{2, 3}));
}

TEST(AffineTransformTest, InverseUndoesAndSingularStaysAsIs) {
  // Rotation and uneven scaling do not commute, so an inverse that kept the order of the steps
  // would fail here.
  const AffineTransform t = AffineTransform::translation(5, -7).rotatedBy(0.3f).scaledBy(2, 0.5f);
  expectNear(t.concatenating(t.inverted()), AffineTransform::identity());
  // Flattening y makes the determinant 1 * 0 = 0. Since inverted() then returns its input, callers
  // have to ask isInvertible() to notice.
  const AffineTransform singular = AffineTransform::scale(1, 0);
  EXPECT_FALSE(singular.isInvertible());
  EXPECT_EQ(singular.inverted(), singular);
  EXPECT_TRUE(AffineTransform::identity().isIdentity());
}

TEST(Transform3DTest, RotationAboutZMatchesTheAffineRotation) {
  const Transform3D t = Transform3D::rotation(0.7f, 0, 0, 1);
  EXPECT_TRUE(t.isAffine());
  expectNear(t.affineTransform(), AffineTransform::rotation(0.7f));
  // The axis length must not matter: (0, 0, 5) turns by the same angle as (0, 0, 1).
  expectNear(Transform3D::rotation(0.7f, 0, 0, 5).affineTransform(),
             AffineTransform::rotation(0.7f));
}

TEST(Transform3DTest, OrthographicProjectionOfRotationsOutOfThePlane) {
  // Edge on: a quarter turn about the x axis flattens y away.
  const AffineTransform edgeOn = Transform3D::rotation(-kPi / 2, 1, 0, 0).affineTransform();
  EXPECT_NEAR(edgeOn.a, 1, 1e-6);
  EXPECT_NEAR(edgeOn.d, 0, 1e-6);
  // affineTransform() gives a flattened result even here, so isAffine() is what shows that depth
  // was dropped.
  EXPECT_FALSE(Transform3D::rotation(-kPi / 2, 1, 0, 0).isAffine());
  // A half turn about the x axis mirrors y; about the diagonal (1, 1) it swaps x and y.
  expectNear(Transform3D::rotation(kPi, 1, 0, 0).affineTransform(), AffineTransform::scale(1, -1));
  // The half turn keeps the diagonal in place and sends (1, 0) to (0, 1).
  expectNear(Transform3D::rotation(kPi, 1, 1, 0).affineTransform(), {0, 1, 1, 0, 0, 0});
  // A zero axis is no rotation.
  EXPECT_TRUE(Transform3D::rotation(1, 0, 0, 0).isIdentity());
}

TEST(Transform3DTest, ConcatenationOrderAndAffineRoundTrip) {
  const Transform3D scaled = Transform3D::scale(2, 2, 1);
  const Transform3D moved = scaled.translatedBy(10, 20, 0);
  // The translation applies first, then the scale.
  expectNear(moved.affineTransform(), {2, 0, 0, 2, 20, 40});
  // Here the translation comes last and stays (10, 20); above, the scale doubled it to (20, 40).
  expectNear(scaled.concatenating(Transform3D::translation(10, 20, 0)).affineTransform(),
             {2, 0, 0, 2, 10, 20});
  const AffineTransform affine = AffineTransform::translation(3, 4).rotatedBy(0.5f);
  EXPECT_EQ(Transform3D::fromAffine(affine).affineTransform(), affine);
  EXPECT_TRUE(Transform3D::fromAffine(affine).isAffine());
  expectNear(Transform3D::identity().rotatedBy(0.5f, 0, 0, 1).affineTransform(),
             AffineTransform::rotation(0.5f));
}

}  // namespace
}  // namespace platform
