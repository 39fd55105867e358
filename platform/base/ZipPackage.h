// A zip package (an xlsx or docx file) as the writers of Office files see
// it: named parts held in memory, read whole and saved whole.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/PlatformApi.h"

namespace zeqx {

// The parts of a zip package (an xlsx or docx file) by name, in package order.
class ZEQX_PLATFORM_API ZipPackage {
 public:
  // Reads every part; false, with a message in *error, when the file cannot be read or is not a zip.
  // Refuses a package whose parts would expand beyond a documented limit (zip bombs):
  // 256 MiB for all parts together, and 65536 parts. The package is left as it was on failure.
  bool Read(const std::string& path, std::string* error);
  const std::string* Find(std::string_view name) const;   // NULL when absent
  void Set(std::string name, std::string bytes);           // adds (last) or replaces in place
  bool Remove(std::string_view name);
  const std::vector<std::pair<std::string, std::string>>& Parts() const noexcept;
  // Writes every part (deflated) through SaveFileSafely: 0 or an errno value, a message in *error.
  int Save(const std::string& path, std::string* error) const;

 private:
  std::vector<std::pair<std::string, std::string>> m_parts;
};

}  // namespace zeqx
