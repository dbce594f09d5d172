// ostrel-cloud-pipeline: the road of a sensor cloud through the kit, from a
// synthetic LiDAR to a coloured world-frame PCD file; with --publish and
// --subscribe the road is split between two processes that meet on DDS.
#include <exception>
#include <iostream>
#include <memory>

#include <ostrel/core/main_application_module.h>

#include "cloud_pipeline.h"
#include "pipeline_options.h"
#ifdef OSTREL_CLOUD_PIPELINE_DDS
#include "publishing_pipeline.h"
#include "subscribing_pipeline.h"
#endif

namespace {

/// Configures the application, runs `pipeline` between its start and stop
/// events and returns the exit status.
template <class Pipeline>
int runPipeline(int argc, char** argv, std::shared_ptr<cloud_pipeline::PipelineOptions> options) {
  ostrel::modules::MainApplicationModule application;
  application.registerOptions(options);

  Pipeline pipeline(options, std::cout);
  application.connectSettings([&pipeline](auto const& store) { pipeline.settings(store); });
  application.connectStart([&pipeline] { pipeline.start(); });
  application.connectStop([&pipeline] { pipeline.stop(); });

  if (!application.configure(argc, argv, nullptr, "TarvioSettings")) return 1;
  application.start();
  try {
    pipeline.run();
  } catch (...) {
    application.stop();
    throw;
  }
  application.stop();
  if (!pipeline.succeeded()) {
    std::cerr << "Error: the cloud pipeline did not complete every frame" << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    auto options = std::make_shared<cloud_pipeline::PipelineOptions>();
    switch (cloud_pipeline::requestedMode(argc, argv)) {
      case cloud_pipeline::PipelineMode::Local:
        return runPipeline<cloud_pipeline::CloudPipeline>(argc, argv, options);
#ifdef OSTREL_CLOUD_PIPELINE_DDS
      case cloud_pipeline::PipelineMode::Publish:
        return runPipeline<cloud_pipeline::PublishingPipeline>(argc, argv, options);
      case cloud_pipeline::PipelineMode::Subscribe:
        return runPipeline<cloud_pipeline::SubscribingPipeline>(argc, argv, options);
#else
      default:
        std::cerr << "Error: this build has no DDS support (Cyclone DDS was not found)"
                  << std::endl;
        return 1;
#endif
    }
    return 1;
  } catch (std::exception const& error) {
    std::cerr << "Error: " << error.what() << std::endl;
    return 1;
  }
}
