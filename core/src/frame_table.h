// The transform manager's frame graph together with an index from frame name
// to vertex, kept in step by every operation that adds or renames a frame.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include <ostrel/core/transform_manager.h>

namespace ostrel {

struct TransformManager::Frames {
  using VertexIndex = FrameGraph::vertex_descriptor;

  FrameGraph graph;
  /// Frame name → its vertex. Names are unique: a transform from a new frame
  /// to itself and a rename onto a taken name are both refused.
  std::unordered_map<std::string, VertexIndex> index;

  /// The vertex of the frame called `name`.
  std::optional<VertexIndex> find(std::string const& name) const {
    auto const found = index.find(name);
    if (found == index.end()) {
      return std::nullopt;
    }
    return found->second;
  }

  /// Appends a frame called `name` and indexes it. On failure neither the
  /// graph nor the index has changed.
  VertexIndex add(std::string const& name) {
    VertexIndex const vertex = boost::add_vertex(Vertex{name}, graph);
    try {
      index.emplace(name, vertex);
    } catch (...) {
      // The new vertex is the last and has no edges yet.
      boost::remove_vertex(vertex, graph);
      throw;
    }
    return vertex;
  }

  /// Gives `vertex` the name `newName`, which no other frame has. The copies
  /// of the name are made first, so a failure changes nothing.
  void rename(VertexIndex vertex, std::string const& newName) {
    std::string key = newName;
    std::string renamed = newName;
    auto node = index.extract(graph[vertex].name);
    if (node) {
      node.key().swap(key);
      // The table just gave up this node, so taking it back needs no rehash:
      // nothing is allocated and nothing can throw.
      index.insert(std::move(node));
    } else {
      index.emplace(std::move(key), vertex);
    }
    graph[vertex].name.swap(renamed);
  }

  /// Builds the index afresh from the vertex names, after the graph was
  /// rebuilt as a whole.
  void reindex() {
    std::unordered_map<std::string, VertexIndex> names;
    names.reserve(boost::num_vertices(graph));
    for (VertexIndex vertex = 0, count = boost::num_vertices(graph); vertex < count; ++vertex) {
      names.emplace(graph[vertex].name, vertex);
    }
    index.swap(names);
  }
};

}  // namespace ostrel
