#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.hpp"
#include "platform/system_info.hpp"

// Stand-ins for the parts of the system that the System Info button reaches.
namespace zorvia::testing {

// One value under HKEY_LOCAL_MACHINE; its key exists as long as one of its values does.
struct FakeValue {
  std::string key;
  std::string name;
  std::uint32_t type = registry::kTypeString;
  std::string data;  // the raw bytes, a terminating 0 byte included where wanted
};

// A registry holding fixed values. It logs each call as "open KEY", "query NAME" or "close KEY"
// and fails the test when a key is closed twice or was never opened.
class FakeRegistry final : public registry::Registry {
 public:
  explicit FakeRegistry(std::vector<FakeValue> values = {}) : values_(std::move(values)) {}

  Result<registry::KeyHandle> OpenKey(std::int32_t root, const std::string& subKey,
                                      std::uint32_t access) override {
    calls.push_back("open " + subKey);
    roots.push_back(root);
    accesses.push_back(access);
    const bool exists = std::any_of(values_.begin(), values_.end(),
                                    [&](const FakeValue& value) { return value.key == subKey; });
    if (root != registry::kLocalMachine || !exists) {
      return Error{"Could not open the registry key", subKey, "not found"};
    }
    open_.emplace_back(++lastHandle_, subKey);
    return lastHandle_;
  }

  Result<registry::ValueInfo> QueryValue(registry::KeyHandle key, const std::string& name,
                                         std::span<std::uint8_t> buffer) override {
    calls.push_back("query " + name);
    bufferSizes.push_back(buffer.size());
    const auto open = std::find_if(open_.begin(), open_.end(),
                                   [&](const auto& entry) { return entry.first == key; });
    if (open == open_.end()) {
      ADD_FAILURE() << "query of a key that is not open";
      return Error{"Could not read the registry value", name, "not open"};
    }
    for (const FakeValue& value : values_) {
      if (value.key == open->second && value.name == name) {
        if (value.data.size() > buffer.size()) {
          return Error{"Could not read the registry value", name, "more data"};
        }
        std::memcpy(buffer.data(), value.data.data(), value.data.size());
        return registry::ValueInfo{value.type, value.data.size()};
      }
    }
    return Error{"Could not read the registry value", name, "not found"};
  }

  void CloseKey(registry::KeyHandle key) override {
    const auto open = std::find_if(open_.begin(), open_.end(),
                                   [&](const auto& entry) { return entry.first == key; });
    if (open == open_.end()) {
      ADD_FAILURE() << "close of a key that is not open";
      return;
    }
    calls.push_back("close " + open->second);
    open_.erase(open);
  }

  [[nodiscard]] std::size_t OpenKeys() const { return open_.size(); }

  std::vector<std::string> calls;
  std::vector<std::int32_t> roots;
  std::vector<std::uint32_t> accesses;
  std::vector<std::size_t> bufferSizes;

 private:
  std::vector<FakeValue> values_;
  std::vector<std::pair<registry::KeyHandle, std::string>> open_;
  registry::KeyHandle lastHandle_ = 0;
};

// A file system holding exactly the given ordinary files; logs each path it is asked about.
class FakeFiles final : public sysinfo::FileProbe {
 public:
  explicit FakeFiles(std::set<std::string> files = {}) : files_(std::move(files)) {}

  bool IsOrdinaryFile(const std::string& path) override {
    probed.push_back(path);
    return files_.count(path) != 0;
  }

  std::vector<std::string> probed;

 private:
  std::set<std::string> files_;
};

// Starts nothing: logs each path and succeeds only for the given programs.
class FakeStarter final : public sysinfo::ProgramStarter {
 public:
  explicit FakeStarter(std::set<std::string> programs = {}) : programs_(std::move(programs)) {}

  Status Start(const std::string& path) override {
    started.push_back(path);
    if (programs_.count(path) == 0) {
      return Error{"Could not start the program", path, "not a program"};
    }
    return std::nullopt;
  }

  std::vector<std::string> started;

 private:
  std::set<std::string> programs_;
};

}  // namespace zorvia::testing
