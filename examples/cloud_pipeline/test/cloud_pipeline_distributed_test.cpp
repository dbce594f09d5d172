// Runs ostrel-cloud-pipeline split over two processes that meet on DDS
// (loopback only, a domain of this test's own) and compares the result with
// the single-process run.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <pcl/io/pcd_io.h>

#include <ostrel/pcl/pcl_point_xyzir.h>

#include "read_file.h"

namespace cloud_pipeline {
namespace {

namespace fs = std::filesystem;

class DistributedPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs from sharing a folder.
    folder_ = fs::temp_directory_path() / ("cloud_pipeline_dds_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  /// Runs a shell command in the test folder; its exit status.
  int shell(std::string const& command) const {
    // Runs through the shell after changing into the folder. If the shell can't enter the folder
    // it exits with 1, and a command killed by a signal reports -1.
    int const raw = std::system(("cd '" + folder_.string() + "' || exit 1; " + command).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  std::string pipeline(std::string const& arguments) const {
    // timeout bounds each process to 60 s. Every run shares the configuration and the frame, ring
    // and column counts, so the results can be compared.
    return "timeout 60 '" OSTREL_CLOUD_PIPELINE
           "' --configuration-settings '" OSTREL_CLOUD_PIPELINE_DIR
           "/configuration.xml' --frames 6 --rings 12 --columns 90 " +
           arguments;
  }

  fs::path folder_;
};

TEST_F(DistributedPipelineTest, SubscriberWritesTheCloudOfTheSingleProcessRun) {
  // First the single-process run writes local.pcd as the reference.
  ASSERT_EQ(shell(pipeline("--output local.pcd >local.out 2>&1")), 0)
      << readFile(folder_ / "local.out");

  std::string const environment = "CYCLONEDDS_URI='file://" OSTREL_DDS_LOOPBACK_CONFIG "' ";
  // A domain from 1 to 200, derived from the process id, keeps concurrent test runs apart.
  std::string const domain = " --domain " + std::to_string(1 + ::getpid() % 200);
  // The subscriber starts in the background, then the publisher runs in the foreground. The script
  // waits for the subscriber and succeeds only if both exited with 0. The publisher waits up to 10
  // s for a match, and the subscriber gives up after 10 s without clouds.
  std::string const script =
      environment + pipeline("--subscribe /points --idle 10 --output remote.pcd" + domain) +
      " >subscriber.out 2>&1 & subscriber=$!; " + environment +
      pipeline("--publish /points --rate 20 --wait 10" + domain) +
      " >publisher.out 2>&1; publisher=$?; wait $subscriber; subscribed=$?; "
      "test $publisher -eq 0 && test $subscribed -eq 0";
  ASSERT_EQ(shell(script), 0) << readFile(folder_ / "publisher.out")
                              << readFile(folder_ / "subscriber.out");
  std::string const publisherText = readFile(folder_ / "publisher.out");
  std::string const subscriberText = readFile(folder_ / "subscriber.out");
  // All six clouds must have crossed the network, and every one must have found its transforms.
  EXPECT_NE(publisherText.find("clouds published:  6 of 6"), std::string::npos) << publisherText;
  EXPECT_NE(subscriberText.find("clouds received:   6"), std::string::npos) << subscriberText;
  EXPECT_NE(subscriberText.find("lookup failures:   0"), std::string::npos) << subscriberText;
  EXPECT_NE(subscriberText.find("PCD file written: remote.pcd"), std::string::npos);

  using Points = pcl::PointCloud<ostrel::modules::PCL_PointXYZIR>;
  Points local, remote;
  pcl::PointCloud<pcl::RGB> localColors, remoteColors;
  // Each file is read twice, once as points and once as colours, because the two point types pick
  // different fields from the same file.
  ASSERT_EQ(pcl::io::loadPCDFile((folder_ / "local.pcd").string(), local), 0);
  ASSERT_EQ(pcl::io::loadPCDFile((folder_ / "remote.pcd").string(), remote), 0);
  ASSERT_EQ(pcl::io::loadPCDFile((folder_ / "local.pcd").string(), localColors), 0);
  ASSERT_EQ(pcl::io::loadPCDFile((folder_ / "remote.pcd").string(), remoteColors), 0);
  ASSERT_EQ(remote.width, local.width);
  ASSERT_EQ(remote.height, local.height);
  ASSERT_EQ(remoteColors.size(), localColors.size());
  // Points are compared index by index, so the remote run must keep the local order. Positions may
  // differ by 1e-4, but ring, intensity and colour must match exactly.
  for (std::size_t index = 0; index < local.size(); ++index) {
    auto const& a = local.points[index];
    auto const& b = remote.points[index];
    ASSERT_NEAR(a.x, b.x, 1e-4f) << index;
    ASSERT_NEAR(a.y, b.y, 1e-4f) << index;
    ASSERT_NEAR(a.z, b.z, 1e-4f) << index;
    ASSERT_EQ(a.ring, b.ring) << index;
    ASSERT_EQ(a.intensity, b.intensity) << index;
    ASSERT_EQ(localColors.points[index].rgba, remoteColors.points[index].rgba) << index;
  }
}

}  // namespace
}  // namespace cloud_pipeline
