// World assets over a table in memory: entries by exact path, textures numbered in load order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "world/WorldAssets.h"

namespace testing_world {

class FakeAssets : public world::WorldAssets {
 public:
  bool Extract(std::string_view path, std::vector<uint8_t>* bytes) override {
    extracted.emplace_back(path);
    auto it = files.find(std::string(path));
    if (it == files.end()) return false;
    *bytes = it->second;
    return true;
  }
  int LoadTexture(std::string_view folder, std::string_view name) override {
    std::string path = std::string(folder) + std::string(name);
    textures.push_back(path);
    return files.count(std::string(path)) ? int(textures.size()) - 1 : -1;
  }
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> extracted, textures;
};

}  // namespace testing_world
