// Relationship parts ("_rels/*.rels"): which parts a part refers to, and how their targets
// resolve to part names.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace excel_model::detail {

struct Relationship {
    std::string type;
    std::string target;
    bool external = false;
};
// By relationship id.
using Relationships = std::map<std::string, Relationship>;

Relationships readRelationships(const std::string& partName, const std::string& data);

// A relationship's target as a part name: relative to the source's folder unless it starts
// with '/'; "." and ".." resolved; %XX decoded.
std::string resolveTarget(std::string_view sourcePart, std::string_view target);

}  // namespace excel_model::detail
