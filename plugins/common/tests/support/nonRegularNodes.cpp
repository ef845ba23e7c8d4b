#include "nonRegularNodes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace non_regular_nodes {

namespace {

// Major number 240 belongs to no driver (it is set aside for local use), so
// opening the node by mistake reaches no device.
constexpr unsigned kUnusedMajor = 240;

void check(int status, const std::string& what) {
    if (status != 0) throw std::runtime_error("cannot make " + what);
}

}  // namespace

std::vector<Node> make(const std::string& folder) {
    std::filesystem::create_directories(folder);
    std::vector<Node> nodes;
    const std::string fifo = folder + "/fifo.xlsx";
    check(::mkfifo(fifo.c_str(), 0600), fifo);
    nodes.push_back({"FIFO", fifo});
    const std::string device = folder + "/device.xlsx";
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(kUnusedMajor, 0)) == 0) {
        nodes.push_back({"device node", device});
    }
    const std::string subfolder = folder + "/folder.xlsx";
    std::filesystem::create_directory(subfolder);
    nodes.push_back({"folder", subfolder});
    const std::string link = folder + "/dangling.xlsx";
    check(::symlink("nothing-here.xlsx", link.c_str()), link);
    nodes.push_back({"dangling link", link});
    return nodes;
}

std::string identity(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return "missing";
    std::string text = std::to_string(status.st_mode) + " " + std::to_string(status.st_ino) + " " +
                       std::to_string(status.st_rdev) + " " + std::to_string(status.st_size);
    if (S_ISLNK(status.st_mode)) text += " -> " + std::filesystem::read_symlink(path).string();
    if (S_ISDIR(status.st_mode)) {
        for (const auto& name : listing(path)) text += " " + name;
    }
    return text;
}

std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace non_regular_nodes
