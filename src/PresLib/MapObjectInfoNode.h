#pragma once
// What the chart knows about the objects at a position, as a tree of named
// values: the presentation library fills it, the chart-object information
// dialog shows it. Copies are deep.
#include <string>
#include <vector>

class MapObjectInfoNode {
public:
    MapObjectInfoNode() = default;
    MapObjectInfoNode(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) {}

    const std::string& getName() const { return name; }
    const std::string& getValue() const { return value; }
    const std::vector<MapObjectInfoNode>& getChildren() const { return children; }
    // Appends a child and returns it, so that a subtree can be filled in place.
    MapObjectInfoNode& addChild(MapObjectInfoNode child) {
        children.push_back(std::move(child));
        return children.back();
    }

    bool operator==(const MapObjectInfoNode&) const = default;

private:
    std::string name;
    std::string value;
    std::vector<MapObjectInfoNode> children;
};
