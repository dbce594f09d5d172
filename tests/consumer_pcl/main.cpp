// Uses ostrel::pcl alone: its point type inside a PCL cloud, point arithmetic
// compiled into the library, and the ring colours.
#include <ostrel/pcl/pcl_point_xyzir.h>
#include <ostrel/pcl/ring_color_mapper.h>

#include <pcl/point_cloud.h>

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <iostream>

#if defined(BOOST_ALLOW_DEPRECATED_HEADERS) || defined(BOOST_BIND_GLOBAL_PLACEHOLDERS)
#error "ostrel passed Boost's note-silencing macros on to its consumer"
#endif

int main() {
  using ostrel::modules::PCL_PointXYZIR;
  using ostrel::modules::RingColorMapper;

  auto cloud = boost::make_shared<pcl::PointCloud<PCL_PointXYZIR>>();
  // The arguments are x, y, z, intensity, ring, so this first point is (3, 4, 0) on ring 2. The
  // second point is on ring 40 and is used to check that a ring without a colour leaves the
  // caller's colour alone.
  cloud->push_back(PCL_PointXYZIR(3.0f, 4.0f, 0.0f, 0.5f, 2));
  cloud->push_back(PCL_PointXYZIR(1.0f, 0.0f, 0.0f, 0.5f, 40));

  int failures = 0;
  auto check = [&failures](bool ok, char const* what) {
    if (!ok) {
      std::cerr << "pcl consumer check failed: " << what << '\n';
      ++failures;
    }
  };

  // Exact float equality is valid here because sqrt(3² + 4²) = 5 is exactly representable and sqrt
  // rounds correctly.
  check(ostrel::modules::norm((*cloud)[0]) == 5.0f, "norm of (3, 4, 0)");

  RingColorMapper mapper(cloud, RingColorMapper::getDefaultColorMap());
  // The colour is preset to {1, 2, 3}, so matching the beam-2 colour afterwards proves the mapper
  // actually wrote it.
  ostrel::modules::RingColor color{1, 2, 3};
  mapper.getColorsFromPoint((*cloud)[0], color);
  check(color == ostrel::modules::BEAM_2_DEFAULT_COLOR, "ring 2 gets the beam 2 colour");
  ostrel::modules::RingColor kept{1, 2, 3};
  mapper.getColorsFromPoint((*cloud)[1], kept);
  check(kept == ostrel::modules::RingColor{1, 2, 3}, "ring 40 keeps the caller's colour");

  if (failures == 0) {
    std::cout << "ostrel pcl consumer: all checks passed\n";
  }
  // The exit status is failure whenever any check failed, so both the CMake and the pkg-config
  // builds can use it as a pass/fail signal.
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
