#include "settings/profile_store.hpp"

namespace zorvia {

// Placeholder until the INI reader and writer land.
std::string ProfileStore::ReadProfileString(std::string_view, std::string_view,
                                            std::string_view defaultValue, std::size_t capacity,
                                            const std::string&) const {
  return std::string(defaultValue.substr(0, capacity == 0 ? 0 : capacity - 1));
}

Status ProfileStore::WriteProfileString(std::string_view, std::string_view, std::string_view,
                                        const std::string& path) const {
  return Error{"Could not write", path, "not implemented yet"};
}

std::optional<std::string> WhyUnwritable(std::string_view) { return std::nullopt; }

}  // namespace zorvia
