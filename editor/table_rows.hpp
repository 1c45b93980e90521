#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

// Lookups in the windows' constant tables: a row by its name, and a number for each row from
// its place in the table, for toolkits that address controls and menu items by number.
namespace zorvia::rows {

template <typename Row, std::size_t N>
[[nodiscard]] const Row* FindByName(const Row (&rows)[N], std::string_view name,
                                    const char* Row::*key = &Row::name) {
  const Row* found = std::find_if(std::begin(rows), std::end(rows),
                                  [&](const Row& row) { return row.*key == name; });
  return found != std::end(rows) ? found : nullptr;
}

template <typename Row, std::size_t N>
[[nodiscard]] int IdOf(const Row (&rows)[N], const Row& row, int first) {
  return first + static_cast<int>(&row - std::begin(rows));
}

template <typename Row, std::size_t N>
[[nodiscard]] const Row* FindById(const Row (&rows)[N], int id, int first) {
  const int index = id - first;
  return index >= 0 && index < static_cast<int>(N) ? &rows[index] : nullptr;
}

}  // namespace zorvia::rows
