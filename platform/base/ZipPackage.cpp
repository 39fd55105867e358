// Zip packages through libzip: read whole into memory, built in memory and
// written through the one safe save.
#include "platform/base/ZipPackage.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "platform/base/SafeSave.h"

namespace zeqx {
namespace {

// Office packages of reports are a few megabytes; these bounds stop a
// crafted package from exhausting memory before it is refused.
constexpr zip_uint64_t kMaxExpandedBytes = 256u << 20;
constexpr zip_int64_t kMaxParts = 65536;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct SourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

void SetError(std::string* error, const std::string& message) {
  if (error) *error = message;
}

std::string ZipMessage(zip_error_t* zerror) { return zip_error_strerror(zerror); }

// The bytes of one part, counting against what the whole package may expand to.
bool ReadPart(zip_t* archive, zip_uint64_t index, zip_uint64_t& budget, std::string& bytes, std::string& message) {
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, index, 0));
  if (!file) {
    message = zip_strerror(archive);
    return false;
  }
  char chunk[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      message = zip_file_strerror(file.get());
      return false;
    }
    if (n == 0) return true;
    if (static_cast<zip_uint64_t>(n) > budget) {
      message = "its parts expand beyond the limit of 256 MiB";
      return false;
    }
    budget -= static_cast<zip_uint64_t>(n);
    bytes.append(chunk, static_cast<size_t>(n));
  }
}

// The bytes of a package of parts, built in memory so that they reach the
// disk through the one safe save, with its refusals and its errno values.
int BuildPackage(const std::vector<std::pair<std::string, std::string>>& parts, std::string& bytes,
                 std::string& message) {
  // libzip removes an archive with no entries instead of writing one.
  if (parts.empty()) {
    message = "a package needs at least one part";
    return EINVAL;
  }
  zip_error_t zerror;
  zip_error_init_with_code(&zerror, ZIP_ER_OK);
  std::unique_ptr<zip_source_t, SourceFreer> buffer(zip_source_buffer_create(nullptr, 0, 0, &zerror));
  if (!buffer) {
    message = ZipMessage(&zerror);
    zip_error_fini(&zerror);
    return ENOMEM;
  }
  zip_source_keep(buffer.get());  // the archive takes a reference; ours outlives it
  Archive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &zerror));
  if (!archive) {
    zip_source_free(buffer.get());  // the reference the archive did not take
    message = ZipMessage(&zerror);
    zip_error_fini(&zerror);
    return ENOMEM;
  }
  zip_error_fini(&zerror);
  for (const auto& [name, data] : parts) {
    zip_source_t* source = zip_source_buffer(archive.get(), data.data(), data.size(), 0);
    const zip_int64_t index = source ? zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 && source) zip_source_free(source);
    if (index < 0 || zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
      message = name + ": " + zip_strerror(archive.get());
      return EINVAL;
    }
  }
  if (zip_close(archive.get()) != 0) {
    message = zip_strerror(archive.get());
    return ENOMEM;
  }
  archive.release();  // zip_close freed it
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_open(buffer.get()) != 0) {
    message = zip_error_strerror(zip_source_error(buffer.get()));
    return EIO;
  }
  int result = 0;
  if (zip_source_stat(buffer.get(), &st) != 0) {
    result = EIO;
  } else {
    bytes.resize(static_cast<size_t>(st.size));
    if (zip_source_read(buffer.get(), bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) result = EIO;
  }
  if (result) message = zip_error_strerror(zip_source_error(buffer.get()));
  zip_source_close(buffer.get());
  return result;
}

}  // namespace

bool ZipPackage::Read(const std::string& path, std::string* error) {
  int code = 0;
  Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
  if (!archive) {
    zip_error_t zerror;
    zip_error_init_with_code(&zerror, code);
    SetError(error, path + ": " + ZipMessage(&zerror));
    zip_error_fini(&zerror);
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count > kMaxParts) {
    SetError(error, path + ": the package has more than 65536 parts");
    return false;
  }
  std::vector<std::pair<std::string, std::string>> parts;
  std::unordered_set<std::string> names;
  zip_uint64_t budget = kMaxExpandedBytes;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!name) {
      SetError(error, path + ": " + zip_strerror(archive.get()));
      return false;
    }
    std::string part(name);
    if (!part.empty() && part.back() == '/') continue;  // a folder entry is not a part
    // The sizes the package declares refuse a bomb before anything expands;
    // ReadPart counts the real bytes, which a crafted header may understate.
    zip_stat_t st;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > budget) {
      SetError(error, path + ": its parts expand beyond the limit of 256 MiB");
      return false;
    }
    if (!names.insert(part).second) {
      SetError(error, path + ": the package holds two parts named " + part);
      return false;
    }
    std::string bytes, message;
    if (!ReadPart(archive.get(), static_cast<zip_uint64_t>(i), budget, bytes, message)) {
      SetError(error, path + ": " + part + ": " + message);
      return false;
    }
    parts.emplace_back(std::move(part), std::move(bytes));
  }
  m_parts.swap(parts);
  return true;
}

const std::string* ZipPackage::Find(std::string_view name) const {
  const auto it = std::find_if(m_parts.begin(), m_parts.end(), [name](const auto& part) { return part.first == name; });
  return it == m_parts.end() ? nullptr : &it->second;
}

void ZipPackage::Set(std::string name, std::string bytes) {
  const auto it = std::find_if(m_parts.begin(), m_parts.end(), [&name](const auto& part) { return part.first == name; });
  if (it != m_parts.end())
    it->second = std::move(bytes);
  else
    m_parts.emplace_back(std::move(name), std::move(bytes));
}

bool ZipPackage::Remove(std::string_view name) {
  const auto it = std::find_if(m_parts.begin(), m_parts.end(), [name](const auto& part) { return part.first == name; });
  if (it == m_parts.end()) return false;
  m_parts.erase(it);
  return true;
}

const std::vector<std::pair<std::string, std::string>>& ZipPackage::Parts() const noexcept { return m_parts; }

int ZipPackage::Save(const std::string& path, std::string* error) const {
  std::string bytes, message;
  int result = BuildPackage(m_parts, bytes, message);
  if (!result) {
    result = WriteFileSafely(path, bytes);
    if (result) message = std::strerror(result);
  }
  if (result) SetError(error, path + ": " + message);
  return result;
}

}  // namespace zeqx
