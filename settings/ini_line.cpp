#include "settings/ini_line.hpp"

namespace zorvia::ini {

Parsed ParseLine(std::string_view text, const Line& line) {
  const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
  const std::string_view trimmed = TrimBlanks(content);
  Parsed parsed;
  if (trimmed.empty() || trimmed.front() == ';') {
    return parsed;
  }
  if (trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    if (close != std::string_view::npos) {
      parsed.kind = Parsed::Kind::kSection;
      parsed.name = TrimBlanks(trimmed.substr(1, close - 1));
    }
    return parsed;
  }
  const std::size_t equals = content.find('=');
  if (equals != std::string_view::npos) {
    parsed.kind = Parsed::Kind::kEntry;
    parsed.equals = line.begin + equals;
    parsed.name = TrimBlanks(content.substr(0, equals));
  }
  return parsed;
}

std::string_view ValueOf(std::string_view raw) {
  std::string_view value = TrimBlanks(raw);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value.substr(0, value.find('\0'));
}

}  // namespace zorvia::ini
