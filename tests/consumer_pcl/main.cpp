// Converts one organised 1 x 2 sensor cloud to a PCL cloud and colours it by
// ring, through ostrel::pcl alone.
#include <ostrel/pcl/otl_to_pcl_converter.h>
#include <ostrel/pcl/ring_color_mapper.h>

#include <cstdlib>
#include <iostream>

#if defined(BOOST_ALLOW_DEPRECATED_HEADERS) || defined(BOOST_BIND_GLOBAL_PLACEHOLDERS)
#error "ostrel passed Boost's note-silencing macros on to its consumer"
#endif

int main() {
  ostrel::otl::Slice<ostrel::otl::CartPoint> points;
  points->push_back(ostrel::otl::CartPoint{1.0f, 2.0f, 3.0f});
  points->push_back(ostrel::otl::CartPoint{4.0f, 5.0f, 6.0f});
  ostrel::otl::Slice<ostrel::otl::IntensityValue> intensities;
  intensities->push_back(ostrel::otl::IntensityValue{7.0f});
  intensities->push_back(ostrel::otl::IntensityValue{8.0f});
  ostrel::otl::XYZICloud const cloud(
      ostrel::otl::CloudHeader(ostrel::otl::Dim<2, false>{1, 2}, "front", 1, 5000), points,
      intensities);

  ostrel::modules::XYZI_PCL_Converter converter;
  ostrel::modules::XYZIRCloudPtr received;
  converter.connect([&received](ostrel::modules::XYZIRCloudPtr const& pcl) { received = pcl; });
  converter.slot(cloud);

  if (!received || received->size() != 2 || received->points[1].x != 4.0f) {
    std::cerr << "pcl consumer check failed: XYZI_PCL_Converter\n";
    return EXIT_FAILURE;
  }
  std::cout << "ostrel pcl consumer: all checks passed\n";
  return EXIT_SUCCESS;
}
