/*
 * Keeps a stack of levels whose pointers lead into the store's own tree, each level recording the
 * path text and the name pushed to reach it. Named pushes validate the key and create missing
 * nodes; indexed pushes pick or append one among repeated children. Copying duplicates the tree
 * and then re-aims every copied pointer by walking the same child positions in the new tree, so a
 * copy never writes into the original. XML is read into a separate tree before merging, so a parse
 * failure leaves the store unchanged.
 */
#include <ostrel/settings/settings_manager.h>
#include <ostrel/settings/settings_tree_merge.h>
#include <ostrel/settings/xml_file.h>

#include <boost/algorithm/string/split.hpp>
#include <boost/property_tree/exceptions.hpp>

#include <iterator>
#include <stdexcept>

namespace ostrel {

namespace {

// The root's path is empty, so no leading '.' appears: "" and "Sensors" give "Sensors", "Sensors"
// and "Front.Lidar" give "Sensors.Front.Lidar".
std::string joinPath(std::string const& parent, std::string const& child) {
  return parent.empty() ? child : parent + "." + child;
}

/// Position of `child` among the children of `parent`, in document order.
std::size_t positionOf(SettingsManager::Tree const& parent, SettingsManager::Tree const* child) {
  // Matches by address, not by name, so among several children of one name it finds the exact one;
  // a pointer that is not a direct child means the stack and tree disagree.
  std::size_t position = 0;
  for (auto const& entry : parent) {
    if (&entry.second == child) {
      return position;
    }
    ++position;
  }
  throw std::logic_error("SettingsManager: path stack does not match its tree");
}

}  // namespace

// The root level is never popped, so the stack is never empty and pathDepth is its size less one.
SettingsManager::SettingsManager() : LoggedComponent("SettingsManager") {
  stack_.push_back(Level{&tree_, std::string(), std::string(), false});
}

SettingsManager::~SettingsManager() = default;

SettingsManager& SettingsManager::operator=(SettingsManager const& other) {
  if (this != &other) {
    LoggedComponent::operator=(other);
    tree_ = other.tree_;
    stack_ = other.stack_;
    // After the copy, the stack still points into `other`'s tree; without rebinding, writes
    // through this store would change the original.
    rebindPathStack(other);
  }
  return *this;
}

void SettingsManager::rebindPathStack(SettingsManager const& other) {
  // Each level of `other` lies below the level before it, one child per
  // fragment of the name pushed. Walk the same child positions down this
  // store's copy of the tree.
  stack_.front().node = &tree_;
  // Example: after pushes "A.B" and "C.D", level 1 walks fragments A then B from the root and
  // level 2 walks C then D from where level 1 ended, each step taking the child at the same
  // position in the copy.
  for (std::size_t level = 1; level < stack_.size(); ++level) {
    Level const& step = other.stack_[level];
    std::vector<std::string> fragments;
    if (step.indexed) {
      fragments.push_back(step.step);
    } else {
      boost::algorithm::split(fragments, step.step, [](char c) { return c == '.'; });
    }
    Tree const* original = other.stack_[level - 1].node;
    Tree* copy = stack_[level - 1].node;
    for (std::size_t f = 0; f < fragments.size(); ++f) {
      // The last fragment of a level is the node recorded at push time, so an indexed push to the
      // second "B" maps to the second "B", not the first.
      Tree const* next = step.node;
      if (f + 1 < fragments.size()) {
        // Inner fragments of a dotted name use find, which gives the first child of that name, as
        // the named push did when it created or found the path.
        auto const child = original->find(fragments[f]);
        if (child == original->not_found()) {
          throw std::logic_error("SettingsManager: path stack does not match its tree");
        }
        next = &child->second;
      }
      std::size_t const position = positionOf(*original, next);
      // Copying a tree keeps its children's order, so the same position in the copy is the
      // corresponding node.
      copy = &std::next(copy->begin(), static_cast<std::ptrdiff_t>(position))->second;
      original = next;
    }
    stack_[level].node = copy;
  }
}

void SettingsManager::requireNamedLevels(std::string const& key) {
  // The property tree would add an element named "" for such a level (which
  // cannot be written as XML), and a trailing '.' breaks the precondition of
  // its put_child.
  if (!key.empty() &&
      (key.front() == '.' || key.back() == '.' || key.find("..") != std::string::npos)) {
    // The path is built with the default '.' separator, so the exception shows the key as it was
    // given.
    throw boost::property_tree::ptree_bad_path("settings key has an empty level",
                                               Tree::path_type(key));
  }
}

void SettingsManager::pathPush(std::string const& name) {
  // Validation comes first so that a refused name leaves both the tree and the stack untouched.
  requireNamedLevels(name);
  Tree& node = currentNode();
  auto child = node.get_child_optional(name);
  // get_child_optional finds the first existing child along a dotted name; otherwise put_child
  // creates every missing level.
  Tree* next = child ? &*child : &node.put_child(name, Tree());
  stack_.push_back(Level{next, joinPath(currentPath(), name), name, false});
}

void SettingsManager::pathPush(std::string const& name, int index, Tree const* tree) {
  Tree& node = currentNode();
  int const count = static_cast<int>(node.count(name));
  // Range is checked before anything is added, so a refused index appends nothing; index equal to
  // the count is allowed and means "append".
  if (index < 0 || index > count) {
    throw std::out_of_range("SettingsManager::pathPush: index " + std::to_string(index) + " of '" +
                            name + "' is out of range at '" + currentPath() + "' (" +
                            std::to_string(count) + " such children)");
  }
  Tree* next = nullptr;
  if (index == count) {
    // push_back appends after all children of the node, not just after those called `name`.
    next = &node.push_back(Tree::value_type(name, Tree()))->second;
  } else {
    int seen = 0;
    for (auto& entry : node) {
      // The post-increment counts matches: for index 1 the first match compares 0, the second
      // compares 1 and is chosen.
      if (entry.first == name && seen++ == index) {
        next = &entry.second;
        break;
      }
    }
  }
  if (tree != nullptr) {
    Tree replacement(*tree);  // `tree` may point into this very store
    // The swap drops whatever the selected child held before.
    next->swap(replacement);
  }
  // An indexed level's path shows its index, for example "Transforms.Transform[1]".
  std::string path = joinPath(currentPath(), name) + "[" + std::to_string(index) + "]";
  stack_.push_back(Level{next, std::move(path), name, true});
}

std::string SettingsManager::pathPop() {
  if (stack_.size() <= 1) {
    throw std::out_of_range("SettingsManager::pathPop: the store is at its root");
  }
  // The path is moved out first because pop_back destroys the level holding it.
  std::string left = std::move(stack_.back().path);
  stack_.pop_back();
  return left;
}

int SettingsManager::getChildCount(std::string const& name) const {
  // Counts only direct children whose name equals `name` exactly; a dotted name is not split into
  // levels here.
  return static_cast<int>(currentNode().count(name));
}

bool SettingsManager::exists(std::string const& key) const {
  return static_cast<bool>(currentNode().get_child_optional(key));
}

void SettingsManager::deletePath(std::string const& key) {
  // The empty key names the current node itself, which is never deleted.
  if (key.empty()) {
    return;
  }
  // Splits at the last '.': "A.B.C" gives the parent "A.B" and the leaf "C"; a missing parent is
  // not an error.
  auto const split = key.rfind('.');
  Tree* parent = &currentNode();
  if (split != std::string::npos) {
    auto found = parent->get_child_optional(key.substr(0, split));
    if (!found) {
      return;
    }
    parent = &*found;
  }
  std::string const leaf = split == std::string::npos ? key : key.substr(split + 1);
  // find gives the first child named `leaf`, so of several children with that name only the first
  // is removed.
  auto const child = parent->find(leaf);
  if (child == parent->not_found()) {
    return;
  }
  getLogger().debugStream() << "deleted " << currentPath() << "." << key;
  // find returns an associative iterator, and erase needs a sequence iterator, hence to_iterator.
  parent->erase(parent->to_iterator(child));
}

void SettingsManager::addXML(std::string const& fileName) {
  Tree loaded;
  // The file is read into `loaded` first, so a read or parse error throws before tree_ is touched.
  utils::readXmlFile(fileName, loaded);
  utils::mergeSettingsTree(tree_, loaded);
  getLogger().debugStream() << "read settings file " << fileName;
}

void SettingsManager::writeXML(std::string const& fileName) const {
  // The debug line is logged only after the write has succeeded.
  utils::writeXmlFile(fileName, tree_);
  getLogger().debugStream() << "wrote settings file " << fileName;
}

}  // namespace ostrel
