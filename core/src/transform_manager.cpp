// GCC 12 reports boost::optional members inside Boost.Graph's edge iterators
// (used by copy_graph) as possibly uninitialised: a known false positive.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <ostrel/core/transform_manager.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <boost/graph/copy.hpp>
#include <boost/property_map/property_map.hpp>

#include "frame_table.h"
#include "transform_history.h"

namespace ostrel {

namespace {

using FrameGraph = TransformManager::FrameGraph;
using EditGraph = TransformManager::EditGraph;
using VertexIndex = FrameGraph::vertex_descriptor;
using DirectedHistory = transform_detail::DirectedHistory;

}  // namespace

TransformManager::TransformManager()
    : LoggedComponent("TransformManager"), frames_(std::make_unique<Frames>()) {}

TransformManager::~TransformManager() = default;

void TransformManager::setTransform(std::string const& from, std::string const& to,
                                    Pose const& pose, long time) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  defineTransform(*frames_, from, to, pose, time);
}

void TransformManager::defineTransform(Frames& frames, std::string const& from,
                                       std::string const& to, Pose const& pose, long time) const {
  std::optional<VertexIndex> source = frames.find(from);
  std::optional<VertexIndex> target = frames.find(to);
  if (from == to && !source) {
    // Two frames of one name would make every later lookup of it ambiguous.
    getLogger().warn("Attempting to define transform from frame " + from +
                     " to itself. This new inputted transform will be ignored.");
    return;
  }
  std::optional<std::pair<DirectedHistory, DirectedHistory>> sides;
  if (source && target) {
    sides = frames.sides(*source, *target);
    // Two known frames without an edge of their own: a path through others
    // would make a loop.
    if (!sides && connectedIndirectly(frames, from, to)) {
      getLogger().warn("Attempting to define transform between frames " + from + " and " + to +
                       " which already have an indirect connection.This new inputted transform "
                       "will be ignored.");
      return;
    }
  }
  if (!source) {
    source = frames.add(from);
  }
  if (!target) {
    target = frames.add(to);
  }
  if (!sides) {
    frames.join(*source, *target);
    sides = frames.sides(*source, *target);
  }
  // The way back keeps the pose as given; a lookup that reads the entry
  // turns it into the inverse.
  transform_detail::recordGiven(sides->first, pose, time);
  transform_detail::recordOpposite(sides->second, pose, time);
}

int TransformManager::getTransform(std::string const& from, std::string const& to, long time,
                                   InterpolationMethod method, Pose& pose) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return lookupTransform(*frames_, from, to, time, method, pose);
}

int TransformManager::getTransform(std::string const& from, std::string const& to,
                                   Pose& pose) const {
  return getTransform(from, to, 0, MostRecent, pose);
}

int TransformManager::lookupTransform(Frames& frames, std::string const& from,
                                      std::string const& to, long time, InterpolationMethod method,
                                      Pose& pose) const {
  pose = Pose();
  // Equal names give the identity whether or not the frame exists. Names are
  // unique, so once both are found, equal vertices mean equal names and the
  // names themselves need comparing only when one is missing.
  if (boost::num_vertices(frames.graph) == 0) {
    return from == to ? Success : NoFrames;
  }
  std::optional<VertexIndex> const source = frames.find(from);
  std::optional<VertexIndex> const target = frames.find(to);
  if (!source || !target) {
    return from == to ? Success : NotFound;
  }
  if (*source == *target) {
    return Success;
  }
  // The graph is a forest, so the path is the only one between the two.
  Frames::Path path;
  if (!frames.pathBetween(*source, *target, path)) {
    return NotFound;
  }

  // The path comes last edge first, each multiplied on from the right, so
  // the result is E(fₖ₋₁→fₖ) · … · E(f₀→f₁). The rigid product is spelt out
  // as Eigen's affine product computes it, [L·R | L·p + t], with the rotation
  // block and translation held apart so that they stay in registers.
  Eigen::Matrix3f linear = Eigen::Matrix3f::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  std::int64_t stamp = time;
  for (DirectedHistory const& step : path) {
    Pose chosen;
    int const status = transform_detail::choosePose(*this, step, time, method, chosen);
    if (status != Success) {
      return status;
    }
    translation = linear * chosen.position + translation;
    linear = linear * chosen.orientation.toRotationMatrix();
    stamp = std::max(stamp, chosen.timestamp);
  }
  pose.position = translation;
  pose.orientation = Eigen::Quaternionf(linear);
  pose.timestamp = stamp;
  return Success;
}

bool TransformManager::indirectConnectionExists(std::string const& from,
                                                std::string const& to) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return connectedIndirectly(*frames_, from, to);
}

bool TransformManager::connectedIndirectly(Frames& frames, std::string const& from,
                                           std::string const& to) const {
  std::optional<VertexIndex> const source = frames.find(from);
  std::optional<VertexIndex> const target = frames.find(to);
  if (!source || !target) {
    return false;
  }
  if (boost::edge(*source, *target, frames.graph).second) {
    return false;
  }
  Pose unused;
  return lookupTransform(frames, from, to, 0, MostRecent, unused) == Success;
}

int TransformManager::removeFrame(std::string const& frame) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  try {
    // The copy below takes the histories as stored, so every entry is
    // inverted first; the values are the ones a lookup would produce.
    frames_->invertAll();
    FrameGraph const& graph = frames_->graph;
    EditGraph edit;
    boost::copy_graph(graph, edit);
    std::optional<EditGraph::vertex_descriptor> removed;
    for (auto const vertex : boost::make_iterator_range(boost::vertices(edit))) {
      if (edit[vertex].name == frame) {
        removed = vertex;
        break;
      }
    }
    if (!removed) {
      return NotFound;
    }

    // The neighbours lose their path through the frame; the newest
    // transforms through it, taken now, join them again as a star.
    VertexIndex const frameIndex = *frames_->find(frame);
    std::optional<std::string> reference;
    std::vector<std::pair<std::string, Pose>> bridges;
    for (VertexIndex vertex = 0, count = boost::num_vertices(graph); vertex < count; ++vertex) {
      std::string const& name = graph[vertex].name;
      if (name == frame || !boost::edge(vertex, frameIndex, graph).second) {
        continue;
      }
      if (!reference) {
        reference = name;
      } else {
        Pose bridge;
        lookupTransform(*frames_, *reference, name, 0, MostRecent, bridge);
        bridges.emplace_back(name, bridge);
      }
    }

    boost::clear_vertex(*removed, edit);
    boost::remove_vertex(*removed, edit);

    // Survivors are numbered in list order, so they keep their relative order.
    std::map<EditGraph::vertex_descriptor, std::size_t> order;
    for (auto const vertex : boost::make_iterator_range(boost::vertices(edit))) {
      order.emplace(vertex, order.size());
    }
    auto rebuilt = std::make_unique<Frames>();
    boost::copy_graph(edit, rebuilt->graph,
                      boost::vertex_index_map(boost::make_assoc_property_map(order)));
    rebuilt->reindex();
    for (auto const& [name, bridge] : bridges) {
      defineTransform(*rebuilt, *reference, name, bridge, 0);
    }
    frames_.swap(rebuilt);
    return Success;
  } catch (std::exception const& error) {
    getLogger().warn(std::string("Exception caught in TransformManager::removeFrame:") +
                     error.what());
    exception_signal_.emit(std::current_exception());
    return ExceptionCaught;
  }
}

int TransformManager::updateFrameName(std::string const& currentName, std::string const& newName) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::optional<VertexIndex> const renamed = frames_->find(currentName);
  if (!renamed) {
    return NotFound;
  }
  std::optional<VertexIndex> const holder = frames_->find(newName);
  if (holder && *holder != *renamed) {
    getLogger().warn("Cannot rename frame " + currentName + " to " + newName +
                     ": a frame of that name already exists. Both frames keep their names.");
    return NotFound;
  }
  if (!holder) {
    frames_->rename(*renamed, newName);
  }
  return Success;
}

std::vector<std::string> TransformManager::getFrames() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> names;
  FrameGraph const& graph = frames_->graph;
  names.reserve(boost::num_vertices(graph));
  for (auto const vertex : boost::make_iterator_range(boost::vertices(graph))) {
    names.push_back(graph[vertex].name);
  }
  return names;
}

void TransformManager::setOrigin(std::string const& frame, std::string const& originFrame,
                                 Pose const& pose) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  origins_[frame] = TransformManagerOrigin{originFrame, pose};
}

bool TransformManager::getOrigin(std::string const& frame, std::string& originFrame,
                                 Pose& pose) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto const found = origins_.find(frame);
  if (found == origins_.end()) {
    return false;
  }
  originFrame = found->second.originFrame;
  pose = found->second.pose;
  return true;
}

otl::Connection TransformManager::connectionException(
    std::function<void(std::exception_ptr)> const& slot) {
  return exception_signal_.connect(slot);
}

}  // namespace ostrel
