/*
 * Exercises the frame graph: setTransform adds frames in first-seen order and edges between them,
 * and getTransform follows the single path between two frames. It composes edge poses with each
 * later edge on the left and inverts edges walked backwards. The tests cover refused edges that
 * would close a loop or join a frame to itself, removing frames (whose neighbours are rejoined by
 * static edges around the first one) and renaming. Each result is checked against poses composed
 * by hand, and warnings captured by TransformLogging are compared as exact text.
 */
#include <ostrel/core/transform_manager.h>

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "transform_test_support.h"

namespace ostrel {
namespace {

using Eigen::Affine3f;
using Eigen::Vector3f;
using testing::isDefault;
using testing::makePose;
using testing::rigidOf;
using testing::samePlacement;
using Frames = std::vector<std::string>;

// Expected warning for an edge whose two ends are already joined; the text, including its spacing,
// is compared exactly.
std::string indirectWarning(std::string const& from, std::string const& to) {
  return "Attempting to define transform between frames " + from + " and " + to +
         " which already have an indirect connection.This new inputted transform will be ignored.";
}

/// Three placements with rotations about different axes, so that composing
/// them in the wrong order gives a visibly different result.
class TransformManagerTest : public testing::TransformLogging {
 protected:
  Pose const ab_ = makePose({1.0f, 2.0f, 3.0f}, 0.5f, Vector3f::UnitZ());
  Pose const bc_ = makePose({-4.0f, 0.5f, 2.0f}, -1.1f, Vector3f(1.0f, 1.0f, 0.0f));
  Pose const cd_ = makePose({0.0f, 7.0f, -1.0f}, 2.0f, Vector3f::UnitX());
  TransformManager manager_;

  // Uses the three-argument getTransform and checks the status against expected, which defaults to
  // 0 for the successful lookups. It returns the pose whatever the status, so callers can expect
  // NotFound and ignore the result.
  Pose lookup(std::string const& from, std::string const& to, int expected = 0) {
    Pose pose;
    EXPECT_EQ(manager_.getTransform(from, to, pose), expected) << from << " -> " << to;
    return pose;
  }
};

TEST_F(TransformManagerTest, EqualNamesGiveTheIdentityEvenForUnknownFrames) {
  // The non-default starting pose shows that the call overwrites it with the identity, at any time
  // and under any method.
  Pose pose = makePose({1.0f, 1.0f, 1.0f}, 1.0f);
  EXPECT_EQ(manager_.getTransform("A", "A", 42, TransformManager::Interpolated, pose),
            TransformManager::Success);
  EXPECT_TRUE(isDefault(pose));
}

TEST_F(TransformManagerTest, EmptyManagerAndUnknownNamesAreReportedWithTheDefaultPose) {
  Pose pose = ab_;
  // With no frames at all the status is NoFrames, distinct from the NotFound given once frames
  // exist; both reset the output.
  EXPECT_EQ(manager_.getTransform("A", "B", pose), TransformManager::NoFrames);
  EXPECT_TRUE(isDefault(pose));

  manager_.setTransform("A", "B", ab_, 0);
  pose = ab_;
  EXPECT_EQ(manager_.getTransform("A", "X", pose), TransformManager::NotFound);
  EXPECT_TRUE(isDefault(pose));
  EXPECT_EQ(manager_.getTransform("X", "B", pose), TransformManager::NotFound);
}

TEST_F(TransformManagerTest, OneEdgeGivesThePoseForwardsAndItsInverseBackwards) {
  manager_.setTransform("A", "B", ab_, 0);
  // getFrames lists frames in the order they first appeared.
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "B"}));
  EXPECT_TRUE(samePlacement(lookup("A", "B"), ab_));
  EXPECT_TRUE(samePlacement(lookup("B", "A"), rigidOf(ab_).inverse()));
}

TEST_F(TransformManagerTest, AChainComposesTheLaterEdgeOnTheLeft) {
  manager_.setTransform("A", "B", ab_, 0);
  manager_.setTransform("B", "C", bc_, 0);
  manager_.setTransform("C", "D", cd_, 0);

  // A to C applies ab_ first and then bc_, so bc_ sits on the left.
  Affine3f const ac = rigidOf(bc_) * rigidOf(ab_);
  Affine3f const ad = rigidOf(cd_) * ac;
  EXPECT_TRUE(samePlacement(lookup("A", "C"), ac));
  EXPECT_TRUE(samePlacement(lookup("A", "D"), ad));
  EXPECT_TRUE(samePlacement(lookup("D", "A"), ad.inverse()));
  EXPECT_TRUE(samePlacement(lookup("B", "D"), rigidOf(cd_) * rigidOf(bc_)));
  // The opposite order is a different placement, so the check above means something.
  EXPECT_FALSE(samePlacement(lookup("A", "C"), rigidOf(ab_) * rigidOf(bc_)));
}

TEST_F(TransformManagerTest, ATransformClosingALoopIsRefusedAndChangesNothing) {
  manager_.setTransform("A", "B", ab_, 0);
  manager_.setTransform("B", "C", bc_, 0);
  Affine3f const ac = rigidOf(bc_) * rigidOf(ab_);

  // A and C are joined only through B, so they count as indirectly connected; a direct edge such
  // as A–B and an unknown frame do not.
  EXPECT_TRUE(manager_.indirectConnectionExists("A", "C"));
  EXPECT_FALSE(manager_.indirectConnectionExists("A", "B"));
  EXPECT_FALSE(manager_.indirectConnectionExists("A", "Z"));
  // Both directions are refused with a warning and leave the graph and the composed A-to-C pose
  // unchanged.
  manager_.setTransform("A", "C", cd_, 0);
  manager_.setTransform("C", "A", cd_, 0);
  EXPECT_EQ(warnings(), (Frames{indirectWarning("A", "C"), indirectWarning("C", "A")}));
  EXPECT_TRUE(samePlacement(lookup("A", "C"), ac));
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "B", "C"}));

  // A direct edge takes new transforms: the latest static one wins.
  manager_.setTransform("B", "A", cd_, 0);
  EXPECT_TRUE(samePlacement(lookup("B", "A"), cd_));
  // B to A now replaces the stored A–B edge, so A to C first inverts cd_ back to B and then
  // applies bc_.
  EXPECT_TRUE(samePlacement(lookup("A", "C"), rigidOf(bc_) * rigidOf(cd_).inverse()));
  // Updating the direct edge adds no further warning.
  EXPECT_EQ(warnings().size(), 2u);
}

TEST_F(TransformManagerTest, ATransformFromAFrameToItselfIsIgnoredWithAWarning) {
  // On an empty manager the self edge gets its own warning and creates no frame.
  manager_.setTransform("A", "A", ab_, 0);
  EXPECT_TRUE(manager_.getFrames().empty());
  manager_.setTransform("A", "B", ab_, 0);
  // Once A exists, the same request is refused through the indirect-connection check instead, as
  // the second expected message shows.
  manager_.setTransform("A", "A", bc_, 0);
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "B"}));
  EXPECT_EQ(warnings(), (Frames{"Attempting to define transform from frame A to itself. This new "
                                "inputted transform will be ignored.",
                                indirectWarning("A", "A")}));
}

TEST_F(TransformManagerTest, SeparateTreesHaveNoPathUntilAnEdgeJoinsThem) {
  manager_.setTransform("A", "B", ab_, 0);
  manager_.setTransform("C", "D", cd_, 0);
  Pose pose = ab_;
  EXPECT_EQ(manager_.getTransform("A", "D", pose), TransformManager::NotFound);
  EXPECT_TRUE(isDefault(pose));
  EXPECT_FALSE(manager_.indirectConnectionExists("B", "C"));

  // The joining edge links two separate trees, so it closes no loop and is accepted without a
  // warning.
  manager_.setTransform("B", "C", bc_, 0);
  EXPECT_TRUE(warnings().empty());
  EXPECT_TRUE(samePlacement(lookup("A", "D"), rigidOf(cd_) * rigidOf(bc_) * rigidOf(ab_)));
  EXPECT_TRUE(
      samePlacement(lookup("D", "A"), (rigidOf(cd_) * rigidOf(bc_) * rigidOf(ab_)).inverse()));
}

TEST_F(TransformManagerTest, RemovingAMiddleFrameJoinsItsNeighboursStatically) {
  manager_.setTransform("A", "B", ab_, 0);
  manager_.setTransform("C", "B", bc_, 100);
  manager_.setTransform("C", "B", cd_, 200);
  // The new static A–C edge is built from the newest C–B entry, cd_ at 200, inverted because that
  // edge ran from C to B.
  Affine3f const ac = rigidOf(cd_).inverse() * rigidOf(ab_);

  EXPECT_EQ(manager_.removeFrame("B"), TransformManager::Success);
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "C"}));
  EXPECT_TRUE(samePlacement(lookup("A", "C"), ac));
  EXPECT_TRUE(samePlacement(lookup("C", "A"), ac.inverse()));
  // The new edge is static: it answers any time under a time-selective method.
  Pose pose;
  EXPECT_EQ(manager_.getTransform("A", "C", 150, TransformManager::Interpolated, pose),
            TransformManager::Success);
  EXPECT_TRUE(samePlacement(pose, ac));
  // B is gone, so any lookup naming it is NotFound.
  EXPECT_EQ(manager_.getTransform("A", "B", pose), TransformManager::NotFound);
}

TEST_F(TransformManagerTest, RemovingAHubMakesAStarAroundItsFirstNeighbourAndKeepsOtherHistories) {
  // Frames in order: A, X, B, C, D; X joins A, B and C; D hangs off C.
  Pose const xb = makePose({0.0f, 0.0f, 1.0f}, 0.3f, Vector3f::UnitY());
  manager_.setTransform("A", "X", ab_, 0);
  manager_.setTransform("X", "B", xb, 0);
  manager_.setTransform("C", "X", bc_, 0);
  manager_.setTransform("C", "D", cd_, 100);
  manager_.setTransform("C", "D", ab_, 200);
  // X is replaced by edges from A, its first neighbour in frame order: A to B passes through X's
  // old edges, and A to C inverts the C–X edge.
  Affine3f const ab = rigidOf(xb) * rigidOf(ab_);
  Affine3f const ac = rigidOf(bc_).inverse() * rigidOf(ab_);

  EXPECT_EQ(manager_.removeFrame("X"), TransformManager::Success);
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "B", "C", "D"}));
  EXPECT_TRUE(samePlacement(lookup("A", "B"), ab));
  EXPECT_TRUE(samePlacement(lookup("A", "C"), ac));
  // B to C now runs back through A: the inverse of A to B, then A to C.
  EXPECT_TRUE(samePlacement(lookup("B", "C"), ac * ab.inverse()));
  // B and C are joined through A, not directly.
  EXPECT_TRUE(manager_.indirectConnectionExists("B", "C"));
  Pose pose;
  // C–D never touched X, so its two timed entries remain, and a lookup at 150 blends them with
  // stamp 150.
  EXPECT_EQ(manager_.getTransform("C", "D", 150, TransformManager::Interpolated, pose),
            TransformManager::Success);
  EXPECT_EQ(pose.timestamp, 150);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(TransformManagerTest, RemovingALeafOrAnIsolatedFrameReAddsNothing) {
  manager_.setTransform("A", "B", ab_, 0);
  manager_.setTransform("B", "C", bc_, 0);
  // Removing a leaf drops its only edge; with a single neighbour there is nothing to rejoin.
  EXPECT_EQ(manager_.removeFrame("C"), TransformManager::Success);
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "B"}));
  EXPECT_TRUE(samePlacement(lookup("A", "B"), ab_));

  EXPECT_EQ(manager_.removeFrame("B"), TransformManager::Success);
  EXPECT_EQ(manager_.getFrames(), (Frames{"A"}));
  // An isolated frame is removed outright, leaving no frames.
  EXPECT_EQ(manager_.removeFrame("A"), TransformManager::Success);
  EXPECT_TRUE(manager_.getFrames().empty());
}

TEST_F(TransformManagerTest, RemovingAnUnknownFrameChangesNothing) {
  // On an empty manager and for an unknown name alike, the result is NotFound and nothing changes.
  EXPECT_EQ(manager_.removeFrame("A"), TransformManager::NotFound);
  manager_.setTransform("A", "B", ab_, 0);
  EXPECT_EQ(manager_.removeFrame("Z"), TransformManager::NotFound);
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "B"}));
  EXPECT_TRUE(samePlacement(lookup("A", "B"), ab_));
}

TEST_F(TransformManagerTest, RenamingKeepsTheTransformsAndRefusesATakenName) {
  manager_.setTransform("A", "B", ab_, 0);
  manager_.setTransform("B", "C", bc_, 0);
  // Renaming keeps the frame's place in the order and all of its edges.
  EXPECT_EQ(manager_.updateFrameName("B", "Middle"), TransformManager::Success);
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "Middle", "C"}));
  EXPECT_TRUE(samePlacement(lookup("A", "C"), rigidOf(bc_) * rigidOf(ab_)));
  EXPECT_TRUE(samePlacement(lookup("A", "Middle"), ab_));

  // An unknown old name fails without a warning.
  EXPECT_EQ(manager_.updateFrameName("Nope", "Other"), TransformManager::NotFound);
  EXPECT_TRUE(warnings().empty());
  // A taken new name also fails, with one warning naming both frames, and the frame list stays as
  // it was.
  EXPECT_EQ(manager_.updateFrameName("A", "C"), TransformManager::NotFound);
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "Middle", "C"}));
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("A"), std::string::npos);
  EXPECT_NE(warnings()[0].find("C"), std::string::npos);
  // Renaming a frame to its own name is no conflict.
  EXPECT_EQ(manager_.updateFrameName("A", "A"), TransformManager::Success);
}

TEST_F(TransformManagerTest, ARenamedFrameIsFoundOnlyUnderItsNewName) {
  manager_.setTransform("A", "B", ab_, 0);
  EXPECT_EQ(manager_.updateFrameName("B", "Middle"), TransformManager::Success);
  Pose pose;
  EXPECT_EQ(manager_.getTransform("A", "B", pose), TransformManager::NotFound);
  // The old name is free again: it makes a new frame, joined to the renamed
  // one by a transform of its own.
  manager_.setTransform("Middle", "B", bc_, 0);
  // The reused name B is a new frame, appended at the end of the order.
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "Middle", "B"}));
  EXPECT_TRUE(samePlacement(lookup("A", "B"), rigidOf(bc_) * rigidOf(ab_)));
  // Renaming back and forth keeps the frame and its edges.
  EXPECT_EQ(manager_.updateFrameName("A", "Root"), TransformManager::Success);
  EXPECT_EQ(manager_.updateFrameName("Root", "A"), TransformManager::Success);
  EXPECT_TRUE(samePlacement(lookup("B", "A"), (rigidOf(bc_) * rigidOf(ab_)).inverse()));
  EXPECT_TRUE(warnings().empty());
}

TEST_F(TransformManagerTest, FramesLaterInOrderAreFoundAfterAnEarlierOneIsRemoved) {
  // Removing the first frame moves every other frame down one place.
  manager_.setTransform("Gone", "A", ab_, 0);
  manager_.setTransform("A", "B", bc_, 0);
  manager_.setTransform("B", "C", cd_, 0);
  EXPECT_EQ(manager_.removeFrame("Gone"), TransformManager::Success);
  // Lookups between later frames still compose correctly after every frame shifts down one place.
  EXPECT_TRUE(samePlacement(lookup("A", "C"), rigidOf(cd_) * rigidOf(bc_)));
  lookup("Gone", "A", TransformManager::NotFound);
  manager_.setTransform("C", "D", ab_, 0);
  EXPECT_EQ(manager_.getFrames(), (Frames{"A", "B", "C", "D"}));
  // D was added after the removal and joins the shifted frames: B to D applies cd_ and then ab_.
  EXPECT_TRUE(samePlacement(lookup("B", "D"), rigidOf(ab_) * rigidOf(cd_)));
}

// The search stops at the target; the path it found is the only one, so the
// lookup composes exactly the edges on it, wherever the target lies in the
// search order, and frames of another tree are not found at all.
TEST_F(TransformManagerTest, TheSearchFindsThePathWhereverTheTargetLies) {
  // Root R with branches R–A–B, R–C and R–D–E, and a separate tree X–Y.
  manager_.setTransform("R", "A", ab_, 0);
  manager_.setTransform("A", "B", bc_, 0);
  manager_.setTransform("R", "C", cd_, 0);
  manager_.setTransform("D", "R", ab_, 0);
  manager_.setTransform("D", "E", bc_, 0);
  manager_.setTransform("X", "Y", cd_, 0);
  Affine3f const ra = rigidOf(ab_);
  Affine3f const rb = rigidOf(bc_) * ra;
  Affine3f const rc = rigidOf(cd_);
  // D–R was given from D, so R to D inverts that edge before applying the D–E edge.
  Affine3f const re = rigidOf(bc_) * rigidOf(ab_).inverse();
  EXPECT_TRUE(samePlacement(lookup("R", "B"), rb));
  // Between branches the path runs back through R: the inverse of R to B, then R to C.
  EXPECT_TRUE(samePlacement(lookup("B", "C"), rc * rb.inverse()));
  EXPECT_TRUE(samePlacement(lookup("C", "E"), re * rc.inverse()));
  EXPECT_TRUE(samePlacement(lookup("E", "B"), rb * re.inverse()));
  // No frame of R's tree reaches the X–Y tree, in either direction.
  for (char const* frame : {"R", "B", "E"}) {
    lookup(frame, "Y", TransformManager::NotFound);
    lookup("X", frame, TransformManager::NotFound);
  }
  EXPECT_TRUE(warnings().empty());
}

TEST_F(TransformManagerTest, OriginsAreAPlainTableBesideTheGraph) {
  std::string originFrame = "untouched";
  Pose pose = ab_;
  // A missing origin returns false and leaves both outputs as they were.
  EXPECT_FALSE(manager_.getOrigin("Lidar", originFrame, pose));
  EXPECT_EQ(originFrame, "untouched");
  EXPECT_TRUE(samePlacement(pose, ab_));

  manager_.setOrigin("Lidar", "Body", bc_);
  // A second setOrigin for the same frame replaces the first.
  manager_.setOrigin("Lidar", "Global", cd_);
  EXPECT_TRUE(manager_.getOrigin("Lidar", originFrame, pose));
  EXPECT_EQ(originFrame, "Global");
  EXPECT_TRUE(samePlacement(pose, cd_));
  // Setting origins creates no frames in the graph.
  EXPECT_TRUE(manager_.getFrames().empty());
}

TEST(FrameNames, AreTheWellKnownNames) {
  EXPECT_EQ(frames::BODY_FRAME, "Body");
  EXPECT_EQ(frames::GLOBAL_FRAME, "Global");
  EXPECT_EQ(frames::SENSOR_ORIGIN_FRAME, "Sensor");
}

}  // namespace
}  // namespace ostrel
