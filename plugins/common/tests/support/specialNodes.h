// Nodes that are not regular files, made in a test's own folder, to be given
// as a copy path that must be refused and left as it was.
#pragma once

#include <string>
#include <vector>

namespace special_nodes {

struct Node {
    std::string kind;  // "FIFO", "device node", "folder", "dangling link"
    std::string path;
};

// One node of each kind in `folder` (made if missing). The device node is
// left out where the system does not let the test make one.
std::vector<Node> make(const std::string& folder);

// What the node is (type, inode, device number, link target, entries): equal
// for as long as nobody replaced or changed it.
std::string identity(const std::string& path);

// The names in a folder, sorted.
std::vector<std::string> listing(const std::string& folder);

}  // namespace special_nodes
