// The transform manager's frame graph together with what makes its
// operations cheap: an index from frame name to vertex, the spanning forest
// of the graph (each frame's parent, depth and edge histories), and a flat
// index beside each edge history.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include <ostrel/core/transform_manager.h>

#include "history_index.h"

namespace ostrel {

struct TransformManager::Frames {
  using VertexIndex = FrameGraph::vertex_descriptor;
  using DirectedHistory = transform_detail::DirectedHistory;

  /// Graphs up to this many frames are walked without touching the heap.
  static constexpr std::size_t INLINE_FRAMES = 32;
  /// The edge histories of a path, in the order a lookup composes them.
  using Path = boost::container::small_vector<DirectedHistory, INLINE_FRAMES>;

  /// Where a frame hangs in the spanning forest. Every edge of the graph is
  /// a forest edge: a transform that would close a loop is refused.
  struct Link {
    /// The frame's parent, or the frame itself at the root of its tree.
    VertexIndex parent = 0;
    std::size_t depth = 0;
    /// Histories of the edges frame → parent and parent → frame.
    DirectedHistory up;
    DirectedHistory down;
  };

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
    linked_ = false;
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

  /// Adds the edges `source` → `target` and back, between frames of two
  /// different trees.
  void join(VertexIndex source, VertexIndex target) {
    linked_ = false;
    boost::add_edge(source, target, graph);
    boost::add_edge(target, source, graph);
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

  /// Builds the name index afresh from the vertex names, after the graph was
  /// rebuilt as a whole.
  void reindex() {
    std::unordered_map<std::string, VertexIndex> names;
    names.reserve(boost::num_vertices(graph));
    for (VertexIndex vertex = 0, count = boost::num_vertices(graph); vertex < count; ++vertex) {
      names.emplace(graph[vertex].name, vertex);
    }
    index.swap(names);
    linked_ = false;
  }

  /// The histories `source` → `target` and back when the two frames are
  /// joined by an edge of their own: (forward, backward).
  std::optional<std::pair<DirectedHistory, DirectedHistory>> sides(VertexIndex source,
                                                                   VertexIndex target) {
    link();
    if (source == target) {
      return std::nullopt;
    }
    if (links_[source].parent == target) {
      return std::make_pair(links_[source].up, links_[source].down);
    }
    if (links_[target].parent == source) {
      return std::make_pair(links_[target].down, links_[target].up);
    }
    return std::nullopt;
  }

  /// Fills `path` with the histories of the edges from `source` to `target`
  /// in reverse order, last edge first: the order in which a lookup
  /// multiplies them on from the right. False when the two frames lie in
  /// different trees.
  bool pathBetween(VertexIndex source, VertexIndex target, Path& path) {
    link();
    path.clear();
    // Up from the target, the edges into it come out last edge first; up
    // from the source, first edge first, so those are appended reversed.
    Path sourceSide;
    VertexIndex from = source;
    VertexIndex to = target;
    while (links_[from].depth > links_[to].depth) {
      sourceSide.push_back(links_[from].up);
      from = links_[from].parent;
    }
    while (links_[to].depth > links_[from].depth) {
      path.push_back(links_[to].down);
      to = links_[to].parent;
    }
    while (from != to) {
      if (links_[from].depth == 0) {
        return false;
      }
      sourceSide.push_back(links_[from].up);
      from = links_[from].parent;
      path.push_back(links_[to].down);
      to = links_[to].parent;
    }
    path.insert(path.end(), sourceSide.rbegin(), sourceSide.rend());
    return true;
  }

  /// Inverts every entry still waiting for its inverse, so that the edge
  /// histories can be copied as they are.
  void invertAll() {
    for (auto& [edge, index] : indexes_) {
      index.invertAll();
    }
  }

 private:
  /// Rebuilds the spanning forest after frames or edges were added, trees
  /// rooted at their earliest frame. A failure leaves the forest marked stale.
  void link() {
    if (linked_) {
      return;
    }
    std::size_t const count = boost::num_vertices(graph);
    std::vector<Link> links(count);
    std::vector<bool> reached(count, false);
    std::vector<VertexIndex> queue;
    queue.reserve(count);
    for (VertexIndex root = 0; root < count; ++root) {
      if (reached[root]) {
        continue;
      }
      reached[root] = true;
      links[root].parent = root;
      queue.assign(1, root);
      for (std::size_t next = 0; next < queue.size(); ++next) {
        VertexIndex const vertex = queue[next];
        for (auto const edge : boost::make_iterator_range(boost::out_edges(vertex, graph))) {
          VertexIndex const child = boost::target(edge, graph);
          if (reached[child]) {
            continue;
          }
          reached[child] = true;
          auto const back = boost::edge(child, vertex, graph).first;
          links[child].parent = vertex;
          links[child].depth = links[vertex].depth + 1;
          links[child].down = historyOf(graph[edge]);
          links[child].up = historyOf(graph[back]);
          queue.push_back(child);
        }
      }
    }
    links_.swap(links);
    linked_ = true;
  }

  /// The history of `edge` and its index, which is built on first use from
  /// the history as it stands (a copied graph's histories are all inverted).
  DirectedHistory historyOf(Edge& edge) {
    auto found = indexes_.find(&edge);
    if (found == indexes_.end()) {
      transform_detail::HistoryIndex built(edge.poses);
      found = indexes_.emplace(&edge, std::move(built)).first;
    }
    return {&edge.poses, &found->second};
  }

  /// The index of each edge history. Node-based, so the forest's pointers
  /// into it stay valid as edges are added.
  std::unordered_map<Edge const*, transform_detail::HistoryIndex> indexes_;
  std::vector<Link> links_;
  bool linked_ = true;
};

}  // namespace ostrel
