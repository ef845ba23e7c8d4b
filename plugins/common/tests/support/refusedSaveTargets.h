// A FIFO, a device node, a folder, a dangling link and a read-only file in a
// test's scratch folder: names a save may not write through, so tests can
// check that a copy aimed at one is refused and the node stays untouched.
#pragma once

#include <functional>
#include <string>

namespace refused_save_targets {

// Makes one node of each kind in `folder` (made if missing; the device node is
// left out where the system does not let the test make one; the read-only
// file allows nobody to write, root included) and aims a save at
// each in turn: `save` makes the call with the node's path and checks what the
// plug-in gives back. Each save must end in one box, the application's
// exception naming the node, and leave the node and the folder as they were.
void expectEachSaveRefused(const std::string& folder, const std::function<void(const std::string& path)>& save);

}  // namespace refused_save_targets
