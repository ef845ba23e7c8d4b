// A FIFO, a device node, a folder and a dangling link in a test's scratch
// folder: names a save may not write through, so tests can check that a copy
// aimed at one is refused and the node stays untouched.
#pragma once

#include <string>
#include <vector>

namespace non_regular_nodes {

struct Node {
    std::string kind;  // "FIFO", "device node", "folder", "dangling link"
    std::string path;
};

// One node of each kind in `folder` (made if missing). The device node is
// left out where the system does not let the test make one.
std::vector<Node> make(const std::string& folder);

// The node's type, inode, device number, size, link target and entries, as
// one text: any replacement or change of the node changes it.
std::string identity(const std::string& path);

// The names in a folder, sorted.
std::vector<std::string> listing(const std::string& folder);

}  // namespace non_regular_nodes
