/*
 * Derives planar and summary quantities from a state whose position, velocity, acceleration,
 * heading and dimensions are each optional: rotation, centroid, 2-D projections, heading
 * differences and squared distance. Missing parts give fixed fallbacks: identity rotation, zero
 * heading, or NaN for positions.
 */
#include <ostrel/core/state.h>

#include <cmath>
#include <limits>

#include "footprint.h"

namespace ostrel::core {

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A state without a heading counts as heading 0.
float headingOf(const State& state) { return state.heading ? state.heading->mean(0) : 0.0f; }

}  // namespace

Eigen::Matrix<float, 2, 2> State::rotationMatrix() const {
  if (!heading) {
    return Eigen::Matrix<float, 2, 2>::Identity();
  }
  return detail::rotationBy(heading->mean(0));
}

Eigen::Matrix<float, 2, 1> State::centroid2D() const {
  return detail::centreOf(*this, rotationMatrix());
}

Eigen::Matrix<float, 3, 1> State::centroid() const {
  // Without a position all three coordinates are NaN.
  if (!position) {
    return {NaN, NaN, NaN};
  }
  Eigen::Matrix<float, 2, 1> const centre = centroid2D();
  // With dimensions, the anchor's z is taken off the position's z, the difference formed in double
  // and rounded once.
  float const z = dimensions ? static_cast<float>(static_cast<double>(position->mean(2)) -
                                                  static_cast<double>(dimensions->anchor.z))
                             : position->mean(2);
  return {centre.x(), centre.y(), z};
}

boost::optional<Gaussian<float, 2>> State::convertTo2D(
    const boost::optional<Gaussian<float, 3>>& estimate) const {
  if (!estimate) {
    return boost::none;
  }
  // Keeps x and y of the mean and their 2×2 covariance block, dropping z and its correlations.
  return Gaussian<float, 2>{estimate->mean.head<2>(), estimate->covariance.topLeftCorner<2, 2>()};
}

boost::optional<Gaussian<float, 2>> State::position2D() const { return convertTo2D(position); }

boost::optional<Gaussian<float, 2>> State::velocity2D() const { return convertTo2D(velocity); }

boost::optional<Gaussian<float, 2>> State::acceleration2D() const {
  return convertTo2D(acceleration);
}

float State::velocityHeading() const {
  if (!velocity) {
    return 0.0f;
  }
  return std::atan2(velocity->mean(1), velocity->mean(0));
}

float State::relativeHeading(const State& other) const {
  constexpr double pi = 3.141592653589793;
  constexpr double twoPi = 6.283185307179586;
  // The result lies in [−π, π): headings 3.0 and −3.0 differ by 6.0, and (6.0 + π) mod 2π − π
  // gives about −0.283.
  float const difference = headingOf(*this) - headingOf(other);
  // Each step is rounded to float, so the result matches a float heading.
  float wrapped = static_cast<float>(std::fmod(static_cast<double>(difference) + pi, twoPi));
  // fmod keeps the dividend's sign, so a difference below −π leaves a negative remainder, which is
  // lifted by 2π.
  if (wrapped < 0.0f) {
    wrapped = static_cast<float>(static_cast<double>(wrapped) + twoPi);
  }
  return static_cast<float>(static_cast<double>(wrapped) - pi);
}

float State::getSquaredDistance(const State& a, const State& b) {
  // NaN when either position is missing, so every comparison with the result is false.
  if (!a.position || !b.position) {
    return NaN;
  }
  float const dx = a.position->mean(0) - b.position->mean(0);
  float const dy = a.position->mean(1) - b.position->mean(1);
  float const dz = a.position->mean(2) - b.position->mean(2);
  return dx * dx + dy * dy + dz * dz;
}

Corners2D State::getCorners2D() const { return detail::toCornerList(detail::cornersOf(*this)); }

FootprintPolygon State::getBoostPolygon() const {
  return detail::toPolygon(detail::cornersOf(*this));
}

}  // namespace ostrel::core
