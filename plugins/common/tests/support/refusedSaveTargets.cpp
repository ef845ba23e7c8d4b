#include "refusedSaveTargets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "excel/testing.h"
#include "win32/testing.h"

namespace refused_save_targets {

namespace {

// Major number 240 belongs to no driver (it is set aside for local use), so
// opening the node by mistake reaches no device.
constexpr unsigned kUnusedMajor = 240;

void check(int status, const std::string& what) {
    if (status != 0) throw std::runtime_error("cannot make " + what);
}

struct Node {
    std::string kind;  // "FIFO", "device node", "folder", "dangling link", "read-only file"
    std::string path;
};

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
    const std::string readOnly = folder + "/read-only.xlsx";
    std::ofstream(readOnly) << "kept as it is";
    check(::chmod(readOnly.c_str(), 0444), readOnly);
    nodes.push_back({"read-only file", readOnly});
    return nodes;
}

// The names in a folder, sorted.
std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The node's type, inode, device number, size, link target, entries and bytes, as one text:
// any replacement or change of the node changes it.
std::string identity(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return "missing";
    std::string text = std::to_string(status.st_mode) + " " + std::to_string(status.st_ino) + " " +
                       std::to_string(status.st_rdev) + " " + std::to_string(status.st_size);
    if (S_ISLNK(status.st_mode)) text += " -> " + std::filesystem::read_symlink(path).string();
    if (S_ISDIR(status.st_mode)) {
        for (const auto& name : listing(path)) text += " " + name;
    }
    if (S_ISREG(status.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        text += " " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

}  // namespace

void expectEachSaveRefused(const std::string& folder, const std::function<void(const std::string& path)>& save) {
    for (const Node& node : make(folder)) {
        SCOPED_TRACE(node.kind);
        excel_testing::reset();
        win32_testing::MessageBoxRecorder boxes;
        const std::string before = identity(node.path);
        const auto names = listing(folder);
        save(node.path);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "KZV Quorvel 5.0 COleDispatchException");
        EXPECT_NE(boxes.boxes()[0].text.find(node.path), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_EQ(identity(node.path), before);
        EXPECT_EQ(listing(folder), names) << "a temporary file was left";
    }
}

}  // namespace refused_save_targets
