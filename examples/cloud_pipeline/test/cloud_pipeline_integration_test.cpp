// Runs the ostrel-cloud-pipeline program end to end and checks what it
// leaves behind: exit status, messages, timings and the PCD file.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <pcl/io/pcd_io.h>

#include <ostrel/pcl/pcl_point_xyzir.h>

#include "read_file.h"

namespace cloud_pipeline {
namespace {

namespace fs = std::filesystem;

// Counts overlapping matches too, because each search restarts one character past the previous
// hit.
std::size_t occurrences(std::string const& text, std::string const& word) {
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

struct ProgramRun {
  // -1 marks a program that didn't exit normally.
  int status = -1;
  std::string out;
  std::string err;
};

class CloudPipelineProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id plus the test name gives each test its own folder.
    folder_ = fs::temp_directory_path() /
              ("cloud_pipeline_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs `program arguments` in the test folder.
  ProgramRun run(std::string const& program, std::string const& arguments) const {
    fs::path const out = folder_ / "stdout.txt";
    fs::path const err = folder_ / "stderr.txt";
    // Stdout and stderr go to files in the folder and are read back after the program exits.
    std::string const command = "cd '" + folder_.string() + "' && '" + program + "' " + arguments +
                                " >'" + out.string() + "' 2>'" + err.string() + "'";
    int const raw = std::system(command.c_str());
    ProgramRun result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
  }

  ProgramRun runPipeline(std::string const& arguments) const {
    return run(OSTREL_CLOUD_PIPELINE, "--configuration-settings '" OSTREL_CLOUD_PIPELINE_DIR
                                      "/configuration.xml' " +
                                          arguments);
  }

  fs::path folder_;
};

// 30° of hue between the twelve rings: the colours of the wheel's corners.
std::map<int, std::array<int, 3>> const HAND_COLORS{{0, {255, 0, 0}}, {2, {255, 255, 0}},
                                                    {4, {0, 255, 0}}, {6, {0, 255, 255}},
                                                    {8, {0, 0, 255}}, {10, {255, 0, 255}}};

TEST_F(CloudPipelineProgramTest, RunsAFewFramesAndWritesTheColouredCloud) {
  // Four frames of 12 rings by 90 columns; the counts checked below follow from these arguments.
  ProgramRun const result = runPipeline("--frames 4 --rings 12 --columns 90 --output last.pcd");

  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(occurrences(result.err, "sequence gap"), 1u) << result.err;
  EXPECT_EQ(occurrences(result.err, "ERROR"), 0u) << result.err;
  EXPECT_NE(result.out.find("frames coloured:   4"), std::string::npos) << result.out;
  // Main-thread stages are rows of the top timer's table; pool-side stages
  // and the stop-time write have summary lines of their own.
  EXPECT_NE(result.out.find("frame Benchmarks from 4 iterations"), std::string::npos);
  // These stages must appear as rows of the main timer table, matched as the name followed by a
  // space.
  for (char const* stage :
       {"trajectory feed", "lidar driver", "pcl converter", "sequence check", "pool handoff"}) {
    EXPECT_NE(result.out.find(std::string(stage) + " "), std::string::npos) << stage;
  }
  // These stages must have summary headers of their own, matched as the name followed by "
  // Benchmarks from".
  for (char const* stage : {"world transform", "ring colour", "pcd write"}) {
    EXPECT_NE(result.out.find(std::string(stage) + " Benchmarks from"), std::string::npos)
        << stage << "\n"
        << result.out;
  }
  EXPECT_EQ(occurrences(result.out, "Cloud pipeline summary"), 1u);
  EXPECT_NE(result.out.find("PCD file written: last.pcd"), std::string::npos);

  fs::path const pcd = folder_ / "last.pcd";
  ASSERT_TRUE(fs::exists(pcd));
  EXPECT_FALSE(fs::exists(folder_ / "last.pcd.partial"));
  std::string const text = readFile(pcd);
  // The named fields in order; PCL writes the padding between them as "_".
  std::istringstream header(text.substr(text.find("FIELDS")));
  std::string line;
  std::getline(header, line);
  std::istringstream names(line);
  std::string named;
  // Padding columns named "_" are dropped, so only the real field names are compared.
  for (std::string name; names >> name;) {
    if (name != "_") named += (named.empty() ? "" : " ") + name;
  }
  EXPECT_EQ(named, "FIELDS x y z intensity ring rgba");

  // The kit's point type reads the points, PCL's own RGB the colours.
  pcl::PointCloud<ostrel::modules::PCL_PointXYZIR> cloud;
  pcl::PointCloud<pcl::RGB> colors;
  ASSERT_EQ(pcl::io::loadPCDFile(pcd.string(), cloud), 0);
  ASSERT_EQ(pcl::io::loadPCDFile(pcd.string(), colors), 0);
  // 12 rings × 90 columns = 1080 points, laid out 90 wide and 12 high.
  ASSERT_EQ(cloud.size(), 12u * 90u);
  ASSERT_EQ(colors.size(), cloud.size());
  EXPECT_EQ(cloud.width, 90u);
  EXPECT_EQ(cloud.height, 12u);
  std::map<int, std::array<int, 3>> seen;
  // The first point seen for a ring fixes that ring's colour, and every later point of the ring
  // must match it; every coordinate must also be finite.
  for (std::size_t i = 0; i < cloud.size(); ++i) {
    auto const& point = cloud[i];
    ASSERT_LT(point.ring, 12);
    std::array<int, 3> const color{colors[i].r, colors[i].g, colors[i].b};
    auto const [entry, fresh] = seen.emplace(point.ring, color);
    ASSERT_EQ(entry->second, color) << "ring " << point.ring << " has two colours";
    ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
  }
  // All 12 rings must appear, and the even rings must match the wheel's corners in HAND_COLORS;
  // for example, ring 2 at 60° is yellow.
  ASSERT_EQ(seen.size(), 12u);
  for (auto const& [ring, color] : HAND_COLORS) EXPECT_EQ(seen.at(ring), color) << ring;
  // Row 0 is the top beam, which the converter numbers highest.
  EXPECT_EQ(cloud.points.front().ring, 11);
  EXPECT_EQ(cloud.points.back().ring, 0);
}

TEST_F(CloudPipelineProgramTest, AnUnknownSensorIsAnErrorNotAnIdentity) {
  // An unknown sensor must fail with its name in the error and leave no output file.
  ProgramRun const result = runPipeline("--frames 2 --sensor rear --output never.pcd");
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.err.find("rear"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(folder_ / "never.pcd"));
}

TEST_F(CloudPipelineProgramTest, AnUnwritableOutputFailsWithoutAFile) {
  ProgramRun const result =
      runPipeline("--frames 2 --rings 4 --columns 8 --output missing/out.pcd");
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.err.find("missing/out.pcd"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST_F(CloudPipelineProgramTest, RejectsACountOutOfRange) {
  // Zero frames is rejected, and the error names the option.
  ProgramRun const result = runPipeline("--frames 0");
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.err.find("--frames"), std::string::npos) << result.err;
}

TEST_F(CloudPipelineProgramTest, ConfigurationIsWhatTheConverterMakesOfTheSamples) {
  // Regenerates the configuration from the sample inputs with the settings converter; the
  // checked-in configuration.xml must equal the result exactly.
  ProgramRun const result =
      run(OSTREL_SETTINGS_CONVERTER,
          "--tarvio-template '" OSTREL_CLOUD_PIPELINE_DIR
          "/configuration-template.xml' --halcett-settings '" OSTREL_EXAMPLES_DIR
          "/halcett.ini' --pellam-calibration-file '" OSTREL_EXAMPLES_DIR
          "/pellam-kestrin.xml' --lidars-to-use north,east,gate --output-file "
          "converted.xml");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(folder_ / "converted.xml"),
            readFile(fs::path(OSTREL_CLOUD_PIPELINE_DIR) / "configuration.xml"));
}

}  // namespace
}  // namespace cloud_pipeline
